// The player's notice of a progress store that failed.
#include "progress/store_problem_notice.h"

#include "platform/render/canvas.h"

namespace zelvane::progress {

void StoreProblemNotice::update() {
    const StoreProblem now = GameData::storeProblem();
    if (!text || (!first_ && now == shown_)) return;
    first_ = false;
    shown_ = now;
    text->text = GameData::storeProblemText(now);
}

}  // namespace zelvane::progress
