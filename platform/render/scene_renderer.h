// Draws the current scene through a backend: the world as the main camera sees it, then
// every canvas. Called by Engine::render().
#pragma once

namespace zelvane::platform {

class Engine;
class RenderBackend;

void renderScene(Engine& engine, RenderBackend& backend);

}  // namespace zelvane::platform
