// The play scene's result screens: the level-clear panel (its last child holds the three
// recaps: keys, best score, level clear) with its next-level button, and the paradox banner
// (its first child is the banner that moves out of the way of the walker that caused it).
#pragma once

namespace zelvane::platform {
class GameObject;
class UIButton;
}  // namespace zelvane::platform
namespace zelvane::engine {
class GameRules;
}

namespace zelvane::scenes {

struct ResultScreens {
    platform::GameObject* levelClear = nullptr;
    platform::UIButton* next = nullptr;
    platform::GameObject* paradox = nullptr;
};

// Builds both screens (inactive) under `canvas`.
ResultScreens buildResultScreens(platform::GameObject& canvas);
// Lets the screens show the level's figures (turns, target) when they open.
void connectResultScreens(const ResultScreens& screens, engine::GameRules& rules);

}  // namespace zelvane::scenes
