#include "recitation_import/sound_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/file_write.h"
#include "recitation_import/ogg_serial.h"
#include "recitation_import/vorbis_headers.h"

namespace lumisa::recitation_import {
namespace {

namespace fs = std::filesystem;

struct SndfileClose {
  // For a writer, closing is also what puts the last pages into the file, so the file is complete
  // only once the pointer is gone.
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileClose>;

struct SoxrClose {
  void operator()(soxr_t s) const { soxr_delete(s); }
};
using SoxrPtr = std::unique_ptr<std::remove_pointer_t<soxr_t>, SoxrClose>;

// In frames, not samples: a stereo block holds 16384 floats.
constexpr sf_count_t kBlock = 8192;

// A temporary beside the output, removed unless it was renamed into place.
class TempFile {
 public:
  // The suffix goes after the whole name, "a.opus" becoming "a.opus.tmp". The temporary stays in
  // the same folder, so the rename does not cross file systems.
  explicit TempFile(const fs::path& file) : path_(file) { path_ += ".tmp"; }
  ~TempFile() {
    if (!kept_) {
      std::error_code ec;
      fs::remove(path_, ec);
    }
  }
  const fs::path& path() const { return path_; }
  void rename_to(const fs::path& file) {
    fs::rename(path_, file);
    // Set only after the rename: if that throws, the destructor still removes the temporary.
    kept_ = true;
  }

 private:
  fs::path path_;
  bool kept_ = false;
};

// Reads everything as mono; empty result with `error` set on failure.
std::vector<float> read_all_mono(const fs::path& file, int* rate, std::string* error) {
  SF_INFO info{};
  SndfilePtr f(sf_open(file.c_str(), SFM_READ, &info));
  if (!f) {
    *error = sf_strerror(nullptr);
    return {};
  }
  *rate = info.samplerate;
  const int channels = info.channels;
  std::vector<float> mono;
  if (info.frames > 0 && info.frames < (sf_count_t{1} << 32))
    mono.reserve(static_cast<std::size_t>(info.frames));
  // Read in blocks until the end: an mp3's frame count is only an estimate.
  std::vector<float> block(static_cast<std::size_t>(kBlock * channels));
  for (;;) {
    const sf_count_t got = sf_readf_float(f.get(), block.data(), kBlock);
    for (sf_count_t i = 0; i < got; ++i) {
      double sum = 0;
      for (int c = 0; c < channels; ++c) sum += block[static_cast<std::size_t>(i * channels + c)];
      // The mean, not the sum, keeps the mix in range: 0.8 and 0.4 give 0.6 where a sum would give
      // 1.2.
      mono.push_back(static_cast<float>(sum / channels));
    }
    // A short block means the end or an error; sf_error below tells which.
    if (got < kBlock) break;
  }
  if (sf_error(f.get()) != SF_ERR_NO_ERROR) {
    *error = sf_strerror(f.get());
    return {};
  }
  return mono;
}

// Frames a file decodes to, counted without keeping them but for the last `tail_frames` (of the
// first channel), which go to `tail`.
long count_frames(const fs::path& file, int* rate, std::string* error, std::size_t tail_frames = 0,
                  std::vector<float>* tail = nullptr) {
  SF_INFO info{};
  SndfilePtr f(sf_open(file.c_str(), SFM_READ, &info));
  if (!f) {
    *error = sf_strerror(nullptr);
    return 0;
  }
  *rate = info.samplerate;
  std::vector<float> block(static_cast<std::size_t>(kBlock * info.channels));
  long frames = 0;
  for (;;) {
    const sf_count_t got = sf_readf_float(f.get(), block.data(), kBlock);
    frames += static_cast<long>(got);
    for (sf_count_t i = 0; tail && i < got; ++i) {
      tail->push_back(block[static_cast<std::size_t>(i * info.channels)]);
      if (tail->size() > 2 * tail_frames)
        tail->erase(tail->begin(), tail->end() - static_cast<std::ptrdiff_t>(tail_frames));
    }
    if (got < kBlock) break;
  }
  if (tail && tail->size() > tail_frames)
    tail->erase(tail->begin(), tail->end() - static_cast<std::ptrdiff_t>(tail_frames));
  if (sf_error(f.get()) != SF_ERR_NO_ERROR) *error = sf_strerror(f.get());
  return frames;
}

// The stream's serial number, from the file's name: the same for every build of a sound, and
// different between sounds, should anyone ever chain two of them into one stream.
std::uint32_t serial_for(const fs::path& file) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : file.filename().string()) {
    hash ^= static_cast<unsigned char>(c);
    // The product wraps at 32 bits, as the hash intends.
    hash *= 16777619u;
  }
  return hash;
}

// Opus holds back the last 6.5 ms it is fed (its lookahead, 312 frames) until more comes, and
// libsndfile sends nothing after the end to push them out: wherever a sound ended near the end of
// a 20 ms packet, its last milliseconds were never written and decoded as something else (a
// tick where it ends). So this much silence follows every sound into the encoder, and the last
// page's end trimming cuts it off again.
constexpr sf_count_t kDrainFrames = 480;
// Where a made sound may start and end instead, at each end: together less than half a
// millisecond, so that its length in whole milliseconds stays the one it was made with.
constexpr std::size_t kEndSearchFrames = 11;

std::runtime_error not_written_in_full(const fs::path& file) {
  return std::runtime_error(file.string() +
                            ": could not be written in full (is the disk full, or the file "
                            "larger than this program may write?)");
}

// The first `frames` frames a file decodes to (of its first channel).
std::vector<float> first_frames(const fs::path& file, std::size_t frames) {
  SF_INFO info{};
  SndfilePtr f(sf_open(file.c_str(), SFM_READ, &info));
  if (!f || info.channels <= 0) return {};
  std::vector<float> block(frames * static_cast<std::size_t>(info.channels));
  const sf_count_t got = sf_readf_float(f.get(), block.data(), static_cast<sf_count_t>(frames));
  std::vector<float> out;
  for (sf_count_t i = 0; i < got; ++i)
    out.push_back(block[static_cast<std::size_t>(i * info.channels)]);
  return out;
}

std::vector<std::uint8_t> read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>{});
  if (!in.good() && !in.eof()) bytes.clear();
  return bytes;
}

