// SDL audio output with a small mixer: the music loops at its pitch (read with linear
// interpolation), effects play once each, everything is summed and clipped softly.
#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <cmath>

#include "platform/audio_synth.h"
#include "platform/log.h"

namespace zelvane::platform {

namespace {

// Turns sample buffers into device output on SDL's audio thread. Opening fills the music and
// effect buffers first and starts the device last, so the callback finds everything ready. From
// then on the game's calls change voices, mute and pitch under the device lock, while the callback
// walks through the buffers at fractional positions and writes the mix.
constexpr float MUSIC_GAIN = 0.8f;
constexpr float EFFECT_GAIN = 0.7f;

// Blends the two samples around a fractional position: 2.25 gives three quarters of s[2] and one
// quarter of s[3]. At the last sample a loop blends into s[0], while an effect blends into
// silence. The buffer must not be empty, since the index is taken modulo its size.
float sampleAt(const std::vector<float>& s, double position, bool loop) {
    const auto size = s.size();
    const auto i = static_cast<size_t>(position);
    const float frac = static_cast<float>(position - static_cast<double>(i));
    const float a = s[i % size];
    const size_t next = i + 1;
    const float b = next < size ? s[next] : (loop ? s[next % size] : 0.0f);
    return a + (b - a) * frac;
}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::warning("No sound: the audio system cannot start ({})", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    audio->music_ = synthesizeMusic();
    for (size_t i = 0; i < SOUND_COUNT; ++i)
        audio->effects_[i] = synthesizeSound(static_cast<Sound>(i));

    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;  // a power of two, as the browser's audio node needs
    want.callback = &SdlAudio::callback;
    want.userdata = audio.get();
    SDL_AudioSpec got{};
    audio->device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &got,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    // device_ is still 0 here, so the destructor does nothing and the subsystem must be shut down
    // on this path.
    if (audio->device_ == 0) {
        log::warning("No sound: no audio device can be opened ({})", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    audio->channels_ = std::max<int>(1, got.channels);
    // A device at twice the synthesis rate gets a step of 0.5, so the pitch stays right at
    // whatever rate SDL granted.
    audio->step_ = static_cast<double>(SYNTH_RATE) / std::max(1, got.freq);
    // SDL opens devices paused; starting only now means the callback sees the final channel count
    // and step.
    SDL_PauseAudioDevice(audio->device_, 0);
    return audio;
}

SdlAudio::~SdlAudio() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudio::play(Sound sound) {
    const auto index = static_cast<size_t>(sound);
    if (index >= SOUND_COUNT || muted_) return;
    SDL_LockAudioDevice(device_);
    // A free voice, else the one furthest along (the least missed when cut).
    Voice* slot = &voices_[0];
    for (Voice& v : voices_) {
        if (v.samples == nullptr) {
            slot = &v;
            break;
        }
        if (v.position > slot->position) slot = &v;
    }
    *slot = Voice{&effects_[index], 0};
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::setMuted(bool muted) {
    SDL_LockAudioDevice(device_);
    muted_ = muted;
    // Drops the effects so that none resumes on unmute; the music position stays, so the music
    // goes on from there.
    if (muted) voices_.fill(Voice{});
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::setMusicPitch(float pitch) {
    SDL_LockAudioDevice(device_);
    pitch_ = std::clamp(pitch, 0.25f, 4.0f);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::callback(void* self, Uint8* stream, int length) {
    auto* audio = static_cast<SdlAudio*>(self);
    // length is in bytes: 8192 bytes of stereo floats are 1024 frames.
    const int frames = length / static_cast<int>(sizeof(float)) / audio->channels_;
    audio->mix(reinterpret_cast<float*>(stream), frames);
}

void SdlAudio::mix(float* out, int frames) {
    const size_t total = static_cast<size_t>(frames) * static_cast<size_t>(channels_);
    if (muted_ || music_.empty()) {
        std::fill(out, out + total, 0.0f);
        return;
    }
    const double musicStep = step_ * pitch_;
    const auto musicSize = static_cast<double>(music_.size());
    for (int f = 0; f < frames; ++f) {
        float s = MUSIC_GAIN * sampleAt(music_, musicPosition_, true);
        // The remainder keeps the fraction when the music wraps, so the loop has no jump in
        // timing.
        musicPosition_ = std::fmod(musicPosition_ + musicStep, musicSize);
        for (Voice& v : voices_) {
            if (v.samples == nullptr) continue;
            s += EFFECT_GAIN * sampleAt(*v.samples, v.position, false);
            v.position += step_;
            if (v.position >= static_cast<double>(v.samples->size())) v = Voice{};
        }
        s = std::tanh(s);  // soft clip: several effects at once never crackle
        for (int c = 0; c < channels_; ++c) out[static_cast<size_t>(f * channels_ + c)] = s;
    }
}

}  // namespace zelvane::platform
