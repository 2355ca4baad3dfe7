#include "app/runner.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/content_root.h"
#include "app/script.h"
#include "app/state_dump.h"
#include "game/record/settings.h"
#include "game/register.h"
#include "game/title/first_launch.h"
#include "platform/ads/local_ads.h"
#include "platform/audio/audio.h"
#include "platform/core/backend.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/store/prefs.h"

namespace app {

namespace {

class FileTrace : public eng::TraceSink {
  public:
    explicit FileTrace(const std::string& path) : out_(path, std::ios::binary | std::ios::trunc) {}
    bool ok() const { return static_cast<bool>(out_); }
    void event(const std::string&, eng::TraceFields fields) override {
        out_ << fields.dump() << '\n';
    }

  private:
    std::ofstream out_;
};

uint64_t clockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Feeds script commands to the loop, between frames.
class ScriptRunner {
  public:
    ScriptRunner(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}

    bool finished() const {
        return next_ >= commands_.size() && framesLeft_ == 0 && waitUntil_ < 0;
    }

    // Runs commands until one asks for frames to pass. Returns an exit code to stop with, or -1.
    int beforeFrame(eng::World& world, eng::Backend& backend, eng::Renderer& renderer,
                    eng::Frame& frame) {
        for (const std::string& k : keysToRelease_) world.input().keyUp(k);
        keysToRelease_.clear();
        if (framesLeft_ > 0) {
            --framesLeft_;
            return -1;
        }
        if (waitUntil_ >= 0) {
            if (world.unscaledTime() + 1e-9 < waitUntil_) return -1;
            waitUntil_ = -1;
        }
        while (next_ < commands_.size()) {
            const ScriptCommand& c = commands_[next_++];
            using K = ScriptCommand::Kind;
            switch (c.kind) {
            case K::Frames:
                if (c.count == 0) continue;
                framesLeft_ = c.count - 1;
                return -1;
            case K::Wait:
                if (c.seconds <= 0) continue;
                waitUntil_ = world.unscaledTime() + c.seconds;
                return -1;
            case K::Press:
                world.input().keyDown(keyForButton(c.text));
                break;
            case K::Release:
                world.input().keyUp(keyForButton(c.text));
                break;
            case K::Joystick:
                world.input().setJoystick(c.x, c.y);
                break;
            case K::Key:
                world.input().keyDown(c.text);
                keysToRelease_.push_back(c.text);
                break;
            case K::Focus:
                world.input().setFocused(c.text == "in");
                break;
            case K::Call:
                if (!world.callOperation(c.text)) {
                    std::cerr << "blastgrid: script line " << c.line << ": call " << excerpt(c.text)
                              << ": the live scene has no such operation\n";
                    return 2;
                }
                break;
            case K::Scene:
                if (!world.resources().exists("Scenes/" + c.text, ".json")) {
                    std::cerr << "blastgrid: script line " << c.line << ": scene "
                              << excerpt(c.text) << ": no such scene\n";
                    return 2;
                }
                world.loadScene(c.text); // at the end of the coming frame
                break;
            case K::Dump:
                world.trace("state", stateOf(world));
                break;
            case K::Screenshot: {
                // Drawn from the world as it stands, never from an earlier frame: a command
                // above this one (a call, a destroy) may have changed what a dump would report.
                const eng::ScreenInfo s = backend.screen();
                renderer.build(world, s.width, s.height, frame);
                backend.present(frame);
                if (!backend.screenshot(c.text)) {
                    std::cerr << "blastgrid: script line " << c.line << ": screenshot "
                              << excerpt(c.text) << " could not be written\n";
                    return 2;
                }
                break;
            }
            case K::Quit:
                return 0;
            }
        }
        return -1;
    }

