/*
 * Converts between an Image's packed 0xRRGGBBAA pixels and PNG bytes. Writing lays the pixels out
 * as unfiltered rows, compresses them into a single IDAT chunk and hands the finished file to an
 * atomic writer. Reading walks the chunks in file order, checking each checksum and gathering
 * header, palette and compressed data, and only after IEND does it inflate, undo the row filters
 * and widen each pixel to RGBA. IHDR has to be accepted before other chunks, because its size and
 * colour type decide how they are used. Nothing is shared between calls; errors travel back as
 * text.
 */
#include "platform/render/png.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "platform/render/deflate.h"

namespace eng {
namespace {

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Far beyond any sprite sheet or screen; keeps a corrupt header from asking for gigabytes.
constexpr int kMaxSide = 16384;
// Needed besides the side limit: 16384x16384 passes that one but has 268435456 pixels, while
// 8192x8192 is exactly 67108864 and still accepted.
constexpr uint64_t kMaxPixels = 64ull * 1024 * 1024;

// PNG stores integers high byte first whatever the machine's own order, so 258 is written as 0, 0,
// 1, 2.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Each byte is widened to unsigned before its shift; as a plain int, a first byte of 128 or more
// would be shifted into the sign bit.
uint32_t getU32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    putU32(out, static_cast<uint32_t>(size));
    // Kept as an offset, not a pointer, because the inserts below may move the vector's storage.
    // The checksum runs from here, so it covers type and data but not the length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0) out.insert(out.end(), data, data + size);
    putU32(out, crc32Of(out.data() + start, out.size() - start));
}

// Reads errno, so a message has to be built before a later library call, such as the closing or
// removing of the file, can change it.
std::string systemError() {
    return std::strerror(errno);
}

// Writes `bytes` to `path` through a temporary file in the same folder, so a reader never sees
// half a file and a failed write leaves the old one in place.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         std::string& error) {
    const std::string temp = path + ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        error = "cannot create " + temp + ": " + systemError();
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = ok && std::fflush(file) == 0;
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    ok = ok && fsync(fileno(file)) == 0;
    if (!ok) error = "cannot write " + temp + ": " + systemError();
    // Closes the file even after a failed write, but reports a close error only if nothing failed
    // earlier, so the first cause is kept.
    if (std::fclose(file) != 0 && ok) {
        error = "cannot write " + temp + ": " + systemError();
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temp + " to " + path + ": " + systemError();
        ok = false;
    }
    if (!ok) std::remove(temp.c_str());
    return ok;
}

// Picks whichever of left (a), above (b) and above-left (c) is nearest to a + b - c. Ties must go
// to a, then b, as the format demands, or decoded bytes would differ. With a=100, b=50, c=60 the
// estimate is 90, the distances are 10, 40 and 30, and a wins.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    if (pb <= pc) return static_cast<uint8_t>(b);
    return static_cast<uint8_t>(c);
}

// Undoes the per-row filters in place. `data` holds `height` rows of 1 + `stride` bytes.
bool unfilter(std::vector<uint8_t>& data, int height, size_t stride, int bpp, std::string& why) {
    const uint8_t* prior = nullptr;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = data.data() + static_cast<size_t>(y) * (stride + 1);
        const uint8_t type = row[0];
        uint8_t* cur = row + 1;
        for (size_t i = 0; i < stride; ++i) {
            // The neighbours are bytes already restored, which is why rows go top down and bytes
            // left to right. Those outside the picture count as 0. "Left" means the same channel
            // one pixel back, hence bpp and not 1.
            const int a = i >= static_cast<size_t>(bpp) ? cur[i - bpp] : 0;
            const int b = prior ? prior[i] : 0;
            const int c = prior && i >= static_cast<size_t>(bpp) ? prior[i - bpp] : 0;
            switch (type) {
            case 0:
                break;
            case 1:
                // Sums wrap at 256 by design: 250 + 10 gives 4.
                cur[i] = static_cast<uint8_t>(cur[i] + a);
                break;
            case 2:
                cur[i] = static_cast<uint8_t>(cur[i] + b);
                break;
            case 3:
                // The average is taken in int, so the sum keeps its ninth bit: 200 and 100 give
                // 150.
                cur[i] = static_cast<uint8_t>(cur[i] + ((a + b) >> 1));
                break;
            case 4:
                cur[i] = static_cast<uint8_t>(cur[i] + paeth(a, b, c));
                break;
            default:
                why = "unknown row filter " + std::to_string(type);
                return false;
            }
        }
        prior = cur;
    }
    return true;
}

} // namespace

bool writePng(const std::string& path, const Image& image, std::string& error) {
    // The row loop below visits width x height pixels, so the buffer must hold exactly that many;
    // the cast keeps the product from overflowing int.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
        error = "cannot write " + path + ": the image is empty or its size does not match";
        return false;
    }
    const size_t stride = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> raw((stride + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = raw.data() + y * (stride + 1);
        row[0] = 0; // no filter: screenshots are written once and rarely looked at twice
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.at(x, y);
            uint8_t* out = row + 1 + x * 4;
            out[0] = static_cast<uint8_t>(p >> 24);
            out[1] = static_cast<uint8_t>(p >> 16);
            out[2] = static_cast<uint8_t>(p >> 8);
            out[3] = static_cast<uint8_t>(p);
        }
    }
    std::vector<uint8_t> packed;
    if (!deflateBytes(raw, packed)) {
        error = "cannot write " + path + ": zlib failed to compress the image";
        return false;
    }

    std::vector<uint8_t> file(kSignature.begin(), kSignature.end());
    std::vector<uint8_t> header;
    putU32(header, static_cast<uint32_t>(image.width));
    putU32(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter set, no lace
    putChunk(file, "IHDR", header.data(), header.size());
    putChunk(file, "IDAT", packed.data(), packed.size());
    putChunk(file, "IEND", nullptr, 0);
    return writeFileAtomically(path, file, error);
}

