#pragma once
// The roots of the UI canvas: the objects with a UI element whose parent has none. Input looks
// among them for the control under a finger, and the picture draws them.
#include <vector>

namespace eng {

class GameObject;
class World;

// In creation order.
void uiRoots(const World& world, std::vector<GameObject*>& out);
// In the order they are drawn (by `UiElement::order`, then creation).
void uiRootsInDrawOrder(const World& world, std::vector<GameObject*>& out);

} // namespace eng
