#pragma once

// Whole files that come from outside the program (the pack's manifest and layouts, store files,
// scripts) are read only from regular files, up to a size bound. A FIFO or a device in place of
// such a file would block the app for ever or feed it without end; a folder is no file.

#include <cstddef>
#include <filesystem>
#include <string>

namespace lumisa::platform {

enum class FileRead { Ok, Missing, NotRegular, TooLarge, Failed };

// Reads `file` into `out`. Anything but Ok sets `why` to what is wrong, without the file's name
// ("is not a regular file (a FIFO)", "is larger than 1048576 bytes", "cannot be read: ...").
FileRead read_regular_file(const std::filesystem::path& file, size_t max_bytes, std::string& out,
                           std::string& why);

// True when `file` is a regular file (symbolic links followed) that lies inside `folder` once
// every link is resolved; `folder` must be canonical. Otherwise `why` says what is wrong.
bool regular_file_inside(const std::filesystem::path& folder, const std::filesystem::path& file,
                         std::string& why);

}  // namespace lumisa::platform
