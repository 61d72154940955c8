// Compiling a level into the model's board.
#include "tools/rules/board.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

#include "engine/level/doc_m_route.h"
#include "engine/level/palette.h"
#include "engine/level/tile_check.h"

namespace zelvane::rules {

using platform::Vec3;
using platform::Vec3Int;

namespace {

constexpr std::uint8_t BLIND = 5;  // a walker whose animation was lost: it sees no direction
constexpr int FAR_PAD = 2;         // room for sight rays (two cells) around the inner grid
// The cap also keeps width * height, and with it the far index, well within a 32-bit cell index.
constexpr std::int64_t MAX_CELLS = 1 << 20;
constexpr std::int64_t MAX_DOCM_STEPS = 1 << 24;

// Floors instead of truncating, so x = -0.5 falls in cell -1, not 0. The z is dropped because the
// grid is flat.
Vec3Int cellOfWorld(Vec3 p) {
    const Vec3Int c = platform::floorToInt(p);
    return {c.x, c.y, 0};
}

// Doc M's route, one position per turn, by the game's own expansion.
std::vector<Vec3> expandRoute(const level::DocMData& d, Vec3 offset,
                              std::vector<Orientation>& facings) {
    std::vector<Vec3> out;
    // The route builder fills this list too, but the schedule needs only positions and facings, so
    // it is dropped on return.
    std::vector<std::optional<Vec3>> teleports;
    facings.clear();
    level::buildDocMRoute(d, out, facings, teleports, offset);
    return out;
}

// The corners are inclusive and start inverted, so the first add sets both of them without a
// special case.
struct Box {
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    void add(Vec3Int c) {
        minX = std::min(minX, c.x);
        minY = std::min(minY, c.y);
        maxX = std::max(maxX, c.x);
        maxY = std::max(maxY, c.y);
    }
    bool empty() const { return minX > maxX; }
};

}  // namespace

// Every value besides the four directions, NONE included, becomes 'W', so the result is always a
// character moveOf accepts.
char moveChar(Orientation o) {
    switch (o) {
        case Orientation::UP:
            return 'U';
        case Orientation::RIGHT:
            return 'R';
        case Orientation::LEFT:
            return 'L';
        case Orientation::DOWN:
            return 'D';
        default:
            return 'W';
    }
}

// `out` is written only on success; a rejected character, lower case included, leaves the caller's
// value as it was.
bool moveOf(char c, Orientation& out) {
    switch (c) {
        case 'U':
            out = Orientation::UP;
            return true;
        case 'R':
            out = Orientation::RIGHT;
            return true;
        case 'L':
            out = Orientation::LEFT;
            return true;
        case 'D':
            out = Orientation::DOWN;
            return true;
        case 'W':
            out = Orientation::NONE;
            return true;
        default:
            return false;
    }
}

std::int32_t Board::index(int x, int y) const {
    const int lx = x - originX, ly = y - originY;
    // The outer two rings have indices, but no coordinate maps to them: they let a ray step two
    // deltas from an inner cell without leaving the arrays or wrapping into another row. With
    // objects and tiles on x 0 to 9, originX is -5 and width 20, so x = -3 and x = 12 are inside
    // while -4 and 13 give the far cell.
    if (lx < FAR_PAD || ly < FAR_PAD || lx >= width - FAR_PAD || ly >= height - FAR_PAD) return far;
    return ly * width + lx;
}

Cell Board::cellOf(std::int32_t i) const {
    // The far cell stands for many places at once, so it has no coordinates to give back.
    if (i == far || i < 0) return {INT_MIN, INT_MIN};
    return {originX + i % width, originY + i / width};
}

Board Board::compile(const level::LevelData& data, const level::Palette& palette, int maxTurns,
                     int turnBeforeLoop) {
    if (turnBeforeLoop < 2) throw BoardError("a loop must last at least 2 turns");
    if (maxTurns < 1) throw BoardError("the model needs room for at least one turn");
    // Must run before the tile entries are used below, where they index kindOfType without a check
    // of their own.
    level::validateTiles(data, palette);

    Board b;
    b.turnBeforeLoop = turnBeforeLoop;
    b.maxTurns = maxTurns;
    // A second start at exactly the zero vector means there is no second hero; end2 is read the
    // same way further down.
    b.playerCount = data.start2 == Vec3{} ? 1 : 2;

    // The tiles as the game lays them: every entry lands on z = 0, later entries win.
    std::unordered_map<Vec3Int, const platform::TileKind*> tiles;
    std::vector<const platform::TileKind*> kindOfType;
    for (const std::string& name : data.tileTypes)
        kindOfType.push_back(level::findKind(palette, name).get());
    for (size_t i = 0; i < data.tiles.size(); ++i) {
        const Vec3Int c = level::cellOfTile(data.bounds, static_cast<std::int64_t>(i));
        const Vec3Int at{c.x, c.y, 0};
        const std::int32_t t = data.tiles[i];
        // A negative entry is not merely skipped: it also removes a tile that an earlier entry put
        // on the same flattened cell.
        if (t < 0)
            tiles.erase(at);
        else
            tiles[at] = kindOfType[static_cast<size_t>(t)];
    }

    // The grid covers the tiles and every object, with a margin of empty cells.
    Box box;
    for (const auto& [c, kind] : tiles) box.add(c);
    const bool twoExits = !(data.end2 == Vec3{});
    std::vector<Vec3> objects{data.start, data.end};
    if (b.playerCount == 2) objects.push_back(data.start2);
    if (twoExits) objects.push_back(data.end2);
    for (const Vec3& p : data.collectibles) objects.push_back(p);
    for (const Vec3& p : data.keys) objects.push_back(p);
    for (const level::Door& d : data.doors) {
        objects.push_back(d.door);
        objects.push_back(d.trigger);
    }
    for (const level::MDContainer& md : data.molecularDisassemblers)
        for (const Vec3& p : md.list) objects.push_back(p);
    for (const Vec3& p : objects) box.add(cellOfWorld(p));
    const int pad = MARGIN + FAR_PAD;
    b.originX = box.minX - pad;
    b.originY = box.minY - pad;
    // Worked out in 64 bits so that far-apart objects cannot overflow before the size check. The
    // box is never empty, since the start and the end are in it even when there are no tiles.
    const std::int64_t w = static_cast<std::int64_t>(box.maxX) - box.minX + 1 + 2 * pad;
    const std::int64_t h = static_cast<std::int64_t>(box.maxY) - box.minY + 1 + 2 * pad;
    if (w * h > MAX_CELLS)
        throw BoardError(
            fmt::format("the level spans {} x {} cells, more than the model handles", w, h));
    b.width = static_cast<int>(w);
    b.height = static_cast<int>(h);
    b.far = b.width * b.height;
    b.delta = {b.width, 1, -1, -b.width};
    // One slot more than the grid, so the far cell can be looked up like any other. It keeps no
    // flags and no pad, and thus is not walkable.
    const size_t cells = static_cast<size_t>(b.far) + 1;
    b.flags.assign(cells, 0);
    b.teleport.assign(cells, -1);
    b.pickupAt.assign(cells, 0);
    auto at = [&b](Vec3 p) {
        const Vec3Int c = cellOfWorld(p);
        return b.index(c.x, c.y);
    };

    for (const auto& [c, kind] : tiles) {
        // A cell without a kind has still widened the box, but it gets no flags.
        if (kind == nullptr) continue;
        const std::int32_t i = b.index(c.x, c.y);
        const level::TileRole role = level::tileRole(*kind);
        std::uint8_t f = 0;
        if (level::walkable(role)) f |= WALK;
        if (role == level::TileRole::Ground) f |= GROUND;
        if (role == level::TileRole::Holographic) f |= HOLO;
        if (level::blocksSight(role)) f |= BLOCKS_SIGHT;
        b.flags[static_cast<size_t>(i)] |= f;
    }

    // Heroes, exits.
    b.start[0] = at(data.start);
    // With one hero the second start copies the first, and without a second exit both heroes share
    // one, so both array entries are usable in every level.
    b.start[1] = b.playerCount == 2 ? at(data.start2) : b.start[0];
    b.exitOne = b.exit[0] = at(data.end);
    b.exit[1] = twoExits ? at(data.end2) : b.exit[0];
    b.flags[static_cast<size_t>(b.exit[0])] |= EXIT_LOCKED;
    if (twoExits)
        b.flags[static_cast<size_t>(b.exit[1])] |= b.playerCount == 2 ? EXIT_LOCKED : EXIT_SHUT;

    // Doors, and the doors of each leaf cell.
    if (data.doors.size() > static_cast<size_t>(MAX_DOORS))
        throw BoardError(
            fmt::format("{} doors; the model handles {}", data.doors.size(), MAX_DOORS));
    for (const level::Door& d : data.doors) {
        b.doors.push_back({at(d.trigger), at(d.door)});
        b.flags[static_cast<size_t>(b.doors.back().leaf)] |= LEAF;
    }
    // Counts are stored one place to the right, so the running sum turns them into first
    // positions. With two doors on cell 7 and no others, leafFirst[7] is 0 and leafFirst[8]
    // onwards is 2.
    b.leafFirst.assign(cells + 1, 0);
    for (const DoorCells& d : b.doors) ++b.leafFirst[static_cast<size_t>(d.leaf) + 1];
    for (size_t i = 1; i < b.leafFirst.size(); ++i) b.leafFirst[i] += b.leafFirst[i - 1];
    b.leafDoors.assign(b.doors.size(), 0);
    {
        // A copy serves as the write cursors, because leafFirst itself must keep the range starts.
        // Doors sharing a cell stay in ascending order.
        std::vector<std::int32_t> fill(b.leafFirst.begin(), b.leafFirst.end() - 1);
        for (size_t k = 0; k < b.doors.size(); ++k)
            b.leafDoors[static_cast<size_t>(fill[static_cast<size_t>(b.doors[k].leaf)]++)] =
                static_cast<std::int32_t>(k);
    }

    // Pads: the first pad of the first group on a cell decides where it sends.
    for (const level::MDContainer& md : data.molecularDisassemblers) {
        // Each pad sends to the next one in its group and the last to the first; a lone pad sends
        // to itself. For cells A, B, A, the first A sends to B, B sends to A, and the repeated A
        // is ignored.
        const size_t n = md.list.size();
        for (size_t i = 0; i < n; ++i) {
            const std::int32_t c = at(md.list[i]);
            if (b.teleport[static_cast<size_t>(c)] < 0)
                b.teleport[static_cast<size_t>(c)] = at(md.list[(i + 1) % n]);
        }
    }

    // Pickups: capsules, then keys.
    const size_t pickups = data.collectibles.size() + data.keys.size();
    // Each pickup owns one bit of a 64-bit mask, so a larger number could not be shifted into
    // place.
    if (pickups > static_cast<size_t>(MAX_PICKUPS))
        throw BoardError(
            fmt::format("{} capsules and keys; the model handles {}", pickups, MAX_PICKUPS));
    b.capsuleCount = static_cast<int>(data.collectibles.size());
    b.keyCount = static_cast<int>(data.keys.size());
    for (const Vec3& p : data.collectibles) b.pickupCells.push_back(at(p));
    for (const Vec3& p : data.keys) b.pickupCells.push_back(at(p));
    for (size_t i = 0; i < b.pickupCells.size(); ++i) {
        // Pickups on the same cell are merged into one mask. With two capsules and a key the bits
        // are 0, 1 and 2, and capsuleBits is 3.
        b.pickupAt[static_cast<size_t>(b.pickupCells[i])] |= std::uint64_t{1} << i;
        if (static_cast<int>(i) < b.capsuleCount) b.capsuleBits |= std::uint64_t{1} << i;
    }

    // Echoes appear facing the last ground neighbour of a start, in the order up, down, left,
    // right; with two heroes hero two's start has the last word.
    b.initialFacing = static_cast<std::uint8_t>(Orientation::DOWN);
    for (int p = 0; p < b.playerCount; ++p) {
        const std::int32_t s = b.start[static_cast<size_t>(p)];
        if (s == b.far) continue;
        // No break here: a later match overwrites an earlier one, so ground above and to the left
        // gives LEFT.
        for (int d : {0, 3, 2, 1})
            if (b.flags[static_cast<size_t>(s + b.delta[static_cast<size_t>(d)])] & GROUND)
                b.initialFacing = static_cast<std::uint8_t>(d);
    }

    // Doc M's schedule.
    b.docMFirst.assign(static_cast<size_t>(maxTurns) + 2, 0);
    b.hasDocM = data.docM && !data.docM->path.empty();
    if (b.hasDocM) {
        const level::DocMData& d = *data.docM;
        const Vec3 standOne = b.playerCount == 2 ? Vec3{0.42f, 0.62f, 0} : Vec3{0.5f, 0.7f, 0};
        std::vector<Orientation> facings;
        const std::vector<Vec3> route = expandRoute(d, standOne - Vec3{0.5f, 0.5f, 0}, facings);
        std::vector<std::int32_t> routeCells;
        for (const Vec3& p : route) routeCells.push_back(at(p));
        // Without a route an instance stays where it was put when made.
        const std::int32_t parked = at(Vec3{-20, -20, 0});
        const int M = static_cast<int>(routeCells.size());
        b.docMRouteCells = M == 0 ? std::vector<std::int32_t>{parked} : routeCells;
        // Steps before the route hold its first cell and steps past it hold the last.
        auto position = [&](int t) {
            return M == 0 ? parked : routeCells[static_cast<size_t>(std::clamp(t, 0, M - 1))];
        };
        // `turn` is the instance's own step along the route, negative while it still waits to set
        // out.
        struct Instance {
            int turn;
            std::uint8_t shown;
            bool faded;
        };
        // Steps outside the route take the first facing. Once BLIND, an instance stays so, as the
        // early return keeps any later facing from replacing it.
        auto show = [&](Instance& in, int next) {
            if (M == 0 || in.shown == BLIND) return;
            const Orientation o =
                next < 0 || next > M - 1 ? facings[0] : facings[static_cast<size_t>(next)];
            const auto v = static_cast<std::int32_t>(o);
            if (o == Orientation::NONE) return;  // the stop picture of the current facing
            in.shown = v >= 0 && v < 4 ? static_cast<std::uint8_t>(v) : BLIND;
        };
        auto look = [](const Instance& in) { return in.shown == BLIND ? NO_DIR : in.shown; };
        std::vector<Instance> live;
        const int L = turnBeforeLoop;
        // Adds instances until one exists for each loop begun, each L steps behind the one before.
        // With L = 6 and offset 0, the first goes from step 0 to 1 in turn 1; the second is added
        // in turn 6, waits on the first cell, and sets out in turn 7.
        auto create = [&](int turnCount) {
            const int needed = (turnCount + d.offset) / L + 1;
            while (static_cast<int>(live.size()) < needed) {
                Instance in{live.empty() ? d.offset + turnCount - 1 : live.back().turn - L,
                            static_cast<std::uint8_t>(Orientation::DOWN), false};
                show(in, in.turn + 1);
                live.push_back(in);
            }
        };
        create(0);
        for (int T = 1; T <= maxTurns; ++T) {
            create(T);
            b.docMFirst[static_cast<size_t>(T)] = static_cast<std::int32_t>(b.docMSteps.size());
            // Faded instances stay in the list and add a step each turn, so the total grows
            // roughly with the square of maxTurns; it is checked before each turn is added.
            if (static_cast<std::int64_t>(b.docMSteps.size() + live.size()) > MAX_DOCM_STEPS)
                throw BoardError("Doc M's schedule is too long for the model");
            for (Instance& in : live) {
                ++in.turn;
                // The walker flag is taken before the fade test and the spotter flag after it, so
                // in his fading turn he still works doors and pickups but spots nobody. With four
                // route cells and offset 0, the first instance reaches the last cell in turn 3,
                // fades in turn 4 and is out of play from turn 5.
                DocMStep s{
                    position(in.turn + 1), position(in.turn), !in.faded, false, {NO_DIR, NO_DIR}};
                // At the end of his route he fades out before the checks.
                if (std::max(0, in.turn + 1) >= M) in.faded = true;
                s.spotter = !in.faded;
                // The first check uses the facing kept from the previous turn, the second the
                // facing for the cell just reached, so show must run between the two.
                s.look[0] = look(in);
                show(in, in.turn + 1);
                s.look[1] = look(in);
                b.docMSteps.push_back(s);
            }
        }
        // Closes the last turn's range, which docMEnd(maxTurns) reads.
        b.docMFirst[static_cast<size_t>(maxTurns) + 1] =
            static_cast<std::int32_t>(b.docMSteps.size());
    }
    return b;
}

}  // namespace zelvane::rules