void write_bytes(const std::vector<std::uint8_t>& bytes, const fs::path& tmp,
                 const fs::path& file) {
  if (bytes.empty()) throw not_written_in_full(file);
  if (!platform::write_whole_file(
          tmp, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    throw std::runtime_error(file.string() +
                             ": cannot be written: " + platform::why_not_written(errno));
  }
}

// An Ogg Opus stream written through our own calls, which keep the reason of the first write
// that failed: libsndfile drops a failed write of the pages it buffered, and its own words for
// the others ("System error") do not tell a parent that the disk is full.
class OpusSink {
 public:
  OpusSink(const fs::path& tmp, const fs::path& file, double compression) : file_(file) {
    fd_ = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) fail(errno);
    SF_INFO info{};
    info.samplerate = kPackSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
    SF_VIRTUAL_IO io{&length, &seek, &read, &write, &tell};
    sf_.reset(sf_open_virtual(&io, SFM_WRITE, &info, this));
    if (error_ != 0) fail(error_);
    if (!sf_) throw std::runtime_error(file.string() + ": cannot write: " + sf_strerror(nullptr));
    sf_command(sf_.get(), SFC_SET_COMPRESSION_LEVEL, &compression, sizeof compression);
  }
  ~OpusSink() {
    sf_.reset();
    if (fd_ >= 0) ::close(fd_);
  }
  OpusSink(const OpusSink&) = delete;
  OpusSink& operator=(const OpusSink&) = delete;

  void write_frames(const float* samples, std::size_t count) {
    const auto n = static_cast<sf_count_t>(count);
    const bool short_write = n > 0 && sf_writef_float(sf_.get(), samples, n) != n;
    if (error_ != 0) fail(error_);
    if (short_write)
      throw std::runtime_error(file_.string() + ": cannot write: " + sf_strerror(sf_.get()));
  }
  // The silence that pushes out what the encoder holds back (kDrainFrames), trimmed off again
  // once the file is written.
  void write_drain() {
    const std::vector<float> silence(static_cast<std::size_t>(kDrainFrames), 0.0f);
    write_frames(silence.data(), silence.size());
  }
  // The last pages written and the file closed; every byte of it on its way to the disk, or the
  // reason why not.
  void finish() {
    sf_.reset();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && error_ == 0) error_ = errno;
    if (error_ != 0) fail(error_);
  }

 private:
  [[noreturn]] void fail(int error_number) const {
    throw std::runtime_error(file_.string() +
                             ": cannot be written: " + platform::why_not_written(error_number));
  }
  static OpusSink& of(void* user) { return *static_cast<OpusSink*>(user); }
  static sf_count_t length(void* user) {
    struct stat st {};
    return ::fstat(of(user).fd_, &st) == 0 ? static_cast<sf_count_t>(st.st_size) : -1;
  }
  static sf_count_t seek(sf_count_t offset, int whence, void* user) {
    return ::lseek(of(user).fd_, static_cast<off_t>(offset), whence);
  }
  static sf_count_t read(void* to, sf_count_t count, void* user) {
    const ssize_t n = ::read(of(user).fd_, to, static_cast<std::size_t>(count));
    return n < 0 ? 0 : n;
  }
  static sf_count_t write(const void* from, sf_count_t count, void* user) {
    OpusSink& sink = of(user);
    const auto* bytes = static_cast<const char*>(from);
    sf_count_t done = 0;
    while (done < count && sink.error_ == 0) {
      const ssize_t n = ::write(sink.fd_, bytes + done, static_cast<std::size_t>(count - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) sink.error_ = n < 0 ? errno : ENOSPC;
      if (n > 0) done += n;
    }
    return done;
  }
  static sf_count_t tell(void* user) { return ::lseek(of(user).fd_, 0, SEEK_CUR); }

  fs::path file_;
  int fd_ = -1;
  int error_ = 0;  // of the first write that failed
  SndfilePtr sf_;
};

