#pragma once

// The parents' corner, made for one showing: the language of the words around the verses, how
// many times each verse is heard before the next (the chosen one lit), the voice that recites, the
// sound level, the interface sounds on or off, and resetting the progress, asked twice because it
// cannot be undone. It is reached only past the parental gate (shell/root.cpp), whatever the build
// says of links.

#include <memory>
#include <string>
#include <string_view>

#include "catalogue/languages.h"
#include "platform/scene/clip.h"
#include "platform/scene/text_field.h"
#include "state/app_context.h"
#include "state/screen.h"

namespace lumisa::shell {

inline constexpr catalogue::Words kResetAskFirst{{
    "Forget every finished part? The stars on the index go too.",
    "هل تمسح كل الأجزاء المنتهية؟ ستختفي نجومها من الفهرس أيضًا.",
    "Effacer toutes les parties finies ? Leurs étoiles disparaîtront aussi.",
    "کیا مکمل کیے گئے سب حصے بھلا دیے جائیں؟ فہرست پر ان کے ستارے بھی مٹ جائیں گے۔",
    "Biten bütün bölümler unutulsun mu? Yıldızları da silinir.",
    "Lupakan semua bagian yang selesai? Bintangnya juga hilang.",
}};
inline constexpr catalogue::Words kResetAskAgain{{
    "Are you sure? This cannot be undone.",
    "هل أنت متأكد؟ لا يمكن التراجع عن هذا.",
    "Vraiment ? Cela ne peut pas être annulé.",
    "کیا آپ کو یقین ہے؟ اسے واپس نہیں کیا جا سکے گا۔",
    "Emin misiniz? Bu geri alınamaz.",
    "Anda yakin? Ini tidak bisa dibatalkan.",
}};
inline constexpr catalogue::Words kResetDone{{
    "Progress reset: every part is new again.",
    "مُسح التقدّم: كل الأجزاء جديدة من جديد.",
    "Progrès effacés : chaque partie est de nouveau à découvrir.",
    "پیش رفت مٹ گئی: ہر حصہ پھر سے نیا ہے۔",
    "İlerleme sıfırlandı: bütün bölümler yeniden yepyeni.",
    "Kemajuan dihapus: semua bagian kembali baru.",
}};

inline constexpr catalogue::Words kSoundLevelWords{
    {"Sound: %d %%", "الصوت: %d٪", "Son : %d %%", "آواز: %d٪", "Ses: %%%d", "Volume: %d%%"}};
inline constexpr catalogue::Words kVoicePrefix{
    {"Voice: ", "الصوت: ", "Voix : ", "قاری: ", "Okuyan: ", "Pembaca: "}};
inline constexpr catalogue::Words kReciterRefused{{
    "That reciter's recordings changed: import them again.",
    "تغيّرت تسجيلات هذا القارئ منذ استيرادها: استوردها من جديد.",
    "Enregistrements modifiés : importez ce récitant à nouveau.",
    "اس قاری کی ریکارڈنگز درآمد کے بعد بدل گئی ہیں: انہیں دوبارہ درآمد کریں۔",
    "Bu okuyucunun kayıtları değişmiş: yeniden içe aktarın.",
    "Rekaman pembaca ini berubah: impor ulang.",
}};

class ParentsScreen : public state::Screen {
 public:
  explicit ParentsScreen(state::AppContext& context) : c_(context) {}
  ParentsScreen(const ParentsScreen&) = delete;
  ParentsScreen& operator=(const ParentsScreen&) = delete;

  platform::ClipPtr make_clip() override;
  int first_state(const platform::Clip& clip) const override;
  void back_key() override;

 private:
  void setup(platform::Clip& corner);
  void choose_repeat(int times);
  void show_repeat();
  void show_language();
  // The next voice: the app's own sounds, then each reciter imported, then the app's own again.
  void next_reciter();
  // The next sound level down, from the quietest back to the loudest.
  void next_sound_level();
  void show_sound_level();
  void show_reciter();
  void switch_effects();
  void show_effects();
  // A field the code writes into: in the language's direction and face.
  platform::TextField* words_field(std::string_view name) const;
  void ask_reset();
  void answer_reset(bool yes);
  // The question and its two answers shown, or all taken away.
  void show_question(const catalogue::Words* words, bool answers);
  platform::Node* control(std::string_view name) const;

  state::AppContext& c_;
  std::weak_ptr<platform::Clip> clip_;
  // How many times the reset was confirmed so far (0: not asked).
  int reset_confirmations_ = 0;
  // The reciter playing now; empty for the app's own sounds.
  std::string reciter_;
  std::string own_voice_words_;
};

}  // namespace lumisa::shell
