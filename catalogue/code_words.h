#pragma once

// The words the code writes itself (a question, a label with a number in it). They live in the
// pack, not in C++: the CodeWords layout holds one text per key below, with its translations, in
// the box of the field it is written into. The pack linter wants every key there, in every
// language, so no language can show an empty or half-written text.

#include <array>
#include <string_view>

namespace lumisa::catalogue {

inline constexpr std::string_view kCodeWordsLayout = "CodeWords";

// The parents' corner: the reset's two questions and its answer, the sound level (a printf
// format with the percentage), the reciter's label before a family's reciter name, and the
// refusal of a reciter whose recordings changed.
inline constexpr std::string_view kResetAskFirstWords = "resetAskFirst";
inline constexpr std::string_view kResetAskAgainWords = "resetAskAgain";
inline constexpr std::string_view kResetDoneWords = "resetDone";
inline constexpr std::string_view kSoundLevelWords = "soundLevelWords";
inline constexpr std::string_view kVoicePrefixWords = "voicePrefix";
inline constexpr std::string_view kReciterRefusedWords = "reciterRefused";
// The title's note that the verses are placeholder tones, before the import command.
inline constexpr std::string_view kAllTonesWords = "allTones";
inline constexpr std::string_view kSomeTonesWords = "someTones";

inline constexpr std::array<std::string_view, 8> kCodeWords{
    kResetAskFirstWords, kResetAskAgainWords,  kResetDoneWords, kSoundLevelWords,
    kVoicePrefixWords,   kReciterRefusedWords, kAllTonesWords,  kSomeTonesWords,
};

}  // namespace lumisa::catalogue