// Where, in the quietest place within `reach` frames of `at` (either way), `samples` may be cut.
std::size_t quietest_near(const std::vector<float>& samples, std::size_t at, std::size_t reach) {
  std::size_t best = at;
  for (std::size_t i = at > reach ? at - reach : 0; i <= at + reach && i < samples.size(); ++i)
    if (std::fabs(samples[i]) < std::fabs(samples[best])) best = i;
  return best;
}

// The serial set, the drain trimmed off, the file decoded back and its length held against what
// was written; then the temporary takes the file's place.
//
// Even a made sound (`settle_ends`) that starts and ends on zero decodes with Opus's noise on its
// first and last samples, a few hundredths of full scale at the end; so it starts instead on the
// quietest of its first few frames as they decode, and ends on the quietest of the few either side
// of its end. A recording is left as it is: its length is its own.
WrittenSound finish_opus(TempFile& tmp, const fs::path& file, long written, bool settle_ends) {
  std::vector<std::uint8_t> bytes = read_bytes(tmp.path());
  // Not whole pages: libsndfile stopped writing part way.
  if (!set_ogg_serial(bytes, serial_for(file))) throw not_written_in_full(file);
  sf_count_t trim = kDrainFrames;
  std::size_t skip = 0;
  int rate = 0;
  std::string error;
  if (settle_ends && written > static_cast<long>(4 * kEndSearchFrames)) {
    const std::size_t keep = static_cast<std::size_t>(kDrainFrames) + 2 * kEndSearchFrames;
    std::vector<float> tail;
    const long total = count_frames(tmp.path(), &rate, &error, keep, &tail);
    if (error.empty() && total == written + kDrainFrames && tail.size() == keep) {
      // tail[i] is frame total - keep + i: the sound's last frame is tail[keep - drain - 1].
      const std::size_t last =
          quietest_near(tail, keep - static_cast<std::size_t>(kDrainFrames) - 1, kEndSearchFrames);
      trim = static_cast<sf_count_t>(keep - 1 - last);
      skip = quietest_near(first_frames(tmp.path(), kEndSearchFrames), 0, kEndSearchFrames);
    }
  }
  if (!trim_ogg_end(bytes, static_cast<std::uint64_t>(trim)))
    throw std::runtime_error(file.string() + ": the encoder's end could not be trimmed");
  if (skip > 0 && !skip_ogg_opus_start(bytes, static_cast<std::uint32_t>(skip)))
    throw std::runtime_error(file.string() + ": the encoder's start could not be moved");
  write_bytes(bytes, tmp.path(), file);
  error.clear();
  const long got = count_frames(tmp.path(), &rate, &error);
  constexpr long kTolerance = kPackSampleRate * 5 / 1000;
  if (!error.empty() || rate != kPackSampleRate || std::labs(got - written) > kTolerance) {
    throw std::runtime_error(file.string() + ": decodes to " + std::to_string(got) + " frames at " +
                             std::to_string(rate) + " Hz, " + std::to_string(written) +
                             " were written " + error);
  }
  tmp.rename_to(file);
  WrittenSound result;
  result.frames = got;
  result.ms = static_cast<int>(std::lround(got * 1000.0 / kPackSampleRate));
  return result;
}

