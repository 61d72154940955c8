// The keys screen: its widgets, its pages and what they ask of the progress record.
#include "scenes/keys_screen.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

#include "content/stream_data.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "progress/game_data.h"
#include "scenes/screen_kit.h"
#include "scenes/style.h"

namespace zelvane::scenes {

using namespace platform;
using content::StreamData;
using progress::GameData;

namespace {

// Builds a keys button, a line about the next weekly reward and a closed screen with three pages,
// then runs them against the progress record. KeysScreen::attach creates the widgets, stores them
// as Refs in the KeysScreen component and hooks the buttons to its methods. Those methods switch
// pages by turning objects on and off, and send requests to GameData whose replies arrive later,
// so the callbacks hold Refs and test them before use. Counters refresh themselves on a timer and
// are also refreshed directly when keys are earned. The code field takes text from both the
// keyboard and the keypad through one filter.
constexpr const char* TIMES = "\u00d7";  // ×

using kit::label;
using kit::picture;
using kit::widget;

// Looks the key up with an English fallback, then hands the value to kit::fill for the text's {0}.
// Texts without a placeholder leave the value out.
std::string translated(std::string_view key, std::string_view fallback,
                       const std::string& value = {}) {
    return kit::fill(StreamData::T(key, fallback), value);
}

// Plain pointers into the objects just built, used while attach wires the screen. The ring is null
// when the button was made without one.
struct Button {
    UIButton* button;
    UIText* text;
    GameObject* ring;
};

// Builds an image, a label and a button on one object. The label is inset by 16 across and 6 down,
// so a 240 by 48 button has 224 by 42 for its text.
Button button(GameObject& parent, const char* name, Vec2 pos, Vec2 size, Color look, Color ink,
              float fontSize, bool withRing = true) {
    GameObject& o = widget(parent, name, {0.5f, 0.5f}, pos, size);
    auto& img = o.addComponent<UIImage>();
    img.sprite = Sprite{"ui/button.svg"};
    img.color = look;
    auto& t = label(o, "text", {0, 1}, {size.x - 16, size.y - 6}, fontSize, true, ink);
    auto& b = o.addComponent<UIButton>();
    GameObject* ring =
        withRing ? &kit::focusRing(parent.engine(), o, 5, kit::RingShape::Rounded) : nullptr;
    // The ring starts hidden; KeysScreen::focus turns it on when its button takes the focus.
    if (ring) ring->setActive(false);
    return {&b, &t, ring};
}

// The full month names of the interface's culture.
const std::array<const char*, 12>& monthNames() {
    static const std::array<const char*, 12> EN = {"January",   "February", "March",    "April",
                                                   "May",       "June",     "July",     "August",
                                                   "September", "October",  "November", "December"};
    static const std::array<const char*, 12> FR = {"janvier",   "février", "mars",     "avril",
                                                   "mai",       "juin",    "juillet",  "août",
                                                   "septembre", "octobre", "novembre", "décembre"};
    // Tests the prefix, so "fr" and "fr-CA" both give the French names and every other culture the
    // English ones. The culture is read on each call, so a change of language shows in the next
    // date built.
    return StreamData::culture().rfind("fr", 0) == 0 ? FR : EN;
}

// "dd MMMM yyyy" of a date on the local clock.
std::string longDate(const progress::DateTime& date) {
    // The pieces are cut at fixed positions: "2024-03-05T..." gives day "05", month 3 and year
    // "2024", shown as "05 March 2024". The day keeps its leading zero.
    const std::string iso = GameData::localTime(date).toIso8601();  // yyyy-MM-ddT...
    // The clamp keeps the index into the twelve names within bounds whatever number the text
    // holds.
    const int month = std::clamp(std::stoi(iso.substr(5, 2)), 1, 12);
    return fmt::format("{} {} {}", iso.substr(8, 2), monthNames()[static_cast<size_t>(month - 1)],
                       iso.substr(0, 4));
}

// Keeps a widget within the screen: scaled down (never up) to the canvas' room, with a margin.
class FitToScreen final : public Component {
public:
    static constexpr float MARGIN = 12;  // canvas units on each side

protected:
    // Works the scale out again at each late update, so a resized window or a changed safe area is
    // followed. The widget needs a size above zero in both directions, since the room is divided
    // by it.
    void lateUpdate() override {
        auto* rect = gameObject().getComponent<RectTransform>();
        const Canvas* canvas = rect ? rect->canvas() : nullptr;
        if (canvas == nullptr) return;
        const float scale = canvas->scaleFactor > 0 ? canvas->scaleFactor : 1;
        const Insets& safe = engine().safeArea();
        // The insets are in screen pixels like the screen size, so they come off before the
        // division by the canvas scale. A 720 pixel wide screen at scale 2 without insets has 360
        // units of room.
        const float roomX =
            (static_cast<float>(engine().screenWidth()) - safe.left - safe.right) / scale;
        const float roomY =
            (static_cast<float>(engine().screenHeight()) - safe.top - safe.bottom) / scale;
        // One factor serves both axes, so the shape is kept. With 360 by 640 units of room, a 360
        // by 560 card gets the smallest of 1, 336/360 and 616/560, which is about 0.93.
        const float fit = std::min({1.0f, (roomX - 2 * MARGIN) / rect->sizeDelta.x,
                                    (roomY - 2 * MARGIN) / rect->sizeDelta.y});
        gameObject().transform().localScale = {fit, fit, 1};
    }
};

// A source as the list shows it: a long code (one word the line cannot break) cut to its
// first SOURCE_SHOWN bytes and an ellipsis.
std::string shortened(const std::string& source) {
    constexpr size_t SOURCE_SHOWN = 22;
    // A source one byte over the limit is shown whole, as cutting one byte to add an ellipsis
    // would gain nothing: 23 bytes stay, 24 are cut to 22 at most.
    if (source.size() <= SOURCE_SHOWN + 1) return source;
    // If the first byte left out continues a UTF-8 character, the cut moves back to that
    // character's start, so no half character is left before the ellipsis.
    size_t end = SOURCE_SHOWN;
    while (end > 0 && (static_cast<unsigned char>(source[end]) & 0xc0) == 0x80) --end;
    return source.substr(0, end) + "\u2026";
}

// Whether a byte sequence is one printable character of a code: no spaces or control bytes.
bool codeCharacter(unsigned char c) { return c > 0x20 && c != 0x7f; }

}  // namespace

// --- small widgets ---------------------------------------------------------------------------

void RewardLine::setKeyCount(std::int32_t count) {
    // The number is stored even when no text is attached, so KeyCount() does not depend on the
    // display.
    keyCount_ = count;
    if (keyCountText) keyCountText->text = TIMES + std::to_string(count);
}

// Without a text there is nothing to show, so the component logs the error and turns itself off
// instead of asking the record again and again.
void UpdateKeyCount::start() {
    if (!text) {
        log::error("text is required.");
        setEnabled(false);
        return;
    }
    refresh();
}

void UpdateKeyCount::lateUpdate() {
    if (engine().clock().time() <= nextUpdate) return;
    refresh();
    // The wait is counted from the request, not from its reply: asked at 12 s, the next goes out
    // after 17 s. A direct call of refresh() leaves this schedule as it is.
    nextUpdate = engine().clock().time() + REFRESH_SECONDS;
}

void UpdateKeyCount::refresh() {
    // The callback gets its own Ref to the text and does not touch this component, which may be
    // gone when the reply comes. If the request fails, the last count shown stays.
    Ref<UIText> target = text;
    GameData::getRemainingKeys()
        .then([target](int keys) {
            if (target) target->text = TIMES + std::to_string(keys);
        })
        .catchError([](const Error& e) { log::warning("Keys: {}", errorMessage(e)); });
}

// With the fallback text, a cost of 3 reads "Unlock for 3 keys".
void UnlockButtonObject::setCost(int keys) {
    if (btnText)
        btnText->text = translated("ui.unlock", "Unlock for {0} keys", std::to_string(keys));
}

// Replaces the whole content but goes through type(), so the character filter and the length limit
// hold here too. An empty string clears the field and brings the placeholder back.
void CodeField::setText(std::string text) {
    text_.clear();
    type(text);
}

void CodeField::type(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The first byte of a UTF-8 character tells its length: "a" is below 0x80 and takes 1, "é"
        // starts with 0xc3 and takes 2, "…" starts with 0xe2 and takes 3.
        size_t n = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
        // Text that ends in the middle of a character must not carry the step past its end.
        n = std::min(n, utf8.size() - i);
        // Counted in bytes: a code is plain text, and the limit keeps the record small.
        if (codeCharacter(c) && text_.size() + n <= MAX_LENGTH) text_.append(utf8.substr(i, n));
        // A refused character is stepped over whole, so its later bytes are not taken for new
        // characters. One that does not fit is dropped without ending the loop: at 39 bytes "é" is
        // refused, but an "a" after it still goes in.
        i += n;
    }
    show();
}

