// The game's music and sound effects, synthesised at start-up: soft sine and triangle tones
// with envelopes, so the game carries no recorded audio. Pure functions of the sample rate.
#pragma once

#include <vector>

#include "platform/audio.h"

namespace zelvane::platform {

// The sample rate the sounds are made at; the mixer resamples them to the device's rate.
inline constexpr int SYNTH_RATE = 22050;

// One effect, mono samples in [-1, 1], silent at both ends.
std::vector<float> synthesizeSound(Sound sound, int sampleRate = SYNTH_RATE);

// The music: a calm pad of slow minor chords with a sparse bell line, mono samples in
// [-1, 1] that loop seamlessly (the tail of every note wraps round to the start).
std::vector<float> synthesizeMusic(int sampleRate = SYNTH_RATE);

}  // namespace zelvane::platform
