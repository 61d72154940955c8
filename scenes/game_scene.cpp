// The play scene "Game": camera, the grid with its map, the asset provider, the interface.
#include "scenes/game_scene.h"

#include "engine/level/asset_provider.h"
#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/tilemap.h"
#include "presentation/camera_size_from_ratio.h"
#include "scenes/level_layout.h"
#include "scenes/level_objects.h"
#include "scenes/style.h"

namespace zelvane::scenes {

using namespace platform;

void buildGameScene(Engine& engine, const SceneSettings& settings) {
    // Interface first: the camera fitting scales it.
    GameObject& ui = engine.createObject("Canvas");
    Canvas& canvas = ui.addComponent<Canvas>();
    canvas.sortingOrder = 10;
    GameObject& vignette = engine.createObject("Vignette", &ui);
    vignette.addComponent<RectTransform>().stretch();
    auto& shade = vignette.addComponent<UIImage>();
    shade.sprite = Sprite{"ui/vignette.svg", {1, 1}};
    shade.color = Color{1, 1, 1, 0.85f};
    GameObject& titleObject = engine.createObject("Title", &ui);
    auto& titleRect = titleObject.addComponent<RectTransform>();
    titleRect.anchorMin = {0, 1};
    titleRect.anchorMax = {1, 1};
    titleRect.pivot = {0.5f, 1};
    titleRect.anchoredPosition = {0, -18};
    titleRect.sizeDelta = {-40, 40};
    auto& title = titleObject.addComponent<UIText>();
    title.fontSize = 22;
    title.bold = true;
    title.color = style::TEXT;

    GameObject& cameraObject = engine.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().localPosition = {0, 1.1f, -10};
    cameraObject.addComponent<Camera>().backgroundColor = style::BACKGROUND;
    cameraObject.addComponent<presentation::CameraSizeFromRatio>().canvasScalers = {&canvas};

    GameObject& assets = engine.createObject("AssetProvider");
    auto& provider = assets.addComponent<level::AssetProvider>();
    provider.settings.palette = settings.palette.kinds;
    provider.settings.edgeShadow = settings.palette.edgeShadow;
    assignLevelObjectTemplates(provider.settings);

    GameObject& grid = engine.createObject("Grid");
    GameObject& map = engine.createObject("map", &grid);
    auto& tilemap = map.addComponent<Tilemap>();
    tilemap.sortingOrder = style::ORDER_TILES;
    tilemap.edgeShadow = settings.palette.edgeShadow;

    auto& layout = grid.addComponent<LevelLayout>();
    layout.tilemap = &tilemap;
    layout.title = &title;
    layout.level = settings.commandLineLevel;
    layout.defaultLevel = DEFAULT_LEVEL;
}

}  // namespace zelvane::scenes
