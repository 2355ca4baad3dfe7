#include "platform/render/sprite.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "platform/base/resources.h"
#include "platform/base/words.h"

namespace eng {

namespace {

std::atomic<uint32_t> nextTextureId{1};

[[noreturn]] void fail(int line, const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint32_t parseColour(std::string_view word, int line) {
    if (word == "transparent") return 0;
    std::string_view h = word;
    if (!h.empty() && h[0] == '#') h.remove_prefix(1);
    if (h.size() != 6 && h.size() != 8)
        fail(line, "colour must be #RRGGBB, #RRGGBBAA or transparent");
    uint32_t v = 0;
    for (char c : h) {
        const int d = hexDigit(c);
        if (d < 0) fail(line, "colour must be hexadecimal");
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    return h.size() == 6 ? (v << 8) | 0xFF : v;
}

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

const SpriteFrame* SpriteSheet::find(std::string_view name) const {
    for (auto& f : frames)
        if (f->name == name) return f.get();
    return nullptr;
}

namespace {

// The line of `text` that starts at `at`, without its '\n', and where the next one starts. Lines
// end at '\n'; a last line without one counts, the nothing after a final one does not.
std::string_view lineAt(const std::string& text, size_t at, size_t& next) {
    const char* begin = text.data() + at;
    const auto* nl = static_cast<const char*>(std::memchr(begin, '\n', text.size() - at));
    const size_t end = nl ? static_cast<size_t>(nl - text.data()) : text.size();
    next = end + 1;
    return trimRight(std::string_view(begin, end - at));
}

size_t firstNotSpaceOrTab(std::string_view l) {
    size_t i = 0;
    while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
    return i;
}

// Where the run of palette characters that starts at `at` ends: four at a time, as rows of
// pixels are most of a sheet.
size_t knownRun(const std::string& text, size_t at, const bool* known) {
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = begin + at;
    const auto* end = begin + text.size();
    while (end - p >= 4 && known[p[0]] & known[p[1]] & known[p[2]] & known[p[3]]) p += 4;
    while (p < end && known[*p]) ++p;
    return static_cast<size_t>(p - begin);
}

// What a line that may be a row of pixels cannot start with: the first letters of the keywords,
// and blanks (an indented row, or a blank line).
constexpr auto kNotARowsStart = [] {
    std::array<bool, 256> no = kBlanks;
    no['p'] = no['f'] = true;
    return no;
}();

// Whether the `count` characters from `p` are all in the palette: looked up sixteen at a time
// (a row of a sixteen-pixel sprite), with no early way out, as a sheet's rows almost always are.
bool allKnown(const unsigned char* p, size_t count, const bool* known) {
    const auto* in = reinterpret_cast<const unsigned char*>(known); // each 0 or 1
    std::uint8_t all = 1;
    const unsigned char* const end = p + count;
    for (; end - p >= 16; p += 16) {
        std::uint8_t these = in[p[0]];
        these &= in[p[1]], these &= in[p[2]], these &= in[p[3]], these &= in[p[4]];
        these &= in[p[5]], these &= in[p[6]], these &= in[p[7]], these &= in[p[8]];
        these &= in[p[9]], these &= in[p[10]], these &= in[p[11]], these &= in[p[12]];
        these &= in[p[13]], these &= in[p[14]], these &= in[p[15]];
        all &= these;
    }
    if (end - p >= 8) {
        std::uint8_t these = in[p[0]];
        these &= in[p[1]], these &= in[p[2]], these &= in[p[3]], these &= in[p[4]];
        these &= in[p[5]], these &= in[p[6]], these &= in[p[7]];
        all &= these;
        p += 8;
    }
    for (; p < end; ++p) all &= in[*p];
    return all != 0;
}

} // namespace

SpriteSheet parseSpriteSheet(std::string text, const std::string& path) {
    SpriteSheet sheet;
    sheet.path = path;
    sheet.source = std::make_unique<SpriteSheetText>();
    SpriteSheetText& source = *sheet.source;
    source.text = std::move(text);
    const std::string& all = source.text;
    SpriteSheetText::Palette palette{};
    bool paletteChanged = true; // since the last frame: the frames after it need a copy
    enum class Mode { None, Palette, Frame } mode = Mode::None;
    // The frame being read, in the palette of the moment (a palette line ends the frame).
    size_t width = 0, height = 0, rowsBegin = 0, rowsEnd = 0;
    std::string frameName;
    // The names' hashes, in the frames' order: a sheet of many frames (a font) is checked for a
    // name given twice without comparing every pair of names.
    std::vector<size_t> nameHashes;
    int frameLine = 0;

    auto closeFrame = [&]() {
        if (mode != Mode::Frame) return;
        if (height == 0) fail(frameLine, "frame " + frameName + " has no rows");
        // The palettes of the sheet are kept only as the frames need them.
        if (paletteChanged) source.palettes.push_back(palette);
        paletteChanged = false;
        auto f = std::make_unique<SpriteFrame>();
        f->name = frameName;
        f->reference.reserve(path.size() + 1 + frameName.size());
        f->reference.append(path).append(1, ':').append(frameName);
        f->width = static_cast<int>(width);
        f->height = static_cast<int>(height);
        f->texture.id = nextTextureId++;
        f->texture.version = 1;
        f->source_ = &source;
        f->rowsBegin_ = rowsBegin;
        f->rowsEnd_ = rowsEnd;
        f->palette_ = static_cast<int>(source.palettes.size()) - 1;
        sheet.frames.push_back(std::move(f));
        width = height = 0;
    };

    int line = 0;
    for (size_t at = 0, next = 0; at < all.size(); at = next) {
        // Most lines are rows that start with a colour and hold nothing else.
        if (mode == Mode::Frame) {
            const auto lead = static_cast<unsigned char>(all[at]);
            if (palette.known[lead] && lead != 'p' && lead != 'f' && !isBlank(lead)) {
                // After a frame's first row its width is known: the rows as wide that follow,
                // where their lines end, are only looked up in the palette.
                if (height > 0) {
                    const auto* text = reinterpret_cast<const unsigned char*>(all.data());
                    size_t row = at;
                    for (;;) {
                        const size_t end = row + width;
                        const unsigned char c = text[row];
                        if (end > all.size() || (end < all.size() && text[end] != '\n') ||
                            kNotARowsStart[c] || !allKnown(text + row, width, palette.known))
                            break;
                        ++line;
                        ++height;
                        row = end + 1;
                        if (row >= all.size()) break;
                    }
                    if (row != at) {
                        next = row;
                        rowsEnd = std::min(next, all.size());
                        continue;
                    }
                }
                const size_t run = knownRun(all, at, palette.known);
                if (run == all.size() || all[run] == '\n') {
                    ++line;
                    if (height > 0 && run - at != width)
                        fail(line, "rows of frame " + frameName + " differ in width");
                    width = run - at;
                    ++height;
                    next = run + 1;
                    rowsEnd = std::min(next, all.size());
                    continue;
                }
            }
        }
        const std::string_view l = lineAt(all, at, next);
        ++line;
        const size_t first = firstNotSpaceOrTab(l);
        if (first == l.size()) { // blank: ends a frame
            closeFrame();
            if (mode == Mode::Frame) mode = Mode::None;
            continue;
        }
        const char lead = l[first];
        if (lead == '#' && (mode != Mode::Frame || !palette.known[static_cast<uint8_t>('#')]))
            continue;
        // A row of pixels is most of a sheet: only a line that may start with a keyword is split.
        if (lead == 'p' || lead == 'f' || isBlank(lead)) {
            std::string_view words = l;
            const std::string_view w0 = nextWord(words);
            if (w0 == "palette") {
                closeFrame();
                mode = Mode::Palette;
                continue;
            }
            if (w0 == "frame") {
                closeFrame();
                const std::string_view name = nextWord(words);
                if (name.empty()) fail(line, "frame needs a name");
                frameName = name;
                const size_t hash = std::hash<std::string_view>{}(name);
                for (size_t i = 0; i < nameHashes.size(); ++i)
                    if (nameHashes[i] == hash && sheet.frames[i]->name == name)
                        fail(line, "frame " + frameName + " is defined twice");
                nameHashes.push_back(hash);
                mode = Mode::Frame;
                frameLine = line;
                rowsBegin = next;
                continue;
            }
        }
        if (mode == Mode::Palette) {
            // "C colour", a comment after the colour allowed.
            const std::string_view body = l.substr(first);
            if (body.size() < 3 || (body[1] != ' ' && body[1] != '\t'))
                fail(line, "palette entries are a character, a space and a colour");
            std::string_view rest = body.substr(2);
            const auto c = static_cast<unsigned char>(body[0]);
            palette.colour[c] = parseColour(nextWord(rest), line);
            palette.known[c] = true;
            paletteChanged = true;
            continue;
        }
        if (mode == Mode::Frame) {
            const std::string_view row = l.substr(first);
            for (char c : row)
                if (!palette.known[static_cast<unsigned char>(c)])
                    fail(line, std::string("character '") + c + "' is not in the palette");
            if (height > 0 && row.size() != width)
                fail(line, "rows of frame " + frameName + " differ in width");
            width = row.size();
            ++height;
            rowsEnd = std::min(next, all.size());
            continue;
        }
        fail(line, "cannot read \"" + std::string(l) + "\"");
    }
    closeFrame();
    if (sheet.frames.empty()) fail(line, "no frames");
    return sheet;
}

const Image& SpriteFrame::image() const {
    if (decoded_) return image_;
    // The rows were checked when the sheet was read: here they are only coloured in, skipping the
    // comments among them as the reader did.
    const SpriteSheetText::Palette& palette = source_->palettes[static_cast<size_t>(palette_)];
    image_.width = width;
    image_.height = height;
    image_.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    uint32_t* out = image_.pixels.data();
    for (size_t at = rowsBegin_, next = 0; at < rowsEnd_; at = next) {
        const std::string_view l = lineAt(source_->text, at, next);
        const std::string_view row = l.substr(firstNotSpaceOrTab(l));
        if (row.empty() || (row[0] == '#' && !palette.known[static_cast<uint8_t>('#')])) continue;
        for (char c : row) *out++ = palette.colour[static_cast<unsigned char>(c)];
    }
    decoded_ = true;
    return image_;
}

const SpriteSheet& SpriteLibrary::sheet(const std::string& path) {
    auto it = sheets_.find(path);
    if (it != sheets_.end()) return *it->second;
    std::string text = resources_.readText(path, ".sprite");
    try {
        auto s = std::make_unique<SpriteSheet>(parseSpriteSheet(std::move(text), path));
        return *(sheets_[path] = std::move(s));
    } catch (const std::runtime_error& e) {
        throw ContentError(path, resources_.file(path, ".sprite"), e.what());
    }
}

SpriteRef SpriteLibrary::ref(std::string_view reference) {
    // The same few references come again and again (every pillar, every brick of a layout).
    auto it = references_.find(reference);
    if (it == references_.end()) it = references_.emplace(reference, &resolve(reference)).first;
    return SpriteRef{it->first, it->second};
}

const SpriteFrame& SpriteLibrary::resolve(std::string_view reference) {
    const auto colon = reference.rfind(':');
    const std::string_view path = reference.substr(0, colon); // all of it without a colon
    auto known = sheets_.find(path);
    const SpriteSheet& s = known != sheets_.end() ? *known->second : sheet(std::string(path));
    if (colon == std::string_view::npos) return *s.frames.front();
    const std::string_view frame = reference.substr(colon + 1);
    if (const SpriteFrame* f = s.find(frame)) return *f;
    throw ContentError(std::string(path), resources_.file(std::string(path), ".sprite"),
                       "no frame named \"" + std::string(frame) + "\"");
}

// ---------------------------------------------------------------- animator

void AnimationClip::fields(FieldVisitor& f) {
    // Up to a thousand frames a second: a frame's index stays far inside an int for any time.
    f("frames", frames)("fps", fps, {0, 1000})("loop", loop);
    if (frames.empty()) f.refuse("frames", "must list at least one picture");
    for (const SpriteRef& frame : frames)
        if (!frame) f.refuse("frames", "must name a picture in every place");
}

void AnimatorDefinition::fields(FieldVisitor& f) {
    f.named("clips", [this](const std::string& name, FieldVisitor& c) {
        AnimationClip& clip = clips.emplace_back();
        clip.name = name;
        clip.fields(c);
    });
    auto clipIndex = [this](FieldVisitor& v, FieldKey key, const std::string& name) {
        int found = -1;
        for (size_t i = 0; i < clips.size() && found < 0; ++i)
            if (clips[i].name == name) found = static_cast<int>(i);
        if (found < 0) v.refuse(key, "names no clip: \"" + name + "\"");
        return found;
    };
    f.groups(
        "states", [this](size_t n) { states.assign(n, {}); },
        [&](size_t i, FieldVisitor& st) {
            std::string clip;
            st("param", states[i].first)("clip", clip);
            if (states[i].first.empty()) st.refuse("param", "is needed by every state");
            states[i].second = clipIndex(st, "clip", clip);
        });
    std::string defaultName;
    f("default", defaultName);
    if (!defaultName.empty()) defaultClip = clipIndex(f, "default", defaultName);
}

namespace {

// The frame shown `frames` frames' time into a clip of `n`: counted in doubles and brought into
// the list before it becomes an index (in whole numbers while they are exact, as they nearly
// always are: the same index either way). `from` and `to` bound the counts that give the same
// index as this one by the same road (an empty span past the exact whole numbers, or for no
// number at all).
size_t frameIndex(double frames, size_t n, bool loop, double& from, double& to) {
    constexpr double kExact = 9007199254740992.0; // 2^53
    from = to = 0;
    if (!(frames >= 1)) {
        // Before the second frame: every count below 1 shows the first.
        if (frames < 1) from = -kExact, to = 1;
        return 0;
    }
    if (frames < kExact) {
        const auto at = static_cast<uint64_t>(frames);
        from = static_cast<double>(at), to = from + 1;
        return static_cast<size_t>(loop ? at % n : std::min<uint64_t>(at, n - 1));
    }
    const double at = std::floor(frames), count = static_cast<double>(n);
    return static_cast<size_t>(loop ? std::fmod(at, count) : std::min(at, count - 1));
}

} // namespace

void Animator::setBool(std::string_view param, bool value) {
    for (auto& [name, on] : params_)
        if (name == param) {
            if (on != value) paramsChanged_ = true;
            on = value;
            return;
        }
    params_.emplace_back(param, value);
    paramsChanged_ = true;
}

int Animator::parameter(std::string_view param) {
    for (size_t i = 0; i < params_.size(); ++i)
        if (params_[i].first == param) return static_cast<int>(i);
    params_.emplace_back(param, false);
    return static_cast<int>(params_.size() - 1);
}

bool Animator::getBool(std::string_view param) const {
    for (const auto& [name, on] : params_)
        if (name == param) return on;
    return false;
}

const std::string& Animator::currentClipName() const {
    static const std::string none;
    if (!definition || currentClip < 0) return none;
    return definition->clips[static_cast<size_t>(currentClip)].name;
}

void Animator::advanceToNewPicture(float dt, SpriteRenderer& renderer) {
    if (!definition || definition->clips.empty()) return;
    if (chosenFor_ != definition) {
        // Each parameter the states read has its place from the first frame (as one never set
        // reads, false): setting it in play allocates nothing.
        params_.reserve(params_.size() + definition->states.size());
        for (const auto& state : definition->states)
            if (std::none_of(params_.begin(), params_.end(),
                             [&](const auto& p) { return p.first == state.first; }))
                params_.emplace_back(state.first, false);
    }
    if (paramsChanged_ || chosenFor_ != definition) {
        chosen_ = definition->defaultClip;
        for (auto& [param, clip] : definition->states)
            if (getBool(param)) {
                chosen_ = clip;
                break;
            }
        chosenFor_ = definition;
        paramsChanged_ = false;
        still_ = false;
    }
    const int wanted = chosen_;
    if (wanted < 0) return;
    if (wanted != currentClip) {
        currentClip = wanted;
        clipTime = 0;
        still_ = false;
    } else if (still_ && renderer.sprite.value == shown_) {
        return;
    } else {
        clipTime += dt;
    }
    const AnimationClip& c = definition->clips[static_cast<size_t>(currentClip)];
    if (c.frames.empty()) return;
    const size_t n = c.frames.size();
    fps_ = c.fps;
    const size_t index =
        frameIndex(static_cast<double>(clipTime) * fps_, n, c.loop, framesFrom_, framesTo_);
    const SpriteRef& f = c.frames[index];
    still_ = n == 1 || (!c.loop && index == n - 1);
    shown_ = f.value;
    if (renderer.sprite.value == f.value) return;
    renderer.sprite.value = f.value;
    renderer.sprite.path = f.path;
}

} // namespace eng
