#include "platform/core/content_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/base/numbers.h"

namespace eng {

using nlohmann::json;

double ContentValue::number() const {
    switch (kind_) {
    case Kind::Whole:
        return static_cast<double>(scalar_.i);
    case Kind::Unsigned:
        return static_cast<double>(scalar_.u);
    default:
        return scalar_.d;
    }
}

const ContentValue* ContentValue::find(std::string_view key) const {
    if (kind_ != Kind::Object) return nullptr;
    // An object has a few keys: a look at each beats a search.
    for (const ContentValue& m : *this)
        if (m.key_.size() == key.size() && m.key_ == key) return &m;
    return nullptr;
}

const ContentValue* ContentValue::find(const char* key) const {
    if (kind_ != Kind::Object) return nullptr;
    const auto wanted = static_cast<unsigned char>(key[0]);
    for (const ContentValue& m : *this) {
        // Most keys differ from the one asked for in their first letter; and the keys are in
        // order, so once past that letter none can be the one.
        const auto first = m.key_.empty() ? 0 : static_cast<unsigned char>(m.key_[0]);
        if (first > wanted) break;
        if (first < wanted) continue;
        size_t i = 0;
        while (i < m.key_.size() && key[i] != '\0' && m.key_[i] == key[i]) ++i;
        if (i == m.key_.size() && key[i] == '\0') return &m;
    }
    return nullptr;
}

// A document's values are plain data, copied in and freed without a word to each of them.
static_assert(std::is_trivially_copyable_v<ContentValue>);
static_assert(std::is_trivially_destructible_v<ContentValue>);

ContentValue* ContentDoc::room(size_t count) {
    if (count > pieceLeft_) {
        // Our content holds a value in every twelve characters or more: the first piece is sized
        // for the whole text, so a file takes one, and a denser text takes pieces twice as large
        // each time. A piece stays small enough to come from the heap's own memory, not from
        // pages of its own that go back to the system once freed.
        constexpr size_t kMostInPiece = 1024; // 56 KiB
        const size_t wanted = pieces_.empty() ? text_->size() / 10 + 8 : 2 * pieceSize_;
        const size_t size = std::max(count, std::min(wanted, kMostInPiece));
        pieceSize_ = size;
        pieces_.emplace_back(
            static_cast<ContentValue*>(::operator new(size * sizeof(ContentValue))));
        pieceFree_ = pieces_.back().get();
        pieceLeft_ = size;
    }
    ContentValue* items = pieceFree_;
    pieceFree_ += count;
    pieceLeft_ -= count;
    return items;
}

// Reads one document by recursive descent. Each step answers false where the text holds
// something it leaves to the library: the caller then reads the whole text there.
namespace {

// The characters that a string holds as they are: not its quote, nor an escape, nor a control
// character or a byte beyond ASCII.
constexpr auto kPlainInString = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

// What the library skips between tokens.
constexpr auto kBlank = [] {
    std::array<bool, 256> blank{};
    for (const char c : {' ', '\t', '\n', '\r'}) blank[static_cast<unsigned char>(c)] = true;
    return blank;
}();

} // namespace

class ContentReader {
  public:
    explicit ContentReader(ContentDoc& doc)
        : doc_(doc), p_(doc.text_->data()), end_(p_ + doc.text_->size()) {
        scratch_.reserve(64);
    }

    bool document() { return value(doc_.root_, 0) && blanks() && p_ == end_; }

    // The library's document, copied in: its strings are owned by the document.
    void copy(const json& from, ContentValue& to) {
        switch (from.type()) {
        case json::value_t::object: {
            const size_t mark = scratch_.size();
            for (const auto& [k, v] : from.items()) {
                ContentValue m;
                m.key_ = own(k);
                copy(v, m);
                scratch_.push_back(m);
            }
            close(to, ContentValue::Kind::Object, mark);
            break;
        }
        case json::value_t::array: {
            const size_t mark = scratch_.size();
            for (const auto& v : from) {
                ContentValue item;
                copy(v, item);
                scratch_.push_back(item);
            }
            close(to, ContentValue::Kind::List, mark);
            break;
        }
        case json::value_t::string:
            to.kind_ = ContentValue::Kind::Text;
            to.text_ = own(from.get_ref<const std::string&>());
            break;
        case json::value_t::boolean:
            to.kind_ = ContentValue::Kind::Bool;
            to.scalar_.b = from.get<bool>();
            break;
        case json::value_t::number_integer:
            to.kind_ = ContentValue::Kind::Whole;
            to.scalar_.i = from.get<json::number_integer_t>();
            break;
        case json::value_t::number_unsigned:
            to.kind_ = ContentValue::Kind::Unsigned;
            to.scalar_.u = from.get<json::number_unsigned_t>();
            break;
        case json::value_t::number_float:
            to.kind_ = ContentValue::Kind::Real;
            to.scalar_.d = from.get<double>();
            break;
        default:
            to.kind_ = ContentValue::Kind::Null;
            break;
        }
    }

