/*
 * Turns pointer, key and pad events into presses, drags, releases and clicks on the UI's controls,
 * and answers which keys are held or were pressed in the current frame. Events enter through
 * dispatch. A finger that goes down is captured by the topmost control under it, and its later
 * moves and its lift go to that control wherever the finger is by then; a key likewise keeps the
 * buttons it pressed until it comes up. Controls are remembered by handle and looked up again at
 * each use, so one that no longer resolves is skipped. Presses carry a frame number, and
 * beginFrame must run each frame for the queries to match them.
 */
#include "platform/core/input.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/object.h"
#include "platform/core/ui_roots.h"
#include "platform/core/world.h"
#include "platform/render/ui.h"

namespace eng {

namespace {

const char* const kTouch = ""; // a finger's press among the keys' presses; no key is named so

// A button that is not interactable does not stop the pointer: unless the element has another
// control, the search goes on to whatever lies beneath it.
bool interactive(const UiElement& u) {
    return (u.button && u.button->interactable) || u.toggle || u.slider || u.joystick;
}

void updateJoystick(UiJoystick& j, const UiElement& u, Vec2 canvas) {
    // The centre comes from the rect stored at the last reset, not from the current one, so the
    // stick keeps its origin if the element moves in between.
    if (j.needsReset) {
        j.measured = u.rect;
        j.needsReset = false;
    }
    const float sx = u.worldScale.x > 0 ? u.worldScale.x : 1;
    const float sy = u.worldScale.y > 0 ? u.worldScale.y : 1;
    const Vec2 centre{j.measured.x + j.measured.w / 2, j.measured.y + j.measured.h / 2};
    // The offset is in the joystick's own unscaled units. With range 50 and scale 2, a point 200
    // to the right of the centre gives 100, which is cut to 50, and direction.x becomes 1.
    Vec2 d{(canvas.x - centre.x) / sx, (canvas.y - centre.y) / sy};
    const float len = d.length();
    if (len > j.range && len > 0) d = d * (j.range / len);
    j.knobOffset = d;
    j.direction = {j.range > 0 ? d.x / j.range : 0, j.range > 0 ? d.y / j.range : 0, 0};
}

} // namespace

void Input::beginFrame(uint64_t frame) {
    frame_ = frame;
    inFrame_ = true;
    // A press made between frames 7 and 8 is stamped 8, so it survives beginFrame(8), is seen
    // throughout frame 8 and is dropped by beginFrame(9).
    pressed_.erase(std::remove_if(pressed_.begin(), pressed_.end(),
                                  [&](const Press& p) { return p.frame < frame; }),
                   pressed_.end());
}

// Held keys stay held across the change, but a finger or key lifted afterwards releases and clicks
// nothing from before it.
void Input::sceneChanged() {
    captured_.clear();
    keyButtons_.clear();
}

// While the modal object is active, only it and its descendants take input; with none, or an
// inactive one, everything does.
bool Input::reaches(const GameObject& o) const {
    const GameObject* cover = modal_.get();
    if (!cover || !cover->activeInHierarchy()) return true;
    for (const GameObject* p = &o; p; p = p->parent())
        if (p == cover) return true;
    return false;
}

GameObject* Input::controlAt(Vec2 canvas) const {
    // The last drawn (topmost) control under the point.
    GameObject* hit = nullptr;
    // Each hit replaces the one before, so children win over their parent and later siblings over
    // earlier ones. A child is tried even where its parent's rect misses the point, while an
    // inactive object hides its whole subtree.
    auto visit = [&](auto& self, GameObject& o) -> void {
        if (!o.activeInHierarchy()) return;
        if (o.ui && interactive(*o.ui) && o.ui->rect.contains(canvas) && reaches(o)) hit = &o;
        for (const Handle& c : o.children())
            if (GameObject* child = c.get()) self(self, *child);
    };
    std::vector<GameObject*> roots;
    uiRootsInDrawOrder(world_, roots);
    for (GameObject* o : roots) visit(visit, *o);
    return hit;
}

void Input::press(GameObject& control, int finger, Vec2 canvas) {
    UiElement& u = *control.ui;
    captured_[finger] = control.handle();
    if (u.button && u.button->interactable) {
        u.button->pressed = true;
        if (!u.button->press.empty()) world_.callOperation(u.button->press, &control);
    }
    // A slider jumps to the pressed point at once, without waiting for a move.
    if (u.slider) drag(control, canvas);
    if (u.joystick) {
        u.joystick->finger = finger;
        updateJoystick(*u.joystick, u, canvas);
    }
}

void Input::drag(GameObject& control, Vec2 canvas) {
    UiElement& u = *control.ui;
    if (u.slider) {
        UiSlider& s = *u.slider;
        // With the rect at x 100 and 200 wide, a pointer at 175 gives t 0.375; for values 0 to 10
        // that is 3.75, or 4 in whole numbers. A pointer past either end stays at that end.
        const float t = u.rect.w > 0 ? std::clamp((canvas.x - u.rect.x) / u.rect.w, 0.0f, 1.0f) : 0;
        float v = s.min + t * (s.max - s.min);
        if (s.wholeNumbers) v = std::round(v);
        // The operation is called only when the value changes, so moves within one whole-number
        // step are silent.
        if (v != s.value) {
            s.value = v;
            if (!s.change.empty()) world_.callOperation(s.change, &control);
        }
    }
    if (u.joystick) updateJoystick(*u.joystick, u, canvas);
}

void Input::release(GameObject& control, Vec2 canvas, bool inside) {
    (void)canvas;
    UiElement& u = *control.ui;
    // This tests pressed, not interactable, so a button disabled while held still gets its
    // release. The release operation comes before the click, and lifting outside the rect gives no
    // click.
    if (u.button && u.button->pressed) {
        u.button->pressed = false;
        if (!u.button->release.empty()) world_.callOperation(u.button->release, &control);
        if (inside && !u.button->click.empty()) world_.callOperation(u.button->click, &control);
    }
    if (u.toggle && inside) switchToggle(control);
    if (u.joystick) {
        u.joystick->finger = -1;
        u.joystick->knobOffset = {};
        u.joystick->direction = {};
    }
}

void Input::switchToggle(GameObject& control) {
    UiToggle& t = *control.ui->toggle;
    if (t.group.empty()) {
        t.isOn = !t.isOn;
        if (!t.change.empty()) world_.callOperation(t.change, &control);
        return;
    }
    if (t.isOn) return; // a group always has its one choice
    t.isOn = true;
    // The others are gathered first, so that no operation runs inside the walk over the objects.
    // Their change operations then run before the chosen toggle's own, which is already on by that
    // time.
    std::vector<GameObject*> others;
    world_.forEachObject([&](GameObject& o) {
        if (&o != &control && o.ui && o.ui->toggle && o.ui->toggle->group == t.group &&
            o.ui->toggle->isOn)
            others.push_back(&o);
    });
    for (GameObject* o : others) {
        o->ui->toggle->isOn = false;
        if (!o->ui->toggle->change.empty()) world_.callOperation(o->ui->toggle->change, o);
    }
    if (!t.change.empty()) world_.callOperation(t.change, &control);
}

void Input::pointer(int finger, PointerPhase phase, Vec2 canvas) {
    switch (phase) {
    case PointerPhase::Down:
        // A second Down from a finger that still holds a control is ignored, and does not count as
        // a press.
        if (captured_.count(finger)) return;
        // A touch counts as a press for the frame even when it lands on no control.
        pressed_.push_back({kTouch, inFrame_ ? frame_ : frame_ + 1});
        if (GameObject* c = controlAt(canvas)) press(*c, finger, canvas);
        break;
    case PointerPhase::Move:
        if (auto it = captured_.find(finger); it != captured_.end())
            if (GameObject* c = it->second.get(); c && c->ui) drag(*c, canvas);
        break;
    case PointerPhase::Up:
        if (auto it = captured_.find(finger); it != captured_.end()) {
            Handle h = it->second;
            // The capture ends before the release runs, so the operations called from it find the
            // finger free.
            captured_.erase(it);
            if (GameObject* c = h.get(); c && c->ui)
                release(*c, canvas, c->ui->rect.contains(canvas));
        }
        break;
    }
}

void Input::keyDown(const std::string& key, Presser by) {
    const bool wasHeld = keyHeld(key);
    if (!wasHeld) held_.push_back(key);
    // A player's press counts even on a key the autoplay holds at that moment.
    if (!wasHeld || by == Presser::Player)
        pressed_.push_back({key, inFrame_ ? frame_ : frame_ + 1, by});
    if (keyButtons_.count(key)) return; // already holding its buttons
    std::vector<Handle> pressed;
    world_.forEachObject([&](GameObject& o) {
        if (!o.ui || !o.ui->button || !o.ui->button->interactable || !o.activeInHierarchy()) return;
        if (!reaches(o)) return;
        const auto& keys = o.ui->button->keys;
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) return;
        pressed.push_back(o.handle());
    });
    // Stored even when empty, so another Down before the key comes up presses no further buttons.
    // The loop below walks the local list, which stays whole if an operation changes keyButtons_.
    keyButtons_[key] = pressed;
    for (const Handle& h : pressed)
        if (GameObject* o = h.get(); o && o->ui && o->ui->button) {
            o->ui->button->pressed = true;
            if (!o->ui->button->press.empty()) world_.callOperation(o->ui->button->press, o);
        }
}