void CodeField::backspace() {
    if (text_.empty()) return;
    // Walks back over UTF-8 continuation bytes to the start of the last character. For "aé", three
    // bytes, it goes from index 2 to 1 and erases from there, leaving "a".
    size_t at = text_.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text_[at]) & 0xc0) == 0x80) --at;
    text_.erase(at);
    show();
}

// Typed text is added before Enter is looked at, so characters that arrive in the same frame as
// Enter are part of the submitted code.
void CodeField::update() {
    Input& in = engine().input();
    if (!in.textTyped().empty()) type(in.textTyped());
    if (in.getKeyDown(Key::Backspace)) backspace();
    if ((in.getKeyDown(Key::Return) || in.getKeyDown(Key::KeypadEnter)) && onSubmit) onSubmit();
    // Drawn again on each update even without input, because the blinking caret depends on the
    // clock.
    show();
}

void CodeField::show() {
    if (!shown) return;
    // The caret blinks twice a second.
    const bool caret = static_cast<int>(engine().clock().now() * 2) % 2 == 0;
    if (text_.empty()) {
        // The caret stands before the placeholder, where typing will start; a space takes its
        // place while it is off.
        shown->text = (caret ? "|" : " ") + placeholder;
        shown->color = style::TEXT_DIM;
    } else {
        // A long code shows its end, where the typing goes on.
        std::string tail = text_;
        if (tail.size() > SHOWN_LENGTH) {
            // The start moves forward, not back, to a whole character, so at most SHOWN_LENGTH
            // bytes are kept. A 21-byte plain code drops its first 3 bytes and shows the other 18
            // after an ellipsis.
            size_t from = tail.size() - SHOWN_LENGTH;
            while (from < tail.size() && (static_cast<unsigned char>(tail[from]) & 0xc0) == 0x80)
                ++from;
            tail = "…" + tail.substr(from);
        }
        shown->text = tail + (caret ? "|" : " ");
        shown->color = style::TEXT;
    }
}

