// The menu scene's controller: four spiral choosers (modes, chapters, levels, challenges)
// filled from the content index, the translations and the progress record; locks, scores,
// back, select, and the unlock button that spends keys on a challenge with a little key
// animation. Keys are reached through a KeyWallet so that the controller does not depend on
// how the progress store keeps them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/game_mode.h"
#include "engine/level/level_data.h"
#include "menus/spirale_menu.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/promise.h"

namespace zelvane::platform {
class UIButton;
class UIText;
}  // namespace zelvane::platform
namespace zelvane::progress {
class PersistentDataHolder;
}

namespace zelvane::menus {

// The keys the menu may spend. Each operation answers from the progress record.
struct KeyWallet {
    // The number of keys the player can spend.
    std::function<platform::Promise<int>()> remaining;
    // Records `cost` keys as spent on opening `chapter`; resolves once stored.
    std::function<platform::Promise<void>(const std::string& chapter, int cost)> consume;
    // Whether the challenge `chapter` has been opened with keys.
    std::function<bool(const progress::PersistentDataHolder&, const std::string& chapter)> isOpened;
    // The progress store's keys: GameData::getRemainingKeys, GameData::consumeKeys (which
    // refuses a chapter already opened, spending nothing) and the record's consumedKeys.
    static KeyWallet fromRecord();
};

// The overlay buttons (version, status, keys, language) that show on the mode chooser only.
class MenuOverlay final : public platform::Component {
public:
    std::vector<platform::Ref<platform::GameObject>> buttons;
    void HideButtons();
    void ShowButtons();
    bool buttonsShown() const { return shown_; }

private:
    bool shown_ = true;
};

class MenuScript final : public platform::Component {
public:
    // --- scene settings ----------------------------------------------------------------------
    platform::Ref<MenuOverlay> uiScript;
    platform::Ref<SpiraleMenu> modeSelector, chapterSelector, levelSelector, challengeSelector;
    platform::Ref<platform::UIButton> backButton, selectButton;
    struct UnlockButton {
        platform::Ref<platform::UIButton> button;
        platform::Ref<platform::UIText> btnText;
    } unlockButton;
    platform::Ref<platform::GameObject> locksAnim;             // children: one lock per key flown
    platform::Ref<platform::GameObject> keysAnim;              // children: the keys that fly
    platform::Ref<platform::GameObject> keysRemainingDisplay;  // a text among its children
    platform::Ref<platform::UIText> keysCounter;  // the overlay's key count (mode chooser)
    platform::Ref<platform::UIText> emptyText;    // shown over a chooser with no entries
    std::vector<MenuEntry> modeEntries;           // label and titleLabel are translation keys
    KeyWallet wallet = KeyWallet::fromRecord();
    // Escape on the mode chooser (nothing to go back to); may be unset.
    std::function<void()> onEscapeAtModes;
    // Screens drawn over the menu (the keys screen): while one is open, and on the frame it
    // closes, the menu takes no key, button or wheel input.
    std::vector<platform::Ref<platform::GameObject>> screensOver;
    // The overlay's keys button and its focus ring: on the mode chooser the "Keys" input (Tab,
    // a controller's Y) gives it the focus, Enter then presses it; the arrows, Escape or "Keys"
    // again hand the focus back to the wheel.
    platform::Ref<platform::UIButton> keysButton;
    platform::Ref<platform::GameObject> keysButtonRing;
    static constexpr const char* KEYS_INPUT = "Keys";

    // --- state -------------------------------------------------------------------------------
    std::string lastChapter;
    bool animating = false;

    void ShowModeChooser();
    void ShowChapterChooser(content::GameMode mode);
    void ShowLevelChooser(content::GameMode mode, const std::string& chapter, int selectLevel);
    void ShowChallengeChooser(int forceSelectedIndex);
    void TriggerModeSelectionAction(const std::string& action);
    void TriggerChapterSelectionAction(const std::string& action);
    void TriggerLevelSelectionAction(const std::string& action);
    void TriggerChallengeSelectionAction(const std::string& action);
    void DisableAll();
    void DisabledSelector(SpiraleMenu* selector);
    void OnBackButtonClick();
    void OnSelectButtonClick();
    void OnUnlockButtonClick();
    // The chooser whose object is active, first of level, chapter, challenge, mode; or null.
    SpiraleMenu* activeChooser() const;
    // Whether one of screensOver is open.
    bool covered() const;
    bool keysButtonFocused() const { return keysFocused_; }

protected:
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void EnableBackButton();
    void DisableBackButton();
    // The mode chooser's entries, with Continue when the best level of `mode` is known.
    void buildModeChooser(content::GameMode mode, const std::optional<level::LevelData>& best);
    void commonShow(SpiraleMenu& selector, std::vector<MenuEntry> entries, int selection);
    void Continue();
    void updateCTAButtons();
    void handleKeys();
    void focusKeysButton(bool on);
    // Makes the scene's buttons outside the open screens unpressable (or gives them back).
    void blockButtonsUnder(bool block);
    void AnimateKeys(std::function<void()> onCompleted);
    void AnimateKey(platform::GameObject& key, platform::Vec3 from, platform::GameObject& lock,
                    float delayMs, int remaining);
    void ShakeKeys();
    void setKeysText(const std::string& text);
    // Writes the keys the player can spend into the key display.
    void showKeyCount();

    std::optional<platform::Vec2> shakeRest_;  // the key display's place while it shakes
    int shakes_ = 0;                           // the latest shake; older ones stop
    int heldDirection_ = 0;
    bool coveredBefore_ = false;  // a screen was over the menu at the last update
    bool keysFocused_ = false;
    std::vector<platform::Ref<platform::UIButton>> blocked_;  // made unpressable by a screen
    double nextRepeat_ = 0;
};

// Whether level `idx` of a mode's list may be played: in the challenges and duo modes when it
// is the first of its chapter (`levelNumber` "1" or "01") or the level before it
// (`previousId`) has a recorded score; in the other modes when idx is at most the mode's best
// level index (demo: every level).
bool levelIsOpen(const progress::PersistentDataHolder& record, content::GameMode mode,
                 const std::string& levelNumber, int idx, const std::string& previousId);

// The first character of a format text with "{0}" removed and trimmed ("Level {0}" -> "L").
std::string menuPrefix(const std::string& format);
// The text with "{0}", "{1}", ... replaced by the arguments in order.
std::string formatText(std::string text, const std::vector<std::string>& args);

}  // namespace zelvane::menus
