#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <cstdlib>
#include <filesystem>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "platform/input/gamepad.h"
#include "platform/render/framebuffer.h"
#include "platform/render/png.h"
#include "platform/render/raster.h"
#include "platform/sdl/sdl_audio.h"

namespace eng {
namespace {

// A Linux desktop without GPU device nodes (a virtual display, a bare server) would draw
// through a software OpenGL stack, which is slower for our blits and brings some 90 MB of
// compiler with it; SDL's own software renderer does the job in a fraction of that. A
// renderer named in SDL_RENDER_DRIVER always wins.
//
// Whenever the software renderer is the one in use, chosen here or named by the user, the
// window's own framebuffer must stay off OpenGL too: left alone, SDL presents the software
// picture through a GL texture, and the whole GL stack is loaded for nothing. Returns whether
// the window draws in software.
bool chooseRenderDriver() {
    std::error_code ec;
    const bool noGpu =
        std::string(SDL_GetPlatform()) == "Linux" && !std::filesystem::exists("/dev/dri", ec);
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (!named && noGpu) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        named = "software";
    }
    if (!named || SDL_strcasecmp(named, "software") != 0) return false;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return true;
}

// Two services of a Unix desktop that SDL wakes before the window opens and that the game has no
// use for, at a price a player waits for at every start:
// - X's input method reads the locale's whole compose table (thousands of lines) to turn key
//   sequences into typed characters. The game reads keys, never text: an empty table does.
// - With no session bus to talk to, the D-Bus library starts one of its own (a fork and a search
//   of the PATH) for the screen saver and input method services, which such a new bus never has.
//   Where a session bus runs, it is used as before.
// Whatever the player has set in the environment stands.
void skipUnusedDesktopServices() {
#if defined(__unix__) && !defined(__ANDROID__)
    SDL_setenv("XCOMPOSEFILE", "/dev/null", 0);
    if (!SDL_getenv("DBUS_SESSION_BUS_ADDRESS")) {
        const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        if (!runtime || !std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec))
            SDL_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    }
#endif
}

using Clock = std::chrono::steady_clock;
constexpr double kFrameSeconds = 1.0 / 60.0;
// The smallest side a player can drag the window to, in points.
constexpr int kSmallestWindow = 240;
// A texture no frame has drawn for this long is given back to the GPU.
constexpr long long kTextureIdleFrames = 600;

uint8_t toByte(float c) {
    return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255));
}

std::string keyName(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
        return std::string(1, static_cast<char>('A' + (code - SDL_SCANCODE_A)));
    }
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) {
        return std::string(1, static_cast<char>('1' + (code - SDL_SCANCODE_1)));
    }
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) {
        return std::string("F").append(std::to_string(1 + (code - SDL_SCANCODE_F1)));
    }
    switch (code) {
    case SDL_SCANCODE_0:
        return "0";
    case SDL_SCANCODE_UP:
        return "Up";
    case SDL_SCANCODE_DOWN:
        return "Down";
    case SDL_SCANCODE_LEFT:
        return "Left";
    case SDL_SCANCODE_RIGHT:
        return "Right";
    case SDL_SCANCODE_SPACE:
        return "Space";
    case SDL_SCANCODE_ESCAPE:
        return "Escape";
    case SDL_SCANCODE_AC_BACK:
        return "Escape"; // the phone's back button
    case SDL_SCANCODE_RETURN:
        return "Enter";
    case SDL_SCANCODE_KP_ENTER:
        return "Enter";
    case SDL_SCANCODE_BACKSPACE:
        return "Backspace";
    case SDL_SCANCODE_TAB:
        return "Tab";
    default:
        return {};
    }
}

std::string platformName() {
    const char* name = SDL_GetPlatform();
    if (std::strcmp(name, "Android") == 0) return "Android";
    if (std::strcmp(name, "iOS") == 0) return "iOS";
    return "Desktop";
}

