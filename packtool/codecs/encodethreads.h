// Threads kept for the whole process by the threaded encoder: a kit texture is encoded in less
// time than starting its threads takes, and a pack update encodes one member after another.
#pragma once

#include <functional>

namespace nardex {

// Runs `job` once on each of `count` threads, free ones first; new ones are started by a thread
// of their own, so the caller never waits for a thread to start. A job may find no thread when
// the system gives none, so it may only help its caller, never be waited for.
void runonthreads(unsigned count, const std::function<void()>& job);

} // namespace nardex
