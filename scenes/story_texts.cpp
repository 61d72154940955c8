// The chapter panel, the tips line and the ending.
#include "scenes/story_texts.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "content/stream_data.h"
#include "engine/game_rules.h"
#include "engine/level/asset_provider.h"
#include "engine/move.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "presentation/joystick_updater.h"
#include "progress/game_data.h"
#include "scenes/screen_kit.h"
#include "scenes/style.h"

namespace zelvane::scenes {

using content::StreamData;
using level::Orientation;
using progress::GameData;

// Slow at both ends and fastest in the middle: 0.25 gives 0.125, 0.5 gives 0.5 and 0.75 gives
// 0.875. Times outside 0 to 1 are clamped, so callers may pass a late or early time.
float quadInOut(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t < 0.5f ? 2 * t * t : 1 - 2 * (t - 1) * (t - 1);
}

// How many of `length` characters are visible after `t` seconds. The full length is returned only
// once t is greater than the duration; until then at most length - 1 show, and at least one. With
// 11 characters, half the duration gives 0.5 * 10 = 5. A duration of 0 or less shows everything at
// once and avoids the division.
size_t typedLength(size_t length, double t, double duration) {
    if (length == 0) return 0;
    if (t > duration || duration <= 0) return length;
    const long last = static_cast<long>(length) - 1;
    const long n = static_cast<long>(quadInOut(static_cast<float>(t / duration)) * last);
    return static_cast<size_t>(std::max(1L, std::min(last, n)));
}

namespace {
// In UTF-8 every byte after the first of a character has the top bits 10, which is what the mask
// tests.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The paragraphs of a chapter body: split at each empty line.
std::vector<std::string> paragraphs(const std::string& body) {
    std::vector<std::string> out;
    size_t from = 0;
    // `from` may equal the size when the body ends with a separator; substr still accepts that and
    // gives an empty piece, which is dropped. So "A", four newlines and "B" yield just two
    // paragraphs.
    while (from <= body.size()) {
        const size_t at = body.find("\n\n", from);
        std::string p = body.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (!p.empty()) out.push_back(std::move(p));
        if (at == std::string::npos) break;
        from = at + 2;
    }
    return out;
}

void setAlpha(platform::Color& c, float a) { c.a = a; }
}  // namespace

// Counts characters by their first bytes, so a two-byte letter counts once.
size_t utf8Length(const std::string& text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !continuation(c); }));
}

// Stops at the first byte of the character after the last wanted one, so a multi-byte character is
// never cut in half. For "a", a two-byte letter and "b", a count of 2 returns 3 bytes. A count
// beyond the end returns the whole text.
std::string utf8Prefix(const std::string& text, size_t count) {
    size_t at = 0;
    for (size_t seen = 0; at < text.size(); ++at) {
        if (continuation(text[at])) continue;
        if (seen++ == count) break;
    }
    return text.substr(0, at);
}

// --- the chapter panel ----------------------------------------------------------------------

void DriverChapterText::awake() {
    if (button) {
        platform::Ref<DriverChapterText> self(this);
        // The button goes through Close, not Hide, so that the callback given to Show runs. The
        // Ref turns false if the component is gone by the time of the press.
        button->onClick.push_back([self] {
            if (self) self->Close();
        });
    }
}

