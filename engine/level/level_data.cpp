// The level record's small static rules.
#include "engine/level/level_data.h"

#include <fmt/format.h>

#include <cctype>
#include <unordered_map>

#include "engine/level/doc_m_record.h"
#include "engine/level/tile_check.h"
#include "platform/log.h"

namespace zelvane::level {

using platform::Engine;
using platform::GameObject;
using platform::Vec3;
using platform::Vec3Int;

platform::Vec3Int cellOfTile(const platform::BoundsInt& bounds, std::int64_t i) {
    const std::int64_t sx = bounds.size.x;
    const std::int64_t sy = bounds.size.y;
    return bounds.position + Vec3Int{static_cast<int>(i % sx), static_cast<int>((i / sx) % sy),
                                     static_cast<int>(i / (sx * sy))};
}

// --- small rules ---------------------------------------------------------------------------

namespace {
// Every non-overlapping occurrence, left to right, in one pass.
std::string removeAll(std::string_view text, std::string_view what) {
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, from)) {
        out.append(text.substr(from, at - from));
        from = at + what.size();
    }
    out.append(text.substr(from));
    return out;
}
}  // namespace

std::string LevelData::AssetPathToId(std::string_view path) {
    std::string id = removeAll(removeAll(path, "Assets/StreamingAssets/"), ".json");
    for (char& c : id) {
        if (c == '/')
            c = '.';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return id;
}

std::optional<LevelData::ChapterAndLevel> LevelData::guessChapterAndLevel(std::string_view p) {
    // The first match of  [a-z]+/([0-9]+)_[a-zA-Z]+([0-9].+)\.  with '.' matching anything,
    // done by hand: linear, and no recursion on hostile paths. Every part before the greedy
    // tail is forced by the character that must follow it, so for each '/' after a lower-case
    // letter (in order: the leftmost start) there is one candidate, and the tail runs to the
    // last '.' of the text.
    auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const size_t n = p.size();
    const size_t lastDot = p.rfind('.');
    if (lastDot == std::string_view::npos) return std::nullopt;
    for (size_t slash = 1; slash < n; ++slash) {
        if (p[slash] != '/' || !lower(p[slash - 1])) continue;
        size_t i = slash + 1;
        const size_t chapterAt = i;
        while (i < n && digit(p[i])) ++i;
        if (i == chapterAt || i >= n || p[i] != '_') continue;
        const size_t chapterEnd = i++;
        const size_t lettersAt = i;
        while (i < n && letter(p[i])) ++i;
        if (i == lettersAt || i >= n || !digit(p[i])) continue;
        const size_t levelAt = i;
        if (lastDot < levelAt + 2) continue;  // a digit and at least one more before the '.'
        return ChapterAndLevel{std::string(p.substr(chapterAt, chapterEnd - chapterAt)),
                               std::string(p.substr(levelAt, lastDot - levelAt))};
    }
    return std::nullopt;
}

Orientation LevelData::Rotate(Orientation o) {
    switch (o) {
        case Orientation::UP:
            return Orientation::LEFT;
        case Orientation::LEFT:
            return Orientation::DOWN;
        case Orientation::DOWN:
            return Orientation::RIGHT;
        case Orientation::RIGHT:
            return Orientation::UP;
        default:
            return o;
    }
}

std::string LevelData::ToString() const {
    std::string out = fmt::format("LevelData<{}>@{};tiles:[", version, path);
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (i > 0) out += ',';
        out += fmt::format("{}", tiles[i]);
    }
    out += ']';
    return out;
}

}  // namespace zelvane::level