bool readPng(const std::string& path, Image& image, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = path + ": " + why;
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open (" + systemError() + ")");
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (bytes.size() < kSignature.size() ||
        !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
        return fail("not a PNG file");
    }

    int width = 0, height = 0, colorType = -1;
    std::vector<uint8_t> palette;      // RGB triples
    std::vector<uint8_t> paletteAlpha; // from tRNS, may be shorter than the palette
    std::vector<uint8_t> packed;
    bool ended = false;
    size_t pos = kSignature.size();
    while (!ended) {
        // A chunk takes at least 12 bytes: length, type and checksum, 4 each. pos never passes the
        // end of the file, so the subtraction cannot wrap.
        if (bytes.size() - pos < 12) return fail("file is cut short");
        const uint32_t length = getU32(&bytes[pos]);
        // Compared with what remains rather than added to pos, so a huge length cannot wrap round
        // and pass.
        if (length > bytes.size() - pos - 12) return fail("file is cut short");
        const uint8_t* type = &bytes[pos + 4];
        const uint8_t* data = type + 4;
        const std::string name(reinterpret_cast<const char*>(type), 4);
        if (crc32Of(type, length + 4) != getU32(data + length)) {
            return fail("chunk " + name + " is damaged (checksum mismatch)");
        }
        pos += 12 + length;

        if (name == "IHDR") {
            if (length != 13) return fail("bad IHDR chunk");
            const uint32_t w = getU32(data), h = getU32(data + 4);
            if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide ||
                static_cast<uint64_t>(w) * h > kMaxPixels) {
                return fail("unsupported size " + std::to_string(w) + "x" + std::to_string(h));
            }
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            const int depth = data[8];
            colorType = data[9];
            if (depth != 8) return fail("only 8-bit channels are supported");
            if (colorType != 0 && colorType != 2 && colorType != 3 && colorType != 4 &&
                colorType != 6) {
                return fail("unknown colour type " + std::to_string(colorType));
            }
            if (data[10] != 0 || data[11] != 0) return fail("unknown compression or filter");
            if (data[12] != 0) return fail("interlaced images are not supported");
        } else if (width == 0) {
            return fail("IHDR must come first");
        } else if (name == "PLTE") {
            if (length % 3 != 0 || length == 0 || length > 768) return fail("bad palette");
            palette.assign(data, data + length);
        } else if (name == "tRNS") {
            // Used for palette pictures only; in grey and RGB files this chunk is ignored and
            // their pixels stay opaque.
            if (colorType == 3) paletteAlpha.assign(data, data + length);
        } else if (name == "IDAT") {
            // One compressed stream may be split over several IDAT chunks, so the pieces are
            // joined in file order and inflated together.
            packed.insert(packed.end(), data, data + length);
        } else if (name == "IEND") {
            ended = true;
        } else if (!(type[0] & 0x20)) {
            return fail("unknown critical chunk " + name);
        }
    }
    if (packed.empty()) return fail("no image data");
    if (colorType == 3 && palette.empty()) return fail("palette image without a palette");

    // Bytes per pixel by colour type. The zeros at 1 and 5 are never used, since the header check
    // refuses those types.
    static constexpr int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
    const int bpp = kChannels[colorType];
    const size_t stride = static_cast<size_t>(width) * bpp;
    // One filter byte precedes each row: an RGB picture 3 wide and 2 high needs (9 + 1) * 2 = 20
    // bytes.
    std::vector<uint8_t> raw((stride + 1) * height);
    std::string why;
    if (!inflateBytes(packed, raw, why) || !unfilter(raw, height, stride, bpp, why)) {
        return fail(why);
    }

    // Built aside because a bad palette index can still fail halfway through the pixels.
    Image result;
    result.width = width;
    result.height = height;
    result.pixels.resize(static_cast<size_t>(width) * height);
    const size_t paletteSize = palette.size() / 3;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = raw.data() + static_cast<size_t>(y) * (stride + 1) + 1;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * bpp;
            uint32_t r, g, b, a = 255;
            switch (colorType) {
            case 0:
                r = g = b = p[0];
                break;
            case 2:
                r = p[0], g = p[1], b = p[2];
                break;
            case 3:
                // A byte can name an entry that PLTE lacks: a 48-byte palette has 16 colours, so
                // index 16 is refused.
                if (p[0] >= paletteSize) return fail("palette index out of range");
                r = palette[p[0] * 3], g = palette[p[0] * 3 + 1], b = palette[p[0] * 3 + 2];
                // Entries past the end of the alpha list keep the default of 255.
                if (p[0] < paletteAlpha.size()) a = paletteAlpha[p[0]];
                break;
            case 4:
                r = g = b = p[0], a = p[1];
                break;
            default:
                r = p[0], g = p[1], b = p[2], a = p[3];
                break;
            }
            result.pixels[static_cast<size_t>(y) * width + x] =
                (r << 24) | (g << 16) | (b << 8) | a;
        }
    }
    image = std::move(result);
    return true;
}

} // namespace eng
