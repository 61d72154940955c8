// The plain menu: a title, a scrolling list of large rows, a back button and the language
// switch. Rows are pooled widgets laid out again every frame from the canvas size, so the
// screen follows window resizes and rotations.
//
// Keyboard and controller: the focus moves over the rows, up to the language switch above
// them and down to the back button below; it is drawn as a glowing ring. Escape (controller B)
// goes back; on the first page of a desktop build it asks whether to quit.
#include "scenes/level_selector.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "content/stream_data.h"
#include "engine/input_bindings.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "platform/render/ui_layout.h"
#include "progress/game_data.h"
#include "progress/lang_switcher.h"
#include "scenes/screen_kit.h"
#include "scenes/sound_kit.h"
#include "scenes/style.h"

namespace zelvane::scenes {

using content::GameMode;
using content::StreamData;
using progress::GameData;
using namespace platform;

bool levelIsOpen(const progress::PersistentDataHolder& record, GameMode mode,
                 const std::vector<level::LevelData>& levels, std::size_t idx) {
    if (idx >= levels.size()) return false;
    if (mode == GameMode::challenges || mode == GameMode::multi) {
        const std::string& number = levels[idx].level;
        if (number == "1" || number == "01") return true;
        return idx > 0 && GameData::getScore(record, levels[idx - 1].id) < GameData::NO_SCORE;
    }
    return static_cast<int>(idx) <= GameData::getBestLevelIdx(record, mode);
}

namespace {

constexpr float ROW_HEIGHT = 64;
constexpr float ROW_PITCH = 74;
constexpr float LIST_TOP = 124;    // below the title and subtitle
constexpr float LIST_BOTTOM = 84;  // above the back button (levels)
constexpr float LIST_BOTTOM_MODES = 30;
constexpr float DRAG_START = 12;  // canvas units a press moves before it scrolls
constexpr double REPEAT_DELAY = 0.4, REPEAT_EVERY = 0.11;

const GameMode MENU_MODES[] = {GameMode::story, GameMode::multi, GameMode::demo,
                               GameMode::challenges, GameMode::editor};

struct Entry {
    std::string label, detail, right;
    GameMode mode = GameMode::none;
    int levelIdx = -1;  // -1: a mode row
    bool locked = false;
    bool done = false;  // finished within the designers' turn count
};

struct Row {
    Ref<GameObject> root;
    Ref<RectTransform> rect;
    Ref<UIImage> back, accent;
    Ref<GameObject> ring;
    // One line each: a long translation shrinks (UIText) rather than wraps.
    Ref<UIText> label, detail, right;
};

// A button of the menu that the keyboard focus can reach, with its focus ring.
struct FocusButton {
    Ref<UIButton> button;
    Ref<GameObject> ring;

    void show(bool focused) {
        if (UIButton* b = button.get()) {
            b->focused = focused;
            if (auto* look = b->gameObject().getComponent<UIImage>())
                look->color = focused ? kit::PANEL_SELECTED : kit::PANEL;
        }
        if (GameObject* r = ring.get()) r->setActive(focused);
    }
};

// Whether this build may end the program itself: a browser page or a phone app is left by
// the platform's own means.
#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
constexpr bool CAN_QUIT = false;
#else
constexpr bool CAN_QUIT = true;
#endif

class LevelListScreen final : public Component {
public:
    Ref<UIText> title, subtitle;
    Ref<UIText> moreAbove, moreBelow;  // shown when rows are scrolled out of view
    Ref<GameObject> rowsParent, backButton;
    FocusButton language, backFocus;
    // The quit question (desktop): its panel and its two buttons.
    Ref<GameObject> quitPanel;
    FocusButton quitYes, quitNo;

protected:
    void start() override {
        engine().input().setBindings(engine::bindingsForHeroes(1));
        Ref<LevelListScreen> self(this);
        GameData::Get(true)
            .then([self](const progress::HolderPtr& record) {
                if (self) self->record_ = record;
                return StreamData::GetIndex();
            })
            .then([self](const content::StreamDataIndex& index) {
                if (!self) return;
                self->index_ = index;
                self->openFirstPage();
            })
            .catchError([self](const Error& e) {
                log::error("The menu has no content: {}", errorMessage(e));
                if (self) self->openFirstPage();
            });
    }

