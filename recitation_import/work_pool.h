// Runs independent jobs on a bounded number of threads. Each thread owns one
// Context (for example a Pango painter, which must not be shared between
// threads). The first failure stops the other threads from taking new jobs
// and is rethrown to the caller once all threads have stopped.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace lumisa::recitation_import {

// The CPUs this process may run on (taskset, a container's cpuset), which may be far fewer than
// the machine has: more threads than that only take turns.
inline unsigned usable_cpus() {
  for (int count = CPU_SETSIZE; count <= (1 << 16); count *= 2) {
    cpu_set_t* set = CPU_ALLOC(count);
    if (!set) break;
    const std::size_t size = CPU_ALLOC_SIZE(count);
    CPU_ZERO_S(size, set);
    const int rc = sched_getaffinity(0, size, set);
    const int cpus = rc == 0 ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (rc == 0) return static_cast<unsigned>(std::max(1, cpus));
    if (errno != EINVAL) break;  // EINVAL: the kernel's mask is larger than this one
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

template <class Context, class Job>
void run_in_parallel(std::size_t count, unsigned threads, const Job& job) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr first_error;
  std::mutex error_mutex;
  const auto work = [&] {
    Context context;
    for (;;) {
      if (failed.load()) return;
      const std::size_t index = next.fetch_add(1);
      if (index >= count) return;
      try {
        job(context, index);
      } catch (...) {
        std::lock_guard lock(error_mutex);
        if (!first_error) first_error = std::current_exception();
        failed.store(true);
        return;
      }
    }
  };
  const unsigned n = static_cast<unsigned>(std::min<std::size_t>(std::max(1u, threads), count));
  std::vector<std::thread> pool;
  for (unsigned i = 1; i < n; ++i) pool.emplace_back(work);
  if (count > 0) work();  // the calling thread works too
  for (std::thread& t : pool) t.join();
  if (first_error) std::rethrow_exception(first_error);
}

}  // namespace lumisa::recitation_import