void DriverChapterText::Show(const std::string& chapterText, const std::string& subtext,
                             std::function<void()> callback) {
    // Replaces a callback that has not run yet; the earlier one is dropped.
    callback_ = std::move(callback);
    if (ChapterTextParent) ChapterTextParent->setActive(true);
    // Collected at the first Show only and reused afterwards, so a widget added to the panel later
    // takes no part in the fade.
    if (fadingTexts.empty() && fadingImages.empty() && ChapterTextParent) {
        for (platform::UIText* t :
             ChapterTextParent->getComponentsInChildren<platform::UIText>(true))
            fadingTexts.emplace_back(t);
        for (platform::UIImage* i :
             ChapterTextParent->getComponentsInChildren<platform::UIImage>(true))
            fadingImages.emplace_back(i);
    }
    // An earlier fade left these transparent. Every listed image returns to full alpha, whatever
    // alpha it was built with.
    for (auto& i : fadingImages)
        if (i) setAlpha(i->color, 1);
    for (auto& t : fadingTexts)
        if (t && t->gameObject().name() != "Placeholder") setAlpha(t->color, 1);
    // Also ends a fade still under way, so the panel can be shown again before it has vanished.
    fading_ = false;

    lines_.clear();
    for (auto& slot : dialogLinesObjects)
        if (slot.object) slot.object->setActive(false);
    const level::SceneAssets& assets = level::AssetProvider::shared();
    platform::Random& random = engine().random();
    const std::vector<std::string> body = paragraphs(subtext);
    // Line i belongs to slot i throughout: startLine and update index both lists with the same
    // number. Paragraphs beyond the number of slots are left out.
    for (size_t i = 0; i < body.size() && i < dialogLinesObjects.size(); ++i) {
        // Only the first colon divides speaker from speech. "Doc2: Wait: look" gives the speaker
        // "Doc2" and the text " Wait: look", with its leading space; without a colon the text is
        // empty.
        const size_t colon = body[i].find(':');
        const std::string speaker = body[i].substr(0, colon);
        const std::string said = colon == std::string::npos ? "" : body[i].substr(colon + 1);
        ChapterLineSlot& slot = dialogLinesObjects[i];
        // "Doc2" selects another set of pictures but is shown under the name "Doc", as is any
        // speaker other than "Echo".
        if (slot.name) slot.name->text = speaker == "Echo" ? "Echo" : "Doc";
        if (slot.text) slot.text->text.clear();
        const auto& set = speaker == "Echo"   ? assets.echoSprites
                          : speaker == "Doc2" ? assets.doc2Sprites
                                              : assets.docSprites;
        if (slot.image) {
            // An empty picture set hides the image, and the check below keeps the random pick from
            // indexing into nothing.
            slot.image->gameObject().setActive(!set.empty());
            if (!set.empty())
                slot.image->sprite =
                    set[static_cast<size_t>(random.range(0, static_cast<int>(set.size()) - 1))];
        }
        lines_.push_back(said);
    }
    // An empty title leaves the previous one standing.
    if (chapterTextText && !chapterText.empty()) chapterTextText->text = chapterText;
    current_ = -1;
    typing_ = false;
    // The first update after this ignores taps, so the press that led to Show cannot also finish
    // the first line.
    skipInput_ = true;
    // With no paragraphs this does nothing and current_ stays -1; the next tap then finds no
    // further line in update and closes the panel.
    startLine(0);
}

void DriverChapterText::startLine(int index) {
    if (index < 0 || static_cast<size_t>(index) >= lines_.size()) return;
    current_ = index;
    ChapterLineSlot& slot = dialogLinesObjects[static_cast<size_t>(index)];
    if (slot.object) slot.object->setActive(true);
    lineStart_ = engine().clock().now();
    // Timed by characters rather than bytes, so accented text types at the same pace; short lines
    // still take 0.8 seconds.
    lineDuration_ =
        std::max(0.8, LINE_SECONDS_PER_CHARACTER *
                          static_cast<double>(utf8Length(lines_[static_cast<size_t>(index)])));
    typing_ = true;
}

// Starts the fade without running the callback, which stays stored; Close is the way out that
// calls it.
void DriverChapterText::Hide() {
    if (fading_ || !IsOpen()) return;
    fading_ = true;
    fadeStart_ = -1;  // t counts from 0 in the first frame of the fade
}

void DriverChapterText::Close() {
    if (fading_ || !IsOpen()) return;
    Hide();
    // The callback runs as the fade begins, not when it ends. It is taken out of the member first,
    // so it runs at most once and may itself call Show with a new callback without losing it.
    if (auto callback = std::exchange(callback_, nullptr)) callback();
}