    // Back from a level: its mode's list with it selected; otherwise the modes.
    void openFirstPage() {
        const GameMode mode = GameData::getCurrentMode();
        const int count =
            index_ ? static_cast<int>(StreamData::getModeLevels(index_->levels, mode).size()) : 0;
        if (mode != GameMode::editor && GameData::currentLevel >= 0 &&
            GameData::currentLevel < count)
            showLevels(mode, GameData::currentLevel);
        else
            showModes(mode);
    }

    void update() override {
        if (quitOpen()) {
            handleQuitKeys();
        } else {
            handleKeys();
            handlePointer();
        }
        layout();
    }

private:
    float canvasScale() const {
        const auto* canvas = gameObject().getComponent<Canvas>();
        return canvas && canvas->scaleFactor > 0 ? canvas->scaleFactor : 1;
    }
    Vec2 canvasSize() const {
        const float scale = canvasScale();
        return {static_cast<float>(engine().screenWidth()) / scale,
                static_cast<float>(engine().screenHeight()) / scale};
    }
    float listHeight() const {
        const float bottom = page_ == Page::Levels ? LIST_BOTTOM : LIST_BOTTOM_MODES;
        return std::max(ROW_PITCH, canvasSize().y - LIST_TOP - bottom);
    }
    float maxScroll() const {
        return std::max(0.0f, static_cast<float>(entries_.size()) * ROW_PITCH - listHeight());
    }
    // Brings the selected row into view.
    void reveal() {
        const float top = static_cast<float>(selected_) * ROW_PITCH;
        if (top < scroll_) scroll_ = top;
        if (top + ROW_HEIGHT > scroll_ + listHeight()) scroll_ = top + ROW_HEIGHT - listHeight();
        scroll_ = std::clamp(scroll_, 0.0f, maxScroll());
    }

    // --- pages ---------------------------------------------------------------------------------
    void showModes(GameMode select) {
        page_ = Page::Modes;
        focus_ = Focus::Rows;
        entries_.clear();
        selected_ = 0;
        for (GameMode m : MENU_MODES) {
            const auto paths =
                index_ ? StreamData::getModeLevels(index_->levels, m) : std::vector<std::string>();
            if (paths.empty() && m != GameMode::editor) continue;
            Entry e;
            e.mode = m;
            const std::string key = fmt::format("mode.{}", content::modeName(m));
            e.label = StreamData::T(key);
            e.detail = StreamData::T(key + ".title");
            if (m != GameMode::editor && record_) {
                int finished = 0;
                for (const auto& l : StreamData::getLevelDatas(paths))
                    finished += GameData::getScore(*record_, l.id) < GameData::NO_SCORE;
                e.right = fmt::format("{}/{}", finished, paths.size());
                e.done = finished == static_cast<int>(paths.size());
            }
            if (m == select) selected_ = static_cast<int>(entries_.size());
            entries_.push_back(std::move(e));
        }
        if (title) title->text = "Zelvane";
        if (subtitle)
            subtitle->text = StreamData::T(index_ ? "ui.gamemodeSelection" : "ui.noLevels");
        scroll_ = 0;
        reveal();
    }

    void showLevels(GameMode mode, int selectLevel) {
        page_ = Page::Levels;
        focus_ = Focus::Rows;
        mode_ = mode;
        entries_.clear();
        const auto paths =
            index_ ? StreamData::getModeLevels(index_->levels, mode) : std::vector<std::string>();
        const auto levels = StreamData::getLevelDatas(paths);
        int lastOpen = 0;
        for (size_t i = 0; i < levels.size(); ++i) {
            const level::LevelData& l = levels[i];
            Entry e;
            e.mode = mode;
            e.levelIdx = static_cast<int>(i);
            e.label = kit::fill(StreamData::T("ui.chapter"), l.chapter) + "  ·  " +
                      kit::fill(StreamData::T("ui.level"), l.level);
            e.locked = !record_ || !levelIsOpen(*record_, mode, levels, i);
            const int score = record_ ? GameData::getScore(*record_, l.id) : GameData::NO_SCORE;
            if (e.locked) {
                e.detail = StreamData::T("mode.levelLocked");
                e.right = StreamData::T("ui.locked");
            } else if (score < 9001) {
                e.done = score <= l.bestScore;
                e.detail = kit::fill(StreamData::T("ui.bestTurns"), std::to_string(score));
                e.right = fmt::format("{}{}/{}", e.done ? "✓ " : "", score, l.bestScore);
                lastOpen = static_cast<int>(i);
            } else {
                e.detail = StreamData::T("ui.notSolved");
                e.right = fmt::format("?\?/{}", l.bestScore);
                lastOpen = static_cast<int>(i);
            }
            entries_.push_back(std::move(e));
        }
        selected_ = selectLevel >= 0 && selectLevel < static_cast<int>(entries_.size())
                        ? selectLevel
                        : lastOpen;
        if (title) title->text = StreamData::T(fmt::format("mode.{}", content::modeName(mode)));
        if (subtitle)
            subtitle->text = entries_.empty() ? StreamData::T("ui.noLevels")
                                              : StreamData::T("ui.levelSelection");
        scroll_ = 0;
        reveal();
    }

