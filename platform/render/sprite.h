#pragma once
// Pixel-art pictures loaded from `.sprite` text files, sprite renderers, animators and the camera.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/blocks.h"
#include "platform/base/fields.h"
#include "platform/base/math.h"
#include "platform/render/draw_list.h"

namespace eng {

class Resources;

constexpr int kPixelsPerUnit = 16;

struct SpriteSheet;
struct SpriteSheetText;

struct SpriteFrame {
    std::string name;      // "walk_down_0"
    std::string reference; // "Sprites/Player:walk_down_0"
    int width = 0;
    int height = 0;
    TextureRef texture; // id unique in the process; image points at `image()`

    // The pixels, decoded from the sheet's text when first asked for: reading a sheet checks
    // every row but keeps only the frames' names and sizes, so a world that never draws (a
    // headless run) never decodes a picture. Not for several threads at once.
    const Image& image() const;

  private:
    friend SpriteSheet parseSpriteSheet(std::string text, const std::string& path);
    const SpriteSheetText* source_ = nullptr;
    size_t rowsBegin_ = 0, rowsEnd_ = 0; // the text from the first row to the end of the last
    int palette_ = 0;                    // the palette of the moment, among the sheet's
    mutable Image image_;
    mutable bool decoded_ = false;
};

// What a sheet's frames are decoded from: its text, and every palette it had on the way (a
// palette line changes the colours of the frames after it).
struct SpriteSheetText {
    std::string text;
    struct Palette {
        uint32_t colour[256];
        bool known[256];
    };
    std::vector<Palette> palettes;
};

struct SpriteSheet {
    std::string path;
    std::vector<std::unique_ptr<SpriteFrame>> frames; // in file order
    std::unique_ptr<SpriteSheetText> source;
    const SpriteFrame* find(std::string_view name) const;
};

// Reads and checks the text of a `.sprite` file; throws std::runtime_error("line N: ...").
SpriteSheet parseSpriteSheet(std::string text, const std::string& path);

// Every sheet loaded so far, by resource path, and every sprite reference resolved so far. Frames
// never move once loaded.
class SpriteLibrary {
  public:
    explicit SpriteLibrary(const Resources& resources) : resources_(resources) {}
    // "PATH:FRAME" or "PATH" (its first frame), with the reference as the library keeps it, for
    // as long as the library. Throws ContentError.
    SpriteRef ref(std::string_view reference);
    const SpriteFrame& get(std::string_view reference) { return *ref(reference).value; }
    const SpriteSheet& sheet(const std::string& path);

  private:
    const SpriteFrame& resolve(std::string_view reference);

    // Looked up by any text, without making a std::string of it.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    const Resources& resources_;
    std::unordered_map<std::string, std::unique_ptr<SpriteSheet>, TextHash, std::equal_to<>>
        sheets_;
    std::unordered_map<std::string, const SpriteFrame*, TextHash, std::equal_to<>> references_;
};

struct SpriteRenderer {
    ENG_MADE_FROM_BLOCKS
    SpriteRef sprite;
    Color color;
    int order = 0; // within one depth
    bool visible = true;
    bool flipX = false;
    void fields(FieldVisitor& f) {
        f("sprite", sprite)("color", color)("order", order, {-10000, 10000});
        f("flipX", flipX)("visible", visible);
    }
};

struct AnimationClip {
    std::string name;
    std::vector<SpriteRef> frames; // at least one
    float fps = 8;
    bool loop = true;
    void fields(FieldVisitor& f);
};

// Named boolean parameters choose clips: the first state whose parameter is true wins, else the
// default clip. Switched off, the animator leaves the sprite as it is.
struct AnimatorDefinition {
    std::vector<AnimationClip> clips;
    std::vector<std::pair<std::string, int>> states; // parameter, clip index
    int defaultClip = -1;
    // Clips by name, then the states and the default, which name them.
    void fields(FieldVisitor& f);
};

// An animator's on/off switch, read and written as a bool. Every switch turned on anywhere is
// counted: the frame passes over animators that are off and looks at them again only when the
// count has moved.
class AnimatorSwitch {
  public:
    AnimatorSwitch(bool on = true) : on_(on) { count(on); }
    AnimatorSwitch(const AnimatorSwitch& other) : AnimatorSwitch(other.on_) {}
    AnimatorSwitch& operator=(const AnimatorSwitch& other) { return *this = other.on_; }
    AnimatorSwitch& operator=(bool on) {
        count(on && !on_);
        on_ = on;
        return *this;
    }
    operator bool() const { return on_; }
    static uint64_t turnedOn() { return turnedOn_; }

  private:
    static void count(bool turnedOn) { turnedOn_ += turnedOn ? 1 : 0; }
    bool on_;
    static inline uint64_t turnedOn_ = 0;
};

struct Animator {
    ENG_MADE_FROM_BLOCKS
    std::shared_ptr<const AnimatorDefinition> definition;
    AnimatorSwitch enabled = true;
    int currentClip = -1;
    float clipTime = 0;

    void setBool(std::string_view param, bool value);
    bool getBool(std::string_view param) const;
    // A parameter's place, made (reading false, as one never set does) if it has none yet: a
    // behaviour that sets its parameters every step keeps their places and sets them there.
    int parameter(std::string_view param);
    void setBool(int place, bool value) {
        bool& on = params_[static_cast<size_t>(place)].second;
        if (on != value) paramsChanged_ = true;
        on = value;
    }
    // Advances by `dt` and shows the current frame on `renderer`.
    void advance(float dt, SpriteRenderer& renderer) {
        // Most frames of most animators: the same clip, its picture still shown, and its time
        // not yet at the next picture (or the clip shows its last one for good).
        if (!paramsChanged_ && shown_ && renderer.sprite.value == shown_ && chosen_ >= 0 &&
            currentClip == chosen_ && chosenFor_ == definition) {
            if (still_) return;
            const float next = clipTime + dt;
            const double frames = static_cast<double>(next) * fps_;
            if (frames >= framesFrom_ && frames < framesTo_) {
                clipTime = next;
                return;
            }
        }
        advanceToNewPicture(dt, renderer);
    }
    const std::string& currentClipName() const;

  private:
    void advanceToNewPicture(float dt, SpriteRenderer& renderer);

    // A handful of parameters, in the order they were first set.
    std::vector<std::pair<std::string, bool>> params_;
    // The clip the parameters choose, worked out again only when a parameter or the definition
    // changes (the definition is held, so that a new one is never taken for the old).
    std::shared_ptr<const AnimatorDefinition> chosenFor_;
    int chosen_ = -1;
    bool paramsChanged_ = true;
    // The current clip shows `shown_` for good: it has one frame, or it does not loop and has
    // come to its last. Until the clip changes there is nothing to do.
    bool still_ = false;
    const SpriteFrame* shown_ = nullptr;
    // The clip's speed, and the span of its frames' count (time × speed) over which it shows
    // `shown_`: until the count leaves it, a frame has nothing to do but count the time.
    double fps_ = 0, framesFrom_ = 0, framesTo_ = 0;
};

struct Camera {
    float halfHeight = 7.5f; // world units from the centre to the top of the view
    Color background{0, 0, 0, 1};
    // The world is drawn one art pixel a pixel: a view 128 units high is a picture of 2048 lines
    // (30 MB), and one much higher could not be drawn at all.
    void fields(FieldVisitor& f) {
        f("halfHeight", halfHeight, {0.1, 64})("background", background);
    }
};

} // namespace eng
