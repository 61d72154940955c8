// The level-clear panel and the paradox banner.
#include "scenes/panels.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "content/stream_data.h"
#include "engine/game_rules.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "presentation/animation/animations.h"
#include "presentation/animation/easing.h"
#include "progress/game_data.h"
#include "scenes/level_menu.h"
#include "scenes/screen_kit.h"
#include "scenes/style.h"

namespace zelvane::scenes {

using namespace platform;

namespace {

using kit::label;
using kit::picture;
using kit::widget;

// One recap line: an icon and a text, hidden until the panel's recap animation shows it.
GameObject& recap(GameObject& parent, const char* name, float y, const char* icon, Color tint) {
    GameObject& row = widget(parent, name, {0.5f, 0.5f}, {0, y}, {300, 40});
    picture(row, "icon", {-118, 0}, {30, 30}, icon, tint);
    label(row, "text", {18, 0}, {240, 36}, 19, false, style::TEXT, TextAlign::Left);
    return row;
}

// The translation of `key` with "{0}" replaced by `value`.
std::string translated(std::string_view key, std::string_view fallback,
                       const std::string& value = {}) {
    std::string text = content::StreamData::T(key, fallback);
    if (const auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

// Fills the level-clear panel's texts when it opens, from the level just played, and gives
// its next-level button the keyboard and controller focus a moment later (a key still
// pressed from the last move must not skip the panel).
class ResultTexts final : public Component {
public:
    static constexpr float FOCUS_DELAY_MS = 450;

    Ref<engine::GameRules> rules;
    Ref<UIText> clearTitle, turns, target, keys, record, hint;
    Ref<GameObject> card;
    Ref<UIButton> next;
    Ref<GameObject> nextRing;
    // Retry and Menu after Next, in the order the arrows move the focus.
    std::vector<std::pair<Ref<UIButton>, Ref<GameObject>>> others;

protected:
    void onEnable() override {
        const engine::GameRules* r = rules.get();
        if (r == nullptr) return;
        const int t = r->endTurn >= 0 ? r->endTurn : r->turnCount;
        if (clearTitle) clearTitle->text = translated("ui.levelClear", "Level clear!");
        if (turns) turns->text = translated("ui.turns", "{0} turns", std::to_string(t));
        if (target) target->text = translated("ui.targetReached", "Target reached!");
        if (keys) keys->text = fmt::format("{}: {}", translated("ui.keys", "Keys"), r->KeysTaken());
        if (record) record->text.clear();  // known once the result is stored
        if (hint) hint->text = translated("ui.next", "Next level");
        focus_ = -1;
        heldDirection_ = 0;
        setFocus(false);
        Ref<ResultTexts> self(this);
        animation::Animations::setTimeout(
            *this,
            [self] {
                if (self) self->setFocus(true);
            },
            FOCUS_DELAY_MS);
        // The card drops in, smaller on a screen too short for it (a phone in landscape).
        if (GameObject* c = card.get()) {
            Ref<GameObject> cardRef(c);
            float fit = 1;
            if (const auto* rect = c->getComponent<RectTransform>()) {
                const Canvas* canvas = rect->canvas();
                const float scale =
                    canvas != nullptr && canvas->scaleFactor > 0 ? canvas->scaleFactor : 1;
                const float room = static_cast<float>(engine().screenHeight()) / scale;
                // The card's height and twice its lift above the middle, with a small margin.
                fit =
                    std::min(1.0f, room / (rect->sizeDelta.y + 2 * rect->anchoredPosition.y + 16));
            }
            animation::Animations::AnimateOverTime01(*this, 0.45f, [cardRef, fit](float i) {
                if (cardRef) {
                    const float s = fit * (0.85f + 0.15f * animation::Easing::elasticOut(i));
                    cardRef->transform().localScale = {s, s, 1};
                }
            });
        }
    }

    // The record line follows the stored result: the player's best now, or that this win
    // improved it.
    void update() override {
        moveFocus();
        const engine::GameRules* r = rules.get();
        if (r == nullptr || !record || !r->storedResult) return;
        const progress::LevelResult& result = *r->storedResult;
        record->text = result.improved() ? translated("ui.newBest", "New best!")
                                         : translated("ui.bestTurns", "Best: {0} turns",
                                                      std::to_string(result.best));
    }

private:
    void setFocus(bool on) { showFocus(on ? 0 : -1); }
    // 0 is Next, then the others; -1 shows no focus.
    void showFocus(int index) {
        focus_ = index;
        if (next) next->focused = index == 0;
        if (nextRing) nextRing->setActive(index == 0);
        for (size_t i = 0; i < others.size(); ++i) {
            const bool on = index == static_cast<int>(i) + 1;
            if (UIButton* b = others[i].first.get()) b->focused = on;
            if (GameObject* ring = others[i].second.get()) ring->setActive(on);
        }
    }
    // Right or down goes on from Next to Retry and Menu, left or up back; only once the
    // panel has given Next the focus.
    void moveFocus() {
        if (focus_ < 0) return;
        const Input& in = engine().input();
        const float across = in.getAxis("Horizontal1") + in.getAxis("Horizontal2");
        const float down = -(in.getAxis("Vertical1") + in.getAxis("Vertical2"));
        const float a = std::abs(across) > std::abs(down) ? across : down;
        const int direction = a > 0.5f ? 1 : (a < -0.5f ? -1 : 0);
        if (direction == heldDirection_) return;
        heldDirection_ = direction;
        if (direction != 0)
            showFocus(std::clamp(focus_ + direction, 0, static_cast<int>(others.size())));
    }
    int focus_ = -1;
    int heldDirection_ = 0;
};

// Retry of the level-clear panel: the level again after a fade, once.
class RetryOnClick final : public Component {
public:
    Ref<engine::GameRules> rules;

protected:
    void awake() override {
        auto* button = gameObject().getComponent<UIButton>();
        if (button == nullptr) return;
        Ref<RetryOnClick> self(this);
        button->onClick.push_back([self] {
            if (self) self->retry();
        });
    }

private:
    void retry() {
        if (started_) return;
        started_ = true;
        Engine& e = engine();
        if (engine::GameRules* r = rules.get())
            r->FadeOut([&e] { progress::GameData::restartLevel(e); });
        else
            progress::GameData::restartLevel(e);
    }
    bool started_ = false;
};

// A text button of the panels: the button picture, a label, and its focus ring.
struct TextButton {
    UIButton* button;
    GameObject* ring;
};
TextButton textButton(GameObject& parent, const char* name, Vec2 pos, Vec2 size,
                      const std::string& text, Color color, Color textColor, float fontSize = 17) {
    GameObject& o = widget(parent, name, {0.5f, 0.5f}, pos, size);
    auto& look = o.addComponent<UIImage>();
    look.sprite = Sprite{"ui/button.svg"};
    look.color = color;
    label(o, "text", {0, 1}, {size.x - 16, size.y - 6}, fontSize, true, textColor).text = text;
    auto& button = o.addComponent<UIButton>();
    return {&button, &kit::focusRing(parent.engine(), o, 5, kit::RingShape::Rounded)};
}

// Says what caused the paradox when the banner opens.
class ParadoxTexts final : public Component {
public:
    Ref<engine::GameRules> rules;
    Ref<UIText> reason;

protected:
    void onEnable() override {
        const engine::GameRules* r = rules.get();
        if (r != nullptr && reason) reason->text = reasonText(r->lastSpotter);
    }

private:
    static std::string reasonText(const engine::SpotterInfo& s) {
        using Rule = engine::SpotterInfo::Rule;
        if (s.kind == engine::SpotterInfo::Kind::DocM)
            return translated("ui.paradox.docM", "Doc M caught you.");
        switch (s.rule) {
            case Rule::Swapped:
                return translated("ui.paradox.swapped", "You swapped places with an echo.");
            case Rule::Seen:
                return translated("ui.paradox.seen", "An echo saw you.");
            case Rule::Met:
                return translated("ui.paradox.met", "You met an echo face to face.");
            case Rule::None:
                break;
        }
        return {};
    }
};

}  // namespace

ResultScreens buildResultScreens(GameObject& canvas) {
    Engine& e = canvas.engine();
    ResultScreens out;

    // --- level clear ----------------------------------------------------------------------
    GameObject& clear = e.createObject("LevelClear", &canvas);
    clear.addComponent<RectTransform>().stretch();
    auto& dim = clear.addComponent<UIImage>();
    dim.color = style::PANEL_DIM;
    dim.raycastTarget = true;
    GameObject& card = widget(clear, "card", {0.5f, 0.5f}, {0, 30}, {360, 370});
    card.addComponent<UIImage>().sprite = Sprite{"ui/panel.svg"};
    picture(card, "star", {0, 134}, {58, 58}, "ui/icon_star.svg", style::GOLD);
    auto& title = label(card, "title", {0, 84}, {320, 44}, 30, true, style::TEXT);
    title.text = "Level clear";
    auto& turns = label(card, "turns", {0, 50}, {320, 28}, 18, false, style::TEXT_DIM);

    GameObject& nextObject = widget(card, "next", {0.5f, 0.5f}, {0, -96}, {232, 54});
    auto& buttonLook = nextObject.addComponent<UIImage>();
    buttonLook.sprite = Sprite{"ui/button.svg"};
    buttonLook.color = style::BUTTON;
    // The label keeps clear of the icon on its right.
    auto& nextText = label(nextObject, "text", {-14, 2}, {172, 40}, 20, true, style::BUTTON_TEXT);
    picture(nextObject, "icon", {90, 2}, {24, 24}, "ui/icon_next.svg", style::BUTTON_TEXT);
    out.next = &nextObject.addComponent<UIButton>();
    GameObject& nextRing = kit::focusRing(e, nextObject, 6, kit::RingShape::Rounded);
    const TextButton retry =
        textButton(card, "retry", {-72, -144}, {132, 40}, translated("ui.retry", "Retry"),
                   kit::PANEL_SELECTED, style::TEXT);
    const TextButton menu =
        textButton(card, "menu", {72, -144}, {132, 40}, translated("ui.menu", "Menu"),
                   kit::PANEL_SELECTED, style::TEXT);
    retry.button->gameObject().addComponent<RetryOnClick>();
    menu.button->gameObject().addComponent<GotoMainLevelOnLick>();
    out.retry = retry.button;
    out.menu = menu.button;

    // The panel's last child: the three recaps in the order keys, best score, level clear.
    GameObject& recaps = widget(clear, "recaps", {0.5f, 0.5f}, {0, 28}, {320, 130});
    GameObject& keysRow = recap(recaps, "keys", 40, "ui/icon_key.svg", style::GOLD);
    GameObject& bestRow = recap(recaps, "best", 0, "ui/icon_star.svg", style::GOLD);
    GameObject& clearRow = recap(recaps, "cleared", -40, "ui/icon_turns.svg", style::TEXT);
    for (GameObject* r : {&keysRow, &bestRow, &clearRow}) r->setActive(false);
    clear.setActive(false);

    auto& texts = clear.addComponent<ResultTexts>();
    texts.clearTitle = &title;
    texts.turns = &turns;
    texts.keys = keysRow.getComponentInChildren<UIText>(true);
    texts.target = bestRow.getComponentInChildren<UIText>(true);
    texts.record = clearRow.getComponentInChildren<UIText>(true);
    texts.card = &card;
    texts.hint = &nextText;
    texts.next = out.next;
    texts.nextRing = &nextRing;
    texts.others = {{retry.button, retry.ring}, {menu.button, menu.ring}};
    out.levelClear = &clear;

    // --- paradox --------------------------------------------------------------------------
    GameObject& paradox = e.createObject("Paradox", &canvas);
    paradox.addComponent<RectTransform>().stretch();
    // The banner first: it moves up when the walker that caused the paradox is behind it.
    // Over the pads, which are of no use once the level is lost; the level stays in view.
    // Narrow enough for a 390-pixel phone; the texts keep inside its slanted ends.
    GameObject& banner = widget(paradox, "banner", {0.5f, 0}, {0, 170}, {380, 176});
    banner.addComponent<UIImage>().sprite = Sprite{"ui/banner.svg"};
    banner.getComponent<UIImage>()->color = style::PARADOX;
    picture(banner, "emblem", {0, 84}, {84, 84}, "ui/paradox.svg");
    auto& word = label(banner, "title", {0, 24}, {340, 40}, 30, true, style::TEXT);
    word.text = translated("ui.paradox", "Paradox!");
    auto& reason = label(banner, "reason", {0, -4}, {320, 24}, 16, false, style::TEXT);
    auto& hint = label(banner, "hint", {0, -31}, {300, 30}, 13, false, style::TEXT_DIM);
    hint.text = translated("ui.paradoxHint", "Tap or press a key to try again.");
    // At the banner's foot. Retry needs no action of its own: the loss restarts on any key or tap
    // once it has settled (GameRules), this one included; its ring shows it is the default.
    // Menu leaves first (the scene changes at the end of the frame, before the fade ends).
    const TextButton lossRetry =
        textButton(banner, "retry", {-72, -65}, {136, 34}, translated("ui.retry", "Retry"),
                   style::BUTTON, style::BUTTON_TEXT, 15);
    const TextButton lossMenu =
        textButton(banner, "menu", {72, -65}, {136, 34}, translated("ui.menu", "Menu"),
                   kit::PANEL_SELECTED, style::TEXT, 15);
    lossRetry.ring->setActive(true);
    lossMenu.button->gameObject().addComponent<GotoMainLevelOnLick>();
    out.paradoxRetry = lossRetry.button;
    out.paradoxMenu = lossMenu.button;
    auto& tint = paradox.addComponent<UIImage>();
    tint.sprite = Sprite{"ui/vignette.svg"};
    tint.color = style::PARADOX_TINT;
    paradox.addComponent<ParadoxTexts>().reason = &reason;
    paradox.setActive(false);
    out.paradox = &paradox;
    return out;
}

void connectResultScreens(const ResultScreens& screens, engine::GameRules& rules) {
    if (screens.levelClear)
        if (auto* t = screens.levelClear->getComponent<ResultTexts>()) t->rules = &rules;
    if (screens.paradox)
        if (auto* t = screens.paradox->getComponent<ParadoxTexts>()) t->rules = &rules;
    if (screens.retry)
        if (auto* r = screens.retry->gameObject().getComponent<RetryOnClick>()) r->rules = &rules;
}

}  // namespace zelvane::scenes
