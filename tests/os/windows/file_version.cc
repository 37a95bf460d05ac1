// Prints what Windows reads from a program's version resource, as the
// file's properties show it: one "Name=value" row for each string of
// U.S. English, Unicode, then "FileVersion#=a.b.c.d" from the fixed part
// and "Manifest=" the size of the manifest resource (0 when none), and
// "Icon=" whether it has an icon group.
// usage: file_version PROGRAM.exe
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(argv[1], &handle);
  std::vector<char> data(size);
  if (size == 0 || ::GetFileVersionInfoA(argv[1], 0, size, data.data()) == 0) {
    std::printf("no version resource\n");
    return 1;
  }
  for (const char* name : {"ProductName", "FileDescription", "FileVersion", "ProductVersion",
                           "CompanyName", "LegalCopyright", "OriginalFilename", "Comments"}) {
    void* value = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (::VerQueryValueA(data.data(), path.c_str(), &value, &length) != 0) {
      std::printf("%s=%s\n", name, static_cast<const char*>(value));
    }
  }
  void* fixed = nullptr;
  UINT length = 0;
  if (::VerQueryValueA(data.data(), "\\", &fixed, &length) != 0) {
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    std::printf("FileVersion#=%lu.%lu.%lu.%lu\n", info->dwFileVersionMS >> 16,
                info->dwFileVersionMS & 0xFFFF, info->dwFileVersionLS >> 16,
                info->dwFileVersionLS & 0xFFFF);
  }
  HMODULE module = ::LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  HRSRC manifest = module != nullptr ? ::FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))
                                     : nullptr;
  std::printf("Manifest=%lu\n", manifest != nullptr ? ::SizeofResource(module, manifest) : 0UL);
  HRSRC icon = module != nullptr ? ::FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14))
                                 : nullptr;
  std::printf("Icon=%s\n", icon != nullptr ? "yes" : "no");
  return 0;
}
