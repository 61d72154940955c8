// The play modes. A mode's levels are the content index's paths that contain its lower-case
// name; the names are also how a mode is stored and how its texts are keyed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zelvane::content {

enum class GameMode : std::int32_t {
    none = 0,
    story = 1,
    multi = 2,
    demo = 3,
    challenges = 4,
    editor = 5,
    infinte = 6,  // the stored name, spelt as it always was
};

// "none", "story", "multi", "demo", "challenges", "editor", "infinte"; "none" for values
// outside the enumeration.
std::string_view modeName(GameMode mode);
// The mode of a name, ignoring case; nothing for a text that names no mode.
std::optional<GameMode> parseGameMode(std::string_view name);

}  // namespace zelvane::content