    void choose(int i) {
        if (i < 0 || i >= static_cast<int>(entries_.size())) return;
        const Entry& e = entries_[static_cast<size_t>(i)];
        if (e.locked) return;
        if (page_ == Page::Modes) {
            GameData::saveCurrentMode(e.mode);
            if (e.mode == GameMode::editor)
                engine().loadScene("Game");
            else
                showLevels(e.mode, -1);
            return;
        }
        GameData::currentLevel = e.levelIdx;
        GameData::gotoLevel(engine(), e.levelIdx, e.mode);
    }

public:
    // Back to the modes; on the modes page, the quit question where the program may quit.
    void back() {
        if (page_ == Page::Levels)
            showModes(mode_);
        else if (CAN_QUIT)
            openQuit();
    }

    void openQuit() {
        if (!quitPanel) return;
        quitPanel->setActive(true);
        quitChoice_ = 0;  // Enter confirms at once
    }
    void closeQuit() {
        if (quitPanel) quitPanel->setActive(false);
    }
    bool quitOpen() const { return quitPanel && quitPanel->activeSelf(); }

private:
    // --- input -----------------------------------------------------------------------------------
    // One step of the focus: along the rows, up from the first to the language switch, down
    // from the last to the back button (levels page).
    void move(int step) {
        const int last = static_cast<int>(entries_.size()) - 1;
        if (focus_ == Focus::Language) {
            if (step > 0) focus_ = Focus::Rows;
        } else if (focus_ == Focus::Back) {
            if (step < 0) focus_ = Focus::Rows;
        } else if (step < 0 && selected_ <= 0) {
            focus_ = Focus::Language;
        } else if (step > 0 && selected_ >= last) {
            if (page_ == Page::Levels) focus_ = Focus::Back;
        } else {
            selected_ = std::clamp(selected_ + step, 0, std::max(0, last));
        }
        if (focus_ == Focus::Rows) reveal();
    }
    void jump(int row) {
        if (entries_.empty()) return;
        focus_ = Focus::Rows;
        selected_ = std::clamp(row, 0, static_cast<int>(entries_.size()) - 1);
        reveal();
    }

    void handleKeys() {
        const Input& in = engine().input();
        const double now = engine().clock().now();
        const float axis = in.getAxis("Vertical1");
        const int direction = axis > 0.5f ? -1 : (axis < -0.5f ? 1 : 0);  // up is towards row 0
        if (direction != heldDirection_) {
            heldDirection_ = direction;
            if (direction != 0) move(direction);
            nextRepeat_ = now + REPEAT_DELAY;
        } else if (direction != 0 && now >= nextRepeat_) {
            move(direction);
            nextRepeat_ = now + REPEAT_EVERY;
        }
        if (in.getKeyDown(Key::Home)) jump(0);
        if (in.getKeyDown(Key::End)) jump(static_cast<int>(entries_.size()) - 1);
        // A focused button clicks itself on Submit (UIButton::focused).
        if (in.getButtonDown("Submit1") && focus_ == Focus::Rows) choose(selected_);
        if (in.getButtonDown("Cancel1") || in.getKeyDown(Key::Backspace)) back();
    }

    // The quit question: any arrow moves the focus between its two buttons, Submit presses the
    // focused one (UIButton::focused), Escape (controller B) cancels.
    void handleQuitKeys() {
        const Input& in = engine().input();
        for (const char* axis : {"Horizontal1", "Vertical1"})
            if (in.getButtonDown(axis)) quitChoice_ = 1 - quitChoice_;
        if (in.getButtonDown("Cancel1") || in.getKeyDown(Key::Backspace)) closeQuit();
    }