// --- the screen ----------------------------------------------------------------------------

namespace {

// The on-screen keypad of the code page: digits, letters (a shift key for capitals), the
// characters of level names and a key that takes the last character back.
class Keypad final : public Component {
public:
    Ref<CodeField> field;
    // The letter keys' labels, each with its lower-case character, from which relabel() works out
    // the capital.
    std::vector<std::pair<Ref<UIText>, char>> letters;
    bool shifted = false;

    // Letters are stored in lower case, so shifting is plain ASCII arithmetic: 'q' - 'a' + 'A' is
    // 'Q'. Must be called after each change of `shifted`, or the labels and the typed characters
    // disagree.
    void relabel() {
        for (auto& [t, c] : letters)
            if (t) t->text = std::string(1, shifted ? static_cast<char>(c - 'a' + 'A') : c);
    }
};

void buildKeypad(GameObject& page, CodeField& field, Vec2 centre) {
    // One character per key, top row first. '^' and '<' are markers for shift and backspace and
    // are not typed. Each row must have exactly ten characters, as the loops below count on four
    // rows of ten.
    static const char* ROWS[] = {"1234567890", "qwertyuiop", "asdfghjkl_", "^zxcvbnm.<"};
    GameObject& pad = widget(page, "keypad", {0.5f, 0.5f}, centre, {310, 144});
    auto& keypad = pad.addComponent<Keypad>();
    keypad.field = &field;
    constexpr float W = 28, H = 32, STEP_X = 31, STEP_Y = 36;
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; i < 10; ++i) {
            const char c = ROWS[r][i];
            // Centres the grid on the pad: columns run from -4.5 * 31 = -139.5 to 139.5 and rows
            // from 54 down to -54. With the key size added that is 307 by 140, which fits the
            // pad's 310 by 144; larger steps need a larger pad.
            const Vec2 at{(static_cast<float>(i) - 4.5f) * STEP_X,
                          (1.5f - static_cast<float>(r)) * STEP_Y};
            const std::string name = fmt::format("key_{}", c);
            GameObject& key = widget(pad, name.c_str(), {0.5f, 0.5f}, at, {W, H});
            auto& look = key.addComponent<UIImage>();
            look.color = c == '^' || c == '<' ? kit::PANEL : kit::PANEL_SELECTED;
            auto& t =
                label(key, "text", {0, 0}, {W - 4, H - 4}, 17, c == '^' || c == '<', style::TEXT);
            auto& b = key.addComponent<UIButton>();
            b.submitInputs.clear();  // Enter submits the code, never a key of the pad
            Ref<Keypad> self(&keypad);
            if (c == '^') {
                t.text = "\u21e7";  // ⇧
                b.onClick.push_back([self] {
                    if (!self) return;
                    // Shift is a toggle: it stays on for the following letters until the key is
                    // pressed again.
                    self->shifted = !self->shifted;
                    self->relabel();
                });
            } else if (c == '<') {
                t.text = "\u2190";  // ←
                b.onClick.push_back([self] {
                    if (self && self->field) self->field->backspace();
                });
            } else {
                t.text = std::string(1, c);
                if (c >= 'a' && c <= 'z') keypad.letters.emplace_back(&t, c);
                b.onClick.push_back([self, c] {
                    if (!self || !self->field) return;
                    // The case is decided at the press, not when the key is built. Digits, '_' and
                    // '.' are the same with shift on.
                    const bool upper = self->shifted && c >= 'a' && c <= 'z';
                    self->field->type(std::string(1, upper ? static_cast<char>(c - 'a' + 'A') : c));
                });
            }
        }
    }
}

}  // namespace

