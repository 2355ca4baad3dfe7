/*
 * Collects the topmost UI objects in one walk over the world, then sorts them for drawing if
 * asked.
 */
#include "platform/core/ui_roots.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/ui.h"

namespace eng {

void uiRoots(const World& world, std::vector<GameObject*>& out) {
    out.clear();
    world.forEachObject([&](GameObject& o) {
        // Only the direct parent counts: an element below a plain object is a root, even with UI
        // further up.
        if (o.ui && (!o.parent() || !o.parent()->ui)) out.push_back(&o);
    });
}

void uiRootsInDrawOrder(const World& world, std::vector<GameObject*>& out) {
    uiRoots(world, out);
    // Stable, so equal orders keep the walk's order: 1, 0, 1 gives second, first, third.
    std::stable_sort(out.begin(), out.end(), [](const GameObject* a, const GameObject* b) {
        return a->ui->order < b->ui->order;
    });
}

} // namespace eng
