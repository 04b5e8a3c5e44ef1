#pragma once

#include <pybind11/pybind11.h>

#include "parallel/thread_pool.h"

namespace swctt::python {

/// The threads a call asks for: an int from 1 to 1024, or None for the
/// program's default (SWCTT_THREADS when it is set, else every core).
/// ValueError otherwise, with the program's message.
unsigned thread_count(const pybind11::handle& threads);

/// A pool of `threads` threads, shared by every call from Python that asks
/// for that many: made by the first, kept until the process ends (making a
/// pool costs more than a short run); a child made by fork() makes its own.
/// Null for one thread: the calling thread does everything. A pool may serve
/// several calls at once.
ThreadPool* shared_pool(unsigned threads);

}  // namespace swctt::python