KeysScreen& KeysScreen::attach(Engine& e, GameObject& parent, GameObject* buttonSlot) {
    // --- the overlay: the keys button and the next-reward line ---------------------------------
    GameObject& openObject =
        buttonSlot != nullptr ? widget(*buttonSlot, "KeysButton", {0.5f, 0.5f}, {0, 0}, {100, 44})
                              : widget(parent, "KeysButton", {1, 1}, {-62, -36}, {100, 44});
    // In a slot the button takes the slot's size, and the size given above no longer counts.
    if (buttonSlot != nullptr) openObject.getComponent<RectTransform>()->stretch();
    auto& openLook = openObject.addComponent<UIImage>();
    openLook.sprite = Sprite{"ui/button.svg"};
    openLook.color = kit::PANEL_SELECTED;
    picture(openObject, "icon", {-24, 0}, {26, 26}, "ui/icon_key.svg", style::GOLD);
    auto& openCount =
        label(openObject, "count", {14, 1}, {50, 32}, 18, true, style::GOLD, TextAlign::Left);
    openCount.text = std::string(TIMES) + "0";
    auto& openButton = openObject.addComponent<UIButton>();
    openButton.submitInputs.clear();  // a click or a tap; the menu's own focus owns Enter
    openObject.addComponent<UpdateKeyCount>().text = &openCount;
    GameObject& lineParent = buttonSlot != nullptr ? *buttonSlot : parent;
    auto& nextLine =
        buttonSlot != nullptr
            ? label(lineParent, "KeysNext", {0, -40}, {240, 34}, 12, false, style::TEXT_DIM)
            : *[&] {
                  // Without a slot the line hangs from the parent's top right corner, like the
                  // button. The lambda returns a pointer to the component, which belongs to the
                  // new object and so outlives the lambda.
                  GameObject& o = widget(lineParent, "KeysNext", {1, 1}, {-160, -82}, {300, 34});
                  auto& t = o.addComponent<UIText>();
                  t.fontSize = 12;
                  t.color = style::TEXT_DIM;
                  t.align = TextAlign::Right;
                  return &t;
              }();

    // --- the screen ------------------------------------------------------------------------
    GameObject& ui = e.createObject("KeysScreen", &parent);
    ui.addComponent<RectTransform>().stretch();
    auto& dim = ui.addComponent<UIImage>();
    dim.color = style::PANEL_DIM;
    dim.raycastTarget = true;
    GameObject& card = widget(ui, "card", {0.5f, 0.5f}, {0, 0}, {360, 560});
    card.addComponent<UIImage>().sprite = Sprite{"ui/panel.svg"};
    // Sits on the card, so its pages, title and Back button shrink together while the dimmed
    // backdrop still fills the screen.
    card.addComponent<FitToScreen>();
    picture(card, "key", {0, 228}, {40, 40}, "ui/icon_key.svg", style::GOLD);
    label(card, "title", {0, 192}, {300, 36}, 28, true, style::TEXT).text =
        translated("keys.title", "Keys");
    auto& cardCount = label(card, "count", {0, 160}, {120, 28}, 20, true, style::GOLD);
    card.addComponent<UpdateKeyCount>().text = &cardCount;

    // The main, code and reward pages are laid over each other at the card's full size and shown
    // one at a time. What hangs directly on the card, such as the title, the count and Back, is
    // common to the three.
    GameObject& main = widget(card, "main", {0.5f, 0.5f}, {0, 0}, {360, 560});
    auto& text = label(main, "text", {0, 6}, {310, 260}, 16, false, style::TEXT, TextAlign::Left);
    const Button activate =
        button(main, "activate", {0, -160}, {240, 48}, style::BUTTON, style::BUTTON_TEXT, 19);
    activate.text->text = translated("keys.enterCode", "Enter a code");

    GameObject& code = widget(card, "code", {0.5f, 0.5f}, {0, 0}, {360, 560});
    GameObject& box = widget(code, "field", {0.5f, 0.5f}, {0, 112}, {288, 48});
    box.addComponent<UIImage>().color = kit::PANEL;
    auto& shown = label(box, "text", {0, 0}, {272, 40}, 20, false, style::TEXT, TextAlign::Left);
    auto& field = box.addComponent<CodeField>();
    field.shown = &shown;
    field.placeholder = translated("keys.codePlaceholder", "Reward code");
    auto& feedback = label(code, "feedback", {0, 66}, {320, 40}, 14, false, style::TEXT_DIM);
    buildKeypad(code, field, {0, -40});
    const Button submit =
        button(code, "submit", {0, -152}, {200, 44}, style::BUTTON, style::BUTTON_TEXT, 18, false);
    submit.text->text = translated("keys.submit", "Validate");

    GameObject& reward = widget(card, "reward", {0.5f, 0.5f}, {0, 0}, {360, 560});
    picture(reward, "key", {0, 70}, {96, 96}, "ui/icon_key.svg", style::GOLD);
    GameObject& lineObject = widget(reward, "line", {0.5f, 0.5f}, {0, -40}, {320, 90});
    auto& rewardLine = lineObject.addComponent<RewardLine>();
    rewardLine.rewardText =
        &label(lineObject, "reward", {0, 18}, {300, 32}, 20, false, style::TEXT);
    rewardLine.keyCountText =
        &label(lineObject, "count", {0, -22}, {160, 40}, 30, true, style::GOLD);
    // Hidden until UpdateRewardLine has a reward to put in it.
    lineObject.setActive(false);

    const Button back =
        button(card, "back", {0, -222}, {160, 40}, kit::PANEL_SELECTED, style::TEXT, 16);
    back.text->text = translated("ui.back", "Back");

    auto& screen = ui.addComponent<KeysScreen>();
    screen.keysUI = &ui;
    screen.keysContent = &main;
    screen.keysCodeInputContent = &code;
    screen.keysRewardContent = &reward;
    screen.keysOpenButton = &openButton;
    screen.keysToMenuButton = back.button;
    screen.keysActivateButton = activate.button;
    screen.keysSubmitCode = submit.button;
    screen.keysText = &text;
    screen.keysFeedbackText = &feedback;
    screen.keysNextText = &nextLine;
    screen.keysCodeInput = &field;
    screen.keysRewardFirstLine = &rewardLine;
    // The order is the focus index: 0 is activate, 1 is back. focus() and update() rely on it.
    screen.rings_ = {activate.ring, back.ring};

    Ref<KeysScreen> self(&screen);
    openButton.onClick.push_back([self] {
        if (self) self->HandleKeysOpen();
    });
    back.button->onClick.push_back([self] {
        if (self) self->HandleKeysToMenu();
    });
    activate.button->onClick.push_back([self] {
        if (self) self->showCodePage();
    });
    submit.button->onClick.push_back([self] {
        if (self) self->submitCode();
    });
    field.onSubmit = [self] {
        if (self) self->submitCode();
    };
    // The code and reward pages and then the whole screen are switched off once everything is
    // built and wired, leaving the main page as the one active inside the closed screen.
    code.setActive(false);
    reward.setActive(false);
    ui.setActive(false);
    screen.updateNextText();
    return screen;
}

