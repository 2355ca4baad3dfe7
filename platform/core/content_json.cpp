#include "platform/core/content_json.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "platform/base/numbers.h"

namespace eng {

using nlohmann::json;

namespace {

// Reads one document by recursive descent. Each step answers false where the text holds
// something it leaves to the library: the caller then reads the whole text there.
class PlainReader {
  public:
    explicit PlainReader(std::string_view text) : p_(text.data()), end_(p_ + text.size()) {}

    bool document(json& out) { return value(out, 0) && blanks() && p_ == end_; }

  private:
    // The library reads nesting of any depth without recursing; so deep a document is not content.
    static constexpr int kMaxDepth = 200;

    // Whitespace and comments, as the library skips them between tokens.
    bool blanks() {
        for (;;) {
            while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
            if (end_ - p_ < 2 || p_[0] != '/') return true;
            if (p_[1] == '/') {
                for (p_ += 2; p_ < end_ && *p_ != '\n' && *p_ != '\r'; ++p_)
                    if (!plain(*p_)) return false;
            } else if (p_[1] == '*') {
                for (p_ += 2;; ++p_) {
                    if (end_ - p_ < 2 || !plain(*p_)) return false; // one that never closes
                    if (p_[0] == '*' && p_[1] == '/') break;
                }
                p_ += 2;
            } else {
                return false;
            }
        }
    }
    // ASCII without the NUL, which the library treats as an end of its own.
    static bool plain(char c) { return c != '\0' && static_cast<unsigned char>(c) < 0x80; }

    bool value(json& out, int depth) {
        if (!blanks() || p_ == end_) return false;
        switch (*p_) {
        case '{':
            return object(out, depth);
        case '[':
            return array(out, depth);
        case '"': {
            std::string s;
            if (!string(s)) return false;
            out = std::move(s);
            return true;
        }
        case 't':
            return literal("true", true, out);
        case 'f':
            return literal("false", false, out);
        case 'n':
            return literal("null", nullptr, out);
        default:
            return number(out);
        }
    }

    template <typename V> bool literal(std::string_view word, V v, json& out) {
        if (static_cast<size_t>(end_ - p_) < word.size() ||
            std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        out = v;
        return true;
    }

    bool object(json& out, int depth) {
        if (depth >= kMaxDepth) return false;
        ++p_;
        out = json::object();
        if (!blanks()) return false;
        if (p_ < end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        for (;;) {
            std::string key;
            if (!blanks() || p_ == end_ || *p_ != '"' || !string(key)) return false;
            if (!blanks() || p_ == end_ || *p_ != ':') return false;
            ++p_;
            // A key given twice keeps its last value, as the library keeps it.
            if (!value(out[std::move(key)], depth + 1)) return false;
            if (!blanks() || p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            if (*p_++ != ',') return false;
        }
    }

    bool array(json& out, int depth) {
        if (depth >= kMaxDepth) return false;
        ++p_;
        out = json::array();
        auto& items = out.get_ref<json::array_t&>();
        if (!blanks()) return false;
        if (p_ < end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            if (!value(items.emplace_back(), depth + 1)) return false;
            if (!blanks() || p_ == end_) return false;
            if (*p_ == ']') {
                ++p_;
                return true;
            }
            if (*p_++ != ',') return false;
        }
    }

    // From the opening quote; plain ASCII and the one-letter escapes only.
    bool string(std::string& s) {
        const char* run = ++p_;
        for (; p_ < end_; ++p_) {
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                s.append(run, p_);
                ++p_;
                return true;
            }
            if (c < 0x20 || c >= 0x80) return false;
            if (c != '\\') continue;
            s.append(run, p_);
            if (++p_ == end_) return false;
            switch (*p_) {
            case '"':
                s += '"';
                break;
            case '\\':
                s += '\\';
                break;
            case '/':
                s += '/';
                break;
            case 'b':
                s += '\b';
                break;
            case 'f':
                s += '\f';
                break;
            case 'n':
                s += '\n';
                break;
            case 'r':
                s += '\r';
                break;
            case 't':
                s += '\t';
                break;
            default:
                return false; // \u and the faults
            }
            run = p_ + 1;
        }
        return false;
    }

    // JSON's grammar for numbers; a whole number that fits is kept whole (signed when it has a
    // minus, unsigned when not), any other as a double.
    bool number(json& out) {
        const char* start = p_;
        const bool negative = p_ < end_ && *p_ == '-';
        if (negative) ++p_;
        auto digits = [this] {
            const char* from = p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
            return p_ - from;
        };
        if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
        if (*p_ == '0')
            ++p_; // a leading zero stands alone
        else
            digits();
        bool whole = true;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            if (digits() == 0) return false;
            whole = false;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (digits() == 0) return false;
            whole = false;
        }
        if (whole) {
            if (negative) {
                std::int64_t v = 0;
                if (std::from_chars(start, p_, v).ec == std::errc{}) {
                    out = static_cast<json::number_integer_t>(v);
                    return true;
                }
            } else {
                std::uint64_t v = 0;
                if (std::from_chars(start, p_, v).ec == std::errc{}) {
                    out = static_cast<json::number_unsigned_t>(v);
                    return true;
                }
            }
        }
        // Beyond a whole number's range the library keeps a double too, read by strtod as here.
        double d = 0;
        if (!parseNumber(std::string_view(start, static_cast<size_t>(p_ - start)), d)) return false;
        out = d;
        return true;
    }

    const char* p_;
    const char* end_;
};

} // namespace

std::optional<json> readPlainJson(std::string_view text) {
    json doc;
    if (!PlainReader(text).document(doc)) return std::nullopt;
    return doc;
}

} // namespace eng