// Stays true during the fade, since the panel is deactivated only at its end.
bool DriverChapterText::IsOpen() const {
    return ChapterTextParent && ChapterTextParent->activeSelf();
}

void DriverChapterText::update() {
    if (!IsOpen()) return;
    platform::Engine& e = engine();
    const double now = e.clock().now();
    // A fading panel returns before the input is read, so a tap can neither advance a line nor
    // close it twice.
    if (fading_) {
        if (fadeStart_ < 0) fadeStart_ = now;
        const double t = now - fadeStart_;
        if (t > FADE_SECONDS) {
            ChapterTextParent->setActive(false);
            return;
        }
        const float a = 1 - quadInOut(static_cast<float>(t / FADE_SECONDS));
        for (auto& i : fadingImages)
            if (i) setAlpha(i->color, a);
        for (auto& txt : fadingTexts)
            if (txt) setAlpha(txt->color, a);
        return;
    }
    // Must be evaluated before skipInput_ is cleared on the next line, or the first frame would
    // count its tap after all.
    const bool tapped = !skipInput_ && GameData::AnyKeyToContinue(e);
    skipInput_ = false;
    if (current_ >= 0) {
        const std::string& line = lines_[static_cast<size_t>(current_)];
        ChapterLineSlot& slot = dialogLinesObjects[static_cast<size_t>(current_)];
        if (typing_) {
            // A tap during typing completes the line, and the return below uses that tap up:
            // moving on to the next line takes another one.
            const size_t n = tapped
                                 ? utf8Length(line)
                                 : typedLength(utf8Length(line), now - lineStart_, lineDuration_);
            if (slot.text) slot.text->text = utf8Prefix(line, n);
            if (n == utf8Length(line)) typing_ = false;
            return;
        }
    }
    if (!tapped) return;
    if (static_cast<size_t>(current_ + 1) < lines_.size())
        startLine(current_ + 1);
    else
        Close();
}

// --- the tips line --------------------------------------------------------------------------

void DriverTipsText::ChooseTip(const std::string& chapterNumber, const std::string& levelNumber) {
    // Only arms the watches that suit the level; the tips themselves are fired later by watch(),
    // when the play matches. Levels with no entry here arm nothing.
    if (!tipField) return;
    tipField->gameObject().setActive(true);
    Animate("");
    const std::string& c = chapterNumber;
    const std::string& l = levelNumber;
    if (c == "01" && l == "01") {
        firstHero_ = true;
    } else if ((c == "01" && (l == "02" || l == "03")) || c == "02") {
        tapping_ = true;
        startTime_ = engine().clock().now();
    } else if (c == "01" && l == "05") {
        monitorSkipTurn_ = 13;
    } else if (c == "01" && l == "06") {
        monitorSkipTurn_ = 8;
    }
    // A separate chain, because level 05 of chapter 01 arms two watches: the skip-turn tip above
    // and this one.
    if (c == "01" && l == "05")
        firstOtherWay_ = true;
    else if (c == "01" && l == "04")
        secondOtherWay_ = true;
}

void DriverTipsText::Animate(const std::string& nextText) {
    if (!tipField) return;
    tipField->gameObject().setActive(true);
    if (nextText.empty()) {
        tipField->text.clear();
        typings_.clear();
        return;
    }
    // A start of -1 marks a typing not yet begun; update sets the time when it first meets it.
    typings_.push_back({nextText, -1});
}

// Works in two steps: while a tip is typing, it is shown whole; once it stands complete, it is
// cleared. With no text showing it does nothing.
void DriverTipsText::Skip() {
    if (!HasText()) return;
    if (!typings_.empty()) {
        tipField->text = typings_.back().text;
        typings_.clear();
        return;
    }
    Animate("");
}

bool DriverTipsText::HasText() const { return tipField && !tipField->text.empty(); }

