/*
 * Identifies a sound's container format from its first bytes and turns the sound's file or its
 * in-memory bytes into a MixerSound for playback. Prepare decodes only once and then sets
 * prepared; Play and PlayLooping prepare on demand, while Stop and IsPlaying do nothing until a
 * sound has been prepared. In Prepare and Play, errors other than EndException are shown through
 * reporter(), which is the object's reports when set and the dialog reporter otherwise, while
 * EndException is rethrown.
 */
#include "media/QMSound.h"

#include <array>

#include "media/MediaReports.h"
#include "media/MixerAudio.h"
#include "support/Errors.h"
#include "support/FilePaths.h"
#include "support/PlainFiles.h"

namespace qm {

namespace {

// How many leading bytes of data decide the format.
constexpr size_t kHeaderBytes = 20;

bool startsWith(std::string_view header, std::string_view prefix) {
  return header.size() >= prefix.size() && header.substr(0, prefix.size()) == prefix;
}

// The bound offset + part.size() is checked first, so a header shorter than the test never matches
// and substr is never asked for bytes past the end.
bool hasAt(std::string_view header, size_t offset, std::string_view part) {
  return header.size() >= offset + part.size() && header.substr(offset, part.size()) == part;
}

// Starts with `prefix`, and (when `at` is not empty) holds `at` at `offset`.
struct FormatTest {
  std::string_view prefix;
  // Used only when at is not empty; prefix is always compared from byte 0.
  size_t offset;
  std::string_view at;
  int64_t code;
};

using namespace std::string_view_literals;

// The leading ftyp box sizes that are recognised.
constexpr auto kBox20 = "\x00\x00\x00\x20"sv;
constexpr auto kBox14 = "\x00\x00\x00\x14"sv;
constexpr auto kBox18 = "\x00\x00\x00\x18"sv;

// The tests in the order they are tried; the first that matches decides.
constexpr std::array kFormatTests{
    FormatTest{"\x00\x01\x00\x01\x00\x05"sv, 0, {}, QMSound::kSoundResource},
    FormatTest{kBox20, 4, "ftypqt"sv, QMSound::kQuickTime},
    FormatTest{kBox14, 4, "ftypqt"sv, QMSound::kQuickTime},
    FormatTest{kBox20, 4, "ftypisom"sv, QMSound::kMpeg4},
    FormatTest{kBox20, 4, "ftypmp4"sv, QMSound::kMpeg4},
    FormatTest{kBox18, 4, "ftypmp4"sv, QMSound::kMpeg4},
    FormatTest{kBox20, 4, "ftypM4V"sv, QMSound::kMpeg4},
    FormatTest{kBox20, 4, "ftypM4A"sv, QMSound::kMpeg4Audio},
    FormatTest{"caff"sv, 0, {}, QMSound::kCoreAudio},
    FormatTest{"#!AMR"sv, 0, {}, QMSound::kAmr},
    FormatTest{"FORM"sv, 8, "AIFFCOMM"sv, QMSound::kAiff},
    FormatTest{"RIFF"sv, 8, "WAVEfmt "sv, QMSound::kWave},
    FormatTest{".snd"sv, 0, {}, QMSound::kSunAudio},
    FormatTest{"ID3"sv, 0, {}, QMSound::kMp3},
    FormatTest{"\xFF\xFB"sv, 0, {}, QMSound::kMp3},
    FormatTest{"\xFF\xF2"sv, 0, {}, QMSound::kMp3},
    FormatTest{"\xFF\xF3"sv, 0, {}, QMSound::kMp3},
};

}  // namespace

QMSound::QMSound() = default;
QMSound::~QMSound() = default;

MediaReports& QMSound::reporter() const {
  return reports ? *reports : DialogReports();
}

// Order decides: a header holding "ftypqt" matches QuickTime before any MPEG-4 test is reached.
// The "ftypmp4" tests compare only those seven bytes, so whatever brand byte follows them still
// matches. A header that matches no test gives kUnrecognised.
int64_t QMSound::DetermineSoundFileFormat(std::string_view header) {
  for (const FormatTest& test : kFormatTests) {
    if (!startsWith(header, test.prefix)) continue;
    // A test with no at part needs only its prefix to match.
    if (!test.at.empty() && !hasAt(header, test.offset, test.at)) continue;
    return test.code;
  }
  return kUnrecognised;
}

std::string QMSound::fileExtension() const {
  switch (fileFormat) {
    // Case 0 means the format is not determined yet and throws; any code without its own case,
    // kQuickTime among them, gives "mov".
    case 0: throw NilObjectException("the sound's file format is not determined");
    case kSoundResource: return "sfil";
    case kMpeg4: return "mp4";
    case kCoreAudio: return "caf";
    case kAiff: return "aiff";
    case kWave: return "wav";
    case kAmr: return "amr";
    case kMpeg4Audio: return "m4a";
    case kSunAudio: return "au";
    case kMp3: return "mp3";
    default: return "mov";
  }
}

void QMSound::Prepare() {
  // A failed attempt leaves prepared false, so the next call tries again.
  if (prepared) return;
  try {
    // The file is used only when no bytes are held; held bytes take precedence over the file.
    if (IsPlainFile(soundFolderItem) && data.empty()) {
      InternalSound = MixerSound::FromFile(soundFolderItem);
    } else if (!data.empty()) {
      // Played from memory: decoded where the bytes are, never through a temporary file. The
      // format code is still determined; fileExtension names it.
      if (fileFormat == 0)
        fileFormat = DetermineSoundFileFormat(std::string_view(data).substr(0, kHeaderBytes));
      InternalSound = MixerSound::FromBytes(data);
    }
    // Reached when there are neither bytes nor a plain file, or when decoding fails; a fatal
    // message is reported and prepared stays false.
    if (!InternalSound) {
      reporter().FatalVerbose("QMSound.Prepare", "Can't open the sound file for \"" + name + "\".");
      return;
    }
    prepared = true;
  } catch (const EndException&) {
    throw;
  } catch (...) {
    reporter().ExceptionDialog(std::current_exception(), "QMSound.Prepare");
  }
}

void QMSound::Play() {
  try {
    if (!prepared) Prepare();
    // After a failed Prepare, InternalSound is null; the throw is caught below and shown as a
    // dialog.
    if (!InternalSound) throw NilObjectException("the sound could not be opened");
    InternalSound->play(false);
  } catch (const EndException&) {
    throw;
  } catch (...) {
    reporter().ExceptionDialog(std::current_exception(), "QMSound.Play");
  }
}

// Unlike Play, nothing here is caught, so a sound that cannot open throws to the caller.
void QMSound::PlayLooping() {
  if (!prepared) Prepare();
  if (!InternalSound) throw NilObjectException("the sound could not be opened");
  InternalSound->play(true);
}

void QMSound::Stop() {
  if (prepared && InternalSound) InternalSound->stop();
}

bool QMSound::IsPlaying() const {
  return prepared && InternalSound && InternalSound->isPlaying();
}

// Prepare returns at once on an already prepared sound, so bytes assigned to a prepared sound are
// not decoded again.
bool QMSound::LoadFromProject(std::string_view bytes) {
  data.assign(bytes);
  Prepare();
  // A sound already marked unplayable still returns false even when a sound is held; a missing
  // sound marks it unplayable.
  if (InternalSound) return !isUnplayable;
  isUnplayable = true;
  return false;
}

// Zero until a sound has been decoded.
int64_t QMSound::lengthMs() const {
  return InternalSound ? InternalSound->lengthMs() : 0;
}

}  // namespace qm
