// Test seam for the descriptor transfers: the raw read and write calls behind the
// cbuf...Fd functions go through these two pointers. They point at the system's
// read and write (fileio_os.h); tests may point them at fakes to inject failures, and must restore them.
// The program itself never changes them.
#pragma once

#include <sys/types.h>

#include <cstddef>

using FdReadCall = ssize_t (*)(int fd, void* buf, size_t n);
using FdWriteCall = ssize_t (*)(int fd, const void* buf, size_t n);

extern FdReadCall fdHookRead;
extern FdWriteCall fdHookWrite;
