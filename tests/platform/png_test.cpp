/*
 * Checks PNG writing and reading through real files, each test in a directory of its own that is
 * removed afterwards. Images written by writePng must read back the same, while a second,
 * hand-made encoder feeds readPng the filters and colour layouts that a round trip might never
 * reach. Broken files are made by altering a good one. Both functions return false on failure and
 * put the reason in the error string, which the tests search for the file's path and the cause.
 */
#include "platform/render/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace eng {
namespace {

namespace fs = std::filesystem;

class PngFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time in separate
        // processes out of each other's files.
        dir_ = fs::path(::testing::TempDir()) /
               ("png_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    static void writeBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a reader opens it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<uint8_t> readBytes(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
};

// Every byte value in every channel somewhere, with alpha from clear to opaque.
Image sample() {
    Image img{5, 3, {}};
    for (int i = 0; i < 15; ++i) {
        const uint32_t v = static_cast<uint32_t>(i * 17);
        // Red sits in the top byte and alpha in the lowest. For i = 1, v is 17 and the pixel is
        // 0x11ee7711. The mask keeps v * 7, which passes 255 from i = 3 on, from spilling into the
        // green byte.
        img.pixels.push_back((v << 24) | ((255 - v) << 16) | ((v * 7 & 0xff) << 8) | v);
    }
    return img;
}

TEST_F(PngFiles, WrittenImageReadsBackTheSame) {
    const Image img = sample();
    std::string error;
    ASSERT_TRUE(writePng(path("a.png"), img, error)) << error;
    Image back;
    ASSERT_TRUE(readPng(path("a.png"), back, error)) << error;
    EXPECT_EQ(back.width, img.width);
    EXPECT_EQ(back.height, img.height);
    EXPECT_EQ(back.pixels, img.pixels);
}

TEST_F(PngFiles, WritingReplacesAnOldFileAndLeavesNoTemporaryBehind) {
    std::string error;
    ASSERT_TRUE(writePng(path("a.png"), Image{1, 1, {0x11223344}}, error)) << error;
    ASSERT_TRUE(writePng(path("a.png"), Image{2, 1, {0xff0000ff, 0x0000ffff}}, error)) << error;
    Image back;
    ASSERT_TRUE(readPng(path("a.png"), back, error)) << error;
    EXPECT_EQ(back.pixels, (std::vector<uint32_t>{0xff0000ff, 0x0000ffff}));
    // The directory starts empty for this test, so a count of one means that only a.png is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(PngFiles, WriteFailuresSayWhyAndLeaveNothing) {
    std::string error;
    EXPECT_FALSE(writePng(path("no/such/dir/a.png"), sample(), error));
    EXPECT_NE(error.find("no/such/dir"), std::string::npos) << error;
    // Cleared so that the check below proves the second failure wrote a message of its own.
    error.clear();
    EXPECT_FALSE(writePng(path("empty.png"), Image{}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(path("empty.png")));
}

// A small encoder independent of writePng: one filter type per row, any colour type, so the
// reader's unfiltering and channel layouts are checked against files it did not write.
std::vector<uint8_t> encode(int w, int h, uint8_t colorType, int channels,
                            const std::vector<uint8_t>& samples, const std::vector<uint8_t>& plte,
                            const std::vector<uint8_t>& trns) {
    // PNG stores its integers with the highest byte first.
    auto u32 = [](std::vector<uint8_t>& v, uint32_t x) {
        for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
    };
    // A chunk is length, type, data and checksum. The length counts the data alone, but the
    // checksum covers the type as well, so both are gathered in body first.
    auto chunk = [&](std::vector<uint8_t>& out, const char* type, std::vector<uint8_t> data) {
        u32(out, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        u32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    };
    const int stride = w * channels;
    std::vector<uint8_t> filtered;
    for (int y = 0; y < h; ++y) {
        // Rows 0 to 4 take filter types 0 to 4 and row 5 starts again at 0; the type is written as
        // the byte before its row.
        const int type = y % 5;
        filtered.push_back(static_cast<uint8_t>(type));
        for (int i = 0; i < stride; ++i) {
            // Neighbours come from the raw samples, not the filtered bytes, because a decoder
            // predicts from what it has already restored. Here a is the same channel one pixel to
            // the left, b the one above and c the one above a; those outside the image count as 0.
            const int x = samples[y * stride + i];
            const int a = i >= channels ? samples[y * stride + i - channels] : 0;
            const int b = y > 0 ? samples[(y - 1) * stride + i] : 0;
            const int c = y > 0 && i >= channels ? samples[(y - 1) * stride + i - channels] : 0;
            // The Paeth predictor takes whichever neighbour is nearest to a + b - c, and ties go
            // to a, then b. With a = 10, b = 20 and c = 12, p is 18 and the distances are 8, 2 and
            // 6, so b is chosen.
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                      pc = std::abs(p - c);
            // Indexed by filter type: none, left, above, average, Paeth. The sums are done in int,
            // since a + b may not fit in a byte.
            const int predictor[] = {0, a, b, (a + b) / 2,
                                     pa <= pb && pa <= pc ? a : (pb <= pc ? b : c)};
            // The difference wraps modulo 256: 3 - 10 is stored as 249, and adding 10 back gives 3
            // again.
            filtered.push_back(static_cast<uint8_t>(x - predictor[type]));
        }
    }
    // compressBound gives the worst case; compress then sets size to the bytes really used, and
    // the buffer is cut to that.
    uLongf size = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<uint8_t> packed(size);
    compress(packed.data(), &size, filtered.data(), static_cast<uLong>(filtered.size()));
    packed.resize(size);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    u32(ihdr, static_cast<uint32_t>(w));
    u32(ihdr, static_cast<uint32_t>(h));
    // Bit depth 8, the colour type, then compression, filter method and interlacing, all 0.
    ihdr.insert(ihdr.end(), {8, colorType, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    chunk(out, "tEXt", {'n', 'o', 't', 'e', 0, 'h', 'i'}); // ancillary chunks are skipped
    // The palette must come before its transparency, and both before the image data.
    if (!plte.empty()) chunk(out, "PLTE", plte);
    if (!trns.empty()) chunk(out, "tRNS", trns);
    // Split the data over two chunks, as encoders may.
    const auto half = packed.begin() + static_cast<long>(packed.size() / 2);
    chunk(out, "IDAT", {packed.begin(), half});
    chunk(out, "IDAT", {half, packed.end()});
    chunk(out, "IEND", {});
    return out;
}

TEST_F(PngFiles, ReadsEveryRowFilterAndColourLayout) {
    const int w = 3, h = 6; // six rows: each of the five filters, then None again
    struct Case {
        const char* name;
        uint8_t colorType;
        int channels;
        std::vector<uint8_t> plte, trns;
    };
    const Case cases[] = {
        {"rgba", 6, 4, {}, {}},
        {"rgb", 2, 3, {}, {}},
        {"grey", 0, 1, {}, {}},
        {"grey+alpha", 4, 2, {}, {}},
        {"palette", 3, 1, {10, 20, 30, 40, 50, 60, 70, 80, 90}, {0, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> samples;
        std::vector<uint32_t> expected;
        for (int i = 0; i < w * h; ++i) {
            // Red and green wrap past 255, while blue falls from 250 to 29 and alpha climbs from 0
            // to 255, so swapped channels or rows show up in the comparison.
            const uint8_t r = static_cast<uint8_t>(i * 41 + 3), g = static_cast<uint8_t>(i * 97),
                          b = static_cast<uint8_t>(250 - i * 13), a = static_cast<uint8_t>(i * 15);
            switch (c.colorType) {
            case 6:
                samples.insert(samples.end(), {r, g, b, a});
                // Widened before the shift, as a byte would otherwise promote to int and a high
                // red value would reach the sign bit.
                expected.push_back(uint32_t{r} << 24 | uint32_t{g} << 16 | uint32_t{b} << 8 | a);
                break;
            case 2:
                samples.insert(samples.end(), {r, g, b});
                expected.push_back(uint32_t{r} << 24 | uint32_t{g} << 16 | uint32_t{b} << 8 | 255);
                break;
            case 0:
                samples.push_back(r);
                // The multiplication copies the grey into red, green and blue: 0x2c becomes
                // 0x2c2c2c00, and 255 makes it opaque.
                expected.push_back(uint32_t{r} * 0x01010100u | 255);
                break;
            case 4:
                samples.insert(samples.end(), {r, a});
                expected.push_back(uint32_t{r} * 0x01010100u | a);
                break;
            case 3: {
                const int index = i % 3;
                samples.push_back(static_cast<uint8_t>(index));
                // The transparency table has only two entries for three colours, and a colour past
                // its end is opaque. Index 1 gives 40, 50, 60 with alpha 128, or 0x28323c80.
                const uint32_t alpha = index < 2 ? c.trns[index] : 255;
                expected.push_back(uint32_t{c.plte[index * 3]} << 24 |
                                   uint32_t{c.plte[index * 3 + 1]} << 16 |
                                   uint32_t{c.plte[index * 3 + 2]} << 8 | alpha);
                break;
            }
            }
        }
        writeBytes(path("in.png"), encode(w, h, c.colorType, c.channels, samples, c.plte, c.trns));
        Image img;
        std::string error;
        ASSERT_TRUE(readPng(path("in.png"), img, error)) << error;
        EXPECT_EQ(img.width, w);
        EXPECT_EQ(img.height, h);
        EXPECT_EQ(img.pixels, expected);
    }
}

TEST_F(PngFiles, BadFilesAreRefusedWithAMessageAndTheImageKept) {
    std::string error;
    ASSERT_TRUE(writePng(path("good.png"), sample(), error)) << error;
    const std::vector<uint8_t> good = readBytes(path("good.png"));

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes; // empty: no file at all
        const char* says;
    };
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> damaged = good;
    damaged[good.size() / 2] ^= 0x40; // inside the image data: its checksum no longer fits
    std::vector<uint8_t> interlaced = good;
    // Offset 28: 8 bytes of signature, 8 of chunk length and type, then 12 of the 13 header bytes.
    interlaced[8 + 8 + 12] = 1; // the header's last byte, with its checksum made right again
    // The checksum runs over the type at offset 12 and the 13 data bytes, so it is stored at 29 to
    // 32. With it correct, the refusal has to come from the interlace flag.
    const uLong headerCrc = crc32(0, &interlaced[12], 4 + 13);
    for (int i = 0; i < 4; ++i)
        interlaced[29 + i] = static_cast<uint8_t>(headerCrc >> (24 - 8 * i));
    const Case cases[] = {
        {"missing", {}, "cannot open"},
        {"garbage", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "not a PNG"},
        {"cut short", cut, "cut short"},
        {"damaged", damaged, "IDAT"},
        {"interlaced", interlaced, "interlaced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(std::string(c.name) + ".png");
        if (!c.bytes.empty()) writeBytes(file, c.bytes);
        // A marker pixel that must survive the failed read, which shows that the output is not
        // touched on an error.
        Image img{1, 1, {0xabcdefff}};
        error.clear();
        EXPECT_FALSE(readPng(file, img, error));
        EXPECT_NE(error.find(file), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(img.pixels, std::vector<uint32_t>{0xabcdefff});
    }
}

} // namespace
} // namespace eng
