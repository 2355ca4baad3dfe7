#pragma once
// Small behaviours that give the screens a little life or serve the developers: a UI image that
// cycles its sprites, a text whose outline blinks, the screenshot key, keyboard choice in menus
// and a panel's close control.
#include <vector>

#include "platform/base/fields.h"
#include "platform/base/handle.h"
#include "platform/core/behaviour.h"

namespace game {

// Shows the sprites of `sps` in the image on its object, one after another, `intervalTime`
// seconds each, and starts over for as long as the object is active.
class UIAnim : public eng::Behaviour {
  public:
    void fields(eng::FieldVisitor& f) override;
    void update() override;
    void disabled() override;

    std::vector<eng::SpriteRef> sps;
    float intervalTime = 0.1f;

  private:
    eng::Routine cycle();
    bool AnimEnd = true;
};

// Blinks the outline of the text on its object, 0.1 s off and 0.1 s on, 2000 times.
class TextTest : public eng::Behaviour {
  public:
    void start() override;

  private:
    eng::Routine blink();
};

// The key I saves a screenshot as "Icon1024.png" in the game's data folder.
class capture : public eng::Behaviour {
  public:
    void update() override;
};

class debugScript : public eng::Behaviour {};

class moveCamera : public eng::Behaviour {
  private:
    void getPlayer() {}
};

// On a menu: the arrow keys (and W, S) move a cursor between its buttons and Enter chooses the
// highlighted one. Only the newest menu on screen listens, so an open panel takes the keys from
// the screen under it. A button whose label is dimmed is passed over.
class MenuKeys : public eng::Behaviour {
  public:
    ~MenuKeys() override;
    void fields(eng::FieldVisitor& f) override;
    void created() override;
    void enabled() override;
    void update() override;

    eng::Handle cursor; // an image set beside the highlighted button
    // A game controller's d-pad or stick moves the highlight too, and its A chooses. Off where
    // A already means something else (the bomb, under the settings menu).
    bool gamepad = false;

  private:
    std::vector<eng::GameObject*> items() const;
    bool listening() const;
    void placeCursor(const std::vector<eng::GameObject*>& list);
    eng::Handle selected_;
};

// On a panel's close control: hides `panel` when the control is clicked ("closePanel").
class ClosePanel : public eng::Behaviour {
  public:
    void fields(eng::FieldVisitor& f) override;
    void created() override;
    void closePanel();

    eng::Handle panel;
};

} // namespace game
