#pragma once

// The words the code writes itself, read from the pack's CodeWords layout in the language of the
// objects made now (catalogue/code_words.h). The linter has made sure every key is there in every
// language; a pack without them still shows words (the English, else the key), never nothing.

#include <string>
#include <string_view>

#include "platform/scene/layout.h"

namespace lumisa::state {

std::string code_words(platform::LayoutLibrary& layouts, std::string_view key);

}  // namespace lumisa::state