  private:
    // The library reads nesting of any depth without recursing; so deep a document is not content.
    static constexpr int kMaxDepth = 200;
    // Up to this many members are put in order in place; more are sorted.
    static constexpr size_t kFewMembers = 32;

    std::string_view own(std::string s) {
        doc_.owned_.push_back(std::make_unique<std::string>(std::move(s)));
        return *doc_.owned_.back();
    }

    // The items gathered since `mark` become `out`'s, in their place in the document. An
    // object's members go in the order of their keys, the last of a repeated key kept.
    void close(ContentValue& out, ContentValue::Kind kind, size_t mark) {
        auto first = scratch_.begin() + static_cast<std::ptrdiff_t>(mark);
        auto last = scratch_.end();
        if (kind == ContentValue::Kind::Object) {
            auto byKey = [](const ContentValue& a, const ContentValue& b) {
                return a.key_ < b.key_;
            };
            if (static_cast<size_t>(last - first) <= kFewMembers) {
                for (auto i = first; i != last; ++i) // in order as they come: a stable sort
                    for (auto j = i; j != first && byKey(*j, *(j - 1)); --j)
                        std::iter_swap(j, j - 1);
            } else {
                std::stable_sort(first, last, byKey);
            }
            // Of a run of one key, the last one given stays.
            auto kept = first;
            for (auto i = first; i != last; ++i) {
                if (i + 1 != last && (i + 1)->key_ == i->key_) continue;
                *kept++ = *i;
            }
            last = kept;
        }
        const auto count = static_cast<size_t>(last - first);
        ContentValue* items = doc_.room(count);
        std::copy(first, last, items);
        out.kind_ = kind;
        out.count_ = static_cast<std::uint32_t>(count);
        out.items_ = items;
        scratch_.resize(mark);
    }

