// Levels drawn as text.
#include "engine/level/ascii_level.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace zelvane::level {

using platform::Vec3;
using platform::Vec3Int;

namespace {

// Objects stand on floor, so a letter such as 'k' yields a floor tile besides its object. A null
// return means no tile and leaves a hole in the grid. The default case accepts anything, so
// known() has to filter the character first.
const char* tileOf(char c) {
    switch (c) {
        case ' ':
            return nullptr;
        case '#':
            return "wall";
        case 'H':
            return "holo";
        case '%':
            return "decoration";
        case '~':
            return "echo";
        default:
            return "floor";  // '.' and every object
    }
}

// A character added to tileOf or to the switch in levelFromAscii must be added here too, or
// drawings that use it are rejected.
bool known(char c) {
    static constexpr std::string_view LEGEND = " .#H%~S2EFckMtuvwTUVWpqr";
    return LEGEND.find(c) != std::string_view::npos;
}

// Moves x and y to the middle of the cell and drops z: cell (3, -2, 5) gives (3.5, -1.5, 0).
Vec3 centre(Vec3Int c) {
    return {static_cast<float>(c.x) + 0.5f, static_cast<float>(c.y) + 0.5f, 0};
}

}  // namespace

// The scan first collects tiles and object cells; only then are doors, pads and Doc M's route
// resolved, because a door may be drawn before its trigger. A drawing that breaks a rule throws
// std::invalid_argument, so no half-built level is returned.
LevelData levelFromAscii(const std::vector<std::string>& rows, const AsciiLevelOptions& options) {
    LevelData d;
    d.chapter = options.chapter;
    d.level = options.level;
    d.bestScore = options.bestScore;

    const int height = static_cast<int>(rows.size());
    // Rows are listed from the top while y grows upwards, so the last row lies at the origin's y.
    // With three rows, row 0 is two cells above the origin and row 2 is level with it.
    auto cellAt = [&](int row, int col) {
        return options.origin + Vec3Int{col, height - 1 - row, 0};
    };

    // Reading order: top row first, each row left to right.
    std::unordered_map<Vec3Int, const char*> tileAt;
    std::optional<Vec3Int> start, start2, end, end2, docMCell;
    // Ordered maps, so the pad groups come out as p, q, r wherever the letters stand in the
    // drawing.
    std::map<char, std::vector<Vec3Int>> triggers, pads;
    std::vector<std::pair<char, Vec3Int>> leaves;
    for (int row = 0; row < height; ++row) {
        // Rows may differ in length; cells beyond the end of a short row simply get no tile.
        for (int col = 0; col < static_cast<int>(rows[row].size()); ++col) {
            const char c = rows[row][static_cast<size_t>(col)];
            if (!known(c))
                throw std::invalid_argument(
                    fmt::format("row {}, column {}: unknown character '{}'", row, col, c));
            const Vec3Int cell = cellAt(row, col);
            if (const char* tile = tileOf(c)) tileAt[cell] = tile;
            auto single = [&](std::optional<Vec3Int>& slot) {
                if (slot)
                    throw std::invalid_argument(
                        fmt::format("row {}, column {}: a second '{}'", row, col, c));
                slot = cell;
            };
            switch (c) {
                case 'S':
                    single(start);
                    break;
                case '2':
                    single(start2);
                    break;
                case 'E':
                    single(end);
                    break;
                case 'F':
                    single(end2);
                    break;
                case 'M':
                    single(docMCell);
                    break;
                case 'c':
                    d.collectibles.push_back(centre(cell));
                    break;
                case 'k':
                    d.keys.push_back(centre(cell));
                    break;
                case 't':
                case 'u':
                case 'v':
                case 'w':
                    triggers[c].push_back(cell);
                    break;
                case 'T':
                case 'U':
                case 'V':
                case 'W':
                    // Stored under the trigger's letter, 'T' as 't', so that both ends of a door
                    // are matched by one key.
                    leaves.emplace_back(static_cast<char>(c - 'A' + 'a'), cell);
                    break;
                case 'p':
                case 'q':
                case 'r':
                    pads[c].push_back(cell);
                    break;
                default:
                    break;
            }
        }
    }

    if (start) d.start = centre(*start);
    if (start2) d.start2 = centre(*start2);
    if (end) d.end = centre(*end);
    if (end2) d.end2 = centre(*end2);
    // Each leaf becomes a door of its own, and leaves with the same letter share the first trigger
    // cell in reading order.
    for (const auto& [letter, leaf] : leaves) {
        auto it = triggers.find(letter);
        if (it == triggers.end())
            throw std::invalid_argument(fmt::format("door '{}' has no trigger '{}'",
                                                    static_cast<char>(letter - 'a' + 'A'), letter));
        d.doors.push_back({centre(leaf), centre(it->second.front())});
    }
    for (const auto& [letter, cells] : triggers) {
        const bool hasLeaf = std::any_of(leaves.begin(), leaves.end(),
                                         [l = letter](const auto& e) { return e.first == l; });
        if (!hasLeaf)
            throw std::invalid_argument(fmt::format("trigger '{}' has no door '{}'", letter,
                                                    static_cast<char>(letter - 'a' + 'A')));
    }
    for (const auto& [letter, cells] : pads) {
        MDContainer md;
        for (const Vec3Int& c : cells) md.list.push_back(centre(c));
        d.molecularDisassemblers.push_back(std::move(md));
    }

    // Set even when there is no route, so levelToAscii has to test for an empty path as well as
    // for a value.
    d.docM.emplace();
    // The mark and the route come together or not at all, which is what allows docMCell to be
    // dereferenced below.
    if (options.docM.has_value() != docMCell.has_value())
        throw std::invalid_argument(docMCell ? "an 'M' needs Doc M's route in the options"
                                             : "Doc M's route needs an 'M' on its first waypoint");
    if (options.docM) {
        const AsciiDocMRoute& r = *options.docM;
        if (r.waypoints.empty() || r.waypoints.front().x != docMCell->x ||
            r.waypoints.front().y != docMCell->y)
            throw std::invalid_argument("Doc M's route must start on the 'M' cell");
        // Waypoints are level cells with the origin already included, not rows and columns.
        // centre() drops z, so it is put back from the waypoint.
        for (const Vec3Int& w : r.waypoints) {
            Vec3 p = centre(w);
            p.z = static_cast<float>(w.z);
            d.docM->path.push_back(p);
        }
        d.docM->orientations = r.orientations;
        d.docM->offset = r.offset;
    }

    // The grid: bounds shrunk to the tiles, as fromMap reads it.
    if (!tileAt.empty()) {
        Vec3Int lo{INT_MAX, INT_MAX, INT_MAX};
        Vec3Int hi{INT_MIN, INT_MIN, INT_MIN};
        for (const auto& [c, name] : tileAt) {
            lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
            hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
        }
        // hi is the last cell used, hence the added one: tiles from x = 2 to x = 6 give a width of
        // 5.
        d.bounds = {lo, hi - lo + Vec3Int{1, 1, 1}};
    }
    const std::int64_t volume = d.bounds.volume();
    std::unordered_map<std::string, std::int32_t> indexOf;
    // The list follows the order of cellOfTile, with -1 for a hole. Type indexes are handed out at
    // first sight: wall, floor, wall gives 0, 1, 0.
    for (std::int64_t i = 0; i < volume; ++i) {
        auto it = tileAt.find(cellOfTile(d.bounds, i));
        if (it == tileAt.end()) {
            d.tiles.push_back(-1);
            continue;
        }
        auto [slot, added] =
            indexOf.try_emplace(it->second, static_cast<std::int32_t>(d.tileTypes.size()));
        if (added) d.tileTypes.emplace_back(it->second);
        d.tiles.push_back(slot->second);
    }
    return d;
}

