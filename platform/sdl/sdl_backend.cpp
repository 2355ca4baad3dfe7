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
// picture through a GL texture, and the whole GL stack is loaded for nothing.
void chooseRenderDriver() {
    std::error_code ec;
    const bool noGpu =
        std::string(SDL_GetPlatform()) == "Linux" && !std::filesystem::exists("/dev/dri", ec);
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (!named && noGpu) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        named = "software";
    }
    if (named && SDL_strcasecmp(named, "software") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

using Clock = std::chrono::steady_clock;
constexpr double kFrameSeconds = 1.0 / 60.0;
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
        return "F" + std::to_string(1 + (code - SDL_SCANCODE_F1));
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
        chooseRenderDriver();
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            const std::string message = std::string("cannot start SDL video: ") + SDL_GetError();
            SDL_Quit();
            throw std::runtime_error(message);
        }
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, options.width, options.height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) fail("cannot open a window");
        const Uint32 sync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | sync);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | sync);
        if (!renderer_) fail("cannot create a renderer");
        SDL_RendererInfo info;
        vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 &&
                 (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        // SDL's software renderer scales sprites one by one; our own rasterizer draws the
        // whole list into one picture several times faster, which is then shown as is.
        ownRaster_ =
            SDL_GetRendererInfo(renderer_, &info) == 0 && std::string(info.name) == "software";
        if (ownRaster_) vsync_ = false; // nothing waits for the display: we pace the frames

        // Plain fills are the same textured quad as sprites, drawn from one white texel.
        const Uint32 white = 0xffffffff;
        white_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
        if (!white_ || SDL_UpdateTexture(white_, nullptr, &white, 4) != 0) {
            fail("cannot create a texture");
        }
        SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);

        audio_ = openSdlAudio([this] { return now(); });
    }

    ~SdlBackend() override { shutdown(); }

    void pollEvents(std::vector<InputEvent>& out) override {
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
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                std::string name = keyName(e.key.keysym.scancode);
                if (name.empty()) break;
                InputEvent ev;
                ev.kind = InputEvent::Kind::Key;
                ev.key = {std::move(name), e.type == SDL_KEYDOWN, e.key.repeat != 0};
                out.push_back(std::move(ev));
                break;
            }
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

    void present(const DrawList& frame) override {
        ++frameCount_;
        draw(frame, true);
        SDL_RenderPresent(renderer_);
        last_ = frame;
        if (frameCount_ % 60 == 0) dropIdleTextures();
    }

    bool screenshot(const std::string& path) override {
        // After a present the back buffer holds nothing reliable, so draw the frame again.
        draw(last_, false);
        Image image;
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
        std::string error;
        if (!writePng(path, image, error)) {
            std::fprintf(stderr, "screenshot failed: %s\n", error.c_str());
            return false;
        }
        return true;
    }

    ScreenInfo screen() const override {
        ScreenInfo info;
        SDL_GetRendererOutputSize(renderer_, &info.width, &info.height);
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
        for (auto& [id, t] : textures_) SDL_DestroyTexture(t.texture);
        textures_.clear();
        if (white_) SDL_DestroyTexture(white_);
        if (frame_) SDL_DestroyTexture(frame_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        white_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        SDL_Quit();
    }

    // Window coordinates (points) to renderer pixels, which differ on high-DPI screens.
    Vec2 fromWindow(float x, float y) const {
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_GetRendererOutputSize(renderer_, &pw, &ph);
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
        SDL_GetRendererOutputSize(renderer_, &pw, &ph);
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

    void draw(const DrawList& list, bool upload) {
        if (ownRaster_ && drawOwn(list)) return;
        SDL_SetRenderDrawColor(renderer_, toByte(list.clear.r), toByte(list.clear.g),
                               toByte(list.clear.b), toByte(list.clear.a));
        SDL_RenderClear(renderer_);
        for (const DrawCommand& cmd : list.commands) {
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

    // The whole frame drawn by our rasterizer into one streaming texture.
    bool drawOwn(const DrawList& list) {
        if (list.width <= 0 || list.height <= 0) return false;
        rasterizeInto(list, picture_);
        if (!frame_ || frameW_ != picture_.width || frameH_ != picture_.height) {
            if (frame_) SDL_DestroyTexture(frame_);
            frame_ =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STREAMING,
                                  picture_.width, picture_.height);
            frameW_ = picture_.width;
            frameH_ = picture_.height;
            if (!frame_) {
                ownRaster_ = false; // fall back to SDL's own drawing for good
                return false;
            }
        }
        SDL_UpdateTexture(frame_, nullptr, picture_.pixels.data(), picture_.width * 4);
        SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
        return true;
    }

    bool ownRaster_ = false;
    Image picture_;
    SDL_Texture* frame_ = nullptr;
    int frameW_ = 0, frameH_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* white_ = nullptr;
    bool vsync_ = false;
    std::unique_ptr<AudioDevice> audio_;
    std::unordered_map<uint32_t, Texture> textures_;
    std::map<SDL_FingerID, int> fingers_;
    Uint32 mouseButtons_ = 0;
    DrawList last_;
    long long frameCount_ = 0;
    Clock::time_point start_, nextFrame_, lastWait_;
};

} // namespace

std::unique_ptr<Backend> makeSdlBackend(const SdlOptions& options) {
    return std::make_unique<SdlBackend>(options);
}

} // namespace eng
