#pragma once

#include <string>
#include <string_view>

namespace lumisa::pack {

// The verse text writes the open (staggered) tanween with code points that
// mean something else in Unicode: U+0657 for open fathatan, U+065E for open
// dammatan and U+0656 for open kasratan. The Amiri Quran font draws the open
// tanween only for U+08F0, U+08F1 and U+08F2, so map them before shaping.
// Everything else, including malformed UTF-8, passes through unchanged.
std::string map_open_tanween(std::string_view utf8);

}  // namespace lumisa::pack
