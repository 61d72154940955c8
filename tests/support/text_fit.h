// "Every text under this object fits its box": lays out each UIText as the scene renderer does
// (wrapped, then shrunk; canvas.h), measured with the null renderer's model of the game's font,
// and reports every text whose lines leave its rectangle, a panel or button it sits on (an
// ancestor with an image) or the screen (and a margin along its edges), or run into a picture
// beside them (an icon).
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/render/canvas.h"
#include "platform/render/null_renderer.h"
#include "platform/render/ui_layout.h"

namespace zelvane::testing {

// "Panels/LevelClear/card/title".
inline std::string objectPath(const platform::GameObject& o) {
    std::string path = o.name();
    for (const platform::GameObject* p = o.parent(); p != nullptr; p = p->parent())
        path = p->name() + "/" + path;
    return path;
}

// Why one text does not fit, or nothing when it does.
inline std::string textMisfit(const platform::UIText& t) {
    using namespace platform;
    if (t.text.empty()) return {};
    auto* rt = t.gameObject().getComponent<RectTransform>();
    const Canvas* canvas = rt ? rt->canvas() : nullptr;
    UiNode n;
    if (rt == nullptr || canvas == nullptr || !layoutOf(*rt, n)) return {};
    const float scale = canvas->scaleFactor > 0 ? canvas->scaleFactor : 1;
    const float sx = n.toCanvas.scaleX() * scale, sy = n.toCanvas.scaleY() * scale;
    if (t.fontSize * sy < 2) return {};  // not drawn
    NullRenderer measure;
    const TextLayout& laid = t.layout(measure, {n.rect.w * sx, n.rect.h * sy}, sy);
    const std::string what =
        fmt::format("{}: \"{}\" ({} px, {} lines)", objectPath(t.gameObject()), laid.lines,
                    laid.pixelSize, std::count(laid.lines.begin(), laid.lines.end(), '\n') + 1);
    // The lines' box in the widget's own frame, as the renderer places it.
    const Rect& r = n.rect;
    const float w = laid.size.x / sx, h = laid.size.y / sy;
    const float left = t.align == TextAlign::Left    ? r.x
                       : t.align == TextAlign::Right ? r.x + r.w - w
                                                     : r.x + (r.w - w) / 2;
    const float bottom = r.y + (r.h - h) / 2;
    constexpr float SLACK = 0.5f;  // canvas units of rounding
    if (w > r.w + SLACK || h > r.h + SLACK)
        return fmt::format("{} is {:.0f}x{:.0f} in a {:.0f}x{:.0f} box", what, w, h, r.w, r.h);
    const Vec2 a = n.toCanvas.apply({left, bottom}), b = n.toCanvas.apply({left + w, bottom + h});
    const Rect lines{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                     std::abs(b.y - a.y)};
    auto inside = [&](const Rect& frame) {
        return lines.x >= frame.x - SLACK && lines.y >= frame.y - SLACK &&
               lines.x + lines.w <= frame.x + frame.w + SLACK &&
               lines.y + lines.h <= frame.y + frame.h + SLACK;
    };
    // A picture beside it on the same panel or button (an icon) stays clear of the words; one
    // under all of them is a background.
    auto runsInto = [&](const Rect& r) {
        const bool overlaps = lines.x < r.x + r.w - SLACK && r.x < lines.x + lines.w - SLACK &&
                              lines.y < r.y + r.h - SLACK && r.y < lines.y + lines.h - SLACK;
        return overlaps && !inside(r);
    };
    if (const GameObject* parent = t.gameObject().parent())
        for (const GameObject* sibling : parent->children()) {
            const auto* image = sibling->getComponent<UIImage>();
            const auto* at = sibling->getComponent<RectTransform>();
            if (sibling != &t.gameObject() && sibling->activeSelf() && image != nullptr &&
                image->enabled() && image->color.a > 0 && at != nullptr && runsInto(at->rect()))
                return fmt::format("{} runs into {}", what, objectPath(*sibling));
        }
    for (const GameObject* p = t.gameObject().parent(); p != nullptr; p = p->parent()) {
        const auto* image = p->getComponent<UIImage>();
        const auto* frame = p->getComponent<RectTransform>();
        if (image != nullptr && image->enabled() && frame != nullptr && !inside(frame->rect()))
            return fmt::format("{} leaves {}", what, objectPath(*p));
    }
    // Words touching the screen's edge read as cut off: a margin all round.
    constexpr float SCREEN_MARGIN = 8;  // canvas units
    const Engine& e = canvas->gameObject().engine();
    const Rect screen{SCREEN_MARGIN, SCREEN_MARGIN,
                      static_cast<float>(e.screenWidth()) / scale - 2 * SCREEN_MARGIN,
                      static_cast<float>(e.screenHeight()) / scale - 2 * SCREEN_MARGIN};
    if (!inside(screen))
        return fmt::format("{} comes within {} of the screen's edge", what, SCREEN_MARGIN);
    return {};
}

// Every UIText under `root` (active ones; all with includeInactive) that does not fit.
inline std::vector<std::string> textsThatDoNotFit(const platform::GameObject& root,
                                                  bool includeInactive = false) {
    std::vector<std::string> out;
    for (const platform::UIText* t :
         root.getComponentsInChildren<platform::UIText>(includeInactive))
        if (std::string why = textMisfit(*t); !why.empty()) out.push_back(std::move(why));
    return out;
}

// True when `text` is `format` with each "{n}" standing for any text.
inline bool fillsFormat(std::string_view text, std::string_view format) {
    std::vector<std::string_view> pieces;
    size_t at = 0;
    for (size_t open = format.find('{'); open != std::string_view::npos;
         open = format.find('{', at)) {
        const size_t close = format.find('}', open);
        if (close == std::string_view::npos) break;
        pieces.push_back(format.substr(at, open - at));
        at = close + 1;
    }
    pieces.push_back(format.substr(at));
    if (pieces.size() == 1) return text == format;
    if (text.substr(0, pieces.front().size()) != pieces.front()) return false;
    size_t pos = pieces.front().size();
    for (size_t i = 1; i + 1 < pieces.size(); ++i) {
        pos = text.find(pieces[i], pos);
        if (pos == std::string_view::npos) return false;
        pos += pieces[i].size();
    }
    const std::string_view last = pieces.back();
    return text.size() >= pos + last.size() && text.substr(text.size() - last.size()) == last;
}

// The text of a translation with every "{n}" filled with a wide sample ("888").
inline std::string sampleOf(std::string format) {
    for (size_t open = format.find('{'); open != std::string::npos; open = format.find('{', open)) {
        const size_t close = format.find('}', open);
        if (close == std::string::npos) break;
        format.replace(open, close - open + 1, "888");
    }
    return format;
}

// For every UIText under `root` that shows one of the translations (key -> its text in each
// language; the widget's text is one of them with its "{n}" filled in): each language's text
// of that key tried in that widget. Lists those that do not fit; the widgets keep their text.
inline std::vector<std::string> translationsThatDoNotFit(
    const platform::GameObject& root,
    const std::map<std::string, std::vector<std::string>>& translations,
    bool includeInactive = false) {
    std::vector<std::string> out;
    for (platform::UIText* t : root.getComponentsInChildren<platform::UIText>(includeInactive)) {
        const std::string shown = t->text;
        for (const auto& [key, texts] : translations) {
            const bool showsKey =
                std::any_of(texts.begin(), texts.end(), [&](const std::string& f) {
                    return !f.empty() &&
                           f.find_first_not_of("{}0123456789 ") != std::string::npos &&
                           fillsFormat(shown, f);
                });
            if (!showsKey) continue;
            for (const std::string& f : texts) {
                t->text = sampleOf(f);
                if (std::string why = textMisfit(*t); !why.empty())
                    out.push_back(fmt::format("{} (key {})", why, key));
            }
        }
        t->text = shown;
    }
    return out;
}

// gtest form: passes when the list is empty, else names every text that does not fit.
inline ::testing::AssertionResult allFit(const std::vector<std::string>& misfits) {
    if (misfits.empty()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    for (const std::string& m : misfits) failure << "\n  " << m;
    return failure;
}

// Every text under `root` fits its box: EXPECT_TRUE(everyTextFits(canvasRoot)).
inline ::testing::AssertionResult everyTextFits(const platform::GameObject& root,
                                                bool includeInactive = false) {
    return allFit(textsThatDoNotFit(root, includeInactive));
}

}  // namespace zelvane::testing
