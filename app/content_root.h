#pragma once
// Where the game's content folder is: --data-dir, else beside the program as installed, else the
// source tree's for a program run from its build folder.
#include <string>

#include "app/options.h"

namespace app {

// The content folder this run reads. Never empty.
std::string contentRoot(const Options& options);

} // namespace app
