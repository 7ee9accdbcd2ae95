/*
 * Checks how one map of field values is merged into another, how field paths are listed, written
 * and parsed back, how two values compare in a query, and how a value reads as text. The merge
 * test builds its input and expected result as literals and compares whole maps, so a stray or
 * lost field also fails it; the later tests walk short tables of cases. The tests share no state
 * and need neither an engine nor a server.
 */
#include "platform/cloud/FieldMapMerge.h"

#include <gtest/gtest.h>

#include <cmath>

namespace arbook {
namespace {

using V = FieldValue;

TEST(FieldMapMerge, MergeKeepsOtherFieldsMergesNestedMapsAndReplacesArrays) {
    MapFieldValue doc = {{"keep", V::String("k")},
                         {"a", V::Integer(1)},
                         {"m", V::Map({{"x", V::Integer(1)}, {"y", V::Map({{"p", V::Integer(1)}})}})},
                         {"arr", V::Array({V::Integer(1), V::Integer(2), V::Integer(3)})},
                         {"scalar", V::Integer(5)}};
    // On "m.y" both sides hold a map, so q joins p and x survives beside it. The array [9]
    // replaces [1, 2, 3] whole, the integer 5 gives way to a map, and the empty map is stored
    // although doc had no such key.
    FieldMapMerge::Merge(doc, {{"a", V::String("s")},
                               {"m", V::Map({{"y", V::Map({{"q", V::Integer(2)}})}})},
                               {"arr", V::Array({V::Integer(9)})},
                               {"scalar", V::Map({{"now", V::Boolean(true)}})},
                               {"empty", V::Map({})}});
    MapFieldValue expected = {
        {"keep", V::String("k")},
        {"a", V::String("s")},
        {"m", V::Map({{"x", V::Integer(1)}, {"y", V::Map({{"p", V::Integer(1)}, {"q", V::Integer(2)}})}})},
        {"arr", V::Array({V::Integer(9)})},
        {"scalar", V::Map({{"now", V::Boolean(true)}})},
        {"empty", V::Map({})}};
    EXPECT_EQ(doc, expected);
}

TEST(FieldMapMerge, LeafPathsListEveryLeafWithQuotedSegments) {
    MapFieldValue update = {{"Experiments", V::String("{}")},
                            {"m", V::Map({{"a b", V::Integer(1)}, {"c", V::Map({{"d", V::Null()}})}})},
                            {"empty", V::Map({})},
                            {"1st", V::Array({V::Integer(1)})},
                            {"tick`s", V::Boolean(true)}};
    std::vector<std::string> paths;
    for (auto& p : FieldMapMerge::LeafPaths(update)) paths.push_back(FieldMapMerge::Format(p));
    // The paths come in byte order of the keys, digits before capitals before lower case, not in
    // the order written above. An array and an empty map each count as one leaf.
    EXPECT_EQ(paths, (std::vector<std::string>{"`1st`", "Experiments", "empty", "m.`a b`", "m.c.d", "`tick\\`s`"}));
}

TEST(FieldMapMerge, FormattedPathsParseBack) {
    for (FieldPath p : {FieldPath{"a"}, FieldPath{"a b", "c"}, FieldPath{"x.y", "`q`", "back\\slash"}, FieldPath{"_ok9"}}) {
        FieldPath back;
        // Stops the test on failure, because back holds nothing worth comparing when the parse is
        // refused.
        ASSERT_TRUE(FieldMapMerge::Parse(FieldMapMerge::Format(p), back)) << FieldMapMerge::Format(p);
        EXPECT_EQ(back, p);
    }
    FieldPath out;
    for (const char* bad : {"", "a.", ".a", "`open", "a..b"}) EXPECT_FALSE(FieldMapMerge::Parse(bad, out)) << bad;
}

TEST(FieldMapMerge, QueryEqualityComparesNumbersAcrossTypes) {
    struct Case {
        V a, b;
        bool equal;
    };
    double nan = std::nan("");
    std::vector<Case> cases = {
        {V::Integer(5), V::Double(5.0), true},
        {V::Integer(5), V::Double(5.5), false},
        {V::Double(nan), V::Double(nan), true},
        {V::String("5"), V::Integer(5), false},
        {V::Null(), V::Null(), true},
        {V::Map({{"n", V::Integer(1)}}), V::Map({{"n", V::Double(1)}}), true},
        {V::Array({V::Integer(1)}), V::Array({V::Integer(1), V::Integer(2)}), false},
        {V::Reference("a/b"), V::String("a/b"), false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(FieldMapMerge::QueryEquals(c.a, c.b), c.equal) << c.a.ToString() << " vs " << c.b.ToString();
        if (c.equal) {
            // Values that compare equal must also share an index key, or a lookup by key would
            // miss a match such as 5 and 5.0. Unequal values are not checked, so a shared key
            // alone proves nothing.
            EXPECT_EQ(FieldMapMerge::IndexKey(c.a), FieldMapMerge::IndexKey(c.b)) << c.a.ToString();
        }
    }
}

TEST(FieldValue, ReadableTextIsShortAndExact) {
    struct Case {
        V value;
        const char* text;
    };
    std::vector<Case> cases = {
        {V::String("Ann"), "Ann"},
        {V::Integer(-7), "-7"},
        {V::Double(0.1), "0.1"},
        {V::Double(1.0 / 3), "0.3333333333333333"},
        {V::Boolean(false), "false"},
        {V::Null(), "null"},
        {V::Map({{"a", V::Array({V::Integer(1), V::String("x")})}}), "{a: [1, x]}"},
        {V::FromTimestamp(Timestamp(0, 5000000)), "1970-01-01T00:00:00.005Z"},
    };
    for (auto& c : cases) EXPECT_EQ(c.value.ToString(), c.text);
}

}  // namespace
}  // namespace arbook
