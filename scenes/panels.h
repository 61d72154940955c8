// The play scene's result screens: the level-clear panel (its last child holds the three
// recaps: keys, the target reached, and the record: "New best!" or the stored best) with its
// buttons Next, Retry and Menu (a click, or Enter, Space or controller A on the focused one;
// the arrows move the focus, Next has it first), and the paradox banner (its first child is
// the banner that moves out of the way of the walker that caused it; it says what caused it)
// with Retry, the default of any key or tap once the loss has settled, and Menu (a click, or
// Escape).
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
    platform::UIButton* retry = nullptr;  // restarts the level after a fade
    platform::UIButton* menu = nullptr;   // back to the menus
    platform::GameObject* paradox = nullptr;
    platform::UIButton* paradoxRetry = nullptr;  // the shown default: any key or tap retries
    platform::UIButton* paradoxMenu = nullptr;
};

// Builds both screens (inactive) under `canvas`.
ResultScreens buildResultScreens(platform::GameObject& canvas);
// Lets the screens show the level's figures (turns, the stored result, the cause of a
// paradox) when they open.
void connectResultScreens(const ResultScreens& screens, engine::GameRules& rules);

}  // namespace zelvane::scenes
