#include "platform/core/content_json.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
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
        if (m.key() == key) return &m;
    return nullptr;
}

const ContentValue* ContentValue::find(const char* key) const {
    if (kind_ != Kind::Object) return nullptr;
    const auto wanted = static_cast<unsigned char>(key[0]);
    for (const ContentValue& m : *this) {
        // Most keys differ from the one asked for in their first letter; and the keys are in
        // order, so once past that letter none can be the one.
        const std::string_view k = m.key();
        const auto first = k.empty() ? 0 : static_cast<unsigned char>(k[0]);
        if (first > wanted) break;
        if (first < wanted) continue;
        size_t i = 0;
        while (i < k.size() && key[i] != '\0' && k[i] == key[i]) ++i;
        if (i == k.size() && key[i] == '\0') return &m;
    }
    return nullptr;
}

std::uint32_t ContentValue::fit(std::string_view s) {
    if (s.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("a content text of 4 GiB or more");
    return static_cast<std::uint32_t>(s.size());
}

static_assert(sizeof(ContentValue) <= 32);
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

// Reads one document in one pass: a loop over its tokens, with the containers open at the moment
// on a stack of its own, and the text under a local pointer. The text ends in a NUL (a
// std::string's does), which no token holds: the loops stop there without counting what is left.
// Wherever the text holds something it leaves to the library the reader answers false, and the
// caller reads the whole text there.
namespace {

using Kind = ContentValue::Kind;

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

bool isDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// ASCII without the NUL, which the library treats as an end of its own.
bool plain(char c) {
    return c != '\0' && static_cast<unsigned char>(c) < 0x80;
}

// Eight characters at once, in the order of the text, as a number whose lowest byte is the first.
constexpr bool kEightAtOnce = std::endian::native == std::endian::little;
inline std::uint64_t eight(const char* p) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    return x;
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A number the quick way does not take, read as the standard library reads it. `whole`: it has
// neither a fraction nor an exponent.
bool numberTheLongWay(const char* start, const char* stop, bool whole, ContentValue::Kind& kind,
                      std::int64_t& i, std::uint64_t& u, double& d) {
    if (whole) {
        if (*start == '-') {
            if (std::from_chars(start, stop, i).ec == std::errc{}) {
                kind = Kind::Whole;
                return true;
            }
        } else if (std::from_chars(start, stop, u).ec == std::errc{}) {
            kind = Kind::Unsigned;
            return true;
        }
    }
    // Beyond a whole number's range the library keeps a double too. Both roundings are the
    // nearest double; a number beyond a double's range (or below its least) is the library's to
    // report or to read.
#if __cpp_lib_to_chars >= 201611L
    const auto [end, ec] = std::from_chars(start, stop, d);
    if (ec != std::errc{} || end != stop) return false;
#else
    if (!parseNumber(std::string_view(start, static_cast<size_t>(stop - start)), d)) return false;
#endif
    kind = Kind::Real;
    return true;
}

} // namespace

class ContentReader {
  public:
    explicit ContentReader(ContentDoc& doc) : doc_(doc) { grow(); }

    bool document() {
        const char* p = doc_.text_->data();
        const char* const end = p + doc_.text_->size();
        textBegin_ = reinterpret_cast<std::uintptr_t>(p);
        textEnd_ = reinterpret_cast<std::uintptr_t>(end);
        // The places in scratch_ of the containers open now, the outermost first.
        size_t open[kMaxDepth];
        int depth = 0;
        bool keyFirst = false; // the value to read is a member's: its key and colon come first
        push();                // the root
        for (;;) {
            // A value, into the last place in scratch_.
            p = blanks(p, end);
            if (keyFirst) {
                if (*p != '"') return false;
                ContentValue& m = push();
                std::string_view key;
                if (!(p = string(p, end, key))) return false;
                m.setKey(key);
                p = blanks(p, end);
                if (*p != ':') return false;
                p = blanks(p + 1, end);
            }
            ContentValue& v = slots_[used_ - 1];
            switch (*p) {
            case '{':
            case '[': {
                if (depth == kMaxDepth) return false;
                const bool object = *p == '{';
                v.kind_ = object ? Kind::Object : Kind::List;
                open[depth++] = used_ - 1;
                p = blanks(p + 1, end);
                if (*p == (object ? '}' : ']')) break; // an empty one ends at once, below
                keyFirst = object;
                if (!object) push();
                continue;
            }
            case '"': {
                v.kind_ = Kind::Text;
                std::string_view text;
                if ((p = string(p, end, text))) v.setText(text);
                break;
            }
            case 't':
                p = literal(p, end, "true", v, Kind::Bool, true);
                break;
            case 'f':
                p = literal(p, end, "false", v, Kind::Bool, false);
                break;
            case 'n':
                p = literal(p, end, "null", v, Kind::Null, false);
                break;
            default:
                p = number(p, v);
                break;
            }
            if (!p) return false;
            // After a value: the next item of its container, or the container's end (and what
            // comes after that).
            for (;;) {
                p = blanks(p, end);
                if (depth == 0) {
                    if (p != end || unread_) return false;
                    doc_.root_ = slots_[0];
                    return true;
                }
                const size_t at = open[depth - 1];
                const bool inObject = slots_[at].kind_ == Kind::Object;
                if (*p == ',') {
                    ++p;
                    keyFirst = inObject;
                    if (!inObject) push();
                    break;
                }
                if (*p != (inObject ? '}' : ']')) return false;
                ++p;
                close(slots_[at], slots_[at].kind_, at + 1);
                --depth;
            }
        }
    }

    // The library's document, copied in: its strings are owned by the document.
    void copy(const json& from, ContentValue& to) {
        switch (from.type()) {
        case json::value_t::object: {
            const size_t mark = used_;
            for (const auto& [k, v] : from.items()) {
                ContentValue m;
                m.setKey(own(k));
                copy(v, m);
                push() = m;
            }
            close(to, ContentValue::Kind::Object, mark);
            break;
        }
        case json::value_t::array: {
            const size_t mark = used_;
            for (const auto& v : from) {
                ContentValue item;
                copy(v, item);
                push() = item;
            }
            close(to, ContentValue::Kind::List, mark);
            break;
        }
        case json::value_t::string:
            to.kind_ = ContentValue::Kind::Text;
            to.setText(own(from.get_ref<const std::string&>()));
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
    // The library reads nesting of any depth; so deep a document is not content.
    static constexpr int kMaxDepth = 200;
    // Up to this many members are put in order in place; more are sorted.
    static constexpr size_t kFewMembers = 32;

    std::string_view own(std::string s) {
        doc_.owned_.push_back(std::make_unique<std::string>(std::move(s)));
        return *doc_.owned_.back();
    }

    // Where the blanks and comments from `p` end. A comment the quick reader leaves to the
    // library (one that never closes, or holds more than ASCII, or a '/' that starts none) ends
    // the text for it, and the document is not read.
    const char* blanks(const char* p, const char* end) {
        while (kBlank[static_cast<unsigned char>(*p)]) ++p;
        return *p == '/' ? comments(p, end) : p;
    }
    const char* comments(const char* p, const char* end) {
        while (*p == '/') {
            if (p[1] == '/') {
                for (p += 2; *p != '\n' && *p != '\r'; ++p)
                    if (!plain(*p))
                        return p == end ? p : unreadable(end); // the text may end in one
            } else if (p[1] == '*') {
                for (p += 2; p[0] != '*' || p[1] != '/'; ++p)
                    if (!plain(*p)) return unreadable(end);
                p += 2;
            } else {
                return unreadable(end);
            }
            while (kBlank[static_cast<unsigned char>(*p)]) ++p;
        }
        return p;
    }
    const char* unreadable(const char* end) {
        unread_ = true;
        return end;
    }

    void grow() {
        scratch_.resize(std::max<size_t>(64, 2 * used_));
        slots_ = scratch_.data();
        room_ = scratch_.size();
    }
    // A new place at the top of scratch_, empty.
    ContentValue& push() {
        if (used_ == room_) grow();
        ContentValue& v = slots_[used_++];
        v = ContentValue{};
        return v;
    }

    // A key's first eight bytes as one number whose order is the keys' (a shorter key padded with
    // zeros): keys that differ there are put in order without looking further.
    std::uint64_t firstBytes(std::string_view key) const {
        const auto at = reinterpret_cast<std::uintptr_t>(key.data());
        std::uint64_t x = 0;
        if constexpr (kEightAtOnce) {
            if (at >= textBegin_ && at + 8 <= textEnd_) { // a key in the text: one load
                x = byteswap(eight(key.data()));
                return key.size() >= 8 ? x : x & ~(~std::uint64_t{0} >> (8 * key.size()));
            }
        }
        for (size_t i = 0; i < key.size() && i < 8; ++i)
            x |= std::uint64_t{static_cast<unsigned char>(key[i])} << (56 - 8 * i);
        return x;
    }
    static std::uint64_t byteswap(std::uint64_t x) {
#if defined(__GNUC__)
        return __builtin_bswap64(x);
#else
        std::uint64_t y = 0;
        for (int i = 0; i < 8; ++i, x >>= 8) y = (y << 8) | (x & 0xFF);
        return y;
#endif
    }

    // The items gathered since `mark` become `out`'s, in their room in the document. An
    // object's members go in the order of their keys, the last of a repeated key kept.
    void close(ContentValue& out, Kind kind, size_t mark) {
        ContentValue* const first = slots_ + mark;
        size_t count = used_ - mark;
        ContentValue* items = doc_.room(count);
        if (kind != Kind::Object || count < 2) {
            std::copy(first, first + count, items);
        } else if (count <= kFewMembers) {
            count = putInOrder(first, count, items);
        } else {
            auto byKey = [](const ContentValue& a, const ContentValue& b) {
                return a.key() < b.key();
            };
            std::stable_sort(first, first + count, byKey);
            // Of a run of one key, the last one given stays.
            size_t kept = 0;
            for (size_t i = 0; i < count; ++i)
                if (i + 1 == count || first[i + 1].key() != first[i].key())
                    items[kept++] = first[i];
            count = kept;
        }
        out.kind_ = kind;
        out.count_ = static_cast<std::uint32_t>(count);
        out.scalar_.items = items;
        used_ = mark;
    }

    // A few members, as given, written to `out` in the order of their keys (in the order given
    // among the same key, of which the last is kept); answers how many.
    size_t putInOrder(const ContentValue* given, size_t count, ContentValue* out) const {
        struct Place {
            std::uint64_t first; // firstBytes of the key
            std::uint32_t index;
        };
        Place order[kFewMembers];
        auto before = [given](const Place& a, const Place& b) {
            if (a.first != b.first) return a.first < b.first;
            return given[a.index].key() < given[b.index].key();
        };
        for (size_t i = 0; i < count; ++i) { // as they come: a stable sort
            const Place next{firstBytes(given[i].key()), static_cast<std::uint32_t>(i)};
            size_t j = i;
            for (; j > 0 && before(next, order[j - 1]); --j) order[j] = order[j - 1];
            order[j] = next;
        }
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i) {
            const Place& here = order[i];
            if (i + 1 < count && order[i + 1].first == here.first &&
                given[order[i + 1].index].key() == given[here.index].key())
                continue;
            out[kept++] = given[here.index];
        }
        return kept;
    }

    static const char* literal(const char* p, const char* end, std::string_view word,
                               ContentValue& out, Kind kind, bool v) {
        if (static_cast<size_t>(end - p) < word.size() ||
            std::memcmp(p, word.data(), word.size()) != 0)
            return nullptr;
        out.kind_ = kind;
        out.scalar_.b = v;
        return p + word.size();
    }

    // From the opening quote to past the closing one; plain ASCII and the one-letter escapes
    // only. A string without escapes is read where it stands in the text.
    const char* string(const char* p, const char* end, std::string_view& out) {
        const char* const run = ++p;
        while (kPlainInString[static_cast<unsigned char>(*p)]) ++p;
        if (*p == '"') {
            out = std::string_view(run, static_cast<size_t>(p - run));
            return p + 1;
        }
        return escaped(run, p, end, out);
    }

    // The rest of a string from its first character that is not plain.
    const char* escaped(const char* run, const char* p, const char* end, std::string_view& out) {
        std::string s;
        for (; p < end; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (kPlainInString[c]) continue;
            if (c == '"') {
                s.append(run, p);
                out = own(std::move(s));
                return p + 1;
            }
            if (c != '\\') return nullptr; // a control character or beyond ASCII
            s.append(run, p);
            if (++p == end) return nullptr;
            switch (*p) {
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
                return nullptr; // \u and the faults
            }
            run = p + 1;
        }
        return nullptr;
    }

    // JSON's grammar for numbers; a whole number that fits is kept whole (signed when it has a
    // minus, unsigned when not), any other as a double. Nearly every number of the game's files
    // has few digits and a small power of ten: its digits are a whole number below 2^53 and the
    // power is exact, so one multiplication or division rounds it as the standard library does.
    static const char* number(const char* p, ContentValue& out) {
        const char* const start = p;
        const bool negative = *p == '-';
        if (negative) ++p;
        if (!isDigit(*p)) return nullptr;
        std::uint64_t digits = 0;
        int significant = 0,
            scale = 0; // digits from the first that is not 0; value digits·10^scale
        if (*p == '0') {
            ++p; // a leading zero stands alone
        } else {
            for (; isDigit(*p); ++p, ++significant)
                digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
        }
        bool whole = true;
        if (*p == '.') {
            if (!isDigit(*++p)) return nullptr;
            for (; isDigit(*p); ++p, --scale) {
                digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
                significant += digits != 0;
            }
            whole = false;
        }
        if ((*p | 0x20) == 'e') {
            const bool down = *++p == '-';
            if (*p == '+' || *p == '-') ++p;
            if (!isDigit(*p)) return nullptr;
            int exponent = 0;
            for (; isDigit(*p); ++p)
                if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
            scale += down ? -exponent : exponent;
            whole = false;
        }
        if (significant <= 19) {                                          // `digits` holds them all
            constexpr std::uint64_t kLeastWhole = std::uint64_t{1} << 63; // -2^63, as a size
            if (whole && !negative) {
                out.kind_ = Kind::Unsigned;
                out.scalar_.u = digits;
                return p;
            }
            if (whole && digits <= kLeastWhole) {
                out.kind_ = Kind::Whole;
                out.scalar_.i = digits == kLeastWhole ? std::numeric_limits<std::int64_t>::min()
                                                      : -static_cast<std::int64_t>(digits);
                return p;
            }
            if (!whole && digits < (std::uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
                double d = static_cast<double>(digits);
                d = scale < 0 ? d / kPowersOfTen[-scale] : d * kPowersOfTen[scale];
                out.kind_ = Kind::Real;
                out.scalar_.d = negative ? -d : d;
                return p;
            }
        }
        return numberTheLongWay(start, p, whole, out.kind_, out.scalar_.i, out.scalar_.u,
                                out.scalar_.d)
                   ? p
                   : nullptr;
    }

    ContentDoc& doc_;
    std::uintptr_t textBegin_ = 0, textEnd_ = 0; // the text's span, where keys may be read at once
    std::vector<ContentValue> scratch_;          // the items of the containers open now...
    ContentValue* slots_ = nullptr;              // ...its places...
    size_t used_ = 0, room_ = 0;                 // ...how many are taken, and how many there are
    bool unread_ = false;                        // a comment left to the library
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
