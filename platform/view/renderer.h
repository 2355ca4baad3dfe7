#pragma once
// Turns the world into a Frame: the camera's view of the sprites (far to near) at the art's own
// size, and the UI canvas at the window's, both fitted to the window with whole-number scaling of
// the pixel art, letterboxed.
#include "platform/core/input.h"
#include "platform/render/draw_list.h"
#include "platform/view/layout.h"

#include <vector>

namespace eng {

class World;
class GameObject;

// Width in canvas pixels of `text` drawn at glyph height `size` in `font`.
float measureText(World& world, const std::string& font, const std::string& text, float size);

class Renderer {
  public:
    // Fills `out` for a window of `width` x `height` and updates the input's canvas mapping.
    void build(World& world, int width, int height, Frame& out);

  private:
    struct Item {
        Vec3 at; // where it is drawn
        int order;
        uint64_t seq;
        const GameObject* o;
    };
    std::vector<Item> items_; // kept to save an allocation a frame
    std::vector<GameObject*> roots_;
};

} // namespace eng