    // Whitespace and comments, as the library skips them between tokens.
    bool blanks() {
        for (;;) {
            const char *p = p_, *const end = end_;
            while (p < end && kBlank[static_cast<unsigned char>(*p)]) ++p;
            p_ = p;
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

    bool value(ContentValue& out, int depth) {
        if (!blanks() || p_ == end_) return false;
        switch (*p_) {
        case '{':
            return object(out, depth);
        case '[':
            return list(out, depth);
        case '"':
            out.kind_ = ContentValue::Kind::Text;
            return string(out.text_);
        case 't':
            return literal("true", out, ContentValue::Kind::Bool, true);
        case 'f':
            return literal("false", out, ContentValue::Kind::Bool, false);
        case 'n':
            return literal("null", out, ContentValue::Kind::Null, false);
        default:
            return number(out);
        }
    }

    bool literal(std::string_view word, ContentValue& out, ContentValue::Kind kind, bool v) {
        if (static_cast<size_t>(end_ - p_) < word.size() ||
            std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        out.kind_ = kind;
        out.scalar_.b = v;
        return true;
    }

    bool object(ContentValue& out, int depth) {
        if (depth >= kMaxDepth) return false;
        ++p_;
        const size_t mark = scratch_.size();
        if (!blanks()) return false;
        if (p_ < end_ && *p_ == '}') {
            ++p_;
            close(out, ContentValue::Kind::Object, mark);
            return true;
        }
        for (;;) {
            ContentValue m;
            if (!blanks() || p_ == end_ || *p_ != '"' || !string(m.key_)) return false;
            if (!blanks() || p_ == end_ || *p_ != ':') return false;
            ++p_;
            if (!value(m, depth + 1)) return false;
            scratch_.push_back(m);
            if (!blanks() || p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                close(out, ContentValue::Kind::Object, mark);
                return true;
            }
            if (*p_++ != ',') return false;
        }
    }

    bool list(ContentValue& out, int depth) {
        if (depth >= kMaxDepth) return false;
        ++p_;
        const size_t mark = scratch_.size();
        if (!blanks()) return false;
        if (p_ < end_ && *p_ == ']') {
            ++p_;
            close(out, ContentValue::Kind::List, mark);
            return true;
        }
        for (;;) {
            ContentValue item;
            if (!value(item, depth + 1)) return false;
            scratch_.push_back(item);
            if (!blanks() || p_ == end_) return false;
            if (*p_ == ']') {
                ++p_;
                close(out, ContentValue::Kind::List, mark);
                return true;
            }
            if (*p_++ != ',') return false;
        }
    }

    // From the opening quote; plain ASCII and the one-letter escapes only. A string without
    // escapes is read where it stands in the text.
    bool string(std::string_view& out) {
        const char* run = ++p_;
        // The usual string, plain characters up to its quote, scanned in a local: the reader's
        // own position could be any character written, as far as the compiler knows.
        const char *p = p_, *const end = end_;
        while (p < end && kPlainInString[static_cast<unsigned char>(*p)]) ++p;
        p_ = p;
        if (p < end && *p == '"') {
            out = std::string_view(run, static_cast<size_t>(p - run));
            ++p_;
            return true;
        }
        std::string s;
        bool escaped = false;
        for (; p_ < end_; ++p_) {
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (kPlainInString[c]) continue;
            if (c == '"') {
                if (!escaped) {
                    out = std::string_view(run, static_cast<size_t>(p_ - run));
                } else {
                    s.append(run, p_);
                    out = own(std::move(s));
                }
                ++p_;
                return true;
            }
            if (c != '\\') return false; // a control character or beyond ASCII
            escaped = true;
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
    bool number(ContentValue& out) {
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
                if (std::from_chars(start, p_, out.scalar_.i).ec == std::errc{}) {
                    out.kind_ = ContentValue::Kind::Whole;
                    return true;
                }
            } else if (std::from_chars(start, p_, out.scalar_.u).ec == std::errc{}) {
                out.kind_ = ContentValue::Kind::Unsigned;
                return true;
            }
        }
        // Beyond a whole number's range the library keeps a double too. Both roundings are
        // the nearest double; a number beyond a double's range (or below its least) is the
        // library's to report or to read.
        double d = 0;
#if __cpp_lib_to_chars >= 201611L
        const auto [end, ec] = std::from_chars(start, p_, d);
        if (ec != std::errc{} || end != p_) return false;
#else
        if (!parseNumber(std::string_view(start, static_cast<size_t>(p_ - start)), d)) return false;
#endif
        out.kind_ = ContentValue::Kind::Real;
        out.scalar_.d = d;
        return true;
    }

    ContentDoc& doc_;
    const char* p_;
    const char* end_;
    std::vector<ContentValue> scratch_; // the items of the containers open now
};

std::optional<ContentDoc> readPlainJson(std::string& text) {
    ContentDoc doc;
    doc.text_ = std::make_unique<std::string>(std::move(text));
    if (ContentReader(doc).document()) return doc;
    text = std::move(*doc.text_);
    return std::nullopt;
}

ContentDoc ContentDoc::fromLibrary(const json& from) {
    ContentDoc doc;
    doc.text_ = std::make_unique<std::string>();
    ContentReader(doc).copy(from, doc.root_);
    return doc;
}

json toLibrary(const ContentValue& v) {
    switch (v.kind()) {
    case ContentValue::Kind::Object: {
        json out = json::object();
        for (const ContentValue& m : v) out[std::string(m.key())] = toLibrary(m);
        return out;
    }
    case ContentValue::Kind::List: {
        json out = json::array();
        for (const ContentValue& item : v) out.push_back(toLibrary(item));
        return out;
    }
    case ContentValue::Kind::Text:
        return std::string(v.text());
    case ContentValue::Kind::Bool:
        return v.boolean();
    case ContentValue::Kind::Whole:
        return static_cast<json::number_integer_t>(v.whole());
    case ContentValue::Kind::Unsigned:
        return static_cast<json::number_unsigned_t>(v.unsignedWhole());
    case ContentValue::Kind::Real:
        return v.number();
    default:
        return nullptr;
    }
}

} // namespace eng
