#pragma once

namespace game {
// Makes every behaviour type of the game known to the template loader. Safe to call twice.
void registerBehaviours();
} // namespace game
