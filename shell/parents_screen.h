#pragma once

// The parents' corner, made for one showing: the language of the words around the verses, how
// many times each verse is heard before the next (the chosen one lit), the voice that recites, the
// sound level, the interface sounds on or off, and resetting the progress, asked twice because it
// cannot be undone. It is reached only past the parental gate (shell/root.cpp), whatever the build
// says of links.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "catalogue/languages.h"
#include "platform/clip.h"
#include "platform/text_field.h"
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

// Adding a reciter: the words of the corner's add button, of the import's progress and of its
// summary. {name}-like marks are filled in by fill_words(), so that each language puts them
// where its sentence wants them.
inline constexpr catalogue::Words kAddReciterHint{{
    "Drop a folder or a .zip of recordings onto this window.",
    "أفلت مجلدًا أو ملف zip من التسجيلات على هذه النافذة.",
    "Déposez un dossier ou un .zip d'enregistrements sur cette fenêtre.",
    "ریکارڈنگز کا فولڈر یا zip فائل اس ونڈو پر چھوڑیں۔",
    "Kayıtların klasörünü ya da .zip dosyasını bu pencereye bırakın.",
    "Jatuhkan folder atau .zip berisi rekaman ke jendela ini.",
}};
inline constexpr catalogue::Words kVoiceAllReal{{
    "{name}: {verses} of {total} verses",
    "{name}: {verses} من {total} آية",
    "{name} : {verses} versets sur {total}",
    "{name}: {total} میں سے {verses} آیات",
    "{name}: {total} ayetin {verses} tanesi",
    "{name}: {verses} dari {total} ayat",
}};
inline constexpr catalogue::Words kVoicePartlyReal{{
    "{name}: {verses} of {total}; the others are tones",
    "{name}: {verses} من {total}؛ والباقي نغمات",
    "{name} : {verses} sur {total} ; les autres sont des tonalités",
    "{name}: {total} میں سے {verses}؛ باقی صرف سُر ہیں",
    "{name}: {total} ayetin {verses} tanesi; diğerleri yalnızca ton",
    "{name}: {verses} dari {total}; sisanya nada",
}};
inline constexpr catalogue::Words kOwnVoiceName{{
    "The app's own voice",
    "صوت التطبيق",
    "La voix de l'application",
    "ایپ کی اپنی آواز",
    "Uygulamanın sesi",
    "Suara aplikasi",
}};
inline constexpr catalogue::Words kOwnVoiceTones{{
    "The app's own voice: every verse is a tone",
    "صوت التطبيق: كل آية نغمة",
    "La voix de l'application : chaque verset est une tonalité",
    "ایپ کی اپنی آواز: ہر آیت صرف ایک سُر ہے",
    "Uygulamanın sesi: her ayet bir ton",
    "Suara aplikasi: setiap ayat berupa nada",
}};
inline constexpr catalogue::Words kImportReading{{
    "Reading what was dropped…",
    "جارٍ قراءة ما أُفلت…",
    "Lecture de ce qui a été déposé…",
    "چھوڑی گئی فائلیں پڑھی جا رہی ہیں…",
    "Bırakılanlar okunuyor…",
    "Membaca yang dijatuhkan…",
}};
inline constexpr catalogue::Words kImportProgressWords{{
    "Adding the recordings: {done} of {total} files ({percent} %)",
    "جارٍ إضافة التسجيلات: {done} من {total} ملفًا ({percent}٪)",
    "Ajout des enregistrements : {done} fichiers sur {total} ({percent} %)",
    "ریکارڈنگز شامل ہو رہی ہیں: {total} میں سے {done} فائلیں ({percent}٪)",
    "Kayıtlar ekleniyor: {total} dosyadan {done} tanesi (%{percent})",
    "Menambahkan rekaman: {done} dari {total} berkas ({percent}%)",
}};
inline constexpr catalogue::Words kImportAdded{{
    "Reciter \"{name}\": recordings added: {added}",
    "القارئ «{name}»: التسجيلات المضافة: {added}",
    "Récitant « {name} » : enregistrements ajoutés : {added}",
    "قاری «{name}»: شامل کی گئی ریکارڈنگز: {added}",
    "Okuyucu \"{name}\": eklenen kayıt: {added}",
    "Pembaca \"{name}\": rekaman ditambahkan: {added}",
}};
inline constexpr catalogue::Words kImportMissing{{
    "Verses still missing: {count} (add files named SSSVVV.mp3): {ranges}",
    "آيات ما زالت ناقصة: {count} (أضف ملفات باسم SSSVVV.mp3): {ranges}",
    "Versets encore manquants : {count} (ajoutez des fichiers nommés SSSVVV.mp3) : {ranges}",
    "ابھی باقی آیات: {count} (SSSVVV.mp3 نام کی فائلیں شامل کریں): {ranges}",
    "Hâlâ eksik ayet: {count} (SSSVVV.mp3 adlı dosyalar ekleyin): {ranges}",
    "Ayat yang masih kurang: {count} (tambahkan berkas bernama SSSVVV.mp3): {ranges}",
}};
inline constexpr catalogue::Words kImportNoneMissing{{
    "Every verse has its recording.",
    "لكل آية تسجيلها.",
    "Chaque verset a son enregistrement.",
    "ہر آیت کی ریکارڈنگ موجود ہے۔",
    "Her ayetin kaydı var.",
    "Setiap ayat sudah punya rekaman.",
}};
inline constexpr catalogue::Words kImportMore{{
    "and {count} more",
    "و{count} غيرها",
    "et {count} de plus",
    "اور مزید {count}",
    "ve {count} tane daha",
    "dan {count} lagi",
}};
inline constexpr catalogue::Words kImportRefused{{
    "Files not used: {count}",
    "ملفات لم تُستعمل: {count}",
    "Fichiers non utilisés : {count}",
    "استعمال نہ ہونے والی فائلیں: {count}",
    "Kullanılmayan dosya: {count}",
    "Berkas tidak dipakai: {count}",
}};
inline constexpr catalogue::Words kImportFailed{{
    "Nothing was added: {error}",
    "لم يُضف شيء: {error}",
    "Rien n'a été ajouté : {error}",
    "کچھ شامل نہیں ہوا: {error}",
    "Hiçbir şey eklenmedi: {error}",
    "Tidak ada yang ditambahkan: {error}",
}};
inline constexpr catalogue::Words kImportNoFolder{{
    "This run keeps nothing: there is no data folder to add a reciter to.",
    "لا يحفظ هذا التشغيل شيئًا: لا يوجد مجلد بيانات لإضافة قارئ إليه.",
    "Cette session ne garde rien : aucun dossier de données où ajouter un récitant.",
    "یہ سیشن کچھ محفوظ نہیں کرتا: قاری شامل کرنے کے لیے کوئی ڈیٹا فولڈر نہیں۔",
    "Bu oturum hiçbir şey saklamıyor: okuyucu eklenecek veri klasörü yok.",
    "Sesi ini tidak menyimpan apa pun: tidak ada folder data untuk menambah pembaca.",
}};
inline constexpr catalogue::Words kImportBusy{{
    "Recordings are being added; drop the next ones when this is done.",
    "تُضاف التسجيلات الآن؛ أفلت التالية بعد انتهائها.",
    "Ajout en cours ; déposez les suivants quand il sera fini.",
    "ریکارڈنگز شامل ہو رہی ہیں؛ اگلی اس کے بعد چھوڑیں۔",
    "Kayıtlar ekleniyor; sonrakileri bu bitince bırakın.",
    "Rekaman sedang ditambahkan; jatuhkan yang berikut setelah selesai.",
}};
inline constexpr catalogue::Words kImportUnavailable{{
    "This version of the app cannot add recordings.",
    "لا يمكن لهذه النسخة من التطبيق إضافة تسجيلات.",
    "Cette version de l'application ne peut pas ajouter d'enregistrements.",
    "ایپ کا یہ ورژن ریکارڈنگز شامل نہیں کر سکتا۔",
    "Uygulamanın bu sürümü kayıt ekleyemez.",
    "Versi aplikasi ini tidak bisa menambah rekaman.",
}};
inline constexpr catalogue::Words kImportClose{{
    "Tap to close.",
    "انقر للإغلاق.",
    "Touchez pour fermer.",
    "بند کرنے کے لیے چھوئیں۔",
    "Kapatmak için dokunun.",
    "Ketuk untuk menutup.",
}};

// `words` with each "{mark}" replaced by its value.
std::string fill_words(std::string_view words,
                       std::initializer_list<std::pair<std::string_view, std::string>> values);

class ParentsScreen : public state::Screen {
 public:
  explicit ParentsScreen(state::AppContext& context) : c_(context) {}
  ParentsScreen(const ParentsScreen&) = delete;
  ParentsScreen& operator=(const ParentsScreen&) = delete;

  platform::ClipPtr make_clip() override;
  int first_state(const platform::Clip& clip) const override;
  void back_key() override;
  // A reciter was imported while the corner is shown: it is the chosen voice now.
  void reciter_changed();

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
  // How much of the voice chosen now is real recordings.
  void show_voice_real();
  void add_reciter();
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
