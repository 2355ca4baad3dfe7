/*
 * Packs and unpacks zlib streams and computes CRC-32 checksums. One preprocessor switch picks
 * between two pairs of functions with the same signatures, so callers need not know which pair was
 * built. Unpacking never resizes its output: the caller sizes it first, and success means that it
 * was filled.
 */
#include "platform/render/deflate.h"

#include <algorithm>
#include <array>

#if __has_include(<zlib.h>)
#include <zlib.h>
#define BLASTGRID_ZLIB 1
#else
#define BLASTGRID_ZLIB 0
#endif

namespace eng {

// The table is built on the first call and then reused. Empty input gives 0, as the starting value
// and the final inversion cancel out.
uint32_t crc32Of(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

#if BLASTGRID_ZLIB

bool deflateBytes(const std::vector<uint8_t>& raw, std::vector<uint8_t>& packed) {
    // The worst-case size for this input, so the compressor has room even when data grows;
    // compress2 then lowers `size` to the bytes it wrote.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    packed.resize(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    packed.resize(size);
    return true;
}

bool inflateBytes(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, std::string& why) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        why = "zlib cannot start";
        return false;
    }
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    // A single call must do it all. Z_BUF_ERROR can mean that the output filled up or that the
    // input ran out, and `full` tells the two apart.
    const int status = inflate(&zs, Z_FINISH);
    const bool full = zs.avail_out == 0;
    const std::string message = zs.msg ? zs.msg : "zlib error";
    inflateEnd(&zs);
    // Every row arrived. Trailing bytes after the last row are tolerated.
    if (full && (status == Z_STREAM_END || status == Z_BUF_ERROR)) return true;
    if (status == Z_STREAM_END || status == Z_BUF_ERROR) {
        why = "image data is cut short";
    } else {
        why = "corrupt image data (" + message + ")";
    }
    return false;
}

#else

namespace {

// Both sums are reduced at each byte, so they cannot overflow. A single byte 1 gives a = 2, b = 2
// and the result 0x00020002.
uint32_t adler32Of(const std::vector<uint8_t>& data) {
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

constexpr size_t kStoredBlock = 65535;

} // namespace

bool deflateBytes(const std::vector<uint8_t>& raw, std::vector<uint8_t>& out) {
    out = {0x78, 0x01}; // deflate, 32K window, no preset dictionary
    size_t pos = 0;
    // The body runs at least once, so empty input still gets a final block of length 0. 70000
    // bytes become blocks of 65535 and 4465.
    do {
        const size_t n = std::min(kStoredBlock, raw.size() - pos);
        const bool last = pos + n == raw.size();
        out.push_back(last ? 1 : 0); // a stored block, the final one last
        out.push_back(static_cast<uint8_t>(n));
        out.push_back(static_cast<uint8_t>(n >> 8));
        // The length's complement, low byte first like the length: 4465 is stored as 71 11 8e ee.
        out.push_back(static_cast<uint8_t>(~n));
        out.push_back(static_cast<uint8_t>(~n >> 8));
        out.insert(out.end(), raw.begin() + static_cast<long>(pos),
                   raw.begin() + static_cast<long>(pos + n));
        pos += n;
    } while (pos < raw.size());
    const uint32_t sum = adler32Of(raw);
    // Unlike the block lengths, the checksum goes high byte first.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(sum >> shift));
    return true;
}

bool inflateBytes(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, std::string& why) {
    if (in.size() < 2 || (in[0] & 0x0f) != 8 || ((in[0] << 8) | in[1]) % 31 != 0) {
        why = "corrupt image data (not a zlib stream)";
        return false;
    }
    size_t pos = 2, written = 0;
    bool last = false;
    while (!last && written < out.size()) {
        if (pos + 5 > in.size()) break;
        last = (in[pos] & 1) != 0;
        if ((in[pos] & 0x06) != 0) {
            why = "compressed image data cannot be read in this build (only stored blocks)";
            return false;
        }
        const size_t n = in[pos + 1] | (in[pos + 2] << 8);
        const size_t check = in[pos + 3] | (in[pos + 4] << 8);
        if ((n ^ 0xffff) != check) {
            why = "corrupt image data (bad stored block length)";
            return false;
        }
        pos += 5;
        // Bounded by the block, the input left and the room left, so neither buffer is overrun.
        // The header check above keeps `pos` within the input, so the subtraction cannot wrap.
        const size_t take = std::min({n, in.size() - pos, out.size() - written});
        std::copy_n(in.begin() + static_cast<long>(pos), take,
                    out.begin() + static_cast<long>(written));
        pos += take;
        written += take;
        if (take < n && written < out.size()) break;
    }
    if (written == out.size()) return true;
    why = "image data is cut short";
    return false;
}

#endif

} // namespace eng
