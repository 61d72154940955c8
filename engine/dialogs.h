// In-level dialogs: a level's lines, who says them and how they are written. The hero's
// lines come one per completed loop and stay with the incarnation that said them; Doc M's
// lines ("doc2: ...") follow his instances; the echo's lines ("echo: ...") sit on the map's
// echo tiles. GameRules owns the bubbles (GameRules::createDialog, updateDialogTexts).
#pragma once

#include <string>
#include <string_view>

#include "platform/object.h"

namespace zelvane::presentation {
class FollowHero;
}

namespace zelvane::engine {

// Doc: the hero and its echoes; Doc2: Doc M's instances; Echo: the echo tiles of the map.
enum class DialogTalker { Doc = 0, Doc2 = 1, Echo = 2 };

struct DialogLineData {
    DialogTalker talker = DialogTalker::Doc;
    std::string text;
    platform::Ref<presentation::FollowHero> speech;  // the line's bubble
};

// The talker a speaker name means (case-insensitive prefixes "doc2", then "echo"; else Doc).
DialogTalker GetTalker(std::string_view name);

// One line as shown: the speaker's name dropped for Doc M and echo lines (a hero line is
// shown whole, colon included), "{0}" replaced by the lifetime turn count.
DialogLineData ParseDialogLine(std::string_view line, int globalTurnCount);

// The reminder shown when a hero reaches its exit with capsules left (translation key).
inline constexpr const char* CAPSULES_LEFT_KEY = "ui.capsulesLeft";

}  // namespace zelvane::engine