void Input::keyUp(const std::string& key) {
    held_.erase(std::remove(held_.begin(), held_.end(), key), held_.end());
    auto it = keyButtons_.find(key);
    if (it == keyButtons_.end()) return;
    std::vector<Handle> pressed = std::move(it->second);
    keyButtons_.erase(it);
    // A key has no position, so unlike a finger's lift its release is followed by a click without
    // any inside test.
    for (const Handle& h : pressed)
        if (GameObject* o = h.get(); o && o->ui && o->ui->button) {
            o->ui->button->pressed = false;
            if (!o->ui->button->release.empty()) world_.callOperation(o->ui->button->release, o);
            if (!o->ui->button->click.empty()) world_.callOperation(o->ui->button->click, o);
        }
}

bool Input::keyHeld(std::string_view key) const {
    return std::find(held_.begin(), held_.end(), key) != held_.end();
}

bool Input::keyPressedThisFrame(std::string_view key) const {
    return std::any_of(pressed_.begin(), pressed_.end(),
                       [&](const Press& p) { return p.frame == frame_ && p.key == key; });
}

bool Input::anyPressThisFrame() const {
    return std::any_of(pressed_.begin(), pressed_.end(),
                       [&](const Press& p) { return p.frame == frame_; });
}

bool Input::playerPressThisFrame() const {
    return std::any_of(pressed_.begin(), pressed_.end(), [&](const Press& p) {
        return p.frame == frame_ && p.by == Presser::Player;
    });
}

