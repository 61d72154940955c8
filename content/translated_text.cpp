// TranslatedText.
#include "content/translated_text.h"

#include "content/stream_data.h"
#include "platform/render/canvas.h"
#include "platform/render/text_mesh.h"

namespace zelvane::content {

// Looks the key up once through StreamData::T, so the translations must be loaded before it runs;
// a key without text shows itself.
void TranslatedText::start() {
    const std::string text = StreamData::T(id);
    if (auto* ui = gameObject().getComponent<platform::UIText>()) ui->text = text;
    if (auto* mesh = gameObject().getComponent<platform::TextMesh>()) mesh->text = text;
}

}  // namespace zelvane::content
