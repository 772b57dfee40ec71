#pragma once
// The functions the player uses from SDL2 with SDL2_mixer (the audio output), libsndfile
// (decoding sound files) and espeak-ng (speech), found in their libraries on first use
// (media/SharedLibrary.h). Each table is whole or absent: null when its library is missing or
// lacks one of the functions, and the caller then does what it does without sound or speech.
// The headers only give the functions' types; nothing here is linked.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <sndfile.h>

// clang-format off
#define QM_MIXER_FUNCTIONS(X)                                                                   \
  X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_SetHint) X(SDL_SetHintWithPriority)          \
  X(SDL_GetCurrentAudioDriver) X(SDL_GetError) X(SDL_NewAudioStream) X(SDL_FreeAudioStream)    \
  X(SDL_AudioStreamPut) X(SDL_AudioStreamFlush) X(SDL_AudioStreamAvailable)                    \
  X(SDL_AudioStreamGet) X(Mix_OpenAudio) X(Mix_QuerySpec) X(Mix_AllocateChannels)              \
  X(Mix_ReserveChannels) X(Mix_PlayChannel) X(Mix_QuickLoad_RAW) X(Mix_FreeChunk)              \
  X(Mix_GetChunk) X(Mix_HaltChannel) X(Mix_Playing)

#define QM_SNDFILE_FUNCTIONS(X)                                                                 \
  X(sf_open_virtual) X(sf_close) X(sf_strerror) X(sf_command) X(sf_readf_short) X(sf_error)

#define QM_SPEECH_FUNCTIONS(X)                                                                  \
  X(espeak_ng_InitializePath) X(espeak_ng_Initialize) X(espeak_ng_ClearErrorContext)           \
  X(espeak_ng_InitializeOutput) X(espeak_SetSynthCallback) X(espeak_ng_SetVoiceByName)         \
  X(espeak_ng_GetSampleRate) X(espeak_ng_Synthesize) X(espeak_ng_Synchronize)
// clang-format on

namespace qm {

#define QM_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;

struct MixerLibrary {
  QM_MIXER_FUNCTIONS(QM_FUNCTION_POINTER)
};
struct SndfileLibrary {
  QM_SNDFILE_FUNCTIONS(QM_FUNCTION_POINTER)
};
struct SpeechLibrary {
  QM_SPEECH_FUNCTIONS(QM_FUNCTION_POINTER)
};

#undef QM_FUNCTION_POINTER

// Opened on the first call (from any thread), then the same answer for the process. Each
// reports once on standard error when its library cannot be used.
const MixerLibrary* Mixer();
const SndfileLibrary* Sndfile();
const SpeechLibrary* Speech();

}  // namespace qm
