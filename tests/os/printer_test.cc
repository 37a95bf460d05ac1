/*
 * These tests drive PrinterDevice against real files and FIFOs in a private temporary folder, plus
 * two paths outside it, and compare the text carried by DeviceFailure with the message expected
 * for each operating-system error. The fixture builds the device paths and removes them
 * afterwards, and its refusal helper turns one write into a message or an empty string. The last
 * test skips the device and checks the mapping from errno to message directly.
 */
#include "os/posix/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/run_end.h"

namespace zepra {
namespace {

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/zepra-printer.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // rmdir removes only an empty folder, so a file created without going through path() would
    // leave the folder behind.
    for (const std::string& path : made_) ::unlink(path.c_str());
    ::rmdir(folder_.c_str());
  }

  // Returned by value, because a later push_back may reallocate made_ and would leave a reference
  // dangling.
  std::string path(const std::string& name) {
    made_.push_back(folder_ + "/" + name);
    return made_.back();
  }
  std::string emptyFile(const std::string& name, mode_t mode = 0644) {
    const std::string file = path(name);
    // The mode governs later opens only: with 0444 this creating open still gets its write
    // descriptor, and the next one is judged by the permission bits.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    EXPECT_GE(fd, 0);
    ::close(fd);
    return file;
  }
  std::string fifo(const std::string& name) {
    const std::string file = path(name);
    EXPECT_EQ(::mkfifo(file.c_str(), 0600), 0);
    return file;
  }

  // The message of the DeviceFailure that echoing `bytes` to `device` gives,
  // or "" when every byte was taken.
  static std::string refusal(const std::string& device, std::string_view bytes) {
    // Built outside the try, so only a failure thrown by write() counts as a refusal.
    PrinterDevice printer(device);
    try {
      printer.write(bytes);
    } catch (const DeviceFailure& failure) {
      EXPECT_EQ(failure.place, ConsolePlace::PrinterEcho);
      return std::string(failure.message);
    }
    return "";
  }

  std::string folder_;
  std::vector<std::string> made_;
};

TEST_F(PrinterTest, EchoedBytesReachTheDeviceAtOnceAndInOrder) {
  const std::string device = emptyFile("lp");
  PrinterDevice printer(device);
  printer.write("Inductance? ");
  printer.write("1\r\n");
  // Read while the printer is still alive, so bytes held back until its destructor would be
  // missing here.
  std::ifstream in(device, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "Inductance? 1\r\n");
}

TEST_F(PrinterTest, TheDeviceIsOnlyOpenedWhenSomethingIsEchoed) {
  PrinterDevice printer(folder_ + "/missing/lp");
  EXPECT_NO_THROW(printer.write(""));
}

TEST_F(PrinterTest, RefusalsGiveTheDeviceMessages) {
  const std::string readOnly = emptyFile("read-only", 0444);
  const std::string noReader = fifo("no-reader");
  struct Case {
    const char* what;
    std::string device;
    const char* message;
  };
  // The four "Device unavailable" rows come from three errnos: ENOENT for the missing paths,
  // ENOTDIR for the file used as a folder, and ENXIO for the FIFO without a reader.
  const std::vector<Case> cases = {
      {"a missing device", folder_ + "/lp9", "Device unavailable"},
      {"a missing folder", folder_ + "/no/lp0", "Device unavailable"},
      {"a file standing for a folder", readOnly + "/lp0", "Device unavailable"},
      {"a FIFO nobody reads", noReader, "Device unavailable"},
      {"a full device (ENOSPC)", "/dev/full", "Out of paper"},
      {"a device that fails the write (EIO)", "/proc/version", "Device fault"},
      {"a folder (EISDIR)", folder_, "Device I/O error"},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(c.device, "x"), c.message) << c.what;
}

TEST_F(PrinterTest, AReadOnlyDeviceIsPermissionDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write to a read-only file";
  EXPECT_EQ(refusal(emptyFile("read-only", 0444), "x"), "Permission denied");
}

TEST_F(PrinterTest, APrinterThatStopsTakingBytesTimesOut) {
  // A reader that never reads: the FIFO fills and the non-blocking write
  // is refused with EAGAIN.
  const std::string device = fifo("stalled");
  // O_NONBLOCK lets this open return before any writer exists.
  const int reader = ::open(device.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // 1 << 20 is 1,048,576 bytes, well above the 65,536 a Linux pipe holds by default.
  EXPECT_EQ(refusal(device, std::string(1 << 20, 'x')), "Device timeout");
  ::close(reader);
}

TEST_F(PrinterTest, APrinterThatWentAwayIsAnIoError) {
  const std::string device = fifo("gone");
  const int reader = ::open(device.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  PrinterDevice printer(device);
  // Opens the device while a reader exists; a first open after the close would give "Device
  // unavailable" instead.
  printer.write("a");
  ::close(reader);
  struct sigaction ignore {};
  struct sigaction previous {};
  // By default SIGPIPE would end the test process before write could return EPIPE.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);  // as the program runs
  try {
    printer.write("b");
    ADD_FAILURE() << "the write to a closed FIFO was taken";
  } catch (const DeviceFailure& failure) {
    EXPECT_EQ(failure.message, "Device I/O error");
  }
  ::sigaction(SIGPIPE, &previous, nullptr);
}

TEST(PrinterMessage, EveryErrnoHasItsMessage) {
  struct Case {
    int errorNumber;
    std::string_view message;
  };
  // Calling the mapping directly covers errnos that are hard to provoke with a file, such as EBUSY
  // or EROFS.
  const Case cases[] = {
      {ENOENT, message::kDeviceUnavailable}, {ENXIO, message::kDeviceUnavailable},
      {ENODEV, message::kDeviceUnavailable}, {ENOTDIR, message::kDeviceUnavailable},
      {EAGAIN, message::kDeviceTimeout},     {ETIMEDOUT, message::kDeviceTimeout},
      {EBUSY, message::kDeviceTimeout},      {ENOSPC, message::kOutOfPaper},
      {EIO, message::kDeviceFault},          {EACCES, message::kPermissionDenied},
      {EPERM, message::kPermissionDenied},   {EROFS, message::kPermissionDenied},
      {EPIPE, message::kDeviceIoError},      {EISDIR, message::kDeviceIoError},
      {EFBIG, message::kDeviceIoError},      {EINVAL, message::kDeviceIoError},
  };
  for (const Case& c : cases) EXPECT_EQ(printerMessage(c.errorNumber), c.message) << c.errorNumber;
}

}  // namespace
}  // namespace zepra