// Only records the starting time and height; update carries out the movement.
void DriverTipsText::MoveToUpperPosition() {
    if (auto* rect = gameObject().getComponent<platform::RectTransform>()) {
        moveStart_ = engine().clock().now();
        moveFromY_ = rect->anchoredPosition.y;
    }
}

void DriverTipsText::fire(const char* key) { Animate(StreamData::T(key)); }

void DriverTipsText::watch() {
    // One tip at a time: nothing fires while a text stands or is typing, and the armed watches
    // wait until the line is free.
    if (!gameRules || HasText() || !typings_.empty()) return;
    const engine::Move* hero = gameRules->heroMove[0].get();
    if (!hero) return;
    const int turn = gameRules->TurnCount();
    const Orientation facing = hero->orientation;
    const bool restarted = GameData::restartCount > 1;
    if (firstHero_ && turn > 5 && (facing == Orientation::LEFT || facing == Orientation::DOWN)) {
        firstHero_ = false;
        return fire("tips.controlTheFirst");
    }
    if (tapping_) {
        const double seconds = engine().clock().now() - startTime_;
        // Needs more than 4 touches at a rate above 1.4 per second since ChooseTip: 5 after 3
        // seconds (1.67) fires, 5 after 4 seconds (1.25) does not. The test for positive seconds
        // guards the division.
        if (hero->touchingCount > 4 && seconds > 0 && hero->touchingCount / seconds > 1.4) {
            tapping_ = false;
            return fire("tips.holdToContinue");
        }
    }
    if (monitorSkipTurn_ >= 0 && turn == monitorSkipTurn_) {
        // The arrows are switched off only for the watch on turn 13, not for the one on turn 8.
        if (monitorSkipTurn_ == 13 && joystick) {
            // Only the centre, until half the turn's time has passed.
            joystick->DisableArrows();
            arrowsBackAt_ = engine().clock().now() + 0.5 * GameData::turnDuration;
        }
        // Back to -1, which means no turn is watched, so the tip fires once.
        monitorSkipTurn_ = -1;
        return fire("tips.skipTurn");
    }
    // Facing down on turn 3 uses up this watch and cancels the skip-turn one even when the level
    // was not restarted often enough; the tip itself appears only after restarts.
    if (firstOtherWay_ && turn == 3 && facing == Orientation::DOWN) {
        firstOtherWay_ = false;
        monitorSkipTurn_ = -1;
        if (restarted) return fire("tips.otherWay");
    }
    // Here the restart count is part of the condition, so without restarts the watch stays armed.
    if (secondOtherWay_ && restarted &&
        ((turn == 5 && facing == Orientation::LEFT) ||
         ((turn == 16 || turn == 17) && facing == Orientation::DOWN))) {
        secondOtherWay_ = false;
        return fire("tips.otherWay");
    }
    if (keyTaken_ && gameRules->KeysTaken() > 0) {
        keyTaken_ = false;
        return fire("tips.finishToUnlock");
    }
}

