#pragma once
// Work shared out over threads: each runs the same function, which takes its next piece itself.

#include <algorithm>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

namespace tvr {

// Runs work on the calling thread and on up to upTo - 1 more (fewer when the machine has fewer
// processors, or no thread is to be had), and returns when every one has ended.
inline void RunOnThreads(unsigned upTo, const std::function<void()>& work) {
  const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, std::max(upTo, 1u));
  std::vector<std::thread> threads;
  try {
    for (unsigned i = 1; i < count; ++i) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads: the rest is done on these.
  }
  work();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace tvr
