// Additive synthesis of the music and the effects: each note is an oscillator with a pitch
// glide and an attack-decay envelope, summed into a buffer and scaled to a fixed peak.
#include "platform/audio_synth.h"

#include <algorithm>
#include <cmath>

namespace zelvane::platform {

namespace {

constexpr double TAU = 6.283185307179586;

enum class Wave { Sine, Triangle };

struct Note {
    double start;      // seconds
    double length;     // seconds, attack to silence
    double frequency;  // Hz at the start
    double glideTo;    // Hz at the end (= frequency for a steady note)
    double amplitude;
    Wave wave = Wave::Sine;
    double attack = 0.005;  // seconds
};

double oscillator(Wave wave, double phase) {
    if (wave == Wave::Sine) return std::sin(phase);
    const double t = phase / TAU - std::floor(phase / TAU);  // 0..1
    return 4.0 * std::abs(t - 0.5) - 1.0;
}

// Adds a note; with `wrap`, samples past the end continue at the start (a looping buffer).
void addNote(std::vector<float>& out, int rate, const Note& n, bool wrap) {
    const auto first = static_cast<long>(n.start * rate);
    const auto count = static_cast<long>(n.length * rate);
    const auto size = static_cast<long>(out.size());
    double phase = 0;
    for (long i = 0; i < count; ++i) {
        long at = first + i;
        if (at >= size) {
            if (!wrap) break;
            at %= size;
        }
        const double t = static_cast<double>(i) / rate;
        const double u = t / n.length;  // 0..1 along the note
        // A linear rise, then a quadratic fall to silence at the note's end.
        const double v = (t - n.attack) / std::max(1e-9, n.length - n.attack);
        const double env = t < n.attack ? t / n.attack : (1.0 - v) * (1.0 - v);
        const double f = n.frequency + (n.glideTo - n.frequency) * u;
        phase += TAU * f / rate;
        out[static_cast<size_t>(at)] +=
            static_cast<float>(n.amplitude * env * oscillator(n.wave, phase));
    }
}

void normalise(std::vector<float>& out, float peak) {
    float m = 0;
    for (float s : out) m = std::max(m, std::abs(s));
    if (m <= 0) return;
    for (float& s : out) s *= peak / m;
}

double midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

std::vector<Note> effectNotes(Sound sound) {
    using W = Wave;
    switch (sound) {
        case Sound::step:
            return {{0, 0.07, 392, 370, 1, W::Triangle, 0.004}};
        case Sound::bump:
            return {{0, 0.16, 130, 70, 1, W::Sine, 0.003}, {0, 0.05, 260, 140, 0.3, W::Triangle}};
        case Sound::door:
            return {{0, 0.28, 196, 247, 0.8, W::Triangle, 0.02},
                    {0.05, 0.3, 294, 330, 0.5, W::Sine, 0.02}};
        case Sound::capsule:
            return {{0, 0.12, midi(76), midi(76), 0.8},
                    {0.06, 0.14, midi(79), midi(79), 0.8},
                    {0.12, 0.3, midi(84), midi(84), 0.9}};
        case Sound::key:
            return {{0, 0.45, midi(83), midi(83), 0.8},
                    {0.0, 0.45, midi(88), midi(88), 0.5},
                    {0.09, 0.4, midi(95), midi(95), 0.35}};
        case Sound::teleport:
            return {{0, 0.4, 280, 1100, 0.8, W::Sine, 0.05},
                    {0.05, 0.35, 560, 1650, 0.3, W::Triangle, 0.05}};
        case Sound::loopEnd:
            return {{0, 0.7, midi(69), midi(69), 0.8, W::Sine, 0.01},
                    {0.0, 0.7, midi(76), midi(76), 0.5},
                    {0, 0.25, midi(81), midi(81), 0.3, W::Triangle}};
        case Sound::paradox:
            return {{0, 0.9, midi(63), midi(51), 0.8, W::Triangle, 0.02},
                    {0, 0.9, midi(64), midi(52), 0.6, W::Sine, 0.02},
                    {0.1, 0.8, midi(45), midi(40), 0.6}};
        case Sound::win:
            return {{0, 0.5, midi(72), midi(72), 0.7},
                    {0.1, 0.5, midi(76), midi(76), 0.7},
                    {0.2, 0.5, midi(79), midi(79), 0.7},
                    {0.3, 0.9, midi(84), midi(84), 0.9},
                    {0.3, 0.9, midi(72), midi(72), 0.3, W::Triangle, 0.02}};
        case Sound::Count:
            break;
    }
    return {};
}

}  // namespace

std::vector<float> synthesizeSound(Sound sound, int sampleRate) {
    const std::vector<Note> notes = effectNotes(sound);
    double end = 0;
    for (const Note& n : notes) end = std::max(end, n.start + n.length);
    std::vector<float> out(static_cast<size_t>(end * sampleRate) + 1, 0.0f);
    for (const Note& n : notes) addNote(out, sampleRate, n, false);
    normalise(out, 0.5f);
    return out;
}

std::vector<float> synthesizeMusic(int sampleRate) {
    // Am(add9) - Fmaj7 - Dm9 - Em7, four seconds each, low and slow; the pad's notes overlap
    // the next chord and the last one's tail wraps into the first.
    constexpr double CHORD = 4.0;
    const int chords[4][4] = {
        {45, 57, 60, 64}, {41, 57, 60, 64}, {38, 57, 60, 65}, {40, 55, 59, 62}};
    std::vector<float> out(static_cast<size_t>(CHORD * 4 * sampleRate), 0.0f);
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 4; ++k) {
            const double f = midi(chords[c][k]);
            const double amp = k == 0 ? 0.5 : 0.3;
            addNote(out, sampleRate, {c * CHORD, CHORD * 1.6, f, f, amp, Wave::Sine, 1.5}, true);
            // A slightly detuned twin gives the pad its slow beating.
            addNote(out, sampleRate,
                    {c * CHORD, CHORD * 1.6, f * 1.003, f * 1.003, amp * 0.5, Wave::Sine, 1.8},
                    true);
        }
    }
    // A sparse bell line in A minor, one soft note every two seconds at most.
    const int bells[] = {76, 0, 72, 74, 0, 69, 72, 0};
    for (int i = 0; i < 8; ++i) {
        if (bells[i] == 0) continue;
        const double f = midi(bells[i]);
        addNote(out, sampleRate, {i * 2.0 + 0.5, 2.2, f, f, 0.12, Wave::Triangle, 0.01}, true);
    }
    normalise(out, 0.3f);
    return out;
}

}  // namespace zelvane::platform
