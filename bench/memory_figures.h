#pragma once

// What a memory benchmark prints: the heap in use (what the process holds, whatever the
// allocator keeps mapped besides) and the resident size, in MB.

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace lumisa::bench {

inline double heap_in_use_mb() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

inline double resident_mb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return -1;
}

}  // namespace lumisa::bench
