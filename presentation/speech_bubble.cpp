// The bubble picture (ui/speech_bubble.svg, 128 x 64) has its rounded body in rows 15..62 from
// the bottom and its tail's tip at (30, 2): the body is placed so that the tip sits over the
// walker, and the text is centred in the rounded part.
#include "presentation/speech_bubble.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_layout.h"
#include "platform/render/text_mesh.h"
#include "presentation/follow_hero.h"

namespace zelvane::presentation {

using platform::Vec2;
using platform::Vec3;

namespace {
constexpr float TIP_X = 30.0f / 128, TIP_Y = 2.0f / 64;    // the tail's tip in the picture
constexpr float BODY = 47.0f / 64, BODY_MID = 38.5f / 64;  // the rounded part's height, centre
constexpr float MEASURE_PPU = 100;  // pixels per world unit the text is measured at
}  // namespace

Vec2 SpeechBubble::size() const {
    const platform::TextMesh* t = label.get();
    if (t == nullptr || t->text.empty()) return {0, 0};
    const float px = t->characterSize * static_cast<float>(t->fontSize) / 24.0f * MEASURE_PPU;
    const float wrap = t->wrapWidth > 0 ? t->wrapWidth * MEASURE_PPU : 0;
    const Vec2 text = platform::modelTextSize(t->text, px, t->bold, wrap) * (1 / MEASURE_PPU);
    const float w = text.x + 2 * PADDING;
    return {w, (text.y + 2 * PADDING) / BODY};
}

Vec2 SpeechBubble::place(Vec2 anchor, Vec2 size, Vec2 viewMin, Vec2 viewMax) {
    // The box the picture covers when its tip is at `tip`.
    const Vec2 lo{anchor.x - TIP_X * size.x, anchor.y - TIP_Y * size.y};
    auto shift = [](float low, float extent, float min, float max) {
        const float room = max - min;
        if (extent >= room) return min + (room - extent) / 2 - low;  // too big: centred
        if (low < min) return min - low;
        if (low + extent > max) return max - (low + extent);
        return 0.0f;
    };
    const float dx = shift(lo.x, size.x, viewMin.x + MARGIN, viewMax.x - MARGIN);
    const float dy = shift(lo.y, size.y, viewMin.y + MARGIN, viewMax.y - MARGIN);
    return {anchor.x + dx, anchor.y + dy};
}

void SpeechBubble::layout() {
    platform::GameObject* b = body.get();
    if (b == nullptr) return;
    const FollowHero* f = follower.get();
    const platform::GameObject* target = f ? f->target.get() : nullptr;
    const bool shown =
        target != nullptr && target->activeInHierarchy() && label && !label->text.empty();
    if (b->activeSelf() != shown) b->setActive(shown);
    if (!shown) return;
    label->wrapWidth = WRAP_WIDTH;
    const Vec2 s = size();
    const Vec3 at = transform().position();
    Vec2 tip{at.x, at.y + LIFT};
    if (platform::Camera* cam = platform::Camera::main(engine())) {
        const Vec3 c = cam->transform().position();
        const float h = cam->orthographicSize, w = h * cam->aspect();
        tip = place(tip, s, {c.x - w, c.y - h}, {c.x + w, c.y + h});
    }
    b->transform().setPosition({tip.x, tip.y, at.z});
    if (auto* p = picture.get()) {
        p->sprite.size = s;
        p->sprite.pivot = {TIP_X, TIP_Y};
    }
    label->transform().localPosition = {(0.5f - TIP_X) * s.x, (BODY_MID - TIP_Y) * s.y, -0.01f};
}

}  // namespace zelvane::presentation
