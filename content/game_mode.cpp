// Names of the play modes.
#include "content/game_mode.h"

#include <algorithm>
#include <cctype>

namespace zelvane::content {

namespace {
// parseGameMode tries just these values, so a new mode must be added here as well as in modeName,
// or its name will not parse.
constexpr GameMode ALL[] = {GameMode::none,   GameMode::story,      GameMode::multi,
                            GameMode::demo,   GameMode::challenges, GameMode::editor,
                            GameMode::infinte};
}

std::string_view modeName(GameMode mode) {
    switch (mode) {
        case GameMode::story:
            return "story";
        case GameMode::multi:
            return "multi";
        case GameMode::demo:
            return "demo";
        case GameMode::challenges:
            return "challenges";
        case GameMode::editor:
            return "editor";
        case GameMode::infinte:
            return "infinte";
        // GameMode::none has no case of its own and shares this answer with values outside the
        // enumeration.
        default:
            return "none";
    }
}

std::optional<GameMode> parseGameMode(std::string_view name) {
    for (GameMode m : ALL) {
        const std::string_view n = modeName(m);
        if (n.size() == name.size() &&
            std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                // Only the given name is lowered, so modeName must keep returning lower-case
                // names: "Story" matches "story".
                return a == std::tolower(static_cast<unsigned char>(b));
            }))
            return m;
    }
    return std::nullopt;
}

}  // namespace zelvane::content
