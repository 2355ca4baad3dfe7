/*
 * Implements small UI behaviours, the largest being the choice of menu buttons by key or game
 * controller. A MenuKeys enters itself in the shared `menus` list when created and leaves it when
 * destroyed. Its update() collects the choosable buttons afresh, keeps the selection if it is
 * still among them, and acts on keys only while no newer menu is active. The sprite cycle and the
 * outline blink run as routines that wait between their steps.
 */
#include "game/ui/presentation.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/behaviour.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/render/ui.h"
#include "platform/store/prefs.h"

namespace game {

namespace {

constexpr int kBlinks = 2000;
constexpr float kBlinkHalf = 0.1f;
constexpr float kDimmed = 0.5f; // a label fainter than this is not a choice

std::vector<MenuKeys*> menus; // every live menu, oldest first

eng::UiText* firstText(eng::GameObject& o) {
    if (o.ui && o.ui->text) return &*o.ui->text;
    for (const eng::Handle& c : o.children())
        if (eng::GameObject* child = c.get())
            if (eng::UiText* t = firstText(*child)) return t;
    return nullptr;
}

// A button without a label can be chosen, and so can one whose label has an alpha of exactly 0.5.
// The title's continue label at 0.1 falls below the limit, so the cursor skips it.
bool choosable(eng::GameObject& o) {
    if (!o.activeInHierarchy() || !o.ui || !o.ui->button) return false;
    const eng::UiButton& b = *o.ui->button;
    if (!b.interactable || b.click.empty()) return false;
    const eng::UiText* label = firstText(o);
    return !label || label->color.a >= kDimmed;
}

} // namespace

// ---------------------------------------------------------------- UIAnim

void UIAnim::fields(eng::FieldVisitor& f) {
    f("sps", sps)("intervalTime", intervalTime, {0.01, 60}); // a wait between pictures
}

void UIAnim::update() {
    if (!AnimEnd) return;
    // Cleared before the routine starts: with no sprites a cycle reaches its end without waiting,
    // and clearing the flag afterwards could wipe out the `true` it sets there.
    AnimEnd = false;
    startRoutine(cycle());
}

// A routine ends with its object's activity; the next cycle starts when the object is shown
// again.
void UIAnim::disabled() {
    AnimEnd = true;
}

eng::Routine UIAnim::cycle() {
    for (const eng::SpriteRef& sprite : sps) {
        eng::GameObject& o = object();
        if (o.ui && o.ui->image) o.ui->image->sprite = sprite;
        co_await eng::wait(intervalTime);
    }
    AnimEnd = true;
}

// ---------------------------------------------------------------- TextTest

void TextTest::start() {
    startRoutine(blink());
}

eng::Routine TextTest::blink() {
    auto setOutline = [this](bool on) {
        eng::GameObject& o = object();
        if (o.ui && o.ui->outline) o.ui->outline->enabled = on;
    };
    // One round takes 0.2 s, so the 2000 rounds last about 400 s, after which the outline stays
    // on.
    for (int i = 0; i < kBlinks; ++i) {
        setOutline(false);
        co_await eng::wait(kBlinkHalf);
        setOutline(true);
        co_await eng::wait(kBlinkHalf);
    }
}

// ---------------------------------------------------------------- capture

void capture::update() {
    if (!world().input().keyPressedThisFrame("I")) return;
    // Into the game's own data folder, where the preferences live.
    const std::filesystem::path prefs = world().prefs().path();
    // A store without a path sends the picture to the working directory.
    const std::filesystem::path folder =
        prefs.empty() ? std::filesystem::path(".") : prefs.parent_path();
    world().requestScreenshot((folder / "Icon1024.png").string());
}

// ---------------------------------------------------------------- MenuKeys

MenuKeys::~MenuKeys() {
    // The list holds plain pointers, so a menu has to leave it before its memory goes; listening()
    // in the other menus follows them.
    menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
}

void MenuKeys::fields(eng::FieldVisitor& f) {
    f("cursor", cursor);
    f("gamepad", gamepad);
}

void MenuKeys::created() {
    menus.push_back(this);
}

void MenuKeys::enabled() {
    // With no selection, update() falls back to the first choosable button, so a menu shown again
    // starts at its top.
    selected_ = {};
}

// Walks the tree with each object before its children and siblings in child order; Up and Down
// step through the buttons in that order.
std::vector<eng::GameObject*> MenuKeys::items() const {
    std::vector<eng::GameObject*> out;
    auto visit = [&](auto& self, eng::GameObject& o) -> void {
        if (choosable(o)) out.push_back(&o);
        for (const eng::Handle& c : o.children())
            if (eng::GameObject* child = c.get()) self(self, *child);
    };
    visit(visit, object());
    return out;
}

bool MenuKeys::listening() const {
    // Relies on created() having entered this menu, since std::next() needs a valid position. A
    // newer active menu takes the keys even when it has no choosable button.
    auto me = std::find(menus.begin(), menus.end(), this);
    for (auto it = std::next(me); it != menus.end(); ++it)
        if ((*it)->object().activeInHierarchy()) return false;
    return world().input().reaches(object());
}

void MenuKeys::placeCursor(const std::vector<eng::GameObject*>& list) {
    eng::GameObject* mark = cursor.get();
    if (!mark) return;
    eng::GameObject* item = selected_.get();
    // The selection may have gone from the list, or the list may be empty; the cursor is then
    // hidden and keeps its parent.
    const bool shown = item && std::find(list.begin(), list.end(), item) != list.end();
    mark->setActive(shown);
    if (shown && mark->parent() != item) mark->setParent(item);
}

void MenuKeys::update() {
    const std::vector<eng::GameObject*> list = items();
    if (list.empty()) return placeCursor(list);
    auto at = std::find(list.begin(), list.end(), selected_.get());
    if (at == list.end()) at = list.begin();
    if (listening()) {
        const eng::Input& in = world().input();
        const auto pressed = [&](const char* key, const char* padKey) {
            return in.keyPressedThisFrame(key) || (gamepad && in.keyPressedThisFrame(padKey));
        };
        const bool up = pressed("Up", "PadUp") || in.keyPressedThisFrame("W");
        const bool down = pressed("Down", "PadDown") || in.keyPressedThisFrame("S");
        // The ends do not wrap. With both keys in one frame the moves cancel out, from index 1 to
        // 0 and back to 1, except at index 0, where Up is refused and Down still moves to 1.
        if (up && at != list.begin()) --at;
        if (down && std::next(at) != list.end()) ++at;
        selected_ = (*at)->handle();
        placeCursor(list);
        if (pressed("Enter", "PadA")) {
            eng::GameObject* chosen = *at;
            // Kept as the last step, because the operation may hide the very buttons in `list`,
            // which is not read again afterwards.
            world().callOperation(chosen->ui->button->click, chosen);
        }
        return;
    }
    // A menu under an open panel still keeps its highlight on a choosable button, but ignores the
    // keys.
    selected_ = (*at)->handle();
    placeCursor(list);
}

// ---------------------------------------------------------------- ClosePanel

void ClosePanel::fields(eng::FieldVisitor& f) {
    f("panel", panel);
}

void ClosePanel::created() {
    addOperation("closePanel", [this] { closePanel(); });
}

void ClosePanel::closePanel() {
    if (eng::GameObject* p = panel.get()) p->setActive(false);
}

} // namespace game
