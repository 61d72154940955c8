// The level title workflow.
#include "progress/level_text_update_workflow.h"

#include <fmt/format.h>

#include "content/stream_data.h"
#include "platform/log.h"
#include "platform/render/canvas.h"
#include "progress/game_data.h"

namespace zelvane::progress {

using content::StreamData;

namespace {
// The text with "{0}" replaced; a text without it is kept as it is.
std::string fill(std::string format, const std::string& value) {
    const auto at = format.find("{0}");
    if (at != std::string::npos) format.replace(at, 3, value);
    return format;
}
}  // namespace

void LevelTextUpdateWorkflow::update() {
    if (displayedLevel_ == GameData::currentLevel) return;
    const GameMode mode = GameData::getCurrentMode();
    if (mode == GameMode::editor) {
        if (textLevel) textLevel->text = GameData::LastEditedLevel();
        return;
    }
    // One request per level: the answer may come later than this frame.
    displayedLevel_ = GameData::currentLevel;
    // A level file from outside the index has no number, nor a title of its own: asking would
    // load the whole index for nothing.
    if (GameData::currentLevel < 0) return;
    platform::Ref<LevelTextUpdateWorkflow> self(this);
    StreamData::GetLevel(GameData::currentLevel, mode)
        .then([self, mode](const std::optional<level::LevelData>& level) {
            if (!self || !level) return;
            if (self->textLevel) {
                self->textLevel->text = fill(StreamData::T("ui.chapter"), level->chapter) + "\n" +
                                        fill(StreamData::T("ui.level"), level->level);
            }
            if (self->chapterText && level->level == "01" && GameData::restartCount == 0 &&
                mode == GameMode::story) {
                const auto texts = StreamData::GetChapterTexts(mode, level->chapter);
                if (texts[0] && !texts[0]->empty()) {
                    if (self->move) self->move->setEnabled(false);
                    self->chapterText->Show(
                        *texts[0], texts[1].value_or(""),
                        [self, chapter = level->chapter, number = level->level] {
                            if (self) self->startPlay(chapter, number);
                        });
                    return;
                }
            }
            self->startPlay(level->chapter, level->level);
        })
        .catchError([](const platform::Error&) {
            // Logged by the content store.
        });
}

void LevelTextUpdateWorkflow::startPlay(const std::string& chapter, const std::string& level) {
    if (move) move->setEnabled(true);
    if (tipsText) tipsText->ChooseTip(chapter, level);
}

}  // namespace zelvane::progress
