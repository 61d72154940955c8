// What the play scene's level title workflow needs from the chapter introduction panel and
// the tips line; their drivers implement these.
#pragma once

#include <functional>
#include <string>

#include "platform/game_object.h"

namespace zelvane::content {

// The full-screen chapter introduction.
class ChapterTextPresenter : public platform::Component {
public:
    // Opens the panel with a title and a body of "speaker: text" paragraphs; `callback` runs
    // when the player closes it.
    virtual void Show(const std::string& chapterText, const std::string& subtext,
                      std::function<void()> callback) = 0;
};

// The line of advice shown in the first chapters.
class TipsPresenter : public platform::Component {
public:
    // Chooses the tips to watch for in this level (chapter and level numbers such as "01").
    virtual void ChooseTip(const std::string& chapterNumber, const std::string& levelNumber) = 0;
};

}  // namespace zelvane::content
