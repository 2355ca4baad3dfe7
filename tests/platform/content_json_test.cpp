// The quick reader of content JSON: what it reads is the document the library reads, value for
// value and type for type; what it does not read it leaves to the library.
#include <gtest/gtest.h>

#include "../support/same_json.h"
#include "platform/core/content_json.h"
#include "platform/core/templates.h"

using nlohmann::json;

namespace {

using testing_support::sameJson;

json library(const std::string& text) {
    return json::parse(text, nullptr, true, /*ignore_comments=*/true);
}

class PlainContent : public ::testing::TestWithParam<const char*> {};

TEST_P(PlainContent, ReadsToTheLibrarysDocument) {
    std::string text = GetParam();
    const auto doc = eng::readPlainJson(text);
    ASSERT_TRUE(doc.has_value()) << GetParam();
    const json read = eng::toLibrary(doc->root());
    EXPECT_TRUE(sameJson(read, library(GetParam())))
        << read.dump() << " vs " << library(GetParam());
    // And what the library reads comes over whole.
    const json copied = eng::toLibrary(eng::ContentDoc::fromLibrary(library(GetParam())).root());
    EXPECT_TRUE(sameJson(copied, library(GetParam()))) << copied.dump();
}

INSTANTIATE_TEST_SUITE_P(
    ContentJson, PlainContent,
    ::testing::Values(
        R"(// a template
           { "name": "Crate", /* the lid */ "children": [ { "position": [0, 0.5, -1] } ] } // end)",
        R"({"tag": "a\"b\\c\/d\n\t\r\b\f", "empty": "", "list": [], "group": {}})",
        R"({"key": 1, "key": {"kept": "the last one"}})",
        R"({"zeta": 1, "alpha": 2, "zeta": [3], "mid": [{"b": 0, "a": 1, "b": 2}]})",
        R"([0, -0, 7, -7, 0.0, -0.0, 1.5e3, 2E-2, 1e+2, 0.1000000000000000055511151231257827])",
        // Either side of the short numbers read without the standard library: digits below
        // 2^53 and a power of ten up to 22 either way.
        R"([4.35, -13.5, 0.000001, 1e22, 1e23, 1e-22, 1e-23, 9007199254740991.5, 9007199254740993.0,
            1.7976931348623157e308, 5e-324, 12345678901234567890.5, 0.0000000000000000000001e22])",
        // The ends of the whole numbers, and one past them, which become doubles.
        R"([18446744073709551615, 18446744073709551616, -9223372036854775808,
            -9223372036854775809])",
        "[true, false, null, \"\x7f is plain ASCII\"]"));

class LeftToTheLibrary : public ::testing::TestWithParam<const char*> {};

TEST_P(LeftToTheLibrary, IsNotReadQuicklyAndTheTextIsLeftForIt) {
    std::string text = GetParam();
    EXPECT_FALSE(eng::readPlainJson(text).has_value()) << GetParam();
    EXPECT_EQ(text, GetParam());
}

INSTANTIATE_TEST_SUITE_P(ContentJson, LeftToTheLibrary,
                         ::testing::Values("", "{", "[1,]", R"({"a": 1,})", "[01]", "[1.]", "[-]",
                                           "[.5]", "truth", "{} x", "{} /* open", "[1e400]",
                                           R"(["\u0041"])", "[\"caf\xc3\xa9\"]",
                                           "[\"tab\tinside\"]"));

TEST(ContentJson, AnObjectOfManyKeysKeepsTheirOrderAndTheLastOfEachRepeat) {
    std::string text = "{";
    for (int i = 0; i < 300; ++i)
        text += (i ? ", \"k" : "\"k") + std::to_string((i * 37) % 101) + "\": " + std::to_string(i);
    text += "}";
    const std::string given = text;
    const auto doc = eng::readPlainJson(text);
    ASSERT_TRUE(doc.has_value());
    EXPECT_TRUE(sameJson(eng::toLibrary(doc->root()), library(given)));
    EXPECT_EQ(doc->root().size(), 101u);
}

TEST(ContentJson, ADocumentDenserAndLargerThanItsFirstRoomReadsWhole) {
    // Thousands of short lists, denser than content usually is, and one list longer than a
    // piece of the document's room holds: every container keeps its own items.
    std::string text = "{\"pairs\": [";
    for (int i = 0; i < 3000; ++i) text += (i ? ",[" : "[") + std::to_string(i) + ",-1]";
    text += "], \"long\": [";
    for (int i = 0; i < 5000; ++i) text += (i ? "," : "") + std::to_string(i % 10);
    text += "]}";
    const std::string given = text;
    const auto doc = eng::readPlainJson(text);
    ASSERT_TRUE(doc.has_value());
    EXPECT_TRUE(sameJson(eng::toLibrary(doc->root()), library(given)));
    EXPECT_EQ((*doc->root().find("pairs"))[2999][0].unsignedWhole(), 2999u);
    EXPECT_EQ(doc->root().find("long")->size(), 5000u);
    const json copied = eng::toLibrary(eng::ContentDoc::fromLibrary(library(given)).root());
    EXPECT_TRUE(sameJson(copied, library(given)));
}

TEST(ContentJson, AKeyIsFoundOnlyWhole) {
    const eng::ContentDoc doc =
        eng::parseContentDoc(R"({"tag\u0000x": 1, "ta": 2, "tags": 3})", "P", "p.json");
    EXPECT_EQ(doc.root().find("tag"), nullptr);
    ASSERT_NE(doc.root().find("ta"), nullptr);
    EXPECT_EQ(doc.root().find("ta")->unsignedWhole(), 2u);
    EXPECT_EQ(doc.root().find(std::string_view("tags"))->unsignedWhole(), 3u);
    // Whatever the letters, every key given is found, and none that was not.
    std::string text =
        R"({"": 0, "Zed": 1, "ab": 2, "b": 3, "ba": 4, "~": 5, "caf\u00e9": 6, "\u00e9t\u00e9": 7})";
    const eng::ContentDoc many = eng::parseContentDoc(text, "P", "p.json");
    const char* given[] = {"", "Zed", "ab", "b", "ba", "~", "caf\xc3\xa9", "\xc3\xa9t\xc3\xa9"};
    for (size_t i = 0; i < std::size(given); ++i) {
        const eng::ContentValue* v = many.root().find(given[i]);
        ASSERT_NE(v, nullptr) << given[i];
        EXPECT_EQ(v->unsignedWhole(), i) << given[i];
    }
    for (const char* absent : {"a", "Z", "bb", "c", "caf", "\x7f"})
        EXPECT_EQ(many.root().find(absent), nullptr) << absent;
}

TEST(ContentJson, WhatTheQuickReaderLeavesIsReadByTheLibrary) {
    std::string deep = std::string(500, '[') + std::string(500, ']');
    EXPECT_FALSE(eng::readPlainJson(deep).has_value());
    EXPECT_TRUE(sameJson(eng::parseContentJson(deep, "P", "p.json"), library(deep)));
    const std::string escaped = R"({"name": "\u0041rm"})";
    EXPECT_EQ(eng::parseContentJson(escaped, "P", "p.json")["name"], "Arm");
}

} // namespace
