// The route record carried by the level's Doc M object. updateMap gives it the level's
// (mapped) route and fromMap reads it back; the game's DocM behaviour derives from it.
#pragma once

#include "engine/level/level_data.h"
#include "platform/game_object.h"

namespace zelvane::level {

class DocMRecord : public platform::Component {
public:
    DocMRecord() = default;
    explicit DocMRecord(DocMData route) : data(std::move(route)) {}

    DocMData data;  // empty lists and offset 0 until a level sets it
};

}  // namespace zelvane::level
