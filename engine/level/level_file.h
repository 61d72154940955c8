// Level files: one JSON object whose members are LevelData's, by name and in declaration
// order (see level_data.h), in the engine serialiser's form: positions {"x","y","z"} floats,
// bounds {"m_Position","m_Size"} integer triples, flags and orientations as integers, unset
// texts "" and unset lists [].
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/level/level_data.h"

namespace zelvane::level {

// A level file that cannot be read; the message names the file and the problem, e.g.
// "Levels/story/x.json: member \"tiles\" must be an array of integers".
class LevelFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest level file the game reads (16 MiB): a grid of the largest size, written
// indented as the editor does, takes about 13 MiB.
constexpr std::size_t MAX_LEVEL_FILE_BYTES = std::size_t{16} << 20;

// Parses a level file (any whitespace; a UTF-8 byte order mark is skipped). A missing member
// keeps its LevelData default, unknown members are ignored, and the last of duplicate members
// wins. Lists and docM are always present afterwards. "path" and "id" are taken as written
// (the content store replaces them). Throws LevelFormatError on anything else: invalid JSON,
// a value of the wrong type, an integer outside 32 bits, a position coordinate beyond
// ±CELL_LIMIT, bounds larger than the grid limit or a list longer than its cell count
// (tile_check.h; refused as soon as they are read, before the lists grow), a Doc M route
// longer than MAX_ROUTE_STEPS turns (doc_m_route.h). Never returns a partly read level.
LevelData parseLevel(std::string_view json, std::string_view fileName);

// The file text of a level: every member, in order; indented (4 spaces, one member or element
// per line, as the editor saves) or compact. Floats in their shortest form; an absent docM is
// written as an empty route.
std::string writeLevel(const LevelData& data, bool indented);

}  // namespace zelvane::level
