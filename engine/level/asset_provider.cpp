// The published scene assets.
#include "engine/level/asset_provider.h"

#include "platform/engine.h"

namespace zelvane::level {

namespace {
// Created on the first call, so it is ready however early it is needed; all access goes through
// this one object.
SceneAssets& published() {
    static SceneAssets values;
    return values;
}
}  // namespace

const SceneAssets& AssetProvider::shared() { return published(); }

void AssetProvider::clearShared() { published() = SceneAssets{}; }

bool AssetProvider::supplies(const platform::Engine& engine, std::string_view templateName) {
    return !templateName.empty() && engine.hasTemplate(templateName);
}

// Assigns in place, so a reference taken from shared() earlier shows the new values.
void AssetProvider::publish() const { published() = settings; }

}  // namespace zelvane::level