class SdlBackend final : public Backend {
  public:
    explicit SdlBackend(const SdlOptions& options) : start_(Clock::now()), nextFrame_(start_) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0"); // the mouse is finger 0, never a touch
        const bool software = chooseRenderDriver();
        skipUnusedDesktopServices();
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            const std::string message = std::string("cannot start SDL video: ") + SDL_GetError();
            SDL_Quit();
            throw std::runtime_error(message);
        }
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, options.width, options.height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) fail("cannot open a window");
        // Any shape plays, portrait too; below this the controls would cover the arena.
        SDL_SetWindowMinimumSize(window_, kSmallestWindow, kSmallestWindow);
        // In software our own rasterizer draws straight into the window's surface, and only
        // the parts of the picture that changed are sent to the display; SDL's renderer would
        // scale every sprite again each frame.
        if (!software || !openSurface()) openRenderer(options.vsync);
        audio_ = std::make_unique<SdlAudioDevice>([this] { return now(); });
    }

    ~SdlBackend() override { shutdown(); }

    void pollEvents(std::vector<InputEvent>& out) override {
        // Looking for game controllers takes a few milliseconds that the first frame need not
        // wait for: the pads plugged in already are announced as they are found.
        if (!padsStarted_ && frameCount_ > 0) {
            padsStarted_ = true;
            // Nor does waking the sound card: a sound started before it is heard from its start.
            audio_->open();
            // Without controller support the game still plays by touch, mouse and keys.
            if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
                std::fprintf(stderr, "no game controllers: %s\n", SDL_GetError());
        }
        bool quit = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    InputEvent ev;
                    ev.kind = InputEvent::Kind::Focus;
                    ev.focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                    out.push_back(ev);
                }
                // The display may have lost what it showed: send it the whole picture again.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) surfaceStale_ = true;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERFOREGROUND: {
                InputEvent ev; // a phone: another app takes the screen, or gives it back
                ev.kind = InputEvent::Kind::Focus;
                ev.focused = e.type == SDL_APP_DIDENTERFOREGROUND;
                out.push_back(ev);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // F11 and Alt+Enter belong to the window, never to the game. Their releases go
                // on to the game, which lets go of a key it never saw pressed without harm.
                if (e.type == SDL_KEYDOWN && isFullscreenKey(e.key.keysym)) {
                    if (e.key.repeat == 0) toggleFullscreen();
                    break;
                }
                std::string name = keyName(e.key.keysym.scancode);
                if (name.empty()) break;
                InputEvent ev;
                ev.kind = InputEvent::Kind::Key;
                ev.key = {std::move(name), e.type == SDL_KEYDOWN, e.key.repeat != 0};
                out.push_back(std::move(ev));
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                openPad(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                closePad(e.cdevice.which, out);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                padButton(e.cbutton, out);
                break;
            case SDL_CONTROLLERAXISMOTION:
                padAxis(e.caxis, out);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break; // already seen as a finger
                const Uint32 bit = SDL_BUTTON(e.button.button);
                const bool wasDown = mouseButtons_ != 0;
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    mouseButtons_ |= bit;
                } else {
                    mouseButtons_ &= ~bit;
                }
                const bool isDown = mouseButtons_ != 0;
                if (wasDown != isDown) {
                    pointer(out, 0, isDown ? PointerPhase::Down : PointerPhase::Up,
                            fromWindow(e.button.x, e.button.y));
                }
                break;
            }
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || mouseButtons_ == 0) break;
                pointer(out, 0, PointerPhase::Move, fromWindow(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                touch(out, e.tfinger, e.type);
                break;
            default:
                break;
            }
        }
        if (quit) {
            InputEvent ev;
            ev.kind = InputEvent::Kind::Quit;
            out.push_back(ev);
        }
    }

    // One pad plays at a time: the first one plugged in (or found at the start).
    void openPad(int deviceIndex) {
        if (pad_ || !SDL_IsGameController(deviceIndex)) return;
        pad_ = SDL_GameControllerOpen(deviceIndex);
        if (!pad_) std::fprintf(stderr, "cannot open a game controller: %s\n", SDL_GetError());
    }

    void closePad(SDL_JoystickID id, std::vector<InputEvent>& out) {
        if (!pad_ || SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) != id) return;
        SDL_GameControllerClose(pad_);
        pad_ = nullptr;
        padKeys_.release(out);
        stickX_ = stickY_ = 0;
    }

    bool isOurPad(SDL_JoystickID id) const {
        return pad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == id;
    }

    void padButton(const SDL_ControllerButtonEvent& b, std::vector<InputEvent>& out) {
        if (!isOurPad(b.which)) return;
        const bool down = b.state == SDL_PRESSED;
        using D = Gamepad::Direction;
        switch (b.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return padKeys_.dpad(D::Up, down, out);
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return padKeys_.dpad(D::Down, down, out);
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return padKeys_.dpad(D::Left, down, out);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return padKeys_.dpad(D::Right, down, out);
        case SDL_CONTROLLER_BUTTON_A:
            return Gamepad::button("PadA", down, out);
        case SDL_CONTROLLER_BUTTON_B:
            return Gamepad::button("PadB", down, out);
        case SDL_CONTROLLER_BUTTON_START:
            return Gamepad::button("PadStart", down, out);
        default:
            return;
        }
    }

    void padAxis(const SDL_ControllerAxisEvent& a, std::vector<InputEvent>& out) {
        if (!isOurPad(a.which)) return;
        const float value = std::max(-1.0f, a.value / 32767.0f);
        if (a.axis == SDL_CONTROLLER_AXIS_LEFTX)
            stickX_ = value;
        else if (a.axis == SDL_CONTROLLER_AXIS_LEFTY)
            stickY_ = value;
        else
            return;
        padKeys_.stick(stickX_, stickY_, out);
    }

    static bool isFullscreenKey(const SDL_Keysym& key) {
        const bool enter =
            key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
        return key.scancode == SDL_SCANCODE_F11 || (enter && (key.mod & KMOD_ALT) != 0);
    }

    // A desktop window switches between fullscreen at the desktop's own resolution and the
    // window it was; the picture is laid out again for the new size on the next frame.
    void toggleFullscreen() {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            std::fprintf(stderr, "cannot switch fullscreen: %s\n", SDL_GetError());
            return;
        }
        surfaceStale_ = true;
    }

    void present(const Frame& frame) override {
        ++frameCount_;
        if (renderer_) {
            drawWithRenderer(frame, true);
            SDL_RenderPresent(renderer_);
            lastOverlay_ = frame.overlay.commands;
            lastFrame_ = frame;
            lastFrame_.world.commands.clear();
            lastFrame_.overlay.commands.clear();
            if (frameCount_ % 60 == 0) dropIdleTextures();
        } else {
            showOnSurface(frame);
        }
    }

    bool screenshot(const std::string& path) override {
        Image image;
        if (!renderer_) {
            if (!direct_) {
                image = compositor_.picture();
            } else if (!readSurface(image)) {
                std::fprintf(stderr, "screenshot failed: cannot read the window: %s\n",
                             SDL_GetError());
                return false;
            }
        } else if (!readBack(image)) {
            return false;
        }
        std::string error;
        if (!writePng(path, image, error)) {
            std::fprintf(stderr, "screenshot failed: %s\n", error.c_str());
            return false;
        }
        return true;
    }

    ScreenInfo screen() const override {
        ScreenInfo info;
        outputSize(info.width, info.height);
        float dpi = 0;
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || !(dpi > 0)) {
            dpi = 96;
        }
        info.dpi = dpi;
        info.platform = platformName();
        return info;
    }

    AudioDevice& audio() override { return *audio_; }

    double now() const override {
        return std::chrono::duration<double>(Clock::now() - start_).count();
    }

    void waitForNextFrame() override {
        const auto frame = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(kFrameSeconds));
        const auto current = Clock::now();
        // With vsync the present has already waited for the display. It does not when the
        // window is hidden or the driver ignores the request: then a frame that came back far
        // too soon is held to 60 a second like the unsynced case.
        if (vsync_ && current - lastWait_ > frame / 4) {
            nextFrame_ = current + frame;
        } else {
            if (current - nextFrame_ > frame) nextFrame_ = current; // fell behind: no catch-up
            std::this_thread::sleep_until(nextFrame_);
            nextFrame_ += frame;
        }
        lastWait_ = Clock::now();
    }

    bool headless() const override { return false; }

    // A fullscreen window keeps the display's size; the request then waits for windowed mode.
    bool resize(int width, int height) override {
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) return false;
        SDL_SetWindowSize(window_, width, height);
        surfaceStale_ = true;
        return true;
    }

  private:
    struct Texture {
        SDL_Texture* texture = nullptr;
        uint32_t version = 0;
        int width = 0, height = 0;
        long long lastUsed = 0;
    };

    [[noreturn]] void fail(const char* what) {
        const std::string message = std::string(what) + ": " + SDL_GetError();
        shutdown();
        throw std::runtime_error(message);
    }

    void shutdown() {
        audio_.reset();
        if (pad_) SDL_GameControllerClose(pad_);
        pad_ = nullptr;
        for (auto& [id, t] : textures_) SDL_DestroyTexture(t.texture);
        textures_.clear();
        if (white_) SDL_DestroyTexture(white_);
        if (worldTexture_) SDL_DestroyTexture(worldTexture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        white_ = nullptr;
        worldTexture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        SDL_Quit();
    }

    // Window coordinates (points) to renderer pixels, which differ on high-DPI screens.
    Vec2 fromWindow(float x, float y) const {
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window_, &w, &h);
        outputSize(pw, ph);
        if (w <= 0 || h <= 0) return {x, y};
        return {x * pw / w, y * ph / h};
    }

    static void pointer(std::vector<InputEvent>& out, int finger, PointerPhase phase, Vec2 at) {
        InputEvent ev;
        ev.kind = InputEvent::Kind::Pointer;
        ev.pointer = {finger, phase, at};
        out.push_back(ev);
    }

    // Touches become fingers 1, 2, ...: the lowest number free when the finger lands, kept
    // until it lifts.
    void touch(std::vector<InputEvent>& out, const SDL_TouchFingerEvent& t, Uint32 type) {
        int pw = 0, ph = 0;
        outputSize(pw, ph);
        const Vec2 at{t.x * pw, t.y * ph};
        auto it = fingers_.find(t.fingerId);
        if (type == SDL_FINGERDOWN) {
            if (it == fingers_.end()) {
                int number = 1;
                while (std::any_of(fingers_.begin(), fingers_.end(),
                                   [&](const auto& f) { return f.second == number; })) {
                    ++number;
                }
                it = fingers_.emplace(t.fingerId, number).first;
            }
            pointer(out, it->second, PointerPhase::Down, at);
        } else if (it != fingers_.end()) {
            const bool up = type == SDL_FINGERUP;
            pointer(out, it->second, up ? PointerPhase::Up : PointerPhase::Move, at);
            if (up) fingers_.erase(it);
        }
    }

    // The cached texture for `ref`, uploaded again when its version moved. On a redraw for a
    // screenshot the images may be gone, so only what is cached is used.
    SDL_Texture* texture(const TextureRef& ref, bool upload) {
        auto it = textures_.find(ref.id);
        if (!upload) return it == textures_.end() ? nullptr : it->second.texture;
        if (it != textures_.end() && it->second.version == ref.version) {
            it->second.lastUsed = frameCount_;
            return it->second.texture;
        }
        const Image* img = ref.image;
        if (!img || img->width <= 0 || img->height <= 0 ||
            img->pixels.size() < static_cast<size_t>(img->width) * img->height) {
            return nullptr;
        }
        Texture& t = textures_[ref.id];
        if (t.texture && (t.width != img->width || t.height != img->height)) {
            SDL_DestroyTexture(t.texture);
            t.texture = nullptr;
        }
        if (!t.texture) {
            t.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888,
                                          SDL_TEXTUREACCESS_STATIC, img->width, img->height);
            if (!t.texture) {
                std::fprintf(stderr, "cannot create a %dx%d texture: %s\n", img->width, img->height,
                             SDL_GetError());
                textures_.erase(ref.id);
                return nullptr;
            }
            SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeNearest);
            t.width = img->width;
            t.height = img->height;
        }
        SDL_UpdateTexture(t.texture, nullptr, img->pixels.data(), img->width * 4);
        t.version = ref.version;
        t.lastUsed = frameCount_;
        return t.texture;
    }

    void dropIdleTextures() {
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (frameCount_ - it->second.lastUsed > kTextureIdleFrames) {
                SDL_DestroyTexture(it->second.texture);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The window's size in pixels, which differs from its size in points on high-DPI screens.
    void outputSize(int& w, int& h) const {
        if (renderer_) {
            SDL_GetRendererOutputSize(renderer_, &w, &h);
        } else {
            SDL_GetWindowSizeInPixels(window_, &w, &h);
        }
    }

    bool openSurface() {
        if (SDL_GetWindowSurface(window_)) return true;
        std::fprintf(stderr, "no window surface (%s); drawing through SDL's renderer\n",
                     SDL_GetError());
        return false;
    }

    void openRenderer(bool vsync) {
        const Uint32 sync = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | sync);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | sync);
        if (!renderer_) fail("cannot create a renderer");
        SDL_RendererInfo info;
        vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 &&
                 (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        // Plain fills are the same textured quad as sprites, drawn from one white texel.
        const Uint32 white = 0xffffffff;
        white_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
        if (!white_ || SDL_UpdateTexture(white_, nullptr, &white, 4) != 0) {
            fail("cannot create a texture");
        }
        SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    }

    // Our picture in the window's surface, and only the rectangles that changed sent to the
    // display. The usual desktop surface (0x..RRGGBB, four bytes a pixel) is composed into
    // directly, so that no pixel is written twice; any other goes through our own picture and a
    // conversion.
    void showOnSurface(const Frame& frame) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return;
        // A new surface (the window was resized) holds nothing of ours yet; a display that lost
        // its picture gets all of it again.
        const bool fresh =
            surface != surface_ || surface->w != surfaceW_ || surface->h != surfaceH_;
        const Uint32 format = surface->format->format;
        const bool direct =
            (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) &&
            surface->format->BytesPerPixel == 4 && surface->pitch % 4 == 0;
        if (fresh || direct != direct_) compositor_.invalidate();
        direct_ = direct;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        const Damage& damage =
            direct ? compositor_.compose(frame,
                                         {static_cast<uint32_t*>(surface->pixels), surface->w,
                                          surface->h, surface->pitch / 4, PixelTarget::Order::Xrgb})
                   : compositor_.compose(frame);
        const RectI whole{0, 0, surface->w, surface->h};
        rects_.clear();
        if (fresh || surfaceStale_) {
            rects_.push_back({whole.x, whole.y, whole.w, whole.h});
        } else {
            for (const RectI& r : damage.rects()) {
                const RectI c = intersect(r, whole);
                if (c.w > 0 && c.h > 0) rects_.push_back({c.x, c.y, c.w, c.h});
            }
        }
        if (!direct) {
            const Image& picture = compositor_.picture();
            for (const SDL_Rect& r : rects_) {
                const SDL_Rect c{r.x, r.y, std::min(r.w, picture.width - r.x),
                                 std::min(r.h, picture.height - r.y)};
                if (c.w <= 0 || c.h <= 0) continue;
                const uint32_t* from =
                    picture.pixels.data() + static_cast<size_t>(c.y) * picture.width + c.x;
                auto* to = static_cast<uint8_t*>(surface->pixels) +
                           static_cast<size_t>(c.y) * surface->pitch +
                           static_cast<size_t>(c.x) * surface->format->BytesPerPixel;
                SDL_ConvertPixels(c.w, c.h, SDL_PIXELFORMAT_RGBA8888, from, picture.width * 4,
                                  format, to, surface->pitch);
            }
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (rects_.empty()) return;
        if (SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size())) ==
            0) {
            surface_ = surface;
            surfaceW_ = surface->w;
            surfaceH_ = surface->h;
            surfaceStale_ = false;
        }
    }

    // What the window's surface shows, as our own pixels.
    bool readSurface(Image& image) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface || surface != surface_) return false;
        image.width = surface->w;
        image.height = surface->h;
        image.pixels.resize(static_cast<size_t>(image.width) * image.height);
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
        const int converted = SDL_ConvertPixels(
            image.width, image.height, surface->format->format, surface->pixels, surface->pitch,
            SDL_PIXELFORMAT_RGBA8888, image.pixels.data(), image.width * 4);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        // The surface has no alpha of its own: what it shows is opaque.
        for (uint32_t& p : image.pixels) p |= 0xff;
        return converted == 0;
    }

    // The GPU's way: the world's picture as one small texture scaled up by the renderer, the
    // overlay's sprites as cached textures over it. `upload` is false on a redraw for a
    // screenshot, when the images may be gone and only what is cached can be used.
    void drawWithRenderer(const Frame& frame, bool upload) {
        SDL_SetRenderDrawColor(renderer_, toByte(frame.clear.r), toByte(frame.clear.g),
                               toByte(frame.clear.b), toByte(frame.clear.a));
        SDL_RenderClear(renderer_);
        if (upload) updateWorldTexture(frame.world);
        if (worldTexture_) {
            const SDL_FRect dst{frame.worldDest.x, frame.worldDest.y, frame.worldDest.w,
                                frame.worldDest.h};
            SDL_RenderCopyF(renderer_, worldTexture_, nullptr, &dst);
        }
        for (const DrawCommand& cmd : upload ? frame.overlay.commands : lastOverlay_) {
            SDL_Texture* tex = cmd.texture.id == 0 ? white_ : texture(cmd.texture, upload);
            if (!tex) continue;
            SDL_SetTextureColorMod(tex, toByte(cmd.tint.r), toByte(cmd.tint.g), toByte(cmd.tint.b));
            SDL_SetTextureAlphaMod(tex, toByte(cmd.tint.a));
            const SDL_Rect src{cmd.source.x, cmd.source.y, cmd.source.w, cmd.source.h};
            const SDL_FRect dst{cmd.dest.x, cmd.dest.y, cmd.dest.w, cmd.dest.h};
            SDL_RenderCopyExF(renderer_, tex, cmd.texture.id == 0 ? nullptr : &src, &dst,
                              cmd.rotationDegrees, nullptr,
                              cmd.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        }
    }

    void updateWorldTexture(const DrawList& world) {
        const Damage& damage = worldPicture_.draw(world);
        const Image& art = worldPicture_.image();
        if (art.width <= 0 || art.height <= 0) return;
        bool all = false;
        if (!worldTexture_ || worldW_ != art.width || worldH_ != art.height) {
            if (worldTexture_) SDL_DestroyTexture(worldTexture_);
            worldTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888,
                                              SDL_TEXTUREACCESS_STREAMING, art.width, art.height);
            if (!worldTexture_) {
                std::fprintf(stderr, "cannot create the world's texture: %s\n", SDL_GetError());
                return;
            }
            SDL_SetTextureScaleMode(worldTexture_, SDL_ScaleModeNearest);
            worldW_ = art.width;
            worldH_ = art.height;
            all = true;
        }
        if (all) {
            SDL_UpdateTexture(worldTexture_, nullptr, art.pixels.data(), art.width * 4);
            return;
        }
        for (const RectI& r : damage.rects()) {
            const SDL_Rect rect{r.x, r.y, r.w, r.h};
            SDL_UpdateTexture(worldTexture_, &rect,
                              art.pixels.data() + static_cast<size_t>(r.y) * art.width + r.x,
                              art.width * 4);
        }
    }

    bool readBack(Image& image) {
        // After a present the back buffer holds nothing reliable, so draw the frame again.
        drawWithRenderer(lastFrame_, false);
        if (SDL_GetRendererOutputSize(renderer_, &image.width, &image.height) != 0 ||
            image.width <= 0 || image.height <= 0) {
            std::fprintf(stderr, "screenshot failed: %s\n", SDL_GetError());
            return false;
        }
        image.pixels.resize(static_cast<size_t>(image.width) * image.height);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA8888, image.pixels.data(),
                                 image.width * 4) != 0) {
            std::fprintf(stderr, "screenshot failed: cannot read the screen: %s\n", SDL_GetError());
            return false;
        }
        return true;
    }

    // Software: our picture and the window surface it goes to.
    Compositor compositor_;
    SDL_Surface* surface_ = nullptr;
    int surfaceW_ = 0, surfaceH_ = 0;
    bool surfaceStale_ = true;
    bool direct_ = false; // composed straight into the surface
    std::vector<SDL_Rect> rects_;
    // With SDL's renderer: the world's picture and its texture.
    Framebuffer worldPicture_;
    SDL_Texture* worldTexture_ = nullptr;
    int worldW_ = 0, worldH_ = 0;
    std::vector<DrawCommand> lastOverlay_;
    Frame lastFrame_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* white_ = nullptr;
    bool vsync_ = false;
    std::unique_ptr<SdlAudioDevice> audio_;
    std::unordered_map<uint32_t, Texture> textures_;
    std::map<SDL_FingerID, int> fingers_;
    Uint32 mouseButtons_ = 0;
    SDL_GameController* pad_ = nullptr;
    bool padsStarted_ = false;
    Gamepad padKeys_;
    float stickX_ = 0, stickY_ = 0;
    long long frameCount_ = 0;
    Clock::time_point start_, nextFrame_, lastWait_;
};

} // namespace

std::unique_ptr<Backend> makeSdlBackend(const SdlOptions& options) {
    return std::make_unique<SdlBackend>(options);
}

} // namespace eng
