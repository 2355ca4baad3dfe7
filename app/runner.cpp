/*
 * Plays the game as a Session that its owner steps frame by frame; run is the plain loop around
 * it. start reads the script, opens the trace, then builds the preferences, the world and the
 * first scene, in that order. A step lets the script act on the state the last frame left, then
 * gathers events, advances the world and draws. They share one State, whose exitCode is -1 while
 * the game goes on; once it is 0 or more, later steps return it at once.
 */
#include "app/runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/content_root.h"
#include "app/script.h"
#include "app/state_dump.h"
#include "game/bot/autoplay.h"
#include "game/record/settings.h"
#include "game/register.h"
#include "game/title/first_launch.h"
#include "platform/base/resources.h"
#include "platform/core/audio.h"
#include "platform/core/backend.h"
#include "platform/core/input.h"
#include "platform/core/world.h"
#include "platform/local_ads/local_ads.h"
#include "platform/store/prefs.h"
#include "platform/view/renderer.h"

namespace app {

namespace {

// The --trace file, one JSON object a line, and whoever else listens (a page's test hook).
class SessionTrace : public eng::TraceSink {
  public:
    bool open(const std::string& path) {
        file_.open(path, std::ios::binary | std::ios::trunc);
        toFile_ = true;
        return static_cast<bool>(file_);
    }
    void setListener(eng::TraceSink* listener) { listener_ = listener; }
    bool wanted() const { return toFile_ || listener_; }
    void event(const std::string& type, eng::TraceFields fields) override {
        if (toFile_) file_ << fields.dump() << '\n';
        // The listener comes second because the fields are moved into it; the file's line has to
        // be made from them first.
        if (listener_) listener_->event(type, std::move(fields));
    }

  private:
    std::ofstream file_;
    bool toFile_ = false;
    eng::TraceSink* listener_ = nullptr;
};

// Ticks of the steady clock since its own starting point, not the time of day.
uint64_t clockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Feeds script commands to the loop, between frames.
class ScriptRunner {
  public:
    ScriptRunner(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}

    // framesLeft_ and waitUntil_ count too: the last command may have been taken from the list
    // while its frames or its wait are still running.
    bool finished() const {
        return next_ >= commands_.size() && framesLeft_ == 0 && waitUntil_ < 0;
    }

    // Runs commands until one asks for frames to pass. Returns an exit code to stop with, or -1.
    int beforeFrame(eng::World& world, eng::Backend& backend, eng::Renderer& renderer,
                    eng::Frame& frame) {
        // Released before anything can return early, so a "key" command holds its key over one
        // frame even when "frames 10" follows it.
        for (const std::string& k : keysToRelease_) world.input().keyUp(k);
        keysToRelease_.clear();
        if (framesLeft_ > 0) {
            --framesLeft_;
            return -1;
        }
        if (waitUntil_ >= 0) {
            // The 1e-9 absorbs rounding in the summed frame times; without it a clock a hair short
            // of the goal would cost one more frame.
            if (world.unscaledTime() + 1e-9 < waitUntil_) return -1;
            waitUntil_ = -1;
        }
        // Commands run one after another with no game time between them, until one returns. "press
        // bomb" and "dump" on two lines therefore act between the same two frames.
        while (next_ < commands_.size()) {
            const ScriptCommand& c = commands_[next_++];
            using K = ScriptCommand::Kind;
            switch (c.kind) {
            case K::Frames:
                // Goes on to the next command. Without this, "frames 0" would store -1 in
                // framesLeft_, and finished would never be true again.
                if (c.count == 0) continue;
                // This return counts as the first of the frames, so "frames 3" leaves 2 for the
                // next two calls to count down.
                framesLeft_ = c.count - 1;
                return -1;
            case K::Wait:
                // "wait 0" lets no frame pass; without this test it would still return and give
                // one away.
                if (c.seconds <= 0) continue;
                waitUntil_ = world.unscaledTime() + c.seconds;
                return -1;
            case K::Press:
                // The key stays down until a "release" of the same button. parseScript has refused
                // names without a key, so keyForButton finds one here.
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
                // Looked up now, while the script's line can still be named, since the load itself
                // happens later.
                if (!world.resources().exists("Scenes/" + c.text, ".json")) {
                    std::cerr << "blastgrid: script line " << c.line << ": scene "
                              << excerpt(c.text) << ": no such scene\n";
                    return 2;
                }
                world.loadScene(c.text); // at the end of the coming frame
                break;
            case K::Window:
                if (!backend.resize(c.width, c.height)) {
                    std::cerr << "blastgrid: script line " << c.line << ": window " << c.width
                              << "x" << c.height << ": the window cannot take that size\n";
                    return 2;
                }
                break;
            case K::Dump:
                // The UI's rectangles as the window now shows them, drawn or not (headless).
                eng::layoutUi(world);
                world.trace("state", stateOf(world));
                break;
            case K::Screenshot: {
                // Drawn from the world as it stands, never from an earlier frame: a command
                // above this one (a call, a destroy) may have changed what a dump would report.
                const eng::ScreenInfo s = backend.screen();
                renderer.build(world, s.width, s.height, frame);
                // Needed without a window too, where step presents no picture of its own unless
                // the world asks for a screenshot.
                backend.present(frame);
                if (!backend.screenshot(c.text)) {
                    std::cerr << "blastgrid: script line " << c.line << ": screenshot "
                              << excerpt(c.text) << " could not be written\n";
                    return 2;
                }
                break;
            }
            case K::Quit:
                // Any code of 0 or more ends the session, so the commands after "quit" are not
                // run.
                return 0;
            }
        }
        // The script has run out, which does not stop the game by itself: step decides that from
        // finished.
        return -1;
    }

