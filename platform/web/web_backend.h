#pragma once
// The browser backend: a canvas scaled to the page, pointer, touch and key events, WebAudio, and
// files kept in the page's storage. The page owns the loop and calls the game once a frame.
#include <memory>
#include <string>

#include "platform/core/backend.h"

namespace eng {

struct WebOptions {
    // Every frame advances exactly 1/60 s, whatever the browser's clock (tests).
    bool fixedStep = false;
};

std::unique_ptr<Backend> makeWebBackend(const WebOptions& options);

// Files kept in the page's storage under a key: `restore` writes the stored text to `path`
// (false when the key is absent), `store` saves the file's text, or removes the key when the
// file is absent (false when the browser refused, a full or disabled storage).
bool restoreFileFromStorage(const std::string& key, const std::string& path);
bool storeFileInStorage(const std::string& key, const std::string& path);

} // namespace eng
