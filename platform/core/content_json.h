#pragma once
// The JSON that content files hold (plain text with comments, the usual escapes, whole and
// decimal numbers), read into a compact document: one block of values, strings read in place.
// A template's reader walks it key by key. Whatever the quick reader does not take (a fault,
// text beyond plain ASCII, a \u escape, a number it cannot hold, very deep nesting) is left to
// the library's reader, so that every document read and every fault reported is the library's
// own.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

// One value of a content document. An object keeps its members in the order of their keys, as
// the library's document does, and a key given twice keeps its last value.
class ContentValue {
  public:
    enum class Kind : uint8_t { Null, Bool, Whole, Unsigned, Real, Text, List, Object };

    Kind kind() const { return kind_; }
    bool isObject() const { return kind_ == Kind::Object; }
    bool isList() const { return kind_ == Kind::List; }
    bool isText() const { return kind_ == Kind::Text; }
    bool isBool() const { return kind_ == Kind::Bool; }
    bool isNumber() const {
        return kind_ == Kind::Whole || kind_ == Kind::Unsigned || kind_ == Kind::Real;
    }
    bool isWhole() const { return kind_ == Kind::Whole || kind_ == Kind::Unsigned; }

    bool boolean() const { return scalar_.b; }
    double number() const; // any number, as a double
    std::int64_t whole() const { return scalar_.i; }
    std::uint64_t unsignedWhole() const { return scalar_.u; }
    std::string_view text() const {
        return kind_ == Kind::Text ? std::string_view(scalar_.text, textSize_) : std::string_view{};
    }

    // The items of a list or the members of an object.
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const ContentValue* begin() const { return scalar_.items; }
    const ContentValue* end() const { return scalar_.items + count_; }
    const ContentValue& operator[](size_t i) const { return scalar_.items[i]; }
    // A member's key.
    std::string_view key() const { return {key_, keySize_}; }
    // The member under `key`, or null.
    const ContentValue* find(std::string_view key) const;
    const ContentValue* find(const char* key) const; // without measuring it first

  private:
    friend class ContentDoc;
    friend class ContentReader;

    // The text of a string and the key of a member, held where the reader found them.
    void setText(std::string_view text) { scalar_.text = text.data(), textSize_ = fit(text); }
    void setKey(std::string_view key) { key_ = key.data(), keySize_ = fit(key); }
    static std::uint32_t fit(std::string_view s);

    // 32 bytes: a document holds a value in every dozen characters of its text. A value is one
    // of a scalar, a text and a container, which share their place.
    const char* key_ = nullptr;
    union Scalar {
        bool b;
        std::int64_t i;
        std::uint64_t u;
        double d;
        const char* text;
        const ContentValue* items;
    } scalar_{};
    std::uint32_t keySize_ = 0;
    std::uint32_t count_ = 0; // a container's items
    std::uint32_t textSize_ = 0;
    Kind kind_ = Kind::Null;
};

// A whole document, which owns the text its strings point into.
class ContentDoc {
  public:
    ContentDoc() = default;
    ContentDoc(ContentDoc&&) = default;
    ContentDoc& operator=(ContentDoc&&) = default;

    const ContentValue& root() const { return root_; }

    // The document of the library's reader, the same value for value.
    static ContentDoc fromLibrary(const nlohmann::json& doc);

  private:
    friend class ContentReader;
    friend std::optional<ContentDoc> readPlainJson(std::string& text);

    // Room for the `count` items of one container, side by side, which stay where they are for
    // as long as the document: a container points at its items as soon as they are read.
    ContentValue* room(size_t count);

    struct FreePiece {
        void operator()(ContentValue* piece) const { ::operator delete(piece); }
    };
    using Piece = std::unique_ptr<ContentValue, FreePiece>;

    std::unique_ptr<std::string> text_;
    std::vector<std::unique_ptr<std::string>> owned_; // strings not found as such in the text
    // The containers' items, in pieces of memory sized from the text; a piece holds as many
    // containers' items as fit, and is never moved or grown.
    std::vector<Piece> pieces_;
    ContentValue* pieceFree_ = nullptr; // the unused rest of the last piece
    size_t pieceLeft_ = 0, pieceSize_ = 0;
    ContentValue root_;
};

// The document, which takes the text; or nothing when the text needs the library's reader, which
// leaves the text as it was.
std::optional<ContentDoc> readPlainJson(std::string& text);

// The library's document of a value: for messages, and for readers that want the library's.
nlohmann::json toLibrary(const ContentValue& v);

} // namespace eng