  private:
    std::vector<ScriptCommand> commands_;
    size_t next_ = 0;
    long framesLeft_ = 0;
    // The world's unscaled time at which the wait ends; negative when there is no wait.
    double waitUntil_ = -1;
    std::vector<std::string> keysToRelease_;
};

} // namespace

struct Session::State {
    State(const Options& o, eng::Backend& b, std::chrono::steady_clock::time_point t)
        : options(o), backend(b), startedAt(t) {}
    // Options and backend are held by reference, so both must outlive the Session.
    const Options& options;
    eng::Backend& backend;
    std::chrono::steady_clock::time_point startedAt;
    std::unique_ptr<ScriptRunner> script;
    SessionTrace trace;
    // The world is given plain pointers to trace and prefs. Both are declared before it, so they
    // are destroyed after it; keep that order.
    std::unique_ptr<eng::Prefs> prefs;
    std::unique_ptr<eng::World> world;
    eng::Renderer renderer;
    eng::Frame frame;
    std::vector<eng::InputEvent> events;
    long frames = 0;
    bool timed = std::getenv("BLASTGRID_TIMING") != nullptr;
    // The backend's clock at the latest frame, from which a window's next frame length is
    // measured.
    double last = 0;
    int exitCode = -1;
};

Session::Session(const Options& options, eng::Backend& backend,
                 std::chrono::steady_clock::time_point startedAt)
    : s_(std::make_unique<State>(options, backend, startedAt)) {}

// A second end is harmless, so this also covers an owner that has called it already and a start
// that stopped halfway.
Session::~Session() {
    end();
}

eng::World* Session::world() {
    return s_->world.get();
}

// To be called before start when there is no --trace: start asks once whether anyone listens, and
// otherwise gives the world no sink at all.
void Session::setTraceListener(eng::TraceSink* listener) {
    s_->trace.setListener(listener);
}

int Session::start() {
    State& s = *s_;
    const Options& options = s.options;
    game::registerBehaviours();

    std::vector<ScriptCommand> commands;
    if (!options.scriptPath.empty()) {
        std::ifstream in(options.scriptPath, std::ios::binary);
        if (!in) {
            std::cerr << "blastgrid: cannot read script " << options.scriptPath << '\n';
            return s.exitCode = 2;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        std::string error;
        // The whole script is parsed before the trace is opened, so a bad line ends the run
        // without emptying an existing trace file.
        if (!parseScript(ss.str(), commands, error)) {
            std::cerr << "blastgrid: script " << options.scriptPath << ": " << error << '\n';
            return s.exitCode = 2;
        }
    }
    // Made even without a script, with no commands, so that step can call it without asking.
    s.script = std::make_unique<ScriptRunner>(std::move(commands));

    if (!options.tracePath.empty() && !s.trace.open(options.tracePath)) {
        std::cerr << "blastgrid: cannot write trace " << options.tracePath << '\n';
        return s.exitCode = 2;
    }

    s.prefs = std::make_unique<eng::Prefs>(options.prefsPath.empty() ? eng::defaultPrefsPath()
                                                                     : options.prefsPath);
    eng::WorldOptions wo;
    wo.contentRoot = contentRoot(options);
    // With an error_code the test does not throw: a path that cannot be examined counts as no
    // folder.
    if (std::error_code ec; !std::filesystem::is_directory(wo.contentRoot, ec)) {
        std::cerr << "blastgrid: no content folder at " << wo.contentRoot
                  << " (give its place with --data-dir)\n";
        return s.exitCode = 1;
    }
    // The local adverts below get this seed too, so --seed fixes both.
    wo.seed = options.seed ? *options.seed : clockSeed();
    wo.audio = &s.backend.audio();
    wo.trace = s.trace.wanted() ? &s.trace : nullptr;
    wo.prefs = s.prefs.get();

    try {
        s.world = std::make_unique<eng::World>(wo);
        eng::World& world = *s.world;
        if (!options.noAds)
            world.setAds(eng::makeLocalAdsClient(world, eng::LocalAdsOptions{.seed = wo.seed}));
        // Set before the stored values are repaired and the first-launch defaults written, so that
        // those writes can be traced as well.
        s.prefs->onWrite = [&world](const std::string& key, int value) {
            world.trace("pref", {{"key", key}, {"value", value}});
        };
        // Whatever the file holds, every stored value is within its range from here on.
        game::repairStoredValues(*s.prefs);
        // The title unless told otherwise; a warp goes straight into play.
        const std::string scene = !options.scene.empty()
                                      ? options.scene
                                      : (options.warpArea ? "GameScene" : "StartScene");
        if (scene != "StartScene") {
            // As if the title had been passed: its first-launch defaults and its sound setting
            // first.
            game::writeFirstLaunchDefaults(*s.prefs);
            world.audio().setGlobalVolume(s.prefs->getInt(game::keys::IsSoundOn) == 1 ? 1.0f
                                                                                      : 0.0f);
        }
        // parseWarp sets area and level together, so testing the area is enough. The warp is
        // static and has to be in place before the scene loads; it is not cleared when the session
        // ends.
        if (options.warpArea)
            game::Settings::warp =
                game::LevelWarp{*options.warpArea, *options.warpLevel, options.warpBonus};
        // The bot comes first, so that it stands before the scene's objects in every step.
        if (options.autoplay) game::bot::attachAutoplay(world);
        // Loads at once, unlike the script's loadScene, so the first step already finds the scene,
        // and bad content is caught here and ends with code 1.
        world.loadSceneNow(scene);
    } catch (const eng::ContentError& e) {
        std::cerr << "blastgrid: " << e.what() << '\n';
        return s.exitCode = 1;
    }
    s.last = s.backend.now();
    return -1;
}

int Session::step() {
    State& s = *s_;
    if (s.exitCode >= 0) return s.exitCode;
    // Before start, or after end in a game that was still going, there is no world, and the
    // session counts as simply ended.
    if (!s.world) return s.exitCode = 0;
    eng::World& world = *s.world;
    eng::Backend& backend = s.backend;
    const Options& options = s.options;
    try {
        // The script goes first, so that its keys reach the coming frame and its dumps show the
        // one just finished.
        const int code = s.script->beforeFrame(world, backend, s.renderer, s.frame);
        if (code >= 0) return s.exitCode = code;
        // Tested after the script, so commands due once the last frame is over still run. With
        // --frames 0 the commands before the first frame run and no frame follows.
        if (options.frames && s.frames >= *options.frames) return s.exitCode = 0;
        // Only a headless run stops with its script; a window stays open for the player.
        if (backend.headless() && !options.scriptPath.empty() && s.script->finished())
            return s.exitCode = 0;

        s.events.clear();
        backend.pollEvents(s.events);
        for (const auto& e : s.events)
            if (e.kind == eng::InputEvent::Kind::Quit) return s.exitCode = 0;

        // Headless and --fixed-step frames are exact; a window otherwise runs on the wall
        // clock, a slow frame counting for at most 0.1 s.
        double dt = 1.0 / 60;
        if (!backend.headless() && !options.fixedStep) {
            const double now = backend.now();
            // A stall of 0.25 s advances the game by 0.1 s, and a clock that went backwards by 0.
            dt = std::clamp(now - s.last, 0.0, 0.1);
            s.last = now;
            // The time since start depends on what the host did in between, so the first frame
            // gets a fixed length.
            if (s.frames == 0) dt = 1.0 / 60;
        }
        world.setScreen(backend.screen());
        world.frame(static_cast<float>(dt), s.events);
        // Without a window nothing is drawn unless a screenshot asks for it.
        const std::string shot = world.takeScreenshotRequest();
        if (!backend.headless() || !shot.empty()) {
            // Asked again after the world's frame, so that the picture is built for the size the
            // backend has now.
            const eng::ScreenInfo screen = backend.screen();
            s.renderer.build(world, screen.width, screen.height, s.frame);
            backend.present(s.frame);
        }
        // A screenshot the world asked for that cannot be written goes unlogged and the game goes
        // on; one from the script ends the run with code 2.
        if (!shot.empty() && backend.screenshot(shot)) world.log("screenshot " + shot);
        if (s.frames == 0 && s.timed)
            std::cerr << "blastgrid: first frame drawn "
                      << std::chrono::duration<double, std::milli>(
                             std::chrono::steady_clock::now() - s.startedAt)
                             .count()
                      << " ms after start (CPU " << 1000.0 * std::clock() / CLOCKS_PER_SEC
                      << " ms)\n";
        ++s.frames;
        return -1;
    } catch (const eng::ContentError& e) {
        std::cerr << "blastgrid: " << e.what() << '\n';
        return s.exitCode = 1;
    }
}

void Session::end() {
    State& s = *s_;
    // The hook refers to the world, so it goes first; a preference written while the world is
    // taken down would otherwise trace into it. prefs is null when start stopped before making it.
    if (s.prefs) s.prefs->onWrite = nullptr;
    s.world.reset();
}

int run(const Options& options, eng::Backend& backend,
        std::chrono::steady_clock::time_point startedAt) {
    Session session(options, backend, startedAt);
    int code = session.start();
    while (code < 0) {
        code = session.step();
        // Waits only while the game goes on, so an exit is not held up by one more frame.
        if (code < 0) backend.waitForNextFrame();
    }
    session.end();
    return code;
}

} // namespace app
