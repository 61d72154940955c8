// The level's dialog lines on GameRules: parsing at set-up, bubbles from the speech pool, and
// the loop-by-loop attachment of lines to walkers and echo tiles.
#include "engine/dialogs.h"

#include <algorithm>
#include <cctype>

#include "content/stream_data.h"
#include "engine/doc_m.h"
#include "engine/game_rules.h"
#include "platform/render/text_mesh.h"
#include "platform/render/tilemap.h"
#include "presentation/follow_hero.h"

namespace zelvane::engine {

using platform::GameObject;
using platform::Ref;

namespace {

// Turns the level's dialog texts into speech bubbles and decides who says each line.
// setUpDialogs() gathers the echo spots, parses the texts and makes one bubble per line, then
// calls updateDialogTexts(), which can be run again to match lines to speakers from the current
// turn count. The order of dialogLines and echoTargets carries meaning, as lines are handed out by
// position. showCapsuleReminder() borrows one of these bubbles or makes its own.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    // Only the text is lowered, so the prefix must be passed in lower case.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

std::string replaceAll(std::string s, std::string_view what, const std::string& with) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
    return s;
}

}  // namespace

// Just the start of the name counts: "Echo 2" is an echo, while an empty or unknown name falls to
// Doc.
DialogTalker GetTalker(std::string_view name) {
    if (startsWithNoCase(name, "doc2")) return DialogTalker::Doc2;
    if (startsWithNoCase(name, "echo")) return DialogTalker::Echo;
    return DialogTalker::Doc;
}

