#pragma once
// A quick reader for the JSON that content files hold: plain text with comments, the usual
// escapes, whole and decimal numbers. It makes the same document the library's reader makes, in
// a fraction of the time; whatever it does not take (a fault, text beyond plain ASCII, a \u
// escape, a number it cannot hold, very deep nesting) it leaves to the library's reader, so that
// every document read and every fault reported is the library's own.
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

// The document, or nothing when the text needs the library's reader.
std::optional<nlohmann::json> readPlainJson(std::string_view text);

} // namespace eng
