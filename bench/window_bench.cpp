// The window's costs, measured on a real display (make bench runs under a virtual X server):
// CPU per frame of live play with the software rasterizer, time from start to the first frame,
// and peak memory of the game with the software renderer forced. Without a display they skip.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/record/settings.h"
#include "platform/render/sprite.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/view/renderer.h"
#include "support/game_world.h"

namespace {

bool haveDisplay(benchmark::State& state) {
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return true;
    state.SkipWithError("no display: run under xvfb-run (make bench does)");
    return false;
}

// One frame of live play in a window: the step, the frame built, drawn and shown. The enemies
// walk and the clock ticks; the arena stands still on screen, or with `scroll` the camera pans
// an art pixel a frame, as it follows the player across a wide arena, and all of it moves.
void BM_WindowFrame(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    auto backend = eng::makeSdlBackend({width, height, "Blastgrid bench", false});
    testing_support::GameWorld g(7);
    g.play(static_cast<int>(state.range(2)), static_cast<int>(state.range(3)));
    game::Settings::control->isGameStart = true; // straight to live play
    eng::Renderer renderer;
    eng::Frame frame;
    std::vector<eng::InputEvent> events;
    for (int i = 0; i < 30; ++i) {
        g.world->frame(1.0f / 60);
        renderer.build(*g.world, width, height, frame);
        backend->present(frame);
    }
    eng::GameObject* camera = g.world->find("Main Camera");
    const bool scroll = state.range(4) != 0;
    int panned = 0;
    for (auto _ : state) {
        events.clear();
        backend->pollEvents(events);
        g.world->frame(1.0f / 60, events);
        if (scroll && camera) {
            const int step = ++panned % 64 < 32 ? 1 : -1;
            camera->localPosition.x += step / static_cast<float>(eng::kPixelsPerUnit);
        }
        const eng::ScreenInfo s = backend->screen();
        renderer.build(*g.world, s.width, s.height, frame);
        backend->present(frame);
    }
}
BENCHMARK(BM_WindowFrame)
    ->ArgNames({"w", "h", "area", "level", "scroll"})
    ->Args({1280, 720, 1, 2, 0})
    ->Args({1920, 1080, 1, 2, 0})
    ->Args({1920, 1080, 6, 8, 0})
    ->Args({1920, 1080, 6, 8, 1})
    ->Unit(benchmark::kMicrosecond);

struct Run {
    double firstFrameMs = -1; // from main() on, by the game's own clock
    double fromExecMs = -1;   // from the fork, as the benchmark sees the line arrive
    double cpuMs = -1;        // the game's CPU time (every thread) up to its first frame
    double peakMegabytes = 0;
    int status = -1;
};

// Runs the game with `args` and BLASTGRID_TIMING set, reading its first-frame line from stderr
// as it comes and its peak resident memory from the kernel.
Run runGame(const std::vector<std::string>& args) {
    Run run;
    int out[2];
    if (pipe(out) != 0) return run;
    const auto forked = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        setenv("BLASTGRID_TIMING", "1", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    const std::string mark = "first frame drawn ";
    std::string err;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
        err.append(buf, static_cast<size_t>(n));
        if (run.fromExecMs < 0 && err.find(mark) != std::string::npos)
            run.fromExecMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - forked)
                    .count();
    }
    close(out[0]);
    rusage usage{};
    int status = 0;
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (const size_t at = err.find(mark); at != std::string::npos)
        run.firstFrameMs = std::atof(err.c_str() + at + mark.size());
    const std::string cpu = "CPU ";
    if (const size_t at = err.find(cpu); at != std::string::npos)
        run.cpuMs = std::atof(err.c_str() + at + cpu.size());
    return run;
}

// The widest level straight away, or (`title`) the game as a player starts it.
std::vector<std::string> gameArgs(const std::string& prefs, const std::string& frames, bool title) {
    std::vector<std::string> args = {BLASTGRID_GAME, "--seed",       "3",        "--prefs", prefs,
                                     "--no-ads",     "--fixed-step", "--frames", frames};
    if (!title) args.insert(args.end(), {"--warp", "6:8"});
    return args;
}

// From the process's start to the first frame on screen, and the peak memory of a short run of
// the widest level (or of the title, arg `title`), with SDL_RENDER_DRIVER=software forced
// (arg 1) or the driver left to us. The time is the median of the runs, by the game's clock
// from main() on (first_frame_ms) and from the fork (from_exec_ms, the dynamic loader
// included); cpu_ms is the game's CPU time to its first frame, which the machine's load
// (load_1min, at the end) changes far less.
//
// The display server must stay up between the runs, as a desktop's does: a virtual X server
// left without clients resets itself, and the next game's first request waits for that (some
// 30 to 130 ms here). `make bench` starts it with -noreset.
void BM_WindowedStart(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    const bool forced = state.range(0) != 0;
    const bool title = state.range(1) != 0;
    if (forced) {
        setenv("SDL_RENDER_DRIVER", "software", 1);
    } else {
        unsetenv("SDL_RENDER_DRIVER");
    }
    const std::string prefs =
        (std::filesystem::temp_directory_path() / ("bench-prefs-" + std::to_string(getpid())))
            .string();
    std::vector<double> firstFrame, fromExec, cpu;
    double peak = 0;
    for (auto _ : state) {
        const Run run = runGame(gameArgs(prefs, "120", title));
        if (run.status != 0 || run.firstFrameMs < 0) {
            state.SkipWithError("the game did not run");
            break;
        }
        state.SetIterationTime(run.firstFrameMs / 1000.0);
        firstFrame.push_back(run.firstFrameMs);
        fromExec.push_back(run.fromExecMs);
        cpu.push_back(run.cpuMs);
        peak = std::max(peak, run.peakMegabytes);
    }
    std::filesystem::remove(prefs);
    auto median = [](std::vector<double> v) {
        if (v.empty()) return -1.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    double load[1] = {-1};
    getloadavg(load, 1);
    state.counters["first_frame_ms"] = median(firstFrame);
    state.counters["from_exec_ms"] = median(fromExec);
    state.counters["cpu_ms"] = median(cpu);
    state.counters["peak_MB"] = peak;
    state.counters["load_1min"] = load[0];
}
BENCHMARK(BM_WindowedStart)
    ->ArgNames({"software_forced", "title"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