void DriverTipsText::update() {
    if (!tipField) return;
    const double now = engine().clock().now();
    // All typings write to the same field in order, so the newest one is what shows.
    for (Typing& typing : typings_) {
        if (typing.start < 0) typing.start = now;  // t counts from 0 in the first frame
        const size_t length = utf8Length(typing.text);
        tipField->text =
            utf8Prefix(typing.text, typedLength(length, now - typing.start, TYPING_SECONDS));
    }
    // Uses the same strict comparison and the same `now` as typedLength above. A typing is
    // therefore removed only in a frame that has already written its whole text.
    typings_.erase(
        std::remove_if(typings_.begin(), typings_.end(),
                       [now](const Typing& t) { return now - t.start > TYPING_SECONDS; }),
        typings_.end());
    // -1 means no return is scheduled; watch() sets the time when it disables the arrows.
    if (arrowsBackAt_ >= 0 && now >= arrowsBackAt_) {
        if (joystick) joystick->EnableArrows();
        arrowsBackAt_ = -1;
    }
    watch();
    // A fired watch types from this frame on.
    for (Typing& typing : typings_)
        if (typing.start < 0) {
            typing.start = now;
            // Time 0 gives the first character, so HasText() is already true below and the
            // background appears in the same frame as the tip.
            tipField->text = utf8Prefix(typing.text, typedLength(utf8Length(typing.text), 0, 1));
        }
    if (image) image->gameObject().setActive(HasText());
    // A won or lost level's result screens take the middle: the tip line leaves by the top.
    if (!leaving_ && gameRules && gameRules->IsOver()) {
        // Set once and never cleared here, so the move starts a single time although IsOver()
        // stays true in later frames.
        leaving_ = true;
        MoveToUpperPosition();
    }
    if (moveStart_ >= 0) {
        if (auto* rect = gameObject().getComponent<platform::RectTransform>()) {
            const double t = (now - moveStart_) / 1.8;
            // Starts very slowly and rushes at the end: after 0.9 of the 1.8 seconds the line has
            // covered 2^-5, about 3 percent of the way. At t = 0 the formula would still give
            // about 0.001, hence the explicit 0 below.
            const float eased = t >= 1 ? 1.0f : static_cast<float>(std::pow(2.0, 10 * (t - 1)));
            rect->anchoredPosition.y = moveFromY_ + (UPPER_Y - moveFromY_) * (t <= 0 ? 0 : eased);
            if (t >= 1) {
                moveStart_ = -1;
                // Gone by the top: what it said goes with it.
                if (leaving_) Animate("");
            }
        }
    }
}

// --- the ending -----------------------------------------------------------------------------

void TheEndChapterText::start() {
    if (credits) credits->setActive(false);
    if (fader) fader->gameObject().setActive(false);
    platform::Ref<TheEndChapterText> self(this);
    // The texts are read only after the index has arrived. That may be after the scene was left,
    // so each continuation tests `self` first.
    StreamData::GetIndex()
        .then([self](const content::StreamDataIndex&) {
            if (!self) return;
            const auto texts = StreamData::GetChapterTexts(GameData::getCurrentMode(), "10");
            if (self->chapterTexts && texts[0] && !texts[0]->empty()) {
                // The credits follow from the panel's Close, which calls ShowCredits as the panel
                // starts to fade.
                self->chapterTexts->Show(*texts[0], texts[1].value_or(""), [self] {
                    if (self) self->ShowCredits();
                });
                return;
            }
            // With no ending text the credits appear at once, without the fade through black.
            if (self->chapterTexts && self->chapterTexts->ChapterTextParent)
                self->chapterTexts->ChapterTextParent->setActive(false);
            if (self->credits) self->credits->setActive(true);
            self->creditsAt_ = self->engine().clock().now();
        })
        .catchError([self](const platform::Error&) {
            // Logged by the content store: the credits all the same.
            if (!self) return;
            if (self->credits) self->credits->setActive(true);
            self->creditsAt_ = self->engine().clock().now();
        });
}

void TheEndChapterText::ShowCredits() {
    if (fadeStart_ >= 0 || CreditsShown()) return;
    // fadeStart_ has three kinds of value: -1 for no fade, -2 for one that begins with the next
    // update, and 0 or more for the time the current half began.
    fadeStart_ = -2;  // starts in the next frame
    swapped_ = false;
    if (fader) {
        fader->gameObject().setActive(true);
        fader->color = {0, 0, 0, 0};
    }
}

void TheEndChapterText::GotoMainMenu() { engine().loadScene("LevelSelector"); }

bool TheEndChapterText::CreditsShown() const { return credits && credits->activeSelf(); }

