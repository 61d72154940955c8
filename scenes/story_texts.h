// The texts told around play: the chapter introduction panel (a title and dialogue lines with
// the speakers' portraits, typed out line by line), the tips line of the first chapters
// (typed out when a watched situation arises) and the ending's closing text and credits.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "content/text_presenters.h"
#include "platform/game_object.h"
#include "platform/object.h"

namespace zelvane::platform {
class Engine;
class UIText;
class UIImage;
class UIButton;
}  // namespace zelvane::platform

namespace zelvane::engine {
class GameRules;
}

namespace zelvane::presentation {
class JoystickUpdater;
}

namespace zelvane::scenes {

// The quadratic ease-in-out of t in [0, 1].
float quadInOut(float t);
// How many characters of a `length`-character text a typing shows `t` seconds after it began,
// over `duration` seconds: at least one, the whole text once the time has passed.
size_t typedLength(size_t length, double t, double duration);
// The first `count` characters (UTF-8 code points) of `text`.
std::string utf8Prefix(const std::string& text, size_t count);
// The number of UTF-8 code points of `text`.
size_t utf8Length(const std::string& text);

// One dialogue line slot of the chapter panel.
struct ChapterLineSlot {
    platform::Ref<platform::GameObject> object;
    platform::Ref<platform::UIText> name;
    platform::Ref<platform::UIText> text;
    platform::Ref<platform::UIImage> image;
};

// The full-screen chapter panel. Lines are typed one after another; a tap or a key shows the
// line being typed at once, the next one starts the next line, and after the last line it
// closes the panel (as the close button does at any time).
class DriverChapterText final : public content::ChapterTextPresenter {
public:
    static constexpr double FADE_SECONDS = 0.8;
    // Seconds a dialogue line takes to type, per character (at least TIP typing's 0.8 s).
    static constexpr double LINE_SECONDS_PER_CHARACTER = 0.025;

    // Scene settings.
    platform::Ref<platform::GameObject> ChapterTextParent;
    std::vector<ChapterLineSlot> dialogLinesObjects;
    platform::Ref<platform::UIText> chapterTextText;
    platform::Ref<platform::UIButton> button;  // optional
    // Every picture and text below the panel that fades with it.
    std::vector<platform::Ref<platform::UIText>> fadingTexts;
    std::vector<platform::Ref<platform::UIImage>> fadingImages;

    // Opens the panel with the title (none when empty) and the "speaker: text" paragraphs of
    // `subtext`; `callback` runs when the player closes it.
    void Show(const std::string& chapterText, const std::string& subtext,
              std::function<void()> callback) override;
    // Starts the fade-out, without the close action.
    void Hide();
    // Starts the fade-out and runs the close action at once (once per Show).
    void Close();
    // Whether the panel is active (also while it fades out).
    bool IsOpen() const;
    // The number of lines shown so far (the one being typed included).
    int LinesShown() const { return current_ + 1; }

protected:
    void awake() override;
    void update() override;

private:
    void startLine(int index);
    std::vector<std::string> lines_;
    std::function<void()> callback_;
    int current_ = -1;
    double lineStart_ = 0;
    double lineDuration_ = 0;
    bool typing_ = false;
    bool fading_ = false;
    double fadeStart_ = 0;
    bool skipInput_ = false;  // the frame that opened the panel: its release is not a tap
};

// The tips line: one line of advice, typed out when a watched situation of the first chapters
// arises. Play goes on under it; a tap on it shows it whole, the next tap clears it. A watch
// fires once per run.
class DriverTipsText final : public content::TipsPresenter {
public:
    static constexpr double TYPING_SECONDS = 0.8;
    static constexpr float UPPER_Y = 120;

    // Scene settings.
    platform::Ref<platform::UIText> tipField;
    platform::Ref<platform::UIImage> image;  // the tip's background
    platform::Ref<engine::GameRules> gameRules;
    platform::Ref<presentation::JoystickUpdater> joystick;  // the first pad; optional

    void ChooseTip(const std::string& chapterNumber, const std::string& levelNumber) override;
    // Types `nextText` into the line (an empty text clears it at once).
    void Animate(const std::string& nextText);
    // The line being typed shows whole; a whole line is cleared.
    void Skip();
    // Whether the tip line holds text.
    bool HasText() const;
    // Moves the line (its root's anchored position) up to y UPPER_Y over 1.8 seconds, slowly
    // at first; x is kept. Done once when the level is won or lost: from the line's place under
    // the title band, that is out of the screen's top, clear of the result screens.
    void MoveToUpperPosition();

protected:
    void update() override;

private:
    struct Typing {
        std::string text;
        double start;
    };
    void fire(const char* key);
    void watch();
    std::vector<Typing> typings_;
    bool firstHero_ = false, tapping_ = false, firstOtherWay_ = false, secondOtherWay_ = false,
         keyTaken_ = true;
    int monitorSkipTurn_ = -1;
    double startTime_ = 0;
    double arrowsBackAt_ = -1;  // when the skip-turn tip gives the pad's arrows back
    double moveStart_ = -1;
    bool leaving_ = false;  // the level's end moved the line up
    float moveFromY_ = 0;
};

// The closing scenes' ending: the mode's closing chapter text, then the credits behind a
// black fade; a tap or a key on the credits returns to the menu.
class TheEndChapterText final : public platform::Component {
public:
    static constexpr double FADE_SECONDS = 0.6;

    // Scene settings.
    platform::Ref<DriverChapterText> chapterTexts;
    platform::Ref<platform::GameObject> credits;
    platform::Ref<platform::UIImage> fader;

    // Fades to black, shows the credits instead of the chapter panel, fades back.
    void ShowCredits();
    // Loads the menu.
    void GotoMainMenu();
    // Whether the credits are shown.
    bool CreditsShown() const;

protected:
    void start() override;
    void update() override;

private:
    double fadeStart_ = -1;
    bool swapped_ = false;
    double creditsAt_ = -1;
};

// The chapter panel, inactive until shown, on `canvas` (a full-screen canvas root): a title,
// four line slots and the close button.
DriverChapterText& buildChapterPanel(platform::Engine& engine, platform::GameObject& canvas);
// The tips line, near the bottom of the board, on `canvas`; empty and hidden until a tip shows.
DriverTipsText& buildTipsLine(platform::Engine& engine, platform::GameObject& canvas);

}  // namespace zelvane::scenes
