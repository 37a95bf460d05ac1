/*
 * Wraps a few operating-system services behind plain functions, choosing each body at compile
 * time. Where a platform lacks a service, the function does nothing or gives a fixed answer, so
 * callers need no conditionals. The interrupt flag is the only state kept here.
 */
#include "app/table_host.h"

#include <cerrno>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif
#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif
#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
#include <malloc.h>
#endif

namespace zepra {
namespace {

volatile std::sig_atomic_t interrupted = 0;

// Restoring the default action is what makes a second Ctrl+C end the process. errno is put back
// because the signal may land between a failed call and the interrupted code's look at errno.
extern "C" void onInterrupt(int) {
  const int savedErrno = errno;
  interrupted = 1;
  std::signal(SIGINT, SIG_DFL);
  errno = savedErrno;
}

}  // namespace

bool isTerminal(std::FILE* stream) {
#if defined(__EMSCRIPTEN__)
  // Under node the standard streams count as redirected, as for zepra.
  (void)stream;
  return false;
#elif defined(_WIN32)
  return _isatty(_fileno(stream)) != 0;
#else
  return ::isatty(::fileno(stream)) != 0;
#endif
}

void useBinaryStandardStreams() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

const volatile std::sig_atomic_t* watchInterrupt() {
  std::signal(SIGINT, onInterrupt);
  return &interrupted;
}

unsigned coreCount() {
#ifdef __EMSCRIPTEN__
  return 1;
#else
#ifdef __linux__
  // The cores this process may run on (taskset, a container's limit).
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    return static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
  // Also the fallback when the affinity call fails; the standard lets this return 0 for an unknown
  // count.
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
#endif
}

void keepFreedMemory() {
#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

void useThreadStacksOf(std::size_t bytes) {
#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  // A size the library refuses, such as one below its minimum, leaves the default unchanged.
  if (pthread_attr_setstacksize(&attributes, bytes) == 0)
    pthread_setattr_default_np(&attributes);
  pthread_attr_destroy(&attributes);
#else
  (void)bytes;
#endif
}

}  // namespace zepra
