// The tile palette file.
#include "engine/level/palette.h"

#include <fmt/format.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/json_form.h"

namespace zelvane::level {

namespace jf = platform::json_form;
using Json = nlohmann::json;

namespace {

// Reads one entry of "tiles". An absent optional member leaves the TileKind default in place.
// Errors carry only the member's path; loadPalette catches them and puts the file name in front.
platform::TileKind readKind(const Json& entry, const std::string& path) {
    platform::TileKind kind;
    kind.name = jf::readString(jf::requireMember(entry, "name", path), jf::join(path, "name"));
    if (kind.name.empty()) throw platform::JsonFormError(jf::join(path, "name") + ": is empty");
    if (const Json* m = jf::findMember(entry, "color", path)) {
        const std::string where = jf::join(path, "color");
        const std::string text = jf::readString(*m, where);
        // The leading '#' is tested here as well, so a colour without it is refused whatever
        // fromHex accepts.
        if (text.empty() || text[0] != '#' || !platform::Color::fromHex(text.c_str(), kind.color))
            throw platform::JsonFormError(fmt::format(
                "{}: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"{}\"", where, text));
    }
    if (const Json* m = jf::findMember(entry, "collider", path))
        kind.collider = jf::readBool(*m, jf::join(path, "collider"));
    if (const Json* m = jf::findMember(entry, "sprite", path))
        kind.sprite.path = jf::readString(*m, jf::join(path, "sprite"));
    if (const Json* m = jf::findMember(entry, "variants", path)) {
        const std::string where = jf::join(path, "variants");
        jf::expectArray(*m, where);
        // File order is kept, and the index goes into the path so that an error points at the
        // faulty variant.
        for (size_t i = 0; i < m->size(); ++i) {
            platform::Sprite s;
            s.path = jf::readString((*m)[i], jf::index(where, i));
            kind.variants.push_back(std::move(s));
        }
    }
    if (const Json* m = jf::findMember(entry, "castsShadow", path))
        kind.castsShadow = jf::readBool(*m, jf::join(path, "castsShadow"));
    if (const Json* m = jf::findMember(entry, "shimmer", path)) {
        kind.shimmer = jf::readFloat(*m, jf::join(path, "shimmer"));
        // Both ends, 0 and 1, are accepted. Written as a negated range, the test also refuses NaN,
        // for which every comparison is false.
        if (!(kind.shimmer >= 0 && kind.shimmer <= 1))
            throw platform::JsonFormError(
                fmt::format("{}: expected a number from 0 to 1", jf::join(path, "shimmer")));
    }
    if (const Json* m = jf::findMember(entry, "blend", path)) {
        const std::string where = jf::join(path, "blend");
        const std::string text = jf::readString(*m, where);
        // The match is exact, so "Alpha" is refused rather than falling back to the default.
        if (text == "alpha")
            kind.blend = platform::BlendMode::Alpha;
        else if (text == "additive")
            kind.blend = platform::BlendMode::Additive;
        else
            throw platform::JsonFormError(
                fmt::format("{}: expected \"alpha\" or \"additive\", got \"{}\"", where, text));
    }
    return kind;
}

}  // namespace

// Works in two stages, JSON syntax first and then the form of the members, and failures of either
// kind leave as PaletteFormatError with the file name in front. The palette is built in a local,
// so a caller never gets a partly read one.
TilePalette loadPalette(std::string_view json, std::string_view fileName) {
    Json root;
    try {
        root = Json::parse(json.begin(), json.end());
    } catch (const Json::parse_error& e) {
        throw PaletteFormatError(fmt::format("{}: not valid JSON: {}", fileName, e.what()));
    }
    try {
        TilePalette out;
        jf::expectObject(root, "");
        if (const Json* m = jf::findMember(root, "edgeShadow", ""))
            out.edgeShadow.path = jf::readString(*m, "edgeShadow");
        const Json& tiles = jf::expectArray(jf::requireMember(root, "tiles", ""), "tiles");
        std::set<std::string, std::less<>> names;
        for (size_t i = 0; i < tiles.size(); ++i) {
            const std::string path = jf::index("tiles", i);
            platform::TileKind kind = readKind(tiles[i], path);
            // A name used by entries 0 and 2 is refused at entry 2. Since findKind returns the
            // first match, a later kind with the same name could never be reached.
            if (!names.insert(kind.name).second)
                throw platform::JsonFormError(fmt::format(
                    "{}.name: \"{}\" is already the name of another kind", path, kind.name));
            // The set holds its own copy of the name, so the kind can be moved from here. It is
            // shared as const, so holders of the reference cannot change it for one another.
            out.kinds.push_back(std::make_shared<const platform::TileKind>(std::move(kind)));
        }
        return out;
    } catch (const platform::JsonFormError& e) {
        throw PaletteFormatError(fmt::format("{}: {}", fileName, e.what()));
    }
}

// A linear search with an exact, case-sensitive comparison; null entries are skipped. updateMap
// calls it once per type name, not once per tile.
platform::TileKindRef findKind(const Palette& palette, std::string_view name) {
    for (const auto& k : palette)
        if (k && k->name == name) return k;
    return nullptr;
}

}  // namespace zelvane::level
