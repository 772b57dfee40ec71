#include "media/SoundLibraries.h"

#include <cstdio>

#include "media/SharedLibrary.h"

namespace qm {

namespace {

#define QM_BIND(name) library.bind(table.name, #name)&&

bool bindAll(SharedLibrary& library, MixerLibrary& table) {
  return QM_MIXER_FUNCTIONS(QM_BIND) true;
}
bool bindAll(SharedLibrary& library, SndfileLibrary& table) {
  return QM_SNDFILE_FUNCTIONS(QM_BIND) true;
}
bool bindAll(SharedLibrary& library, SpeechLibrary& table) {
  return QM_SPEECH_FUNCTIONS(QM_BIND) true;
}

#undef QM_BIND

// The table with every function bound, or null (with one line on standard error) when the
// library or one of its functions is missing.
template <class Table>
const Table* load(const char* file, const char* what) {
  static Table table;
  SharedLibrary library(file);
  if (library.isOpen() && bindAll(library, table)) return &table;
  std::fprintf(stderr, "%s: %s\n", what, library.error().c_str());
  return nullptr;
}

}  // namespace

const MixerLibrary* Mixer() {
  static const MixerLibrary* const mixer =
      load<MixerLibrary>("libSDL2_mixer-2.0.so.0", "sound: no audio output");
  return mixer;
}

const SndfileLibrary* Sndfile() {
  static const SndfileLibrary* const sndfile =
      load<SndfileLibrary>("libsndfile.so.1", "sound: sound files cannot be decoded");
  return sndfile;
}

const SpeechLibrary* Speech() {
  static const SpeechLibrary* const speech =
      load<SpeechLibrary>("libespeak-ng.so.1", "speech: texts are not spoken");
  return speech;
}

}  // namespace qm