bool KeysScreen::isOpen() const { return keysUI && keysUI->activeSelf(); }

// Sets each page, not just the screen, so it opens on the main page whatever was shown before. The
// list is filled when the record answers; until then the text is what it was. A code typed earlier
// stays in its field.
void KeysScreen::HandleKeysOpen() {
    if (keysUI) keysUI->setActive(true);
    if (keysContent) keysContent->setActive(true);
    if (keysCodeInputContent) keysCodeInputContent->setActive(false);
    if (keysRewardContent) keysRewardContent->setActive(false);
    focus(0);
    Ref<KeysScreen> self(this);
    GameData::Get(false)
        .then([self](const progress::HolderPtr& record) {
            if (!self || !self->keysText) return;
            // The earnings are copied into a vector because they need sorting by date, and the
            // record itself must stay as it is. Without a record the list stays empty and just the
            // fixed texts appear.
            std::vector<std::pair<std::string, progress::KeyTransaction>> earned;
            if (record && record->data)
                earned.assign(record->data->acquiredKeys.begin(), record->data->acquiredKeys.end());
            // Newest first; the same moment keeps the order of the sources.
            std::stable_sort(earned.begin(), earned.end(), [](const auto& a, const auto& b) {
                // The arguments are swapped on purpose: a later date counts as smaller and comes
                // first. Equal dates compare as equal, which lets the stable sort keep their
                // order.
                return b.second.date.before(a.second.date);
            });
            std::string text = translated("keys.text", "Keys open the challenges.") + "\n\n" +
                               translated("keys.latest", "Latest keys:") + "\n";
            for (size_t i = 0; i < earned.size() && i < 3; ++i)
                text += fmt::format("{}{}: {} ({})", i == 0 ? "" : "\n",
                                    longDate(earned[i].second.date), earned[i].second.amount,
                                    shortened(earned[i].first));
            self->keysText->text = std::move(text);
        })
        .catchError([](const Error& e) { log::warning("Keys: {}", errorMessage(e)); });
}

