/*
 * Sends bytes to a printer device opened by path and turns Windows error codes into the program's
 * own device messages. A failure leaves write() as a thrown DeviceFailure, its text chosen by
 * printerMessage().
 */
#include "os/windows/printer.h"

#include <windows.h>

#include "console/run_end.h"

namespace zepra {

std::string_view printerMessage(unsigned long errorCode) {
  switch (errorCode) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_NAME: return message::kDeviceUnavailable;
    case ERROR_SEM_TIMEOUT:
    case ERROR_TIMEOUT:
    case ERROR_BUSY: return message::kDeviceTimeout;
    case ERROR_OUT_OF_PAPER: return message::kOutOfPaper;
    case ERROR_NOT_READY:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE: return message::kDeviceFault;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION: return message::kPermissionDenied;
    default: return message::kDeviceIoError;
  }
}

PrinterDevice::PrinterDevice(std::string path) : path_(std::move(path)) {}

PrinterDevice::~PrinterDevice() {
  if (handle_ != nullptr) ::CloseHandle(handle_);
}

void PrinterDevice::write(std::string_view bytes) {
  const auto refuse = [](DWORD errorCode) {
    throw DeviceFailure{printerMessage(errorCode), ConsolePlace::PrinterEcho};
  };
  if (bytes.empty()) return;
  // Opened at the first non-empty write, so a run that prints nothing never touches the device.
  // handle_ is set only after success, so a write after a failed open tries again.
  if (handle_ == nullptr) {
    HANDLE h = ::CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) refuse(::GetLastError());
    handle_ = h;
  }
  while (!bytes.empty()) {
    DWORD n = 0;
    if (::WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) == 0) {
      refuse(::GetLastError());
    }
    // A successful call that took no bytes would repeat this loop forever, so it counts as a write
    // fault.
    if (n == 0) refuse(ERROR_WRITE_FAULT);
    bytes.remove_prefix(n);
  }
}

}  // namespace zepra
