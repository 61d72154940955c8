// The music player and its mute button. AudioScript is the one music source of the game: the
// first one built registers its source and survives scene loads; a later one removes itself.
// M, or a press on a ToggleSound button, mutes and unmutes; the choice is stored in the
// preference store ("soundMuted") so it outlives a restart of the program.
#pragma once

#include "platform/audio.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/render/sprite.h"

namespace zelvane::platform {
class UIButton;
class UIImage;
}  // namespace zelvane::platform

namespace zelvane::presentation {

class AudioScript final : public platform::Component {
public:
    // The preference key of the mute: integer 1 while muted, absent or 0 otherwise.
    static constexpr const char* MUTE_KEY = "soundMuted";

    // `output` becomes source_: given here, it is set before awake runs, which is at once
    // for an object made outside a scene's build.
    explicit AudioScript(platform::AudioBackend* output = nullptr) : source_(output) {}

    platform::Sprite on, off;                   // button pictures: sound on, muted
    platform::AudioBackend* source_ = nullptr;  // this player's audio (not owned)
    // The registered music source: the first player's source_, null when none lives.
    static platform::AudioBackend* source;

    // Flips the registered source's mute and stores it (flushed). Nothing without a source.
    void toggle();
    // The button picture for the current state: `off` while muted, else `on`.
    const platform::Sprite& sprite() const;
    // True for the registered player (a duplicate is on its way out).
    bool registered() const { return registered_; }

    // Hooks for the game's events: play an effect, set the music's pitch. Do nothing while
    // no music player lives (tests of the rules, tools).
    static void play(platform::Sound sound);
    static void setPitch(float pitch);

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    bool registered_ = false;
};

// A mute button: shows the music player's picture and toggles it on click; without a music
// player its object is switched off.
class ToggleSound final : public platform::Component {
public:
    platform::Ref<platform::UIButton> btn;
    platform::Ref<platform::UIImage> image;
    platform::Ref<AudioScript> player;  // found when the scene starts

protected:
    void start() override;
    void update() override;  // follows a mute by M
};

}  // namespace zelvane::presentation