// Draws into a map from cell to character, where a later write replaces an earlier one, so objects
// cover their tiles and Doc M covers everything. The text holds neither the origin nor the rest of
// Doc M's route; reading it back needs both from the options.
std::vector<std::string> levelToAscii(const LevelData& d) {
    std::unordered_map<Vec3Int, char> drawn;
    const int layer = d.bounds.position.z;
    // Every object is put on the drawn layer whatever its own z, since the map's keys compare z
    // too. Flooring keeps negative cells right: -0.5 belongs to cell -1.
    auto cellOf = [layer](Vec3 p) {
        const Vec3Int c = platform::floorToInt(p);
        return Vec3Int{c.x, c.y, layer};
    };

    // Checked per axis, because two negative sizes would multiply to a positive volume.
    const std::int64_t volume =
        d.bounds.size.x < 0 || d.bounds.size.y < 0 || d.bounds.size.z < 0 ? 0 : d.bounds.volume();
    for (std::int64_t i = 0; i < volume && i < static_cast<std::int64_t>(d.tiles.size()); ++i) {
        const Vec3Int c = cellOfTile(d.bounds, i);
        const std::int32_t t = d.tiles[static_cast<size_t>(i)];
        if (c.z != layer || t < 0) continue;
        const std::string name =
            static_cast<size_t>(t) < d.tileTypes.size() ? d.tileTypes[static_cast<size_t>(t)] : "";
        // Stays for an unknown tile name or an index beyond the type list. levelFromAscii does not
        // accept '?', so such a drawing cannot be read back as it is.
        char ch = '?';
        if (name == "floor") ch = '.';
        if (name == "wall") ch = '#';
        if (name == "holo") ch = 'H';
        if (name == "decoration") ch = '%';
        if (name == "echo") ch = '~';
        drawn[c] = ch;
    }

    // (0, 0, 0) is no cell centre: it is the mark of an unset start or exit.
    if (!(d.start == Vec3{})) drawn[cellOf(d.start)] = 'S';
    if (!(d.start2 == Vec3{})) drawn[cellOf(d.start2)] = '2';
    if (!(d.end == Vec3{})) drawn[cellOf(d.end)] = 'E';
    if (!(d.end2 == Vec3{})) drawn[cellOf(d.end2)] = 'F';
    for (const Vec3& p : d.collectibles) drawn[cellOf(p)] = 'c';
    for (const Vec3& p : d.keys) drawn[cellOf(p)] = 'k';
    std::vector<Vec3> triggers;  // distinct, in list order: one letter each
    for (const Door& door : d.doors) {
        auto it = std::find(triggers.begin(), triggers.end(), door.trigger);
        // For a trigger not met before, the position is the list's size, which is the place it
        // gets on the next line. Doors with an equal trigger share a letter; the fifth distinct
        // trigger starts again at 't'.
        const size_t letter = static_cast<size_t>(it - triggers.begin()) % 4;
        if (it == triggers.end()) triggers.push_back(door.trigger);
        drawn[cellOf(door.trigger)] = static_cast<char>('t' + letter);
        drawn[cellOf(door.door)] = static_cast<char>('T' + letter);
    }
    for (size_t i = 0; i < d.molecularDisassemblers.size(); ++i)
        for (const Vec3& p : d.molecularDisassemblers[i].list)
            drawn[cellOf(p)] = static_cast<char>('p' + i % 3);
    if (d.docM && !d.docM->path.empty()) drawn[cellOf(d.docM->path.front())] = 'M';

    if (drawn.empty()) return {};

    // The box is taken from what was drawn, not from the level's bounds, so objects outside the
    // tiles are kept and empty margins fall away.
    Vec3Int lo{INT_MAX, INT_MAX, layer};
    Vec3Int hi{INT_MIN, INT_MIN, layer};
    for (const auto& [c, ch] : drawn) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), layer};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), layer};
    }
    std::vector<std::string> rows;
    // Starts at the highest y, matching levelFromAscii, where row 0 is the top.
    for (int y = hi.y; y >= lo.y; --y) {
        std::string row(static_cast<size_t>(hi.x - lo.x + 1), ' ');
        for (int x = lo.x; x <= hi.x; ++x) {
            auto it = drawn.find({x, y, layer});
            if (it != drawn.end()) row[static_cast<size_t>(x - lo.x)] = it->second;
        }
        // For a blank row the search returns npos, and adding one wraps to 0, so the whole row is
        // erased. The empty string is still pushed, or the rows above would move down.
        row.erase(row.find_last_not_of(' ') + 1);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace zelvane::level