    // The row under a screen point, or -1.
    int rowAt(Vec2 screenPoint) const {
        for (size_t i = 0; i < rows_.size(); ++i) {
            const Row& r = rows_[i];
            if (!r.root || !r.root->activeSelf() || !r.rect) continue;
            UiNode n;
            if (layoutOf(*r.rect, n)) {
                const auto* canvas = r.rect->canvas();
                const float scale = canvas && canvas->scaleFactor > 0 ? canvas->scaleFactor : 1;
                if (n.contains(screenPoint * (1 / scale))) return firstRow_ + static_cast<int>(i);
            }
        }
        return -1;
    }

    void press(long long pointer, Vec2 at) {
        pointer_ = pointer;
        pressAt_ = at;
        scrollAtPress_ = scroll_;
        dragging_ = false;
        pressedRow_ = rowAt(at);
    }
    void drag(Vec2 at) {
        const auto* canvas = gameObject().getComponent<Canvas>();
        const float scale = canvas && canvas->scaleFactor > 0 ? canvas->scaleFactor : 1;
        const float dy =
            (at.y - pressAt_.y) / scale;  // screen y grows upwards: a drag up scrolls on
        if (std::fabs(dy) > DRAG_START) dragging_ = true;
        if (dragging_) scroll_ = std::clamp(scrollAtPress_ + dy, 0.0f, maxScroll());
    }
    void release(Vec2 at) {
        const int row = rowAt(at);
        if (!dragging_ && row >= 0 && row == pressedRow_) {
            selected_ = row;
            choose(row);
        }
        pointer_.reset();
    }

    void handlePointer() {
        const Input& in = engine().input();
        const Vec2 mouse = in.mousePosition();
        if (in.mouseScroll() != 0)
            scroll_ = std::clamp(scroll_ - in.mouseScroll() * ROW_PITCH, 0.0f, maxScroll());
        if (!pointer_ && mouse != lastMouse_) {
            // Hovering selects, as a mouse user expects.
            if (const int row = rowAt(mouse); row >= 0) {
                selected_ = row;
                focus_ = Focus::Rows;
            }
        }
        lastMouse_ = mouse;
        if (!pointer_) {
            if (in.getMouseButtonDown(0) && rowAt(mouse) >= 0) {
                press(-1, mouse);
                return;
            }
            for (const Touch& t : in.touches())
                if (t.phase == TouchPhase::Began && rowAt(t.position) >= 0) {
                    press(t.fingerId, t.position);
                    return;
                }
            return;
        }
        if (*pointer_ == -1) {
            drag(mouse);
            if (in.getMouseButtonUp(0))
                release(mouse);
            else if (!in.getMouseButton(0))
                pointer_.reset();
            return;
        }
        for (const Touch& t : in.touches()) {
            if (t.fingerId != *pointer_) continue;
            drag(t.position);
            if (t.phase == TouchPhase::Ended)
                release(t.position);
            else if (t.phase == TouchPhase::Canceled)
                pointer_.reset();
            return;
        }
        pointer_.reset();  // the finger went away unseen
    }

    // --- drawing
    // ----------------------------------------------------------------------------------
    Row& row(size_t i) {
        while (rows_.size() <= i) {
            Engine& e = engine();
            Row r;
            GameObject& o = e.createObject("Row", rowsParent.get());
            r.root = &o;
            r.rect = &o.addComponent<RectTransform>();
            r.rect->anchorMin = r.rect->anchorMax = {0.5f, 1};
            r.rect->pivot = {0.5f, 1};
            r.back = &o.addComponent<UIImage>();
            r.back->raycastTarget = true;
            r.accent = &kit::rect(e, o, "Accent", {0, 0.5f}, {3, 0}, {6, ROW_HEIGHT}, kit::ACCENT);
            r.ring = &kit::focusRing(e, o, 4);
            r.label =
                &kit::text(e, o, "Label", {0, 0.5f}, {0, 11}, {100, 30}, 21, style::TEXT, true);
            r.detail =
                &kit::text(e, o, "Detail", {0, 0.5f}, {0, -15}, {100, 22}, 14, style::TEXT_DIM);
            r.right = &kit::text(e, o, "Right", {1, 0.5f}, {0, 0}, {100, 30}, 19, style::TEXT);
            for (UIText* t : {r.label.get(), r.detail.get(), r.right.get()}) {
                t->wrap = false;
                t->minFontScale = 0.6f;
            }
            r.label->align = r.detail->align = TextAlign::Left;
            r.right->align = TextAlign::Right;
            rows_.push_back(std::move(r));
        }
        return rows_[i];
    }

