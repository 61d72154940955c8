// Building blocks of the plain interface screens (boot, level list, closing scenes, result
// panels): the camera with the laboratory's background, a scaled canvas, text, rectangles
// and the focus ring.
#pragma once

#include <string>

#include "platform/math.h"
#include "platform/render/render_backend.h"

namespace zelvane::platform {
class Engine;
class GameObject;
class UIImage;
class UIText;
}  // namespace zelvane::platform

namespace zelvane::scenes::kit {

inline constexpr platform::Color PANEL{0.075f, 0.1f, 0.17f, 0.94f};
inline constexpr platform::Color PANEL_SELECTED{0.13f, 0.21f, 0.36f, 1};
inline constexpr platform::Color PANEL_LOCKED{0.05f, 0.065f, 0.1f, 0.9f};
inline constexpr platform::Color ACCENT{0.35f, 0.95f, 0.82f, 1};  // teal glow
inline constexpr platform::Color GOLD{1.0f, 0.8f, 0.45f, 1};      // completed
inline constexpr platform::Color LOCKED_TEXT{0.4f, 0.45f, 0.58f, 1};

// A menu camera (background colour, menu framing) and a canvas root whose scale follows the
// screen; returns the canvas root.
platform::GameObject& screen(platform::Engine& engine, const char* name);
// A text widget anchored at `anchor` of its parent, `size` canvas units, pivot at its centre.
platform::UIText& text(platform::Engine& engine, platform::GameObject& parent, const char* name,
                       platform::Vec2 anchor, platform::Vec2 position, platform::Vec2 size,
                       float fontSize, platform::Color color, bool bold = false);
// A text widget centred in its parent at `position`, for the panels' fixed layouts.
platform::UIText& label(platform::GameObject& parent, const char* name, platform::Vec2 position,
                        platform::Vec2 size, float fontSize, bool bold, platform::Color color,
                        platform::TextAlign align = platform::TextAlign::Center);
// A plain rectangle (or a picture) anchored like text().
platform::UIImage& rect(platform::Engine& engine, platform::GameObject& parent, const char* name,
                        platform::Vec2 anchor, platform::Vec2 position, platform::Vec2 size,
                        platform::Color color, const char* sprite = nullptr);
// The keyboard and controller focus of a widget: a glowing outline `margin` canvas units
// outside it (a child, so it follows the widget's size), inactive until the screen shows it.
// Square for the plain rectangles of the menus, rounded for the game's rounded buttons. It
// breathes gently while shown. Returns the ring's object.
enum class RingShape { Square, Rounded };
platform::GameObject& focusRing(platform::Engine& engine, platform::GameObject& widget,
                                float margin = 4, RingShape shape = RingShape::Square);
// An empty widget `size` canvas units large at `position` from `anchor` of its parent.
platform::GameObject& widget(platform::GameObject& parent, const char* name, platform::Vec2 anchor,
                             platform::Vec2 position, platform::Vec2 size);
// A picture centred at `position` from its parent's centre, drawn at its size.
platform::UIImage& picture(platform::GameObject& parent, const char* name, platform::Vec2 position,
                           platform::Vec2 size, const char* sprite, platform::Color color = {});
// The text with "{0}" replaced by the value.
std::string fill(std::string format, const std::string& value);

}  // namespace zelvane::scenes::kit
