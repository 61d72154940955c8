// A fingerprint of what the rules decide at a moment of play: where every walker stands and
// faces, which doors are shut, which pickups are gone, the counters and the outcome. Two runs
// that agree on it agree on the game; it ignores everything that is only drawn (bodies between
// cells, colours, animations' progress).
//
// The mix is FNV-1a over fixed-width integers in a fixed order, so the same position hashes
// the same in every run, build and platform (no pointers, no std::hash).
#pragma once

#include <cstdint>
#include <string>

namespace zelvane::engine {

class GameRules;

// FNV-1a (64 bits) over integers, each fed as its four bytes, low byte first.
class StateHasher {
public:
    void add(std::int64_t value);
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// The hash of the rules' state: turn count, outcome and the turn it came in, keys taken and
// capsules left; each hero's cell, facing and whether it is out; each player's echoes and then
// Doc M's instances (oldest first: active or not, cell, facing, turn of their recording); each
// door (shut, open, jammed) and each capsule and key (taken or not), in the level's order; the
// pad a hero is passing through this turn.
std::uint64_t stateHash(const GameRules& rules);

// Sixteen lower-case hexadecimal digits.
std::string hashText(std::uint64_t hash);

}  // namespace zelvane::engine