void TheEndChapterText::update() {
    platform::Engine& e = engine();
    const double now = e.clock().now();
    if (fadeStart_ != -1) {
        if (fadeStart_ == -2) fadeStart_ = now;
        const double t = now - fadeStart_;
        // The fade has two halves of FADE_SECONDS each. The first darkens the screen; under full
        // black the text panel is exchanged for the credits; the second lightens it again.
        if (!swapped_) {
            if (fader) fader->color.a = static_cast<float>(std::min(1.0, t / FADE_SECONDS));
            if (t >= FADE_SECONDS) {
                swapped_ = true;
                // Restarts the clock for the second half.
                fadeStart_ = now;
                // Switches the text panel off outright, however far its own fade has come.
                if (chapterTexts && chapterTexts->ChapterTextParent)
                    chapterTexts->ChapterTextParent->setActive(false);
                if (credits) credits->setActive(true);
                creditsAt_ = now;
            }
        } else {
            if (fader) fader->color.a = static_cast<float>(std::max(0.0, 1 - t / FADE_SECONDS));
            if (t >= FADE_SECONDS) {
                if (fader) fader->gameObject().setActive(false);
                fadeStart_ = -1;
            }
        }
        // No key is read during either half, so the credits cannot be left before the fade has
        // ended.
        return;
    }
    // The credits return to the menu, once seen for a moment (the key that closed the text
    // may still be held).
    if (CreditsShown() && creditsAt_ >= 0 && now - creditsAt_ > 0.6 &&
        (GameData::AnyKeyToContinue(e) || e.input().getKeyUp(platform::Key::Return) ||
         e.input().getKeyUp(platform::Key::Escape)))
        GotoMainMenu();
}

// --- the scene content ----------------------------------------------------------------------

namespace {
constexpr float SLOT_W = 360, SLOT_H = 116, SLOT_STEP = 124, SLOTS_TOP = 132;

// The panel's column: the four lines one below the other on a tall screen, two by two on a
// short one (a landscape screen has no room for four rows).
class ChapterPanelLayout final : public platform::Component {
public:
    platform::Ref<platform::RectTransform> panel, column;
    std::vector<platform::Ref<platform::RectTransform>> slots;

protected:
    void update() override {
        if (!panel || !column) return;
        const platform::Rect r = panel->rect();
        // Two columns need both a panel lower than 132 + 4 * 124 + 80 = 708 units and a width of
        // at least 740. A panel that is low but too narrow keeps the four rows.
        const bool wide = r.h < SLOTS_TOP + SLOT_STEP * 4 + 80 && r.w >= 2 * SLOT_W + 20;
        const int rows = wide ? 2 : 4;
        // Comes to 360 x 704 with four rows and 740 x 456 with two; the last 76 units hold the
        // Close button.
        column->sizeDelta = {wide ? 2 * SLOT_W + 20 : SLOT_W, SLOTS_TOP + SLOT_STEP * rows + 76};
        for (size_t i = 0; i < slots.size(); ++i) {
            if (!slots[i]) continue;
            // The columns are centred 190 units left and right of the middle, which leaves a gap
            // of 20 between slots 360 wide. Slots 0 and 1 share the first row, 2 and 3 the second.
            const float x = wide ? (i % 2 == 0 ? -1 : 1) * (SLOT_W + 20) / 2 : 0;
            const float row = static_cast<float>(wide ? i / 2 : i);
            slots[i]->anchoredPosition = {x, -SLOTS_TOP - SLOT_STEP * row};
        }
    }
};
}  // namespace

