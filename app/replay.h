// The move-string replay as the program's headless runs use it (the replay itself lives with
// the turn engine, engine/move_replay.h, so that the editor can play a solution too).
#pragma once

#include "app/options.h"
#include "engine/move_replay.h"

namespace zelvane::app {

using engine::EXIT_NOT_STORED;
using engine::keyFor;
using engine::MoveReplay;
using engine::parseMoves;
using engine::readyForInput;
static_assert(EXIT_NOT_STORED == EXIT_IO_ERROR, "a result not stored is a failed write");

}  // namespace zelvane::app
