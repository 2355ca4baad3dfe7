#pragma once
// The screen the game shows on, as the backend reports it.
#include <string>

namespace eng {

struct ScreenInfo {
    int width = 1280; // pixels
    int height = 720;
    float dpi = 96;
    std::string platform = "Desktop"; // "Android", "iOS", "Desktop", "Headless"
};

} // namespace eng