// Puts the main page back while closing, so neither the code page nor the reward page is left
// active for the next opening.
void KeysScreen::HandleKeysToMenu() {
    if (keysUI) keysUI->setActive(false);
    if (keysContent) keysContent->setActive(true);
    if (keysCodeInputContent) keysCodeInputContent->setActive(false);
    if (keysRewardContent) keysRewardContent->setActive(false);
    focus(-1);
}

// Clears the feedback of the last attempt but not the field, so a code begun earlier can be
// finished.
void KeysScreen::showCodePage() {
    if (keysContent) keysContent->setActive(false);
    if (keysCodeInputContent) keysCodeInputContent->setActive(true);
    if (keysFeedbackText) keysFeedbackText->text.clear();
    focus(-1);  // Enter sends the code
}

// Shows a waiting message first, then replaces it with the keys earned or the error's text. The
// field is emptied on success alone, so a refused code stays there to be corrected.
void KeysScreen::submitCode() {
    if (!keysCodeInput) return;
    if (keysFeedbackText) keysFeedbackText->text = translated("ui.inProgress", "One moment…");
    const std::string code = keysCodeInput->text();
    Ref<KeysScreen> self(this);
    GameData::earnKeys(code)
        .then([self](const progress::KeyTransaction& t) {
            if (!self) return;
            if (self->keysFeedbackText)
                self->keysFeedbackText->text =
                    translated("keys.acquired", "Keys earned: {0}", std::to_string(t.amount));
            if (self->keysCodeInput) self->keysCodeInput->setText("");
            // Asks for the new balance at once rather than at the counters' next turn. The `true`
            // takes in counters on inactive objects as well.
            if (self->keysUI)
                for (auto* counter : self->keysUI->getComponentsInChildren<UpdateKeyCount>(true))
                    counter->refresh();
            // The open button lies outside the screen's object, so the search above does not reach
            // its counter.
            if (self->keysOpenButton)
                if (auto* counter =
                        self->keysOpenButton->gameObject().getComponent<UpdateKeyCount>())
                    counter->refresh();
        })
        .catchError([self](const Error& e) {
            if (self && self->keysFeedbackText) self->keysFeedbackText->text = errorMessage(e);
        });
}

