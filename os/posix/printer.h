#pragma once
// The printer device: where the printer echo (Ctrl+PrtSc, on a terminal
// Ctrl+P) copies the console output.
//
// On Linux it is the first parallel printer, the device file /dev/lp0, the
// nearest thing to the PC's PRN. The program reads no configuration, so the
// path is fixed here; tests give their own. The device is opened for writing
// (non-blocking, never created) on the first byte echoed, so a run that
// never echoes never touches it, and every byte is written at once, so a
// refusal is reported for the step that printed it.
//
// A refusal ends the run with a DeviceFailure at ConsolePlace::PrinterEcho,
// its message chosen from errno (printerMessage()):
//   ENOENT ENXIO ENODEV ENOTDIR   "Device unavailable"  no such unit; also a
//                                 FIFO with no reader, a missing folder
//   EAGAIN ETIMEDOUT EBUSY        "Device timeout"      not ready, busy, or a
//                                 full FIFO nobody reads
//   ENOSPC                        "Out of paper"        what the lp driver
//                                 reports for paper out
//   EIO                           "Device fault"        what the lp driver
//                                 reports for off-line and printer errors
//   EACCES EPERM EROFS            "Permission denied"
//   anything else (EPIPE, EISDIR, EFBIG ...)  "Device I/O error"

#include <string>
#include <string_view>

#include "console/byte_stream.h"

namespace zepra {

inline constexpr std::string_view kPrinterDevicePath = "/dev/lp0";

// The device message for an errno value of opening or writing the printer.
std::string_view printerMessage(int errorNumber);

class PrinterDevice final : public ByteSink {
 public:
  explicit PrinterDevice(std::string path = std::string(kPrinterDevicePath));
  ~PrinterDevice() override;
  PrinterDevice(const PrinterDevice&) = delete;
  PrinterDevice& operator=(const PrinterDevice&) = delete;

  // Opens the device on first use; throws DeviceFailure when it refuses.
  void write(std::string_view bytes) override;

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace zepra
