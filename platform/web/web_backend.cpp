#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/framebuffer.h"
#include "platform/render/png.h"
#include "platform/web/web_audio.h"

// The browser side, in web_library.js.
extern "C" {
void bgweb_listen();
double bgweb_now();
void bgweb_screen(void* out);
void bgweb_upload_texture(uint32_t id, uint32_t version, int width, int height,
                          const uint8_t* rgba);
void bgweb_drop_texture(uint32_t id);
void bgweb_world(int width, int height, int x, int y, int w, int h, const uint8_t* rgba);
void bgweb_draw(const float* commands, int count, float r, float g, float b, float worldX,
                float worldY, float worldW, float worldH);
int bgweb_storage_restore(const char* key, const char* path);
int bgweb_storage_store(const char* key, const char* path);
}

namespace eng {
namespace {

constexpr int kFloatsPerCommand = 15;
// The id under which a screenshot hands the world's finished picture to the compositor.
constexpr uint32_t kWorldTexture = 0xffffffffu;
// A texture no frame has drawn for this long is let go on the page too.
constexpr long long kTextureIdleFrames = 600;

// What arrived from the page since the last poll. The page calls in between frames only, on
// the one thread there is.
std::vector<InputEvent>& pending() {
    static std::vector<InputEvent> events;
    return events;
}

struct ScreenOut {
    int32_t width, height;
    float ratio;
    int32_t platform;
};

class WebBackend final : public Backend {
  public:
    explicit WebBackend(const WebOptions& options)
        : fixedStep_(options.fixedStep), start_(bgweb_now()),
          audio_(makeWebAudioDevice([this] { return now(); })) {
        pending().clear();
        bgweb_listen();
    }

    void pollEvents(std::vector<InputEvent>& out) override {
        auto& in = pending();
        out.insert(out.end(), std::make_move_iterator(in.begin()),
                   std::make_move_iterator(in.end()));
        in.clear();
    }

    // The world is drawn at the art's own size by our framebuffer, which redraws only what
    // changed, and only those rectangles go to the page; the page scales the picture up with
    // crisp pixels and draws the overlay (HUD, controls, menu) over it at the window's size.
    void present(const Frame& frame) override {
        ++frameCount_;
        const Damage& damage = world_.draw(frame.world);
        const Image& picture = world_.image();
        for (const RectI& r : damage.rects()) sendWorld(picture, r);

        last_ = frame;
        last_.world.commands.clear();
        floats_.clear();
        for (DrawCommand& cmd : last_.overlay.commands) {
            if (cmd.texture.id != 0 && !upload(cmd.texture)) continue;
            cmd.texture.image = cmd.texture.id ? &kept_[cmd.texture.id].image : nullptr;
            const float f[kFloatsPerCommand] = {static_cast<float>(cmd.texture.id),
                                                static_cast<float>(cmd.source.x),
                                                static_cast<float>(cmd.source.y),
                                                static_cast<float>(cmd.source.w),
                                                static_cast<float>(cmd.source.h),
                                                cmd.dest.x,
                                                cmd.dest.y,
                                                cmd.dest.w,
                                                cmd.dest.h,
                                                cmd.tint.r,
                                                cmd.tint.g,
                                                cmd.tint.b,
                                                cmd.tint.a,
                                                cmd.rotationDegrees,
                                                cmd.flipX ? 1.0f : 0.0f};
            floats_.insert(floats_.end(), f, f + kFloatsPerCommand);
        }
        const bool world = picture.width > 0 && picture.height > 0;
        bgweb_draw(floats_.data(), static_cast<int>(floats_.size() / kFloatsPerCommand),
                   frame.clear.r, frame.clear.g, frame.clear.b, world ? frame.worldDest.x : 0,
                   world ? frame.worldDest.y : 0, world ? frame.worldDest.w : 0,
                   world ? frame.worldDest.h : 0);
        if (frameCount_ % 60 == 0) dropIdleTextures();
    }

    // The last frame put together again by our own compositor: the same picture the desktop and
    // the headless runner write, whatever the browser's canvas does with it.
    bool screenshot(const std::string& path) override {
        if (last_.width <= 0 || last_.height <= 0) {
            std::fprintf(stderr, "screenshot failed: nothing has been drawn yet\n");
            return false;
        }
        Frame frame = last_;
        const Image& picture = world_.image();
        frame.world = {};
        frame.world.width = picture.width;
        frame.world.height = picture.height;
        if (picture.width > 0 && picture.height > 0) {
            DrawCommand whole;
            whole.texture = {kWorldTexture, static_cast<uint32_t>(frameCount_), &picture};
            whole.source = {0, 0, picture.width, picture.height};
            whole.dest = {0, 0, static_cast<float>(picture.width),
                          static_cast<float>(picture.height)};
            frame.world.commands.push_back(whole);
        }
        Compositor compositor;
        compositor.compose(frame);
        std::string error;
        if (!writePng(path, compositor.picture(), error)) {
            std::fprintf(stderr, "screenshot failed: %s\n", error.c_str());
            return false;
        }
        return true;
    }

