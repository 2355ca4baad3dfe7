#pragma once
// The words of a line of the engine's text formats (sprite sheets, sounds).
#include <array>
#include <string_view>

namespace eng {

// Blanks between words, as the C locale counts them: a table, as a reader looks up every
// character of a file.
inline constexpr std::array<bool, 256> kBlanks = [] {
    std::array<bool, 256> blank{};
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) blank[c] = true;
    return blank;
}();

inline bool isBlank(char c) {
    return kBlanks[static_cast<unsigned char>(c)];
}

// The next word of `rest` (blanks skipped), taken off its front; empty when there is none.
inline std::string_view nextWord(std::string_view& rest) {
    size_t i = 0;
    while (i < rest.size() && isBlank(rest[i])) ++i;
    size_t end = i;
    while (end < rest.size() && !isBlank(rest[end])) ++end;
    const std::string_view word = rest.substr(i, end - i);
    rest.remove_prefix(end);
    return word;
}

} // namespace eng
