// The game's sound: one music source (mute and pitch) and short sound effects, behind an
// interface like the renderer's. Backends: SDL audio (sdl/sdl_audio.h) and a null backend for
// headless runs and tests, which records what would have been heard. Main thread only.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace zelvane::platform {

// The effects the game plays; every one is synthesised by the game itself (audio_synth.h).
enum class Sound { step, bump, door, capsule, key, teleport, loopEnd, paradox, win, Count };

inline constexpr size_t SOUND_COUNT = static_cast<size_t>(Sound::Count);

// The effect's name as tests and logs show it ("step", "loopEnd", ...).
std::string_view soundName(Sound sound);

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts an effect now (mixed over the music); nothing is heard while muted.
    virtual void play(Sound sound) = 0;
    // Silences the music and every effect (those playing stop), or lets them be heard again.
    virtual void setMuted(bool muted) = 0;
    virtual bool muted() const = 0;
    // Speed and pitch of the music together: 1 is normal, 1.5 after a loss.
    virtual void setMusicPitch(float pitch) = 0;
    virtual float musicPitch() const = 0;
};

// No device: remembers the state and every effect that would have been heard.
class NullAudio final : public AudioBackend {
public:
    void play(Sound sound) override {
        if (!muted_) played_.push_back(sound);
    }
    void setMuted(bool muted) override { muted_ = muted; }
    bool muted() const override { return muted_; }
    void setMusicPitch(float pitch) override { pitch_ = pitch; }
    float musicPitch() const override { return pitch_; }

    // The effects heard so far, in order (those asked for while muted are not).
    const std::vector<Sound>& played() const { return played_; }
    void clearPlayed() { played_.clear(); }

private:
    std::vector<Sound> played_;
    bool muted_ = false;
    float pitch_ = 1;
};

}  // namespace zelvane::platform
