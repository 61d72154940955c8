// The sound's scene content: the music player that every scene builds (the first one lives on,
// the others remove themselves) and the mute button of the play scene and the menu.
#pragma once

#include "platform/math.h"

namespace zelvane::platform {
class AudioBackend;
class Engine;
class GameObject;
}  // namespace zelvane::platform

namespace zelvane::scenes {

// A root object "AudioScript" playing through `audio` (null: no music player comes to life).
void buildMusicPlayer(platform::Engine& engine, platform::AudioBackend* audio);

// A speaker button "Sound" under `parent` (a canvas), anchored at `anchor` of it, `size`
// canvas units: shows whether the sound is on and mutes or unmutes on a press (with a wobble).
platform::GameObject& buildMuteButton(platform::Engine& engine, platform::GameObject& parent,
                                      platform::Vec2 anchor, platform::Vec2 position,
                                      platform::Vec2 size);

}  // namespace zelvane::scenes
