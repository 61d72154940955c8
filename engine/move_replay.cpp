// Move-string replay.
#include "engine/move_replay.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/game_rules.h"
#include "engine/state_hash.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render/tilemap.h"
#include "progress/game_data.h"

namespace zelvane::engine {

using platform::Key;

namespace {

// A press this long without a turn starting means the turn cannot start (a hero missing a
// move, a frozen hero): the replay stops there.
constexpr int STALL_FRAMES = 600;
// A level that has not started after this many frames never will (it failed to set up).
constexpr int START_FRAMES = 1200;

}  // namespace

Key keyFor(char move, int hero, int heroes) {
    if (heroes < 2 || hero == 1) {
        switch (move) {
            case 'U':
                return Key::Up;
            case 'R':
                return Key::Right;
            case 'D':
                return Key::Down;
            case 'L':
                return Key::Left;
            default:
                return heroes < 2 ? Key::Space : Key::Return;
        }
    }
    switch (move) {
        case 'U':
            return Key::W;
        case 'R':
            return Key::D;
        case 'D':
            return Key::S;
        case 'L':
            return Key::A;
        default:
            return Key::Space;
    }
}

bool readyForInput(const Move& m, double now) {
    if (m.freeze) return false;
    return m.lastTurnTime < 0 || (now - m.lastTurnTime) / progress::GameData::turnDuration >= 1;
}

GameRules* MoveReplay::rules(platform::Engine& e) const {
    if (!rules_) {
        auto found = e.scene().findComponents<GameRules>(true);
        if (!found.empty()) rules_ = found.front();
    }
    return rules_.get();
}

std::optional<std::string> parseMoves(std::string_view text, std::string& error) {
    std::string out;
    for (char c : text) {
        if (c == ' ' || c == '\t') continue;
        if (c != 'U' && c != 'R' && c != 'D' && c != 'L' && c != 'W' && c != 'Z') {
            // A byte that would garble the terminal is shown by its code.
            const auto byte = static_cast<unsigned char>(c);
            const std::string shown =
                byte < 0x20 || byte >= 0x7f ? fmt::format("\\x{:02x}", byte) : std::string(1, c);
            error = fmt::format("'{}' is not a move (moves are U, R, D, L, W and Z)", shown);
            return std::nullopt;
        }
        out += c;
    }
    return out;
}

void MoveReplay::feed(platform::Engine& e, float step) {
    if (done_) return;
    GameRules* rules = this->rules(e);
    if (rules == nullptr || !rules->Started()) {
        if (++waitingFrames_ > START_FRAMES) {
            neverStarted_ = true;
            finish();
        }
        return;
    }
    if (!configured_) {
        configured_ = true;
        const bool undos =
            moves_[0].find('Z') != std::string::npos || moves_[1].find('Z') != std::string::npos;
        if (stepping_ == Stepping::Fast && !undos) rules->keepUndoHistory = false;
    }
    if (hashes_ && !hooked_) {
        hooked_ = true;
        // Called by the rules themselves, so the pointer is alive; the list outlives either.
        std::weak_ptr<HashLog> log = hashes_;
        rules->afterChecks = [log, rules] {
            if (auto l = log.lock(); l && !l->closed)
                l->list.push_back({rules->turnCount, stateHash(*rules)});
        };
    }
    platform::Input& in = e.input();
    const size_t total = std::max(moves_[0].size(), moves_[1].size());

    if (undoHeld_) {
        // Z was down for one frame: released, and the next move comes.
        in.keyUp(Key::Z);
        undoHeld_ = false;
        ++next_;
        return;
    }
    // A chapter introduction in front of the level is closed as a player closes it: Return
    // pressed and released, again until it has gone (and released before any move).
    const bool blocked = rules->menuOpen && rules->menuOpen();
    if (blocked && holding_) {
        // Opened while a move was held: that move is pressed again once it has gone.
        for (int& k : heldKey_)
            if (k >= 0) {
                in.keyUp(static_cast<Key>(k));
                k = -1;
            }
        holding_ = false;
        return;
    }
    if (textKeyDown_ || blocked) {
        if (textKeyDown_)
            in.keyUp(Key::Return);
        else
            in.keyDown(Key::Return);
        textKeyDown_ = !textKeyDown_;
        return;
    }
    // Hero two's string counts only where there is a hero two.
    auto isUndo = [this, rules](size_t i) {
        return (i < moves_[0].size() && moves_[0][i] == 'Z') ||
               (rules->playerCount > 1 && i < moves_[1].size() && moves_[1][i] == 'Z');
    };
    // A Z after a loss takes the losing turn back; otherwise the end of the level ends the replay.
    const bool undoNext = !holding_ && next_ < total && isUndo(next_);
    if (rules->IsOver() && !(rules->IsLost() && undoNext)) {
        finish();
        return;
    }
    if (undoNext) {
        // Once the last turn's checks have run (or it was lost), like a player between turns.
        if (rules->nextTurnTime == GameRules::NO_TURN || rules->IsLost()) {
            in.keyDown(Key::Z);
            undoHeld_ = true;
        }
        return;
    }
    if (holding_) {
        if (rules->turnCount > turnAtPress_ || ++heldFrames_ > STALL_FRAMES) {
            for (int& k : heldKey_)
                if (k >= 0) {
                    in.keyUp(static_cast<Key>(k));
                    k = -1;
                }
            holding_ = false;
            if (heldFrames_ > STALL_FRAMES) finish();
            ++next_;
            nextPressAt_ = e.clock().now() + pause_;
        }
        return;
    }
    if (next_ >= total) {
        // After the last move: until that turn's checks have run.
        if (rules->nextTurnTime == GameRules::NO_TURN) finish();
        return;
    }
    const double nextNow = e.clock().now() + step;
    if (nextNow < nextPressAt_) return;
    for (int p = 0; p < rules->playerCount; ++p) {
        const Move* m = rules->heroMove[static_cast<size_t>(p)].get();
        if (m == nullptr || rules->finished[static_cast<size_t>(p)]) continue;
        if (!readyForInput(*m, nextNow)) return;  // both heroes press together
    }
    for (int p = 0; p < rules->playerCount; ++p) {
        const std::string& mine = moves_[static_cast<size_t>(p)];
        if (next_ >= mine.size() || rules->finished[static_cast<size_t>(p)]) continue;
        const Key k = keyFor(mine[next_], p, rules->playerCount);
        in.keyDown(k);
        heldKey_[static_cast<size_t>(p)] = static_cast<int>(k);
    }
    holding_ = true;
    heldFrames_ = 0;
    turnAtPress_ = rules->turnCount;
}

void MoveReplay::finish() {
    done_ = true;
    if (hashes_) hashes_->closed = true;  // what the rules do afterwards is not the replay's
}

int MoveReplay::run(platform::Engine& e, Stepping stepping, int frameLimit) {
    const float step = stepOf(stepping);
    setStepping(stepping);
    int frames = 0;
    for (; frames < frameLimit && !done_; ++frames) {
        e.input().newFrame();
        feed(e, step);
        e.runFrame(step);
    }
    return frames;
}

MoveReplay::Outcome MoveReplay::outcome(platform::Engine& e) const {
    const GameRules* rules = this->rules(e);
    if (rules != nullptr && rules->IsWon()) return Outcome::Won;
    if (rules != nullptr && rules->IsLost()) return Outcome::Lost;
    return Outcome::Playing;
}

int MoveReplay::exitStatus(platform::Engine& e) const {
    if (neverStarted_) return 65;  // the level's data could not be set up
    const bool stored = progress::GameData::resultStored();
    switch (outcome(e)) {
        case Outcome::Won:
            return stored ? 0 : EXIT_NOT_STORED;
        case Outcome::Lost:
            return stored ? 1 : EXIT_NOT_STORED;
        case Outcome::Playing:
            return 2;
    }
    return 2;
}

std::string MoveReplay::report(platform::Engine& e) const {
    const GameRules* rules = this->rules(e);
    const char* names[] = {"won", "lost", "playing"};
    std::string heroes, spotter;
    std::array<int, 2> echoes{0, 0};
    int turns = 0, keys = 0, remaining = 0;
    if (rules != nullptr) {
        // The turn of the win or loss (turns played after a win do not count).
        turns = rules->endTurn >= 0 ? rules->endTurn : rules->turnCount;
        const SpotterInfo& s = rules->lastSpotter;
        const char* ruleNames[] = {"none", "met", "swapped", "seen"};
        const char* rule = ruleNames[static_cast<int>(s.rule)];
        if (rules->IsLost() && s.kind == SpotterInfo::Kind::Echo)
            spotter = fmt::format(
                ", \"spotter\": {{\"kind\": \"echo\", \"player\": {}, \"index\": {}, \"rule\": "
                "\"{}\"}}",
                s.player, s.index, rule);
        else if (rules->IsLost() && s.kind == SpotterInfo::Kind::DocM)
            spotter = fmt::format(
                ", \"spotter\": {{\"kind\": \"docm\", \"index\": {}, \"rule\": \"{}\"}}", s.index,
                rule);
        keys = rules->KeysTaken();
        remaining = rules->remainingCollectibles();
        for (int p = 0; p < rules->playerCount; ++p) {
            if (const Move* m = rules->heroMove[static_cast<size_t>(p)].get()) {
                const platform::Vec3Int c = rules->cellOf(m->EndPosition());
                heroes += fmt::format("{}[{}, {}]", heroes.empty() ? "" : ", ", c.x, c.y);
            }
            if (const platform::GameObject* parent = rules->clones[static_cast<size_t>(p)].get())
                echoes[static_cast<size_t>(p)] = static_cast<int>(parent->childCount());
        }
    }
    return fmt::format(
        "{{\"outcome\": \"{}\", \"turns\": {}, \"heroes\": [{}], \"keysTaken\": {}, "
        "\"remainingCollectibles\": {}, \"echoes\": [{}, {}]{}}}",
        neverStarted_ ? "not started" : names[static_cast<int>(outcome(e))], turns, heroes, keys,
        remaining, echoes[0], echoes[1], spotter);
}

}  // namespace zelvane::engine
