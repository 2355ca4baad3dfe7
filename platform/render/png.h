#pragma once
// PNG files for screenshots and picture content.
#include <string>

#include "platform/render/draw_list.h"

namespace eng {

// Writes `image` as an 8-bit RGBA PNG. The file appears whole or not at all (a temporary file is
// renamed over `path`). On failure returns false and says why in `error`.
bool writePng(const std::string& path, const Image& image, std::string& error);

// Reads an 8-bit, non-interlaced PNG (RGBA, RGB, grey, grey + alpha or palette) into `image`.
// On failure returns false, leaves `image` untouched and says why in `error`.
bool readPng(const std::string& path, Image& image, std::string& error);

} // namespace eng
