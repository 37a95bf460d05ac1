/*
 * Sends echoed bytes to the printer device and turns a refusal into a DeviceFailure. write() opens
 * the device when first needed, hands the bytes to writeAll() without waiting, and passes an errno
 * from either step through printerMessage().
 */
#include "os/posix/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "console/run_end.h"
#include "os/posix/descriptor.h"

namespace zepra {

std::string_view printerMessage(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR: return message::kDeviceUnavailable;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where both names have the same value, a second case label would not compile.
    case EWOULDBLOCK:
#endif
    case ETIMEDOUT:
    case EBUSY: return message::kDeviceTimeout;
    case ENOSPC: return message::kOutOfPaper;
    case EIO: return message::kDeviceFault;
    case EACCES:
    case EPERM:
    case EROFS: return message::kPermissionDenied;
    default: return message::kDeviceIoError;
  }
}

PrinterDevice::PrinterDevice(std::string path) : path_(std::move(path)) {}

PrinterDevice::~PrinterDevice() {
  if (fd_ >= 0) ::close(fd_);
}

void PrinterDevice::write(std::string_view bytes) {
  const auto refuse = [](int errorNumber) {
    throw DeviceFailure{printerMessage(errorNumber), ConsolePlace::PrinterEcho};
  };
  if (bytes.empty()) return;
  // A failed open leaves fd_ at -1, so a later write() would try to open again.
  if (fd_ < 0) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) refuse(errno);
  }
  // A printer that takes no more at once is a device timeout, as on the PC.
  if (const int failure = writeAll(fd_, bytes, 0); failure != 0) refuse(failure);
}

}  // namespace zepra