    void layout() {
        if (!rowsParent) return;
        const Vec2 size = canvasSize();
        const float width = std::min(size.x - 32, 640.0f);
        // Mode rows carry a short count on the right, level rows a score or "Locked".
        const float rightWidth = width * (page_ == Page::Modes ? 0.16f : 0.3f);
        const float leftWidth = width - rightWidth - 48;
        firstRow_ = static_cast<int>(std::ceil(scroll_ / ROW_PITCH - 0.001f));
        const int visible =
            std::max(1, static_cast<int>((listHeight() + ROW_PITCH - ROW_HEIGHT) / ROW_PITCH));
        size_t used = 0;
        for (int i = firstRow_; i < static_cast<int>(entries_.size()) && i < firstRow_ + visible;
             ++i, ++used) {
            const Entry& e = entries_[static_cast<size_t>(i)];
            Row& r = row(used);
            r.root->setActive(true);
            r.rect->sizeDelta = {width, ROW_HEIGHT};
            r.rect->anchoredPosition = {0,
                                        -(LIST_TOP + static_cast<float>(i) * ROW_PITCH - scroll_)};
            // With the focus on a button, no row looks chosen.
            const bool selected = i == selected_ && focus_ == Focus::Rows;
            r.back->color =
                e.locked ? kit::PANEL_LOCKED : (selected ? kit::PANEL_SELECTED : kit::PANEL);
            r.accent->gameObject().setActive(selected);
            r.ring->setActive(selected && !quitOpen());
            auto place = [](UIText& t, float x, float w) {
                auto* rt = t.gameObject().getComponent<RectTransform>();
                rt->anchoredPosition.x = x;
                rt->sizeDelta.x = w;
            };
            place(*r.label, 20 + leftWidth / 2, leftWidth);
            place(*r.detail, 20 + leftWidth / 2, leftWidth);
            place(*r.right, -(16 + rightWidth / 2), rightWidth);
            r.label->text = e.label;
            r.detail->text = e.detail;
            r.right->text = e.right;
            r.label->color = e.locked ? kit::LOCKED_TEXT : style::TEXT;
            r.detail->color = e.locked ? kit::LOCKED_TEXT : style::TEXT_DIM;
            r.right->color = e.locked ? kit::LOCKED_TEXT : (e.done ? kit::GOLD : style::TEXT);
        }
        for (size_t i = used; i < rows_.size(); ++i) rows_[i].root->setActive(false);
        if (moreAbove) {
            moreAbove->gameObject().setActive(firstRow_ > 0);
            moreAbove->gameObject().getComponent<RectTransform>()->anchoredPosition.y =
                -(LIST_TOP - 12);
        }
        if (moreBelow) {
            moreBelow->gameObject().setActive(firstRow_ + static_cast<int>(used) <
                                              static_cast<int>(entries_.size()));
            moreBelow->gameObject().getComponent<RectTransform>()->anchoredPosition.y =
                -(LIST_TOP + static_cast<float>(visible) * ROW_PITCH - 4);
        }
        if (title)
            title->gameObject().getComponent<RectTransform>()->sizeDelta.x =
                std::max(160.0f, size.x - 160);
        if (backButton) backButton->setActive(page_ == Page::Levels);
        if (focus_ == Focus::Back && page_ != Page::Levels) focus_ = Focus::Rows;
        const bool open = quitOpen();
        // The question takes every input while it is open.
        for (FocusButton* b : {&language, &backFocus})
            if (b->button) b->button->interactable = !open;
        language.show(!open && focus_ == Focus::Language);
        backFocus.show(!open && focus_ == Focus::Back);
        quitYes.show(open && quitChoice_ == 0);
        quitNo.show(open && quitChoice_ == 1);
    }

