#pragma once
// Fills the texts of a start banner from the record each time the banner is shown: the area and
// level, the lives and the six-digit score.
#include "platform/core/behaviour.h"

namespace game {

class ShowAreaStartText : public eng::Behaviour {
  public:
    void fields(eng::FieldVisitor& f) override;
    void enabled() override;

    // Text objects of the banner, set by name in the scene.
    eng::Handle AreaText, ScoresText, LivesText;
};

} // namespace game
