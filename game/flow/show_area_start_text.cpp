/*
 * Writes the record's area, level, lives and score into the banner's text objects whenever the
 * behaviour is enabled.
 */
#include "game/flow/show_area_start_text.h"

#include "game/record/score_text.h"
#include "game/record/settings.h"
#include "platform/core/object.h"
#include "platform/render/ui.h"

namespace game {

namespace {

// A handle without an object, or an object without a text, is passed over silently.
void setText(const eng::Handle& h, const std::string& text) {
    if (eng::GameObject* o = h.get(); o && o->ui && o->ui->text) o->ui->text->text = text;
}

} // namespace

void ShowAreaStartText::fields(eng::FieldVisitor& f) {
    f("AreaText", AreaText)("ScoresText", ScoresText)("LivesText", LivesText);
}

void ShowAreaStartText::enabled() {
    // With no record present, the banner keeps the texts it has.
    const Settings* s = Settings::control;
    if (!s) return;
    setText(AreaText, std::to_string(s->Area) + " - " + std::to_string(s->Level));
    setText(LivesText, std::to_string(s->Lives));
    // A score beyond six digits leaves the banner's text as it stands.
    if (NumberText score; sixDigitText("SC ", s->Scores, score)) setText(ScoresText, score);
}

} // namespace game
