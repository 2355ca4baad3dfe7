#include "platform/base/numbers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace eng {
namespace {

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// Whether `text` follows the number grammar above, before any conversion.
bool decimalShape(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    size_t digits = 0;
    while (i < text.size() && digit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && digit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        size_t exponent = 0;
        while (i < text.size() && digit(text[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    return i == text.size();
}

// Reads a number of the shape above whose digits make a whole number below 2^53 and whose
// power of ten is at most 22 (nearly every number of the game's files): both are exact doubles,
// so one multiplication or division rounds the value exactly as strtod does. False for others.
bool readExactly(std::string_view text, double& out) {
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr uint64_t kExact = uint64_t{1} << 53;
    size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative) ++i;
    uint64_t digits = 0;
    int scale = 0;
    auto take = [&](char c) {
        if (digits > (kExact - 9) / 10) return false;
        digits = digits * 10 + static_cast<uint64_t>(c - '0');
        return true;
    };
    for (; i < text.size() && digit(text[i]); ++i)
        if (!take(text[i])) return false;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && digit(text[i]); ++i, --scale)
            if (!take(text[i])) return false;
    if (i < text.size()) { // the exponent
        ++i;
        const bool down = text[i] == '-';
        if (text[i] == '-' || text[i] == '+') ++i;
        int exponent = 0;
        for (; i < text.size(); ++i) {
            if (exponent > 100) return false;
            exponent = exponent * 10 + (text[i] - '0');
        }
        scale += down ? -exponent : exponent;
    }
    if (scale < -22 || scale > 22) return false;
    double value = static_cast<double>(digits);
    value = scale < 0 ? value / kPowersOfTen[-scale] : value * kPowersOfTen[scale];
    out = negative ? -value : value;
    return true;
}

} // namespace

bool parseNumber(std::string_view text, double& out) {
    if (!decimalShape(text)) return false;
    if (readExactly(text, out)) return true;
    // strtod wants a terminated string; the game never changes the C locale, so '.' it is.
    const std::string copy(text);
    const double value = std::strtod(copy.c_str(), nullptr);
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
}

std::string formatNumber(double value) {
    char buf[40];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        if (std::strtod(buf, nullptr) == value) break;
    }
    return buf;
}

} // namespace eng
