#pragma once

// Writing whole files where a failure must be told as the system gives it: a full disk is said
// to be full, not just "cannot be written", so that a parent knows what to do about it.

#include <filesystem>
#include <string>
#include <string_view>

namespace lumisa::platform {

// What keeps a write from being done, in plain words, from errno: "the disk is full" for ENOSPC,
// and so on; the system's own words for the rest.
std::string why_not_written(int error_number);

// Writes `bytes` to `file` (made or truncated), every byte, then closes it; a close that fails
// counts (a network file system reports a full disk there). False with errno set.
bool write_whole_file(const std::filesystem::path& file, std::string_view bytes);

}  // namespace lumisa::platform
