// The look shared by the scenes: colours of the laboratory at night and the drawing orders of
// the layers of the play field.
#pragma once

#include "platform/math.h"

namespace zelvane::scenes::style {

using platform::Color;

// Layers, back to front.
inline constexpr int ORDER_TILES = -100;
inline constexpr int ORDER_FLOOR_DECAL = -50;  // start pads, plates, teleport pads, exit frames
inline constexpr int ORDER_FLOOR_GLOW = -45;
inline constexpr int ORDER_GATE = -40;
inline constexpr int ORDER_PICKUP = 5;  // capsules and keys
inline constexpr int ORDER_WALKER = 10;
inline constexpr int ORDER_DOOR = 12;
inline constexpr int ORDER_EFFECT = 20;
inline constexpr int ORDER_BUBBLE = 30;  // speech bubbles, over every walker and effect
inline constexpr int ORDER_FADE = 1000;

inline constexpr Color BACKGROUND{0.024f, 0.035f, 0.071f, 1};   // deep blue-black
inline constexpr Color START_LIGHT{1.0f, 0.78f, 0.45f, 0.55f};  // warm, hero one
inline constexpr Color START2_TINT{0.35f, 0.95f, 0.82f, 1};     // teal, hero two
inline constexpr Color PLATE_IDLE{1.0f, 0.42f, 0.45f, 1};       // a door trigger at rest
inline constexpr Color PLATE_ACTIVE{0.45f, 1.0f, 0.62f, 1};     // held by a walker
inline constexpr Color TEXT{0.86f, 0.91f, 1.0f, 1};
// Speech bubble texts (on the bubble's pale body): the hero, Doc M, the echoes.
inline constexpr Color DOC_TALK{0.12f, 0.16f, 0.27f, 1};
inline constexpr Color DOC2_TALK{0.55f, 0.2f, 0.05f, 1};
inline constexpr Color ECHO_TALK{0.1f, 0.38f, 0.55f, 1};
inline constexpr Color TEXT_DIM{0.55f, 0.63f, 0.8f, 1};
inline constexpr Color PAD_ONE{1.0f, 0.72f, 0.4f, 0.9f};      // hero one's pad, warm
inline constexpr Color PAD_TWO{0.35f, 0.92f, 0.8f, 0.9f};     // hero two's pad, teal
inline constexpr Color PAUSE_TINT{0.55f, 0.7f, 1.0f, 0.18f};  // the world stands still
inline constexpr Color PANEL_DIM{0.01f, 0.02f, 0.05f, 0.55f};
inline constexpr Color GOLD{1.0f, 0.82f, 0.35f, 1};
inline constexpr Color BUTTON{1.0f, 0.74f, 0.38f, 1};
inline constexpr Color BUTTON_TEXT{0.16f, 0.09f, 0.03f, 1};
inline constexpr Color PARADOX{1.0f, 0.42f, 0.56f, 1};
inline constexpr Color PARADOX_TINT{1.0f, 0.2f, 0.35f, 0.55f};

}  // namespace zelvane::scenes::style
