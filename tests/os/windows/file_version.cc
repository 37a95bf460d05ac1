// Prints what Windows reads from a program's version resource, as the
// file's properties show it: "Translation=" the language and code page of
// its first translation (as four hex digits each), then one "Name=value"
// row (UTF-8) for each string of that translation's block, then
// "FileVersion#=a.b.c.d" from the fixed part, "Manifest=" the size of the
// manifest resource (0 when none), "Icon=" the images of the first icon
// group (WxH/bits, comma-separated; "none" without one) and "IconData="
// whether every image is there, the 256-pixel one as PNG ("ok" or what is
// wrong).
// usage: file_version PROGRAM.exe
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string utf8(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? static_cast<std::size_t>(size) : 1U, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.resize(std::strlen(out.c_str()));
  return out;
}

#pragma pack(push, 2)
struct GroupEntry {  // GRPICONDIRENTRY
  BYTE width, height, colours, reserved;
  WORD planes, bits;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::wstring file(argv[1], argv[1] + std::strlen(argv[1]));
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &handle);
  std::vector<char> data(size);
  if (size == 0 || ::GetFileVersionInfoW(file.c_str(), 0, size, data.data()) == 0) {
    std::printf("no version resource\n");
    return 1;
  }
  struct Translation {
    WORD language, codePage;
  }* translation = nullptr;
  UINT length = 0;
  if (::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                       &length) == 0 ||
      length < sizeof *translation) {
    std::printf("no translation\n");
    return 1;
  }
  std::printf("Translation=%04X %04X\n", translation->language, translation->codePage);
  wchar_t block[64];
  std::swprintf(block, 64, L"\\StringFileInfo\\%04X%04X\\", translation->language, translation->codePage);
  for (const wchar_t* name : {L"ProductName", L"FileDescription", L"FileVersion", L"ProductVersion",
                              L"CompanyName", L"LegalCopyright", L"OriginalFilename", L"Comments"}) {
    void* value = nullptr;
    if (::VerQueryValueW(data.data(), (std::wstring(block) + name).c_str(), &value, &length) != 0) {
      std::printf("%s=%s\n", utf8(name).c_str(), utf8(static_cast<const wchar_t*>(value)).c_str());
    }
  }
  void* fixed = nullptr;
  if (::VerQueryValueW(data.data(), L"\\", &fixed, &length) != 0) {
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    std::printf("FileVersion#=%lu.%lu.%lu.%lu\n", info->dwFileVersionMS >> 16,
                info->dwFileVersionMS & 0xFFFF, info->dwFileVersionLS >> 16,
                info->dwFileVersionLS & 0xFFFF);
  }
  HMODULE module = ::LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  HRSRC manifest = module != nullptr ? ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))
                                     : nullptr;
  std::printf("Manifest=%lu\n", manifest != nullptr ? ::SizeofResource(module, manifest) : 0UL);
  HRSRC group = module != nullptr ? ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14))
                                  : nullptr;
  if (group == nullptr) {
    std::printf("Icon=none\n");
    return 0;
  }
  const auto* directory = static_cast<const BYTE*>(::LockResource(::LoadResource(module, group)));
  const WORD count = *reinterpret_cast<const WORD*>(directory + 4);
  std::string images;
  std::string problem;
  for (WORD i = 0; i < count; ++i) {
    GroupEntry entry;
    std::memcpy(&entry, directory + 6 + i * sizeof entry, sizeof entry);
    const int width = entry.width == 0 ? 256 : entry.width;
    const int height = entry.height == 0 ? 256 : entry.height;
    images += (i > 0 ? "," : "") + std::to_string(width) + "x" + std::to_string(height) + "/" +
              std::to_string(entry.bits);
    HRSRC image = ::FindResourceW(module, MAKEINTRESOURCEW(entry.id), MAKEINTRESOURCEW(3));
    if (image == nullptr || ::SizeofResource(module, image) != entry.bytes) {
      problem += " image " + std::to_string(width) + " missing or of another size;";
      continue;
    }
    const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(module, image)));
    const bool isPng = std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0;
    if (width == 256 && !isPng) problem += " 256 is no PNG;";
    if (width < 256 && (isPng || *reinterpret_cast<const DWORD*>(bytes) != 40)) {
      problem += " image " + std::to_string(width) + " is no bitmap;";
    }
  }
  std::printf("Icon=%s\nIconData=%s\n", images.c_str(), problem.empty() ? "ok" : problem.c_str());
  return 0;
}