DriverChapterText& buildChapterPanel(platform::Engine& engine, platform::GameObject& canvas) {
    using platform::GameObject;
    GameObject& panel = engine.createObject("ChapterText", &canvas);
    panel.addComponent<platform::RectTransform>().stretch();
    auto& back = panel.addComponent<platform::UIImage>();
    back.color = {0.03f, 0.04f, 0.08f, 1};
    back.raycastTarget = true;  // the board behind takes no touch
    auto& driver = panel.addComponent<DriverChapterText>();
    // The driver sits on the very object it shows and hides, so closing the panel deactivates the
    // driver too.
    driver.ChapterTextParent = &panel;
    // Texts 360 wide: clear of the edges of the narrowest phones (390).
    GameObject& column = kit::widget(panel, "Column", {0.5f, 0.5f}, {0, 0},
                                     {SLOT_W, SLOTS_TOP + SLOT_STEP * 4 + 76});
    // On the canvas, so that the panel is laid out for the screen before it first shows.
    auto& layout = canvas.addComponent<ChapterPanelLayout>();
    layout.panel = panel.getComponent<platform::RectTransform>();
    layout.column = column.getComponent<platform::RectTransform>();
    driver.chapterTextText =
        &kit::text(engine, column, "Title", {0.5f, 1}, {0, -30}, {360, 48}, 30, kit::ACCENT, true);
    kit::rect(engine, column, "Glow", {0.5f, 1}, {0, -60}, {120, 3}, kit::ACCENT);
    // ChapterPanelLayout counts on four slots as well: its row numbers and the column's height
    // above are made for them.
    constexpr int SLOTS = 4;
    for (int i = 0; i < SLOTS; ++i) {
        GameObject& slot = kit::widget(column, "Line", {0.5f, 1}, {0, -SLOTS_TOP - SLOT_STEP * i},
                                       {SLOT_W, SLOT_H});
        layout.slots.emplace_back(slot.getComponent<platform::RectTransform>());
        ChapterLineSlot line;
        line.object = &slot;
        auto& frame = kit::rect(engine, slot, "Image", {0, 1}, {34, -36}, {64, 64}, {1, 1, 1, 1});
        frame.preserveAspect = true;
        line.image = &frame;
        auto& name =
            kit::text(engine, slot, "Name", {0, 1}, {34, -80}, {68, 20}, 14, kit::GOLD, true);
        line.name = &name;
        // Positions mark centres, so 276 units around 222 run from 84 to 360: right of the
        // portrait, which ends at 66, and up to the slot's edge.
        auto& said =
            kit::text(engine, slot, "Text", {0, 1}, {222, -58}, {276, 116}, 16, style::TEXT);
        said.align = platform::TextAlign::Left;
        line.text = &said;
        slot.setActive(false);
        driver.dialogLinesObjects.push_back(line);
    }
    // Anchored to the column's bottom edge, so it follows when the layout changes the column's
    // height.
    GameObject& close = kit::widget(column, "Close", {0.5f, 0}, {0, 24}, {180, 44});
    auto& plate = close.addComponent<platform::UIImage>();
    plate.sprite = platform::Sprite{"ui/button.svg"};
    plate.color = kit::PANEL_SELECTED;
    plate.raycastTarget = true;
    kit::text(engine, close, "text", {0.5f, 0.5f}, {0, 0}, {164, 38}, 18, style::TEXT, true).text =
        StreamData::T("mode.continue");
    driver.button = &close.addComponent<platform::UIButton>();
    panel.setActive(false);
    return driver;
}

DriverTipsText& buildTipsLine(platform::Engine& engine, platform::GameObject& canvas) {
    using platform::GameObject;
    GameObject& root = kit::widget(canvas, "Tips", {0.5f, 1}, {0, -170}, {360, 96});
    auto& driver = root.addComponent<DriverTipsText>();
    auto& back = kit::rect(engine, root, "Back", {0.5f, 0.5f}, {0, 0}, {360, 96}, kit::PANEL,
                           "ui/button.svg");
    back.raycastTarget = true;
    // Hidden until there is a text; update switches it with HasText(), so the empty line takes no
    // touches from the board.
    back.gameObject().setActive(false);
    driver.image = &back;
    // A tap on the tip shows it whole, the next one clears it (never a key: those move).
    auto& skip = back.gameObject().addComponent<platform::UIButton>();
    skip.submitInputs.clear();
    platform::Ref<DriverTipsText> self(&driver);
    skip.onClick.push_back([self] {
        if (self) self->Skip();
    });
    // A child of the root rather than of the background, so the text does not depend on whether
    // the background is active.
    auto& field = kit::text(engine, root, "Tip", {0.5f, 0.5f}, {0, 0}, {336, 84}, 17, style::TEXT);
    driver.tipField = &field;
    return driver;
}

}  // namespace zelvane::scenes