  private:
    std::vector<ScriptCommand> commands_;
    size_t next_ = 0;
    long framesLeft_ = 0;
    double waitUntil_ = -1;
    std::vector<std::string> keysToRelease_;
};

} // namespace

int run(const Options& options, eng::Backend& backend,
        std::chrono::steady_clock::time_point startedAt) {
    game::registerBehaviours();

    std::vector<ScriptCommand> commands;
    if (!options.scriptPath.empty()) {
        std::ifstream in(options.scriptPath, std::ios::binary);
        if (!in) {
            std::cerr << "blastgrid: cannot read script " << options.scriptPath << '\n';
            return 2;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        std::string error;
        if (!parseScript(ss.str(), commands, error)) {
            std::cerr << "blastgrid: script " << options.scriptPath << ": " << error << '\n';
            return 2;
        }
    }
    ScriptRunner script(std::move(commands));

    std::unique_ptr<FileTrace> trace;
    if (!options.tracePath.empty()) {
        trace = std::make_unique<FileTrace>(options.tracePath);
        if (!trace->ok()) {
            std::cerr << "blastgrid: cannot write trace " << options.tracePath << '\n';
            return 2;
        }
    }

    eng::Prefs prefs(options.prefsPath.empty() ? eng::defaultPrefsPath() : options.prefsPath);
    eng::WorldOptions wo;
    wo.contentRoot = contentRoot(options);
    if (std::error_code ec; !std::filesystem::is_directory(wo.contentRoot, ec)) {
        std::cerr << "blastgrid: no content folder at " << wo.contentRoot
                  << " (give its place with --data-dir)\n";
        return 1;
    }
    wo.seed = options.seed ? *options.seed : clockSeed();
    wo.audio = &backend.audio();
    wo.trace = trace.get();
    wo.prefs = &prefs;

    try {
        eng::World world(wo);
        if (!options.noAds)
            world.setAds(eng::makeLocalAdsClient(world, eng::LocalAdsOptions{.seed = wo.seed}));
        prefs.onWrite = [&](const std::string& key, int value) {
            world.trace("pref", {{"key", key}, {"value", value}});
        };
        // Whatever the file holds, every stored value is within its range from here on.
        game::repairStoredValues(prefs);
        // The title unless told otherwise; a warp goes straight into play.
        const std::string scene = !options.scene.empty()
                                      ? options.scene
                                      : (options.warpArea ? "GameScene" : "StartScene");
        if (scene != "StartScene") {
            // As if the title had been passed: its first-launch defaults and its sound setting
            // first.
            game::writeFirstLaunchDefaults(prefs);
            world.audio().setGlobalVolume(prefs.getInt(game::keys::IsSoundOn) == 1 ? 1.0f : 0.0f);
        }
        if (options.warpArea)
            game::Settings::warp =
                game::LevelWarp{*options.warpArea, *options.warpLevel, options.warpBonus};
        world.loadSceneNow(scene);

        eng::Renderer renderer;
        eng::Frame frame;
        std::vector<eng::InputEvent> events;
        long frames = 0;
        bool timed = std::getenv("BLASTGRID_TIMING") != nullptr;
        double last = backend.now();
        while (true) {
            const int code = script.beforeFrame(world, backend, renderer, frame);
            if (code >= 0) return code;
            if (options.frames && frames >= *options.frames) break;
            if (backend.headless() && !options.scriptPath.empty() && script.finished()) break;

            events.clear();
            backend.pollEvents(events);
            bool quit = false;
            for (const auto& e : events) quit |= e.kind == eng::InputEvent::Kind::Quit;
            if (quit) break;

            // Headless and --fixed-step frames are exact; a window otherwise runs on the wall
            // clock, a slow frame counting for at most 0.1 s.
            double dt = 1.0 / 60;
            if (!backend.headless() && !options.fixedStep) {
                const double now = backend.now();
                dt = std::clamp(now - last, 0.0, 0.1);
                last = now;
                if (frames == 0) dt = 1.0 / 60;
            }
            world.setScreen(backend.screen());
            world.frame(static_cast<float>(dt), events);
            // Without a window nothing is drawn unless a screenshot asks for it.
            const std::string shot = world.takeScreenshotRequest();
            if (!backend.headless() || !shot.empty()) {
                const eng::ScreenInfo s = backend.screen();
                renderer.build(world, s.width, s.height, frame);
                backend.present(frame);
            }
            if (!shot.empty() && backend.screenshot(shot)) world.log("screenshot " + shot);
            if (frames == 0 && timed)
                std::cerr << "blastgrid: first frame drawn "
                          << std::chrono::duration<double, std::milli>(
                                 std::chrono::steady_clock::now() - startedAt)
                                 .count()
                          << " ms after start\n";
            ++frames;
            backend.waitForNextFrame();
        }
        return 0;
    } catch (const eng::ContentError& e) {
        std::cerr << "blastgrid: " << e.what() << '\n';
        return 1;
    }
}

} // namespace app
