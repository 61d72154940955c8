// The music player, the mute and the mute button.
#include "presentation/audio_script.h"

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/preferences.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"

namespace zelvane::presentation {

using platform::Preferences;

platform::AudioBackend* AudioScript::source = nullptr;

void AudioScript::awake() {
    if (source != nullptr || source_ == nullptr) {
        // Another player already plays (or there is nothing to play with): the music and its
        // mute go on unchanged.
        engine().destroy(gameObject());
        return;
    }
    registered_ = true;
    source = source_;
    source->setMuted(Preferences::getInt(MUTE_KEY, 0) == 1);
    source->setMusicPitch(1);
}

void AudioScript::start() {
    // Moved here rather than in awake: the scene's roots are still being woken there.
    if (registered_) engine().keepAcrossScenes(gameObject());
}

void AudioScript::update() {
    if (registered_ && engine().input().getKeyDown(platform::Key::M)) toggle();
}

void AudioScript::onDestroy() {
    if (registered_ && source == source_) source = nullptr;
    registered_ = false;
}

void AudioScript::toggle() {
    if (source == nullptr) return;
    const bool muted = !source->muted();
    source->setMuted(muted);
    Preferences::setInt(MUTE_KEY, muted ? 1 : 0);
    Preferences::flush();  // failures are logged; the mute still holds for this run
}

const platform::Sprite& AudioScript::sprite() const {
    return source != nullptr && source->muted() ? off : on;
}

void AudioScript::play(platform::Sound sound) {
    if (source != nullptr) source->play(sound);
}

void AudioScript::setPitch(float pitch) {
    if (source != nullptr) source->setMusicPitch(pitch);
}

void ToggleSound::start() {
    auto& e = engine();
    for (platform::Scene* s : {&e.persistentScene(), &e.scene()})
        for (AudioScript* a : s->findComponents<AudioScript>(true))
            if (a->registered()) player = a;
    if (!player) {
        gameObject().setActive(false);
        return;
    }
    if (image) image->sprite = player->sprite();
    if (btn) {
        platform::Ref<ToggleSound> self(this);
        btn->onClick.push_back([self] {
            if (!self || !self->player) return;
            self->player->toggle();
            if (self->image) self->image->sprite = self->player->sprite();
        });
    }
}

void ToggleSound::update() {
    if (player && image && !(image->sprite == player->sprite())) image->sprite = player->sprite();
}

}  // namespace zelvane::presentation
