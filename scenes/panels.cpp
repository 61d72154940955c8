// The level-clear panel and the paradox banner.
#include "scenes/panels.h"

#include <fmt/format.h>

#include "content/stream_data.h"
#include "engine/game_rules.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "presentation/animation/animations.h"
#include "presentation/animation/easing.h"
#include "scenes/screen_kit.h"
#include "scenes/style.h"

namespace zelvane::scenes {

using namespace platform;

namespace {

GameObject& widget(GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject& o = parent.engine().createObject(name, &parent);
    o.addComponent<RectTransform>().place(anchor, pos, size);
    return o;
}

UIImage& picture(GameObject& parent, const char* name, Vec2 pos, Vec2 size, const char* sprite, Color color = {}) {
    GameObject& o = widget(parent, name, {0.5f, 0.5f}, pos, size);
    auto& img = o.addComponent<UIImage>();
    img.sprite = Sprite{sprite, size};
    img.color = color;
    return img;
}

UIText& label(GameObject& parent, const char* name, Vec2 pos, Vec2 size, float fontSize, bool bold, Color color,
              TextAlign align = TextAlign::Center) {
    GameObject& o = widget(parent, name, {0.5f, 0.5f}, pos, size);
    auto& t = o.addComponent<UIText>();
    t.fontSize = fontSize;
    t.bold = bold;
    t.color = color;
    t.align = align;
    return t;
}

// One recap line: an icon and a text, hidden until the panel's recap animation shows it.
GameObject& recap(GameObject& parent, const char* name, float y, const char* icon, Color tint) {
    GameObject& row = widget(parent, name, {0.5f, 0.5f}, {0, y}, {300, 40});
    picture(row, "icon", {-118, 0}, {30, 30}, icon, tint);
    label(row, "text", {18, 0}, {240, 36}, 19, false, style::TEXT, TextAlign::Left);
    return row;
}

// The translation of `key` with "{0}" replaced by `value`.
std::string translated(std::string_view key, std::string_view fallback, const std::string& value = {}) {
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
        setFocus(false);
        Ref<ResultTexts> self(this);
        animation::Animations::setTimeout(
            *this,
            [self] {
                if (self) self->setFocus(true);
            },
            FOCUS_DELAY_MS);
        // The card drops in.
        if (GameObject* c = card.get()) {
            Ref<GameObject> cardRef(c);
            animation::Animations::AnimateOverTime01(*this, 0.45f, [cardRef](float i) {
                if (cardRef) {
                    const float s = 0.85f + 0.15f * animation::Easing::elasticOut(i);
                    cardRef->transform().localScale = {s, s, 1};
                }
            });
        }
    }

    // The record line follows the stored result: the player's best now, or that this win
    // improved it.
    void update() override {
        const engine::GameRules* r = rules.get();
        if (r == nullptr || !record || !r->storedResult) return;
        const progress::LevelResult& result = *r->storedResult;
        record->text = result.improved() ? translated("ui.newBest", "New best!")
                                         : translated("ui.bestTurns", "Best: {0} turns",
                                                      std::to_string(result.best));
    }

private:
    void setFocus(bool on) {
        if (next) next->focused = on;
        if (nextRing) nextRing->setActive(on);
    }
};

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
    GameObject& card = widget(clear, "card", {0.5f, 0.5f}, {0, 40}, {360, 330});
    card.addComponent<UIImage>().sprite = Sprite{"ui/panel.svg"};
    picture(card, "star", {0, 118}, {58, 58}, "ui/icon_star.svg", style::GOLD);
    auto& title = label(card, "title", {0, 66}, {320, 44}, 30, true, style::TEXT);
    title.text = "Level clear";
    auto& turns = label(card, "turns", {0, 30}, {320, 28}, 18, false, style::TEXT_DIM);

    GameObject& nextObject = widget(card, "next", {0.5f, 0.5f}, {0, -128}, {232, 54});
    auto& buttonLook = nextObject.addComponent<UIImage>();
    buttonLook.sprite = Sprite{"ui/button.svg"};
    buttonLook.color = style::BUTTON;
    // The label keeps clear of the icon on its right.
    auto& nextText = label(nextObject, "text", {-14, 2}, {172, 40}, 20, true, style::BUTTON_TEXT);
    picture(nextObject, "icon", {90, 2}, {24, 24}, "ui/icon_next.svg", style::BUTTON_TEXT);
    out.next = &nextObject.addComponent<UIButton>();
    GameObject& nextRing = kit::focusRing(e, nextObject, 6, kit::RingShape::Rounded);

    // The panel's last child: the three recaps in the order keys, best score, level clear.
    GameObject& recaps = widget(clear, "recaps", {0.5f, 0.5f}, {0, 4}, {320, 130});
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
    picture(banner, "emblem", {0, 74}, {84, 84}, "ui/paradox.svg");
    auto& word = label(banner, "title", {0, 10}, {340, 40}, 30, true, style::TEXT);
    word.text = translated("ui.paradox", "Paradox!");
    auto& reason = label(banner, "reason", {0, -20}, {320, 24}, 16, false, style::TEXT);
    auto& hint = label(banner, "hint", {0, -50}, {290, 34}, 13, false, style::TEXT_DIM);
    hint.text = translated("ui.paradoxHint", "Tap or press a key to try again.");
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
}

}  // namespace zelvane::scenes
