#pragma once
// What zepra-table asks of the operating system, on POSIX systems, Windows
// and WebAssembly under node alike: whether a standard stream is a terminal,
// binary standard streams, the Ctrl+C flag and the number of cores.

#include <csignal>
#include <cstddef>
#include <cstdio>

namespace zepra {

// Whether `stream` is a terminal (a console window); never under node,
// whose standard streams count as redirected, as for zepra.
bool isTerminal(std::FILE* stream);

// Standard input and output carry bytes as they are (Windows: no CR LF
// translation).
void useBinaryStandardStreams();

// Catches Ctrl+C (SIGINT; on Windows the console's Ctrl+C event too): the
// flag becomes non-zero and stays so. A second Ctrl+C ends the process at
// once, as without the handler. Every worker's step gate reads the flag
// (the gate's interface is the signal handler's volatile flag): an aligned
// int, written once, on every platform the programs are built for.
const volatile std::sig_atomic_t* watchInterrupt();

// The threads to design on: the cores this process may use (on Linux its
// affinity, as taskset sets it), 1 where there are no threads.
unsigned coreCount();

// Memory the program frees stays with it until the process ends, where
// the C library lets a program choose (glibc: large blocks come from the
// heap, which is never trimmed). Unmapping memory after threads ran costs
// an interrupt on every core they ran on; the end of the process unmaps
// everything at once.
void keepFreedMemory();

// Threads started from now on have `bytes` of stack, where the C library
// lets a program choose its threads' default (glibc); elsewhere they keep
// the platform's. A design needs some kilobytes of stack; glibc's default
// of 8 MiB makes a thread's end dear: beyond its cache of 40 MiB every
// joined thread's stack is unmapped.
void useThreadStacksOf(std::size_t bytes);

}  // namespace zepra
