#pragma once
// The printer device: where the printer echo (Ctrl+PrtSc, also Ctrl+P)
// copies the console output.
//
// On Windows it is PRN, the system's own name for the first printer port
// (LPT1 unless redirected with `net use`). The device is opened on the first
// byte echoed, so a run that never echoes never touches it, and every byte
// is written at once, so a refusal is reported for the step that printed it.
//
// A refusal ends the run with a DeviceFailure at ConsolePlace::PrinterEcho,
// its message chosen from the system's error code (printerMessage()):
//   file, path or device not found, bad unit   "Device unavailable"
//   timeout, busy                               "Device timeout"
//   out of paper                                "Out of paper"
//   not ready, write fault, general failure    "Device fault"
//   access denied, write protected              "Permission denied"
//   anything else                               "Device I/O error"

#include <string>
#include <string_view>

#include "console/byte_stream.h"

namespace zepra {

inline constexpr std::string_view kPrinterDevicePath = "PRN";

// The device message for a GetLastError() value of opening or writing the
// printer.
std::string_view printerMessage(unsigned long errorCode);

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
  void* handle_ = nullptr;  // a HANDLE once open
};

}  // namespace zepra
