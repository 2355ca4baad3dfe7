// A `.sprite` file as a modder may write it. It is read or refused with a message naming its
// line; a sheet that is read holds whole frames, each one a full grid of palette colours.
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>

#include "fuzz_support.h"
#include "platform/render/sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    eng::SpriteSheet sheet;
    try {
        sheet = eng::parseSpriteSheet(std::string(text), "Sprites/Fuzzed");
    } catch (const std::runtime_error& e) {
        fuzz::check(std::string(e.what()).rfind("line ", 0) == 0,
                    std::string("a refusal that names no line: ") + e.what());
        return 0;
    }
    fuzz::check(!sheet.frames.empty(), "a sheet without frames was taken");
    std::set<std::string> names;
    for (const auto& f : sheet.frames) {
        fuzz::check(names.insert(f->name).second, "frame " + f->name + " twice");
        fuzz::check(f->reference == "Sprites/Fuzzed:" + f->name, "a frame's reference is wrong");
        fuzz::check(f->width > 0 && f->height > 0, "an empty frame");
        const eng::Image& image = f->image();
        fuzz::check(image.width == f->width && image.height == f->height &&
                        image.pixels.size() ==
                            static_cast<size_t>(f->width) * static_cast<size_t>(f->height),
                    "a frame whose pixels are not its grid");
        fuzz::check(sheet.find(f->name) == f.get(), "a frame not found by its name");
    }
    return 0;
}
