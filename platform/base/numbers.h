#pragma once
// Reading and writing decimal numbers in text files and messages, the same on every toolchain
// (some standard libraries still lack std::from_chars and std::to_chars for double).
#include <string>
#include <string_view>

namespace eng {

// True when the whole of `text` is one finite decimal number: an optional '-', digits with an
// optional '.', and an optional exponent ("2", "-0.5", ".25", "3e-2"). No spaces, no '+', no hex,
// no "inf" or "nan". `out` is left alone on false.
bool parseNumber(std::string_view text, double& out);

// The shortest decimal text that reads back as exactly `value` ("0.1", "2", "1e+20").
std::string formatNumber(double value);

} // namespace eng