void KeysScreen::TryActivateWeeklies() {
    const progress::DateTime now = GameData::now();
    // The week number and the code come from the same `now`, so the page names the week the code
    // belongs to even if the reply arrives after the next week has begun.
    const int week = GameData::getWeeklyIndex(now);
    Ref<KeysScreen> self(this);
    GameData::earnKeys(GameData::getWeeklyCode(now))
        .then([self, week](const progress::KeyTransaction& t) {
            // The number of turns is asked for only once the keys are earned, so it decides
            // whether the page appears, not whether the keys are given. A failed earning is just
            // logged and opens nothing.
            return GameData::getGlobalTurnCount().then([self, week, t](int turns) {
                if (!self) return;
                if (self->keysOpenButton)
                    if (auto* c = self->keysOpenButton->gameObject().getComponent<UpdateKeyCount>())
                        c->refresh();
                // A player who has not played a turn yet gets the keys without the page.
                if (turns <= 0) return;
                if (self->keysUI) self->keysUI->setActive(true);
                if (self->keysContent) self->keysContent->setActive(false);
                if (self->keysCodeInputContent) self->keysCodeInputContent->setActive(false);
                if (self->keysRewardContent) self->keysRewardContent->setActive(true);
                // Back is the one button on the reward page. The arrows do nothing there, as
                // update() moves the focus only while the main page is active.
                self->focus(1);
                if (self->keysRewardFirstLine)
                    self->UpdateRewardLine(*self->keysRewardFirstLine, week, t.amount);
            });
        })
        .catchError(
            [](const Error& e) { log::info("No weekly keys this time: {}", errorMessage(e)); });
}

void KeysScreen::UpdateRewardLine(RewardLine& line, int week, int amount) {
    // Turns on the line that attach left hidden, then fills in the week and the "×" count.
    line.gameObject().setActive(true);
    if (line.rewardText)
        line.rewardText->text =
            translated("keys.weeklyReward", "Reward of week {0}", std::to_string(week));
    line.setKeyCount(amount);
}

void KeysScreen::updateNextText() {
    const progress::DateTime now = GameData::now();
    // Whole hours, rounded down: 25 h 50 min left shows 25, and less than an hour shows 0.
    const auto hours =
        std::chrono::duration_cast<std::chrono::hours>(GameData::getNextWeeklyTime(now));
    // Cleared before the request, so a failed one leaves an empty line rather than an outdated
    // number of hours.
    if (keysNextText) keysNextText->text.clear();
    Ref<UIText> line = keysNextText;
    GameData::hasKey(GameData::getWeeklyCode(now))
        .then([line, hours](bool owned) {
            if (!line) return;
            line->text = owned ? translated("keys.next", "Next weekly keys in {0} h",
                                            std::to_string(hours.count()))
                               : translated("keys.requiresConnection",
                                            "Connect to the internet to collect this week's keys.");
        })
        .catchError([](const Error& e) { log::warning("Keys: {}", errorMessage(e)); });
}

// Sets the rings and the buttons' focus flags from one index so that they agree. -1 matches no
// entry and clears them all, as closing the screen and opening the code page do.
void KeysScreen::focus(int index) {
    focused_ = index;
    for (size_t i = 0; i < rings_.size(); ++i) {
        const bool on = static_cast<int>(i) == index;
        if (rings_[i]) rings_[i]->setActive(on);
    }
    if (keysActivateButton) keysActivateButton->focused = index == 0;
    if (keysToMenuButton) keysToMenuButton->focused = index == 1;
}

void KeysScreen::update() {
    Input& in = engine().input();
    // Cancel closes the screen from whichever page is shown, and the return keeps the same frame
    // from moving the focus that was just cleared.
    if (in.getButtonDown("Cancel1") || in.getButtonDown("Cancel2")) {
        HandleKeysToMenu();
        return;
    }
    // The main page's two buttons take the focus in turn; the reward page has only Back.
    if (keysContent && keysContent->activeSelf() && focused_ >= 0) {
        // The arrows, or a controller's d-pad where the scene binds one.
        const bool turned = in.getButtonDown("Vertical1");
        const float v = in.getAxis("Vertical1");
        const bool up = in.getKeyDown(Key::Up) || in.getKeyDown(Key::W) || (turned && v > 0.5f);
        const bool down =
            in.getKeyDown(Key::Down) || in.getKeyDown(Key::S) || (turned && v < -0.5f);
        // The tests run in this order on the current focus: with both directions in one frame, up
        // takes 1 to 0 and down takes it back to 1, so Back ends up focused. The focus does not
        // wrap round.
        if (up && focused_ == 1) focus(0);
        if (down && focused_ == 0) focus(1);
    }
}

}  // namespace zelvane::scenes
