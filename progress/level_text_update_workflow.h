// LevelTextUpdateWorkflow: the play scene's level title ("Chapter 01" / "Level 03", or the
// edited file's name in the editor), and the start of play: before the first level of a
// story chapter it shows the chapter's introduction and keeps the hero still until the
// player closes it.
#pragma once

#include "content/text_presenters.h"
#include "platform/game_object.h"
#include "platform/object.h"

namespace zelvane::platform {
class UIText;
}

namespace zelvane::progress {

class LevelTextUpdateWorkflow final : public platform::Component {
public:
    // Scene settings.
    platform::Ref<platform::UIText> textLevel;
    // The hero movement, switched off while the introduction shows.
    platform::Ref<platform::Component> move;
    platform::Ref<content::ChapterTextPresenter> chapterText;  // may be unset
    platform::Ref<content::TipsPresenter> tipsText;            // may be unset

protected:
    // Once per level shown (every frame in the editor): title, introduction, start of play.
    void update() override;

private:
    void startPlay(const std::string& chapter, const std::string& level);
    int displayedLevel_ = -2;
};

}  // namespace zelvane::progress
