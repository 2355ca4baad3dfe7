#pragma once
// The singleton rule of the game's managers: the first live instance registers itself in its
// class's `control`; a later copy (brought by another scene load) destroys its own object.
#include "platform/core/behaviour.h"
#include "platform/core/object.h"

namespace game {

// The scene's `record` ("Settings", "PowerUpsManager") for a behaviour that cannot do without it.
// A scene a modder wrote without one is a content error naming the scene and the object.
[[noreturn]] void missingRecord(const eng::Behaviour& who, const char* record);
template <typename T> T& recordOf(T* control, const eng::Behaviour& who, const char* record) {
    if (!control) missingRecord(who, record);
    return *control;
}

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
