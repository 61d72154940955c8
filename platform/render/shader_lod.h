// Levels of detail of the render pass's effects, against the engine's global limit
// (Engine::shaderMaximumLOD): an effect is drawn only while the limit is at least its level.
// The two settings of the quality switch are the performance and the quality limits.
#pragma once

namespace zelvane::platform::ShaderLOD {

// The limit of the performance setting: every effect below is left out.
inline constexpr int PERFORMANCE = 201;
// The limit of the quality setting (also the engine's default): every effect is drawn.
inline constexpr int QUALITY = 1000;

// Contact shadows along the floor's edges next to walls (one more picture per edge).
inline constexpr int EDGE_SHADOWS = 250;
// Tiles that move with the map's time: the holographic walls' shimmer and the wave of the
// final level's sweep (without it the swept part is tinted, standing still).
inline constexpr int ANIMATED_TILES = 300;

}  // namespace zelvane::platform::ShaderLOD