    ScreenInfo screen() const override {
        ScreenOut out{};
        bgweb_screen(&out);
        ScreenInfo info;
        info.width = out.width;
        info.height = out.height;
        // A phone's page pixel is about 1/160 inch, a desktop's 1/96.
        info.platform = out.platform == 1 ? "Android" : out.platform == 2 ? "iOS" : "Desktop";
        info.dpi = (info.platform == "Desktop" ? 96.0f : 160.0f) * out.ratio;
        return info;
    }

    AudioDevice& audio() override { return *audio_; }

    double now() const override {
        if (fixedStep_) return static_cast<double>(steps_) / 60.0;
        return bgweb_now() - start_;
    }

    // The browser paces frames (one a display refresh); only the fixed clock moves here.
    void waitForNextFrame() override { ++steps_; }
    bool headless() const override { return false; }

  private:
    struct Kept {
        uint32_t version = 0;
        Image image; // for screenshots: the caller's image may change or go
        long long lastUsed = 0;
    };

    // A rectangle of the world's picture as RGBA bytes for the page.
    void sendWorld(const Image& picture, const RectI& r) {
        const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
        const int x1 = std::min(r.x + r.w, picture.width), y1 = std::min(r.y + r.h, picture.height);
        if (x1 <= x0 || y1 <= y0) return;
        rgba_.resize(static_cast<size_t>(x1 - x0) * (y1 - y0) * 4);
        uint8_t* out = rgba_.data();
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = picture.at(x, y);
                *out++ = static_cast<uint8_t>(p >> 24);
                *out++ = static_cast<uint8_t>(p >> 16);
                *out++ = static_cast<uint8_t>(p >> 8);
                *out++ = static_cast<uint8_t>(p);
            }
        bgweb_world(picture.width, picture.height, x0, y0, x1 - x0, y1 - y0, rgba_.data());
    }

    bool upload(const TextureRef& ref) {
        auto it = kept_.find(ref.id);
        if (it != kept_.end() && it->second.version == ref.version) {
            it->second.lastUsed = frameCount_;
            return true;
        }
        const Image* img = ref.image;
        if (!img || img->width <= 0 || img->height <= 0 ||
            img->pixels.size() < static_cast<size_t>(img->width) * img->height)
            return it != kept_.end();
        Kept& k = kept_[ref.id];
        k.version = ref.version;
        k.image = *img;
        k.lastUsed = frameCount_;
        rgba_.resize(img->pixels.size() * 4);
        for (size_t i = 0; i < img->pixels.size(); ++i) {
            const uint32_t p = img->pixels[i];
            rgba_[i * 4] = static_cast<uint8_t>(p >> 24);
            rgba_[i * 4 + 1] = static_cast<uint8_t>(p >> 16);
            rgba_[i * 4 + 2] = static_cast<uint8_t>(p >> 8);
            rgba_[i * 4 + 3] = static_cast<uint8_t>(p);
        }
        bgweb_upload_texture(ref.id, ref.version, img->width, img->height, rgba_.data());
        return true;
    }

    void dropIdleTextures() {
        for (auto it = kept_.begin(); it != kept_.end();) {
            if (frameCount_ - it->second.lastUsed > kTextureIdleFrames) {
                bgweb_drop_texture(it->first);
                it = kept_.erase(it);
            } else {
                ++it;
            }
        }
    }

    bool fixedStep_;
    double start_;
    long long steps_ = 0;
    long long frameCount_ = 0;
    std::unique_ptr<AudioDevice> audio_;
    Framebuffer world_;
    Frame last_; // its overlay's images are our own copies, for screenshots
    std::unordered_map<uint32_t, Kept> kept_;
    std::vector<float> floats_;
    std::vector<uint8_t> rgba_;
};

} // namespace

std::unique_ptr<Backend> makeWebBackend(const WebOptions& options) {
    return std::make_unique<WebBackend>(options);
}

bool restoreFileFromStorage(const std::string& key, const std::string& path) {
    return bgweb_storage_restore(key.c_str(), path.c_str()) != 0;
}

bool storeFileInStorage(const std::string& key, const std::string& path) {
    return bgweb_storage_store(key.c_str(), path.c_str()) != 0;
}

} // namespace eng

// Called by the page (web_library.js) as events arrive.
extern "C" {

EMSCRIPTEN_KEEPALIVE void bgweb_pointer(int finger, int phase, float x, float y) {
    eng::InputEvent e;
    e.kind = eng::InputEvent::Kind::Pointer;
    e.pointer.finger = finger;
    e.pointer.phase = phase == 0   ? eng::PointerPhase::Down
                      : phase == 1 ? eng::PointerPhase::Move
                                   : eng::PointerPhase::Up;
    e.pointer.window = {x, y};
    eng::pending().push_back(e);
}

EMSCRIPTEN_KEEPALIVE void bgweb_key(const char* name, int down, int repeat) {
    eng::InputEvent e;
    e.kind = eng::InputEvent::Kind::Key;
    e.key = {name ? name : "", down != 0, repeat != 0};
    eng::pending().push_back(std::move(e));
}
}
