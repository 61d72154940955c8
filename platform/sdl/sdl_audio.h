// The SDL audio backend: opens the default output device and mixes the looping music and the
// effects in its own callback (SDL's audio thread). In the browser, SDL's Web Audio context
// starts suspended and resumes on the page's first key press, click or touch.
#pragma once

#include <SDL.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/audio.h"

namespace zelvane::platform {

class SdlAudio final : public AudioBackend {
public:
    // Synthesises the sounds and opens the device with the music playing; null when no device
    // can be opened (logged: the game then plays silently).
    static std::unique_ptr<SdlAudio> open();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void play(Sound sound) override;
    void setMuted(bool muted) override;
    bool muted() const override { return muted_; }
    void setMusicPitch(float pitch) override;
    float musicPitch() const override { return pitch_; }

private:
    struct Voice {
        const std::vector<float>* samples = nullptr;
        double position = 0;
    };
    static constexpr size_t MAX_VOICES = 12;

    SdlAudio() = default;
    static void callback(void* self, Uint8* stream, int length);
    void mix(float* out, int frames);

    SDL_AudioDeviceID device_ = 0;
    int channels_ = 2;
    double step_ = 1;  // synthesis samples per device sample
    std::vector<float> music_;
    std::array<std::vector<float>, SOUND_COUNT> effects_;
    // Shared with the callback: changed only while the device is locked.
    std::array<Voice, MAX_VOICES> voices_{};
    double musicPosition_ = 0;
    bool muted_ = false;
    float pitch_ = 1;
};

}  // namespace zelvane::platform