std::string minutes(double seconds) {
  // Rounded before it is split, so 59.6 seconds gives "1:00" and not "0:60".
  const long s = std::lround(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

// The reasons a file cannot even be opened, as the system gives them.
void check_source(const fs::path& in) {
  struct stat st {};
  if (::stat(in.c_str(), &st) != 0) {
    // stat follows links and lstat does not: when only stat finds nothing, the link exists and its
    // target does not.
    if (errno == ENOENT && ::lstat(in.c_str(), &st) == 0)
      throw RecordingError("is a symbolic link to a file that does not exist");
    throw RecordingError(std::string("cannot be read: ") + std::strerror(errno));
  }
  if (S_ISDIR(st.st_mode)) throw RecordingError("is a folder, not a file");
  // Comes before the open below, which could block on a pipe that nobody writes to.
  if (!S_ISREG(st.st_mode)) throw RecordingError("is not a regular file (a pipe or a device)");
  if (st.st_size == 0) throw RecordingError("is empty (0 bytes)");
  // Opened only to learn whether reading is permitted, which stat does not tell.
  const int fd = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw RecordingError(std::string("cannot be read: ") + std::strerror(errno));
  ::close(fd);
}

}  // namespace

WrittenSound convert_recording(const fs::path& in, const fs::path& out, double max_seconds) {
  check_source(in);
  if (read_vorbis_headers(in) == VorbisHeaders::kBroken)
    throw RecordingError("is damaged: an Ogg Vorbis file whose headers are cut short or broken");
  SF_INFO info{};
  SndfilePtr source(sf_open(in.c_str(), SFM_READ, &info));
  if (!source) {
    // libsndfile's own words for this are about pipes and missing files, which mislead.
    throw RecordingError("is not audio in a format the import reads (mp3, ogg, opus, wav, flac)");
  }
  if (info.channels <= 0 || info.samplerate <= 0) throw RecordingError("holds no audio");
  const double limit_frames = max_seconds * info.samplerate;
  const auto too_long = [&](std::string length) {
    return RecordingError("lasts " + length + ", longer than the " + minutes(max_seconds) +
                          " it may last");
  };
  // An mp3's count is an estimate: refuse up front only what is clearly too long, and count the
  // rest while decoding. Other formats know their length exactly.
  const bool estimated = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
  const auto frames_known = static_cast<double>(info.frames);
  if (info.frames > 0 && frames_known > limit_frames * (estimated ? 1.05 : 1.0))
    throw too_long((estimated ? "about " : "") + minutes(frames_known / info.samplerate));

  SoxrPtr resampler;
  if (info.samplerate != kPackSampleRate) {
    soxr_error_t error = nullptr;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    resampler.reset(
        soxr_create(info.samplerate, kPackSampleRate, 1, &error, nullptr, &quality, nullptr));
    if (error || !resampler) throw std::runtime_error(std::string("resampler: ") + error);
  }

  TempFile tmp(out);
  long written = 0;
  {
    OpusSink sink(tmp.path(), out, kRecordingCompression);
    const int channels = info.channels;
    std::vector<float> block(static_cast<std::size_t>(kBlock * channels));
    std::vector<float> mono(static_cast<std::size_t>(kBlock));
    const double ratio = static_cast<double>(kPackSampleRate) / info.samplerate;
    std::vector<float> resampled(static_cast<std::size_t>(kBlock * ratio) + 1024);
    const auto emit = [&](const float* samples, std::size_t count, bool last) {
      if (!resampler) {
        sink.write_frames(samples, count);
        written += static_cast<long>(count);
        return;
      }
      // At the end the resampler is drained (a null input) until it gives nothing more.
      do {
        size_t used = 0, made = 0;
        if (soxr_error_t e = soxr_process(resampler.get(), last ? nullptr : samples, count, &used,
                                          resampled.data(), resampled.size(), &made))
          throw std::runtime_error(std::string("resampler: ") + e);
        sink.write_frames(resampled.data(), made);
        written += static_cast<long>(made);
        if (last && made == 0) break;
        samples += used;
        count -= used;
      } while (last || count > 0);
    };
    double frames = 0;
    for (;;) {
      const sf_count_t got = sf_readf_float(source.get(), block.data(), kBlock);
      for (sf_count_t i = 0; i < got; ++i) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) sum += block[static_cast<std::size_t>(i * channels + c)];
        mono[static_cast<std::size_t>(i)] = static_cast<float>(sum / channels);
      }
      frames += static_cast<double>(got);
      if (frames > limit_frames) throw too_long("more than " + minutes(max_seconds));
      emit(mono.data(), static_cast<std::size_t>(got), false);
      if (got < kBlock) break;
    }
    if (sf_error(source.get()) != SF_ERR_NO_ERROR)
      throw RecordingError(std::string("is damaged: ") + sf_strerror(source.get()));
    if (frames == 0) throw RecordingError("holds no audio");
    emit(nullptr, 0, true);
    sink.write_drain();
    sink.finish();
  }
  return finish_opus(tmp, out, written, false);
}

// A file that opens but holds no frames gives an empty vector, not an exception.
std::vector<float> read_mono(const fs::path& file, int* sample_rate) {
  std::string error;
  std::vector<float> mono = read_all_mono(file, sample_rate, &error);
  if (!error.empty()) throw std::runtime_error(file.string() + ": " + error);
  return mono;
}

WrittenSound write_opus(std::span<const float> samples, const fs::path& file, double compression) {
  TempFile tmp(file);
  {
    OpusSink sink(tmp.path(), file, compression);
    sink.write_frames(samples.data(), samples.size());
    sink.write_drain();
    sink.finish();
  }
  return finish_opus(tmp, file, static_cast<long>(samples.size()), true);
}

}  // namespace lumisa::recitation_import
