#pragma once
// The singleton rule of the game's managers: the first live instance registers itself in its
// class's `control`; a later copy (brought by another scene load) destroys its own object.
#include "platform/core/behaviour.h"
#include "platform/core/object.h"

namespace game {

// Returns false for a copy, which then takes no further part.
template <typename T> bool becomeControl(T*& control, T& self, bool survivesSceneLoads) {
    if (control && control != &self) {
        self.world().destroy(self.object());
        return false;
    }
    control = &self;
    if (survivesSceneLoads) self.object().setPersistent(true);
    return true;
}

} // namespace game