    enum class Page { Modes, Levels };
    Page page_ = Page::Modes;
    // What the keyboard and controller focus is on: the selected row, or a button.
    enum class Focus { Rows, Language, Back };
    Focus focus_ = Focus::Rows;
    int quitChoice_ = 0;  // 0: quit, 1: cancel
    GameMode mode_ = GameMode::story;
    std::vector<Entry> entries_;
    int selected_ = 0;
    int firstRow_ = 0;
    float scroll_ = 0;
    std::optional<content::StreamDataIndex> index_;
    progress::HolderPtr record_;
    std::vector<Row> rows_;
    int heldDirection_ = 0;
    double nextRepeat_ = 0;
    std::optional<long long> pointer_;
    Vec2 pressAt_, lastMouse_{-1, -1};
    float scrollAtPress_ = 0;
    bool dragging_ = false;
    int pressedRow_ = -1;
};

UIButton& button(Engine& e, GameObject& parent, const char* name, Vec2 anchor, Vec2 position,
                 Vec2 size, UIText*& label) {
    UIImage& back = kit::rect(e, parent, name, anchor, position, size, kit::PANEL);
    GameObject& o = back.gameObject();
    label = &kit::text(e, o, "Text", {0.5f, 0.5f}, {0, 0}, size, 19, style::TEXT, true);
    return o.addComponent<UIButton>();
}

}  // namespace

void buildLevelSelectorScene(Engine& engine) {
    GameObject& canvas = kit::screen(engine, "LevelSelector");
    auto& title =
        kit::text(engine, canvas, "Title", {0.5f, 1}, {0, -44}, {320, 44}, 30, style::TEXT, true);
    auto& subtitle =
        kit::text(engine, canvas, "Subtitle", {0.5f, 1}, {0, -86}, {360, 26}, 16, style::TEXT_DIM);
    subtitle.wrap = false;
    GameObject& rows = engine.createObject("Rows", &canvas);
    rows.addComponent<RectTransform>().stretch();
    auto& above =
        kit::text(engine, canvas, "MoreAbove", {0.5f, 1}, {0, 0}, {60, 20}, 14, style::TEXT_DIM);
    auto& below =
        kit::text(engine, canvas, "MoreBelow", {0.5f, 1}, {0, 0}, {60, 20}, 14, style::TEXT_DIM);
    above.text = "▲";
    below.text = "▼";

    UIText* backLabel = nullptr;
    UIButton& back = button(engine, canvas, "Back", {0, 0}, {86, 44}, {140, 52}, backLabel);
    backLabel->text = content::StreamData::T("ui.back");

    UIText* langLabel = nullptr;
    UIButton& lang = button(engine, canvas, "Language", {1, 1}, {-44, -44}, {60, 52}, langLabel);
    auto& switcher = lang.gameObject().addComponent<progress::LangSwitcher>();
    switcher.btn = &lang;
    switcher.txt = langLabel;
    buildMuteButton(engine, canvas, {1, 0}, {-44, 44}, {66, 66});  // 44 CSS px on a phone

    // The quit question, over everything else.
    GameObject& quit = engine.createObject("Quit", &canvas);
    quit.addComponent<RectTransform>().stretch();
    auto& dim = quit.addComponent<UIImage>();
    dim.color = style::PANEL_DIM;
    dim.raycastTarget = true;
    UIImage& card = kit::rect(engine, quit, "card", {0.5f, 0.5f}, {0, 0}, {300, 170},
                              Color::white(), "ui/panel.svg");
    kit::text(engine, card.gameObject(), "title", {0.5f, 0.5f}, {0, 38}, {270, 36}, 22, style::TEXT,
              true)
        .text = content::StreamData::T("ui.quitTitle");
    UIText* yesLabel = nullptr;
    UIText* noLabel = nullptr;
    UIButton& yes =
        button(engine, card.gameObject(), "Yes", {0.5f, 0.5f}, {-68, -34}, {120, 48}, yesLabel);
    UIButton& no =
        button(engine, card.gameObject(), "No", {0.5f, 0.5f}, {68, -34}, {120, 48}, noLabel);
    yesLabel->text = content::StreamData::T("ui.quit");
    noLabel->text = content::StreamData::T("ui.cancel");
    quit.setActive(false);

    auto& screen = canvas.addComponent<LevelListScreen>();
    screen.title = &title;
    screen.subtitle = &subtitle;
    screen.moreAbove = &above;
    screen.moreBelow = &below;
    screen.rowsParent = &rows;
    screen.backButton = &back.gameObject();
    screen.backFocus = {&back, &kit::focusRing(engine, back.gameObject(), 4)};
    screen.language = {&lang, &kit::focusRing(engine, lang.gameObject(), 4)};
    screen.quitPanel = &quit;
    screen.quitYes = {&yes, &kit::focusRing(engine, yes.gameObject(), 4)};
    screen.quitNo = {&no, &kit::focusRing(engine, no.gameObject(), 4)};
    Ref<LevelListScreen> self(&screen);
    back.onClick.push_back([self] {
        if (self) self->back();
    });
    yes.onClick.push_back([&engine] { engine.requestQuit(); });
    no.onClick.push_back([self] {
        if (self) self->closeQuit();
    });
}

}  // namespace zelvane::scenes
