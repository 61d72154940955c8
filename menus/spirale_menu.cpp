// The spiral selector's layout, wheel, taps and transitions.
#include "menus/spirale_menu.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "content/stream_data.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics2d.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/line_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/render/ui_button.h"
#include "presentation/animation/animations.h"
#include "presentation/animation/easing.h"

namespace zelvane::menus {

using namespace platform;
namespace Animations = animation::Animations;

namespace {
// Lays copies of the entries along a spiral whose radius grows with the fourth power of the
// distance, and turns them with a physics wheel. Each update reads the wheel's angle, eases a
// resting wheel to an entry and derives `offset`, from which the circles and then the line are
// placed. Taps and turnBy() set `rotateTo`, which the next update eases towards. AnimateShow and
// AnimateHide drive `transitionAnimationProgress`, which reveals the circles, fades the titles and
// line, and holds back taps until the chooser is fully shown.
constexpr float PI = 3.14159265358979f;
constexpr float HELD_DRAG = 10;  // an angular drag this high means a finger holds the wheel
constexpr float TITLE_DELAY_MS = 150;
constexpr float HALO_REACH = 2;           // world units around the halo that count as on it
constexpr double TRIGGER_TAP = 1.0;       // seconds a press on the halo may last
constexpr double ROTATE_TAP = 0.4;        // seconds a press elsewhere may last
constexpr float MIN_LABEL_SCALE = 0.22f;  // circle scales below which a text is unreadable
constexpr float MIN_SCORE_SCALE = 0.4f;

// Unity's LerpAngle: along the shortest way.
float lerpAngle(float a, float b, float t) {
    // From 350 to 10 the difference is -340, which becomes +20, so the wheel goes on to 370
    // instead of turning back. The result is not wrapped to 0..360.
    float delta = std::fmod(b - a, 360.0f);
    if (delta < 0) delta += 360;
    if (delta > 180) delta -= 360;
    return a + delta * clamp01(t);
}
float angleDistance(float a, float b) {
    // 359 and 1 differ by 358, which is returned as 2.
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180 ? 360 - d : d;
}
float fourth(float x) {
    const float x2 = x * x;
    return x2 * x2;
}
Color grey(float v, float alpha) {
    const float c = std::min(1.0f, std::max(0.0f, v));
    return {c, c, c, alpha};
}
// Searching backwards from position 0 can match just at the start, so the rest of the string is
// not scanned.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

// An "unlock." action counts as locked for the sprite and title, yet it is not empty, so
// TriggerSelectedEntry() still passes it on.
bool SpiraleMenu::IsActionLocked(const std::optional<std::string>& action) {
    return !action || action->empty() || startsWith(*action, "unlock.");
}

float SpiraleMenu::scaleFactor(float p) { return fourth(p); }

// `t` is the place along the spiral, `S` the place where the radius reaches RADIUS, and `N` the
// places in one turn. Turns start at the top and run clockwise: with N = 4 and no global offset, t
// = 5 is a quarter turn past the top, on the right.
Vec3 SpiraleMenu::posFromI(float t, float S, float N, float z, float globalOffset) {
    const float f = fourth(t / S);
    const float theta = globalOffset + (std::fmod(t, N) / N) * (-2 * PI) + PI / 2;
    return {f * RADIUS * std::cos(theta), f * RADIUS * std::sin(theta), z};
}

Vec3 SpiraleMenu::randomize(Vec3 v, float amplitude) {
    Random& r = engine().random();
    const float r1 = r.value(), r2 = r.value();
    // Moves x and y by at most a tenth of the amplitude either way and leaves the depth alone.
    return {v.x + (r1 - 0.5f) * 0.2f * amplitude, v.y + (r2 - 0.5f) * 0.2f * amplitude, v.z};
}

Camera* SpiraleMenu::camera() const {
    if (Camera* c = mainCamera.get()) return c;
    return Camera::main(engine());
}

float SpiraleMenu::wheelAngle() const { return wheel ? wheel->rotation() : 0.0f; }

void SpiraleMenu::setWheelAngle(float degrees) {
    if (Rigidbody2D* w = wheel.get()) w->setRotation(degrees);
}

// A held wheel counts as rotating even when it stands still, so the easing towards an entry does
// not fight the finger.
bool SpiraleMenu::isRotating() const {
    const Rigidbody2D* w = wheel.get();
    if (w == nullptr) return false;
    return std::fabs(w->angularVelocity()) >= freewheelTreeshold || w->angularDrag() >= HELD_DRAG;
}

// This is where posFromI() puts t = S: S is a whole number of turns, so the angle is back at the
// top and the radius is RADIUS.
Vec2 SpiraleMenu::haloPosition() const {
    const Vec3 local{RADIUS * std::cos(PI / 2 + globalOffset),
                     RADIUS * std::sin(PI / 2 + globalOffset), 0};
    const Vec3 w = transform().transformPoint(local);
    return {w.x, w.y};
}

void SpiraleMenu::awake() {
    // The halo and titles start transparent, and update() raises them as the chooser comes into
    // view.
    if (SpriteRenderer* h = halo.get()) {
        h->transform().localScale = {circleScale, circleScale, 1};
        const Vec2 p = haloPosition();
        h->transform().setPosition({p.x, p.y, h->transform().position().z});
        h->color.a = 0;
    }
    if (UIText* d = dynamicTitle.get()) d->color.a = 0;
    if (UIText* t = topTitle.get()) {
        t->text = menuTitle;
        t->color.a = 0;
    }
}

void SpiraleMenu::onDisable() {
    // The titles live on the canvas: a hidden chooser's titles go with it.
    if (UIText* d = dynamicTitle.get()) d->color.a = 0;
    if (UIText* t = topTitle.get()) t->color.a = 0;
}

void SpiraleMenu::update() {
    // This goes first because it computes the `offset` that UdpateSpiral() reads.
    UpdateCirclesPositions();
    UpdateOnDoubleTap();
    UdpateSpiral();
    // The titles stay hidden for the first half of the transition: progress 0.5 gives 0, and 0.75
    // gives 0.5.
    const float h = std::max(0.0f, 2 * transitionAnimationProgress - 1);
    if (UIText* d = dynamicTitle.get()) d->color.a = h;
    if (UIText* t = topTitle.get()) {
        t->text = menuTitle;
        t->color.a = h;
    }
}

void SpiraleMenu::SetEntries(std::vector<MenuEntry> list) {
    entries = std::move(list);
    RecalculateCircles();
}

void SpiraleMenu::RecalculateCircles() {
    // With an empty list the old circles are kept, but UpdateCirclesPositions() switches them off.
    if (entries.empty()) return;
    for (Circle& c : circles_)
        if (GameObject* o = c.object.get()) engine().destroyImmediate(*o);
    circles_.clear();
    const size_t n = std::max<size_t>(1, entries.size());
    // Five entries with one small and one big repetition make 15 circles, and circles 2, 7 and 12
    // show the same entry.
    const size_t count = n * static_cast<size_t>(1 + repetitionsSmall + repetitionsBig);
    circles_.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const MenuEntry& e = entries[i % n];
        GameObject& o = engine().instantiate(circleTemplate, &gameObject());
        Circle c;
        c.object = &o;
        // The order of texts in the template matters: the first is the label, the second the
        // score.
        const auto texts = o.getComponentsInChildren<TextMesh>(true);
        if (!texts.empty()) c.text = texts[0];
        if (texts.size() > 1) c.score = texts[1];
        c.sprite = o.getComponentInChildren<SpriteRenderer>(true);
        if (TextMesh* t = c.text.get()) t->text = e.label.value_or("");
        if (TextMesh* t = c.score.get()) t->text = e.score.value_or("");
        if (IsActionLocked(e.action) && c.sprite && !disabledSprite.empty())
            c.sprite->sprite = disabledSprite;
        circles_.push_back(std::move(c));
    }
    // A pending target was worked out for the old number of entries. The new circles are then laid
    // out at once, without waiting for the next update.
    rotateTo.reset();
    UpdateCirclesPositions();
    UdpateSpiral();
}

int SpiraleMenu::getSelectedEntryIndex() const {
    if (entries.empty()) return -1;
    const auto n = static_cast<long long>(entries.size());
    // With 8 entries, a wheel at 90 degrees gives -2, hence entry 2. The remainder below brings a
    // full turn back to entry 0.
    const float fresh = wheelAngle() * static_cast<float>(n) / -360.0f;
    const auto nearest = static_cast<long long>(std::nearbyint(std::fabs(fresh)));
    return static_cast<int>(nearest % n);
}

MenuEntry SpiraleMenu::getSelectedEntry() const {
    const int i = getSelectedEntryIndex();
    return i < 0 ? MenuEntry::Empty() : entries[static_cast<size_t>(i)];
}

void SpiraleMenu::SetSelectedEntry(int index) {
    if (entries.empty()) return;
    const int n = static_cast<int>(entries.size());
    // A target or spin left over would carry the wheel away from the chosen entry.
    rotateTo.reset();
    if (Rigidbody2D* w = wheel.get()) w->setAngularVelocity(0);
    // The division is in whole degrees: entry 1 of 7 lands on 51, and the resting wheel then eases
    // to 51.43.
    setWheelAngle(static_cast<float>(index * 360 / n));
}

void SpiraleMenu::TriggerSelectedEntry() {
    const MenuEntry e = getSelectedEntry();
    if (e.action && !e.action->empty() && onActionTrigger) onActionTrigger(*e.action);
}

void SpiraleMenu::turnBy(int steps) {
    if (entries.empty()) return;
    const int n = static_cast<int>(entries.size());
    int from = getSelectedEntryIndex();
    // Steps count from the pending target, not from where the wheel is now, so quick presses add
    // up: with 8 entries and a target of 90, one more step aims at 135.
    if (rotateTo) from = static_cast<int>(std::lround(*rotateTo * n / 360.0f)) % n;
    // The second remainder handles steps below zero: one step back from entry 0 of 8 gives 7.
    const int to = ((from + steps) % n + n) % n;
    if (Rigidbody2D* w = wheel.get()) w->setAngularVelocity(0);
    rotateTo = std::fmod(static_cast<float>(to) * 360.0f / static_cast<float>(n), 360.0f);
}

void SpiraleMenu::AnimateShow(std::function<void()> onVisible) {
    Ref<SpiraleMenu> self(this);
    // The handle is kept so that AnimateHide() can call off a show that has not begun.
    pendingShow_ = Animations::setTimeout(
        *this,
        [self, onVisible = std::move(onVisible)] {
            SpiraleMenu* s = self.get();
            if (s == nullptr) return;
            s->pendingShow_.reset();
            // Stops animations still running on this chooser, such as a hide, which would write
            // the same progress value.
            Animations::StopAll(*s);
            s->showing = true;
            // The flag is shared by the calls of the animation, so onVisible runs once even if the
            // end value arrives more than once.
            auto done = std::make_shared<bool>(false);
            Animations::AnimateOverTime01(*s, 0.6f, [self, onVisible, done](float i) {
                SpiraleMenu* m = self.get();
                if (m == nullptr) return;
                m->transitionAnimationProgress = animation::Easing::circOutIn(i);
                if (i >= 1 && !*done) {
                    *done = true;
                    if (onVisible) onVisible();
                }
            });
        },
        0.3f);
}

void SpiraleMenu::AnimateHide(std::function<void()> onHidden) {
    // A show still waiting for its frame would start after this hide, stop it and bring the
    // chooser back over the next one: it is called off.
    if (pendingShow_) {
        engine().stopRoutine(*pendingShow_);
        pendingShow_.reset();
    }
    // A chooser that is not fully shown gets no hide animation: the callback runs before
    // AnimateHide() returns. Callers must be ready for it both at once and later.
    if (transitionAnimationProgress < 1) {
        if (onHidden) onHidden();
        return;
    }
    // Also changes the order in which UpdateCirclesPositions() hides the circles.
    showing = false;
    Ref<SpiraleMenu> self(this);
    auto done = std::make_shared<bool>(false);
    Animations::AnimateOverTime01(
        *this, 0.3f, [self, onHidden = std::move(onHidden), done](float i) {
            SpiraleMenu* m = self.get();
            if (m == nullptr) return;
            m->transitionAnimationProgress = animation::Easing::circOutIn(1 - i);
            if (i >= 1 && !*done) {
                *done = true;
                if (onHidden) onHidden();
            }
        });
}

std::string SpiraleMenu::titleFor(const MenuEntry& e) const {
    if (IsActionLocked(e.action) && !entries.empty()) {
        // The locked text is picked by the scene object's name, so renaming the object changes the
        // title shown.
        const std::string& name = gameObject().name();
        if (name.find("Chapter") != std::string::npos)
            return content::StreamData::T("mode.chapterLocked");
        if (name.find("Levels") != std::string::npos)
            return content::StreamData::T("mode.levelLocked");
        if (name.find("Challenges") != std::string::npos)
            return content::StreamData::T("mode.challengeLocked");
    }
    return e.titleLabel.value_or("");
}

void SpiraleMenu::updateTitle() {
    // The selection is read when the delay ends, so an entry passed over in the meantime does not
    // appear.
    if (UIText* d = dynamicTitle.get()) d->text = titleFor(getSelectedEntry());
}

void SpiraleMenu::UpdateCirclesPositions() {
    const size_t nEntries = entries.size();
    const float n = static_cast<float>(std::max<size_t>(1, nEntries));
    const float dt = engine().clock().deltaTime();
    Rigidbody2D* w = wheel.get();
    const float a = wheelAngle();
    float haloTarget = 0;
    if (isRotating()) {
        // A finger on the wheel takes over from any eased turn.
        if (w && w->angularDrag() >= HELD_DRAG) rotateTo.reset();
    } else {
        // Stops the slow spin left below the freewheel threshold, so that the easing alone moves
        // the wheel.
        if (w) w->setAngularVelocity(0);
        // Without a target the nearest entry is used: with 8 entries, 100 degrees gives -2.22,
        // rounded to -2, and so 90 degrees.
        const float target = rotateTo ? *rotateTo : std::nearbyint(a * n / -360.0f) * -360.0f / n;
        // lerpAngle() clamps the step, so a long frame lands on the target and does not overshoot
        // it.
        setWheelAngle(lerpAngle(a, target, 8 * dt));
        haloTarget = transitionAnimationProgress >= 1 && nEntries > 0 ? 1.0f : 0.0f;
    }
    haloAlpha_ = lerp(haloAlpha_, haloTarget, 16 * dt);
    if (SpriteRenderer* h = halo.get()) h->color.a = haloAlpha_;

    // Until the delayed change arrives, each update schedules another one; the repeats do no more
    // than write the current title again.
    if (UIText* d = dynamicTitle.get(); d && d->text != titleFor(getSelectedEntry())) {
        Ref<SpiraleMenu> self(this);
        Animations::setTimeout(
            *this,
            [self] {
                if (self) self->updateTitle();
            },
            TITLE_DELAY_MS);
    }

    // Taken after the wheel has moved, so the circles match this frame's angle. With 8 entries, 90
    // degrees gives -2, which puts circle S + 2, a copy of entry 2, on the halo.
    offset = wheelAngle() * n / -360.0f;
    const size_t C = circles_.size();
    if (C == 0) return;
    // The circle at t = S has full size and sits on the halo. With 5 entries and one repetition of
    // either kind, C is 15 and S is 10.
    const float S = static_cast<float>(C) - n * static_cast<float>(repetitionsBig);
    const float P = transitionAnimationProgress;
    const float Cf = static_cast<float>(C);
    for (size_t idx = 0; idx < C; ++idx) {
        Circle& c = circles_[idx];
        GameObject* o = c.object.get();
        if (o == nullptr) continue;
        const float i = static_cast<float>(idx);
        const float t = offset + i;
        const float B = fourth(t / S);
        float alpha;
        // Showing reveals circles from the centre outwards, and hiding removes them from the
        // centre outwards too. Halfway through with 10 circles, showing has hidden those above 5,
        // and hiding those below 5. Past the halo a circle fades as it grows, and is gone at twice
        // the full size.
        if (showing && i > P * Cf)
            alpha = 0;
        else if (!showing && P * Cf < Cf - i)
            alpha = 0;
        else
            alpha = B <= 1 ? 1 : 2 - B;
        // Circles too faint or too small to see are switched off: a long chooser stays fluid.
        const bool visible = !entries.empty() && alpha > 0.004f && B * circleScale > 0.004f;
        if (o->activeSelf() != visible) o->setActive(visible);
        if (!visible) continue;
        // Later circles get a smaller z, nearer to a camera that looks along +z, so the big outer
        // ones lie in front.
        o->transform().localPosition = posFromI(t, S, n, 10 - 0.1f * i);
        o->transform().localScale = {B * circleScale, B * circleScale, 1};
        // The grey reaches white at half the full size; smaller circles are darker.
        if (SpriteRenderer* sp = c.sprite.get()) sp->color = grey(2 * B, alpha);
        TextMesh* label = c.text.get();
        TextMesh* score = c.score.get();
        // A score that starts with the check mark gives both texts the completed colour.
        const bool done = score && !score->text.empty() && startsWith(score->text, "✓");
        // Texts too small to read are not drawn (many small circles of a long chooser).
        const float size = B * circleScale;
        if (label && label->gameObject().activeSelf() != (size >= MIN_LABEL_SCALE))
            label->gameObject().setActive(size >= MIN_LABEL_SCALE);
        if (score && score->gameObject().activeSelf() != (size >= MIN_SCORE_SCALE))
            score->gameObject().setActive(size >= MIN_SCORE_SCALE);
        if (label) {
            label->color =
                done ? Color{completed.r, completed.g, completed.b, alpha} : grey(2 * B, alpha);
            label->transform().localScale = {textScale, textScale, 1};
        }
        if (score) {
            score->color =
                done ? Color{completed.r, completed.g, completed.b, alpha}
                     : Color{score->color.r, score->color.g, score->color.b, alpha - 0.4f};
            score->transform().localScale = {textScale / 2, textScale / 2, 1};
        }
    }
}

void SpiraleMenu::UdpateSpiral() {
    LineRenderer* l = line.get();
    if (l == nullptr) return;
    const int L = LINE_STEPS * (1 + repetitionsSmall + repetitionsBig);
    // The radius depends on the number of turns, here as for the circles, so both follow the same
    // curve although one turn has LINE_STEPS points here and one place per entry there.
    const float S = static_cast<float>(LINE_STEPS * (1 + repetitionsSmall));
    l->positions.resize(static_cast<size_t>(L));
    const Matrix4x4 toWorld = transform().localToWorld();
    for (int j = 0; j < L; ++j) {
        const float t = offset + static_cast<float>(j);
        // The jitter grows with the radius and is drawn anew each update, so the line trembles
        // outside and is steady at the centre.
        const float amplitude = fourth(t / S);
        const Vec3 p =
            randomize(posFromI(t, S, LINE_STEPS, -5 - 0.03f * static_cast<float>(j)), amplitude);
        // Filled from the back: the outer end becomes the first point and takes startColor, the
        // fainter one.
        l->positions[static_cast<size_t>(L - 1 - j)] = toWorld.multiplyPoint(p);
    }
    // The outer end fades into the night; the centre glows.
    l->startColor.a = transitionAnimationProgress * lineAlpha * 0.25f;
    l->endColor.a = transitionAnimationProgress * lineAlpha;
}

void SpiraleMenu::UpdateOnDoubleTap() {
    if (transitionAnimationProgress < 1) return;
    const Input& in = engine().input();
    const auto& touches = in.touches();
    // The first touch, when there is one, takes precedence over the mouse.
    const Vec2 screen = touches.empty() ? in.mousePosition() : touches.front().position;
    // Leaving here also skips the final settling of `rotateTo` below, which then waits for a later
    // update.
    if (isPointerOverInterface(engine(), screen)) return;
    Camera* cam = camera();
    if (cam == nullptr) return;
    const Vec3 w3 = cam->screenToWorldPoint(screen);
    const Vec2 w{w3.x, w3.y};
    const double now = engine().clock().now();
    const bool down = in.getMouseButtonDown(0) ||
                      (!touches.empty() && touches.front().phase == TouchPhase::Began);
    const bool up =
        in.getMouseButtonUp(0) || (!touches.empty() && touches.front().phase == TouchPhase::Ended);
    auto dist = [](Vec2 p, Vec2 q) { return std::hypot(p.x - q.x, p.y - q.y); };
    if (down) {
        mouseDownWorldPosition = w;
        lastTapTime = now;
    }
    if (up) {
        const Vec2 h = haloPosition();
        // Both press and release must be near the halo, so a drag that merely ends there triggers
        // nothing.
        if (dist(mouseDownWorldPosition, h) < HALO_REACH && dist(w, h) < HALO_REACH) {
            if (now - lastTapTime < TRIGGER_TAP) TriggerSelectedEntry();
            lastTapTime = now;
        }
        const Rigidbody2D* wh = wheel.get();
        const float spin = wh ? std::fabs(wh->angularVelocity()) : 0.0f;
        // The spin test keeps a quick flick of the wheel from being taken as a tap.
        if (dist(w, h) > HALO_REACH && now - lastTapTime < ROTATE_TAP &&
            spin < freewheelTreeshold && !entries.empty()) {
            const Vec3 centre = transform().position();
            const float vx = w.x - centre.x, vy = w.y - centre.y;
            // The angle between straight up and the tap, seen from the centre. The lower bound on
            // the length avoids dividing by zero at the centre itself, and the clamp keeps
            // rounding from pushing acos out of its range.
            float alpha =
                std::acos(std::clamp(vy / std::max(1e-6f, std::hypot(vx, vy)), -1.0f, 1.0f)) * 180 /
                PI;
            // acos gives no side, so taps to the left of the halo are made negative.
            if (w.x < h.x) alpha = -alpha;
            const float n = static_cast<float>(entries.size());
            const float k = std::nearbyint(alpha * n / 360);
            // With 8 entries and the wheel at 0, a tap on the right is 90 degrees, k = 2 and the
            // target 90; on the left it is -90, and the added 360 makes the target 270.
            rotateTo = std::fmod(k * 360 / n + wheelAngle() + 360, 360.0f);
        }
    }
    // Easing covers a fraction of the way each frame, so the last degree is closed in one step and
    // the target dropped.
    if (rotateTo && angleDistance(*rotateTo, wheelAngle()) < 1) {
        setWheelAngle(*rotateTo);
        rotateTo.reset();
    }
}

}  // namespace zelvane::menus