DialogLineData ParseDialogLine(std::string_view line, int globalTurnCount) {
    const size_t colon = line.find(':');
    const std::string_view name =
        colon == std::string_view::npos ? std::string_view{} : line.substr(0, colon);
    DialogLineData out;
    out.talker = GetTalker(name);
    std::string_view text = line;
    // Only a recognised doc2 or echo prefix is cut off. "Wait: look" belongs to Doc and keeps its
    // whole text, and so does "Doc: hello".
    if (out.talker != DialogTalker::Doc && colon != std::string_view::npos) {
        text = line.substr(colon + 1);
        // "echo: Look" reads as "Look": the space after the colon is the writer's, not the line's.
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    // The count is written in once, at parsing; later turns don't change the text.
    out.text = replaceAll(std::string(text), "{0}", std::to_string(globalTurnCount));
    return out;
}

// The result is empty without a pool or when the bubble has no FollowHero, so callers test it
// before use.
Ref<presentation::FollowHero> GameRules::createDialog(const DialogLineData& line) {
    if (!speechPool) return {};
    GameObject& bubble = speechPool->Spawn();
    if (auto* t = bubble.getComponentInChildren<platform::TextMesh>(true)) {
        t->text = line.text;
        t->color = line.talker == DialogTalker::Echo   ? echoTalkColor
                   : line.talker == DialogTalker::Doc2 ? doc2TalkColor
                                                       : docTalkColor;
    }
    return bubble.getComponent<presentation::FollowHero>();
}

// Prefers the character of the player's Move and falls back to the hero object. The result may be
// null, and playerId must be a valid index, as it isn't checked here.
GameObject* GameRules::heroSpeaker(int playerId) const {
    const auto i = static_cast<size_t>(playerId);
    if (const Move* m = heroMove[i].get(); m && m->character) return m->character.get();
    return hero[i].get();
}

void GameRules::setUpDialogs() {
    echoTargets.clear();
    if (tilemap) {
        const platform::BoundsInt b = tilemap->cellBounds();
        // Rows are scanned upwards and each from left to right. updateDialogTexts() walks the list
        // backwards and relies on this order to begin at the rightmost spot of the highest row.
        for (int y = b.position.y; y < b.max().y; ++y)
            for (int x = b.position.x; x < b.max().x; ++x) {
                const Vec3Int cell{x, y, 0};
                const platform::TileKind* tile = tilemap->getTile(cell);
                if (tile == nullptr || tile->name != "echo") continue;
                GameObject& spot = engine().createObject("Echo position");
                spot.transform().setPosition(tilemap->cellCenterWorld(cell));
                echoTargets.emplace_back(&spot);
            }
    }
    dialogLines.clear();
    for (const std::string& text : dialogTexts) {
        DialogLineData line = ParseDialogLine(text, globalTurnCount);
        line.speech = createDialog(line);
        if (presentation::FollowHero* f = line.speech.get()) {
            GameObject& bubble = f->gameObject();
            // The new parent is set without keeping the world position, so the position is noted
            // before and put back after.
            const Vec3 home = bubble.transform().position();
            bubble.setParent(dialogs.get(), false);
            bubble.transform().setPosition(home);
            bubble.transform().localScale = {1, 1, 1};
            f->target.reset();
        }
        dialogLines.push_back(std::move(line));
    }
    updateDialogTexts();
}

void GameRules::updateDialogTexts() {
    // Sets the speaker and moves the bubble there at once, keeping its own z. A null target only
    // clears the speaker and leaves the bubble where it is.
    auto attach = [](DialogLineData& line, GameObject* target) {
        presentation::FollowHero* f = line.speech.get();
        if (f == nullptr) return;
        f->target = target;
        if (target == nullptr) return;
        const Vec3 at = target->transform().position();
        const Vec3 own = f->transform().position();
        f->transform().setPosition({at.x, at.y, own.z});
    };
    // Doc M's lines on his instances, newest first.
    if (DocM* d = docM.get()) {
        std::vector<GameObject*> instances;
        for (auto it = d->docs.rbegin(); it != d->docs.rend(); ++it)
            if (PathFollower* f = it->get(); f && f->gameObject().activeInHierarchy())
                instances.push_back(&f->gameObject());
        size_t i = 0;
        for (DialogLineData& line : dialogLines) {
            if (line.talker != DialogTalker::Doc2) continue;
            if (i >= instances.size()) break;
            attach(line, instances[i++]);
        }
    }
    // Hero one's incarnations, newest echo first and the hero last; the echo spots from the
    // rightmost of the highest row.
    std::vector<GameObject*> heroes;
    if (GameObject* c = clones[0].get()) {
        const std::vector<GameObject*> echoes = c->children();
        for (auto it = echoes.rbegin(); it != echoes.rend(); ++it)
            if ((*it)->activeSelf() && (*it)->getComponent<PathFollower>()) heroes.push_back(*it);
    }
    if (GameObject* h = heroSpeaker(0)) heroes.push_back(h);
    std::vector<GameObject*> spots;
    for (auto it = echoTargets.rbegin(); it != echoTargets.rend(); ++it)
        if (it->get()) spots.push_back(it->get());
    // Whole loops only: 25 turns with 10 per loop give 2. A loop length of zero or less counts as
    // no loops and avoids the division.
    const int loops = turnBeforeLoop > 0 ? turnCount / turnBeforeLoop : 0;
    int i = 0;
    for (DialogLineData& line : dialogLines) {
        if (line.talker == DialogTalker::Doc2) continue;
        if (i >= loops) break;
        // Counted before any line can be skipped, so a line that finds no speaker still uses up
        // its loop.
        ++i;
        if (line.talker == DialogTalker::Echo) {
            if (spots.empty()) continue;
            attach(line, spots.front());
            spots.erase(spots.begin());
            // An echo line also uses up the walker of its loop, so the hero lines after it stay in
            // step.
            if (heroes.size() > 1) heroes.erase(heroes.begin() + 1);
        } else {
            // Speakers are taken from index 1 and the front entry is never used. With echoes A
            // then B, the list is B, A, hero: the first hero line goes to A, the second to the
            // hero, and then only B remains.
            if (heroes.size() < 2) continue;
            attach(line, heroes[1]);
            heroes.erase(heroes.begin() + 1);
        }
    }
    // A hero line whose loop was taken back has no one to say it any more.
    int j = 0;
    for (DialogLineData& line : dialogLines) {
        if (line.talker == DialogTalker::Doc2) continue;
        // Counts the lines as the pass above does, leaving out Doc2. With 2 loops and 3 such
        // lines, the third loses its speaker.
        if (j++ >= loops) attach(line, nullptr);
    }
}

void GameRules::showCapsuleReminder(int playerId) {
    const std::string text =
        content::StreamData::T(CAPSULES_LEFT_KEY, "Il reste des capsules à collecter");
    GameObject* bubble = nullptr;
    // The first active bubble is reused and its shown text overwritten; the line stored in
    // dialogLines stays as it was.
    if (GameObject* parent = dialogs.get())
        for (GameObject* d : parent->children())
            if (d->activeSelf()) {
                bubble = d;
                break;
            }
    if (bubble == nullptr) {
        // A level without lines still tells why its exit stays shut.
        DialogLineData line{DialogTalker::Doc, text, {}};
        Ref<presentation::FollowHero> f = createDialog(line);
        if (!f) return;
        bubble = &f->gameObject();
        // Placed under dialogs so that a later reminder finds this bubble, while active, instead
        // of making another.
        bubble->setParent(dialogs.get(), false);
        bubble->transform().localScale = {1, 1, 1};
    }
    if (auto* t = bubble->getComponentInChildren<platform::TextMesh>(true)) {
        t->text = text;
        // A borrowed bubble may still have the colour of an echo or Doc2 line.
        t->color = docTalkColor;
    }
    if (auto* f = bubble->getComponent<presentation::FollowHero>()) {
        GameObject* h = heroSpeaker(playerId);
        f->target = h;
        if (h) {
            const Vec3 at = h->transform().position();
            f->transform().setPosition({at.x, at.y, f->transform().position().z});
        }
    }
}

}  // namespace zelvane::engine
