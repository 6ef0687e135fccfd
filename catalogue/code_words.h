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
// The title's note that the verses are placeholder tones, and how a grown-up adds a reciter.
inline constexpr std::string_view kAllTonesWords = "allTones";
inline constexpr std::string_view kSomeTonesWords = "someTones";
// Adding a reciter: the corner's hint to drop the recordings onto the window, and how much of the
// voice chosen now is real recordings. {mark}s are filled in by the code (shell::fill_words).
inline constexpr std::string_view kAddReciterHintWords = "addReciterHint";
inline constexpr std::string_view kVoiceAllRealWords = "voiceAllReal";
inline constexpr std::string_view kVoicePartlyRealWords = "voicePartlyReal";
inline constexpr std::string_view kOwnVoiceNameWords = "ownVoiceName";
inline constexpr std::string_view kOwnVoiceTonesWords = "ownVoiceTones";
// The import panel: its progress, its summary, why nothing was started, and how it closes.
inline constexpr std::string_view kImportReadingWords = "importReading";
inline constexpr std::string_view kImportProgressWords = "importProgress";
inline constexpr std::string_view kImportAddedWords = "importAdded";
inline constexpr std::string_view kImportMissingWords = "importMissing";
inline constexpr std::string_view kImportNoneMissingWords = "importNoneMissing";
inline constexpr std::string_view kImportMoreWords = "importMore";
inline constexpr std::string_view kImportRefusedWords = "importRefused";
inline constexpr std::string_view kImportFailedWords = "importFailed";
inline constexpr std::string_view kImportNoFolderWords = "importNoFolder";
inline constexpr std::string_view kImportBusyWords = "importBusy";
inline constexpr std::string_view kImportUnavailableWords = "importUnavailable";
inline constexpr std::string_view kImportCloseWords = "importClose";

// The tafsir card's part line: a printf format with the part and the number of parts.
inline constexpr std::string_view kTafsirPartWords = "tafsirPart";

inline constexpr std::array<std::string_view, 26> kCodeWords{
    kResetAskFirstWords,  kResetAskAgainWords,     kResetDoneWords,       kSoundLevelWords,
    kVoicePrefixWords,    kReciterRefusedWords,    kAllTonesWords,        kSomeTonesWords,
    kAddReciterHintWords, kVoiceAllRealWords,      kVoicePartlyRealWords, kOwnVoiceNameWords,
    kOwnVoiceTonesWords,  kImportReadingWords,     kImportProgressWords,  kImportAddedWords,
    kImportMissingWords,  kImportNoneMissingWords, kImportMoreWords,      kImportRefusedWords,
    kImportFailedWords,   kImportNoFolderWords,    kImportBusyWords,      kImportUnavailableWords,
    kImportCloseWords,    kTafsirPartWords,
};

}  // namespace lumisa::catalogue
