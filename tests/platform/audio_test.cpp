// The synthesised sounds: every effect is a short sound that begins and ends in silence, the
// music loops without a click, and the null backend hears nothing while muted.
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "platform/audio_synth.h"
#include "platform/sdl/sdl_audio.h"

namespace zelvane::platform {
namespace {

float peak(const std::vector<float>& s) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    return m;
}

TEST(AudioSynth, EveryEffectIsShortAudibleAndSilentAtItsEnds) {
    std::set<std::string> names;
    for (size_t i = 0; i < SOUND_COUNT; ++i) {
        const auto sound = static_cast<Sound>(i);
        SCOPED_TRACE(std::string(soundName(sound)));
        names.insert(std::string(soundName(sound)));
        const std::vector<float> s = synthesizeSound(sound);
        ASSERT_GT(s.size(), static_cast<size_t>(SYNTH_RATE / 30));  // over 33 ms
        EXPECT_LT(s.size(), static_cast<size_t>(SYNTH_RATE * 1.5));
        EXPECT_GT(peak(s), 0.3f);
        EXPECT_LE(peak(s), 1.0f);
        EXPECT_LT(std::abs(s.front()), 0.05f);  // no click as it starts or ends
        EXPECT_LT(std::abs(s.back()), 0.02f);
    }
    EXPECT_EQ(names.size(), SOUND_COUNT);
}

TEST(AudioSynth, TheMusicLoopsSeamlessly) {
    const std::vector<float> m = synthesizeMusic();
    ASSERT_GE(m.size(), static_cast<size_t>(SYNTH_RATE * 8));
    EXPECT_LE(peak(m), 1.0f);
    EXPECT_GT(peak(m), 0.1f);
    // The jump from the last sample to the first is no larger than an ordinary step.
    float largest = 0;
    for (size_t i = 1; i < m.size(); ++i) largest = std::max(largest, std::abs(m[i] - m[i - 1]));
    EXPECT_LE(std::abs(m.front() - m.back()), largest);
    // Never a long silence: the pad holds through the chord changes.
    for (size_t at = 0; at + SYNTH_RATE / 4 <= m.size(); at += SYNTH_RATE / 4)
        EXPECT_GT(peak({m.begin() + static_cast<long>(at),
                        m.begin() + static_cast<long>(at + SYNTH_RATE / 4)}),
                  0.01f)
            << "at " << at;
}

TEST(NullAudio, HearsNothingWhileMuted) {
    NullAudio a;
    a.play(Sound::step);
    a.setMuted(true);
    a.play(Sound::bump);
    a.setMuted(false);
    a.play(Sound::win);
    EXPECT_EQ(a.played(), (std::vector<Sound>{Sound::step, Sound::win}));
}

// SDL's dummy driver runs the mixer on its own thread like a real device, without one.
TEST(SdlAudio, MixesOnTheDeviceThreadWhilePlayedMutedAndPitched) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto audio = SdlAudio::open();
    ASSERT_NE(audio, nullptr);
    for (size_t i = 0; i < SOUND_COUNT * 2; ++i) audio->play(static_cast<Sound>(i % SOUND_COUNT));
    audio->setMusicPitch(1.5f);
    EXPECT_FLOAT_EQ(audio->musicPitch(), 1.5f);
    SDL_Delay(60);  // a few buffers mixed
    audio->setMuted(true);
    EXPECT_TRUE(audio->muted());
    audio->play(Sound::win);
    audio->setMuted(false);
    SDL_Delay(30);
    audio.reset();
    SDL_setenv("SDL_AUDIODRIVER", "", 1);
}

}  // namespace
}  // namespace zelvane::platform
