// Blastgrid in a web page. main() builds the game and returns; the page then calls
// blastgrid_frame() once an animation frame (see page/index.html). The preferences live in the
// page's storage, mirrored into a file that the usual store reads and writes.
#include <emscripten.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/runner.h"
#include "app/state_dump.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/ui.h"
#include "platform/store/prefs.h"
#include "platform/web/web_backend.h"

namespace {

constexpr const char* kPrefsFolder = "/prefs";
constexpr const char* kPrefsPath = "/prefs/prefs.txt";
constexpr const char* kPrefsKey = "blastgrid.prefs";

// The trace for the page's tests: every event as a JSON line, into Module.trace.
EM_JS(void, page_trace, (const char* line),
      { (Module['trace'] = Module['trace'] || []).push(UTF8ToString(line)); });

class PageTrace : public eng::TraceSink {
  public:
    void event(const std::string&, eng::TraceFields fields) override {
        page_trace(fields.dump().c_str());
    }
};

struct Page {
    app::Options options;
    std::unique_ptr<eng::Backend> backend;
    std::unique_ptr<app::Session> session;
    PageTrace trace;
    int code = -1;
};

Page* page = nullptr;

void savePrefs() {
    if (!eng::storeFileInStorage(kPrefsKey, kPrefsPath))
        std::cerr << "blastgrid: the browser would not keep the preferences\n";
}

} // namespace

int main(int argc, char** argv) {
    static Page p;
    page = &p;
    // The page passes only options a player's link may carry (seed, warp, fixed step, no ads);
    // paths are ours.
    std::string error;
    bool traceToPage = false;
    std::vector<const char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--page-trace")
            traceToPage = true;
        else
            args.push_back(argv[i]);
    }
    if (!app::parseOptions(static_cast<int>(args.size()), args.data(), p.options, error)) {
        std::cerr << "blastgrid: " << error << '\n';
        return p.code = 2;
    }
    p.options.headless = false;
    p.options.scriptPath.clear();
    p.options.tracePath.clear();
    p.options.dataDir = "/content";
    p.options.prefsPath = kPrefsPath;
    EM_ASM({ FS.mkdirTree(UTF8ToString($0)); }, kPrefsFolder);
    eng::restoreFileFromStorage(kPrefsKey, kPrefsPath);

    eng::WebOptions web;
    web.fixedStep = p.options.fixedStep;
    p.backend = eng::makeWebBackend(web);
    p.session = std::make_unique<app::Session>(p.options, *p.backend);
    if (traceToPage) p.session->setTraceListener(&p.trace);
    p.code = p.session->start();
    if (p.code >= 0) return p.code;

    eng::Prefs& prefs = p.session->world()->prefs();
    // A stored text the store could not read was set aside as a file: keep it beside, so that
    // nothing the player had is lost, and start from what the store holds now.
    if (!prefs.loadProblem().empty()) {
        const std::string bad = std::string(kPrefsPath) + ".bad";
        eng::storeFileInStorage(std::string(kPrefsKey) + ".bad", bad);
    }
    savePrefs();
    auto inner = std::move(prefs.onWrite);
    prefs.onWrite = [inner](const std::string& key, int value) {
        if (inner) inner(key, value);
        savePrefs();
    };
    return 0;
}

extern "C" {

// One frame of the game. Returns -1 while it goes on, otherwise its exit code.
EMSCRIPTEN_KEEPALIVE int blastgrid_frame() {
    if (!page || !page->session || page->code >= 0) return page ? page->code : 1;
    page->code = page->session->step();
    if (page->code < 0) page->backend->waitForNextFrame();
    return page->code;
}

// The page is hidden (or turned to portrait): the settings menu pauses the game, as a player
// would, when the live scene has one and play is running.
EMSCRIPTEN_KEEPALIVE void blastgrid_pause() {
    eng::World* world = page && page->session ? page->session->world() : nullptr;
    if (!world || world->timeScale() == 0 || !world->hasOperation("openSettingMenu")) return;
    world->callOperation("openSettingMenu");
}

// The state line of a script's `dump`, for the page's tests.
EMSCRIPTEN_KEEPALIVE const char* blastgrid_state() {
    static std::string text;
    eng::World* world = page && page->session ? page->session->world() : nullptr;
    text = world ? app::stateOf(*world).dump() : "null";
    return text.c_str();
}

// Where a UI element of the live scene stands on the canvas, in canvas pixels (y down), as
// {"x","y","w","h"}; "null" when no active object has that name or it is no UI element.
EMSCRIPTEN_KEEPALIVE const char* blastgrid_rect(const char* name) {
    static std::string text;
    eng::World* world = page && page->session ? page->session->world() : nullptr;
    const eng::GameObject* o = world && name ? world->find(name) : nullptr;
    if (!o || !o->ui) return "null";
    const eng::CanvasMapping& m = world->input().mapping();
    const eng::RectF& r = o->ui->rect;
    const float top = m.offset.y + (eng::CanvasMapping::kCanvasH - (r.y + r.h)) * m.scale;
    text = eng::TraceFields{{"x", m.offset.x + r.x * m.scale},
                            {"y", top},
                            {"w", r.w * m.scale},
                            {"h", r.h * m.scale}}
               .dump();
    return text.c_str();
}

// The last frame as our own rasterizer draws it, written as a PNG file in the page's memory
// (`path`), to compare with what the canvas shows. 1 when written.
EMSCRIPTEN_KEEPALIVE int blastgrid_screenshot(const char* path) {
    return page && page->backend && path && page->backend->screenshot(path) ? 1 : 0;
}
}