void Input::setJoystick(float x, float y) {
    GameObject* stick = nullptr;
    world_.forEachObject([&](GameObject& o) {
        if (!stick && o.ui && o.ui->joystick && o.activeInHierarchy()) stick = &o;
    });
    if (!stick) return;
    UiJoystick& j = *stick->ui->joystick;
    // Each way from -1 to 1, as a script gives it: a push past the rim, however far, is at the
    // rim in its direction, and a way that is not a number is not pushed.
    auto finite = [](float v) {
        return std::isnan(v) ? 0.0f
                             : std::clamp(v, -std::numeric_limits<float>::max(),
                                          std::numeric_limits<float>::max());
    };
    x = finite(x);
    y = finite(y);
    // Dividing by the larger part first keeps the squares below from overflowing. For (3, 4) this
    // gives (0.75, 1), of length 1.25, which is then scaled by 0.8 to (0.6, 0.8).
    if (const float most = std::max(std::fabs(x), std::fabs(y)); most > 1) {
        x /= most;
        y /= most;
    }
    // A push of zero both ways lets the stick go, just as lifting a finger does.
    if (x == 0 && y == 0) {
        j.finger = -1;
        j.knobOffset = {};
        j.direction = {};
        return;
    }
    const float len = std::sqrt(x * x + y * y);
    const float k = len > 1 ? 1 / len : 1;
    j.direction = {x * k, y * k, 0};
    j.knobOffset = {x * k * j.range, y * k * j.range};
    j.finger = -2; // held by a script
}

void Input::dispatch(const InputEvent& e) {
    switch (e.kind) {
    case InputEvent::Kind::Pointer:
        if (e.pointer.phase == PointerPhase::Down) padInUse_ = false;
        pointer(e.pointer.finger, e.pointer.phase, mapping_.toCanvas(e.pointer.window));
        break;
    case InputEvent::Kind::Key:
        // Only pad keys and pointer presses switch this flag; other keys leave it as it was. It is
        // set before repeats are dropped, so a pad's repeat counts as use too.
        if (e.fromPad) padInUse_ = true;
        if (e.key.repeat) return;
        if (e.key.down)
            keyDown(e.key.key);
        else
            keyUp(e.key.key);
        break;
    case InputEvent::Kind::Focus:
        setFocused(e.focused);
        break;
    case InputEvent::Kind::Quit:
        break;
    }
}

} // namespace eng
