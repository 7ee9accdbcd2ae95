/*
 * Holds FieldValue's JSON form, and the RFC 3339 text of Timestamp, to fixed examples. One table
 * is run through both Encode and Decode, so the two directions must agree on the same text. A
 * second table feeds malformed replies to DecodeFields and compares the complete error message,
 * including the path of the field at fault. Everything is computed in memory, without an engine, a
 * network or a store.
 */
#include "platform/cloud/ValueCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/cloud/CloudError.h"

namespace arbook {
namespace {

using nlohmann::json;
using V = FieldValue;

// The reference cases below spell this prefix out in their JSON, so a change here has to be made
// there too.
const char kRoot[] = "projects/demo-arbook/databases/(default)/documents";

TEST(ValueCodec, EncodesEachTypeInTheServiceForm) {
    ValueCodec codec(kRoot);
    struct Case {
        V value;
        const char* json;
    };
    // Integers travel as decimal strings: a reader that keeps JSON numbers as doubles is exact
    // only up to 2^53 and would lose the last digits of the int64 maximum. Infinity has no JSON
    // number, so it is a string as well. Bytes are base64: 0, 255, 16 split into the six-bit
    // groups 0, 15, 60, 16, which gives AP8Q.
    std::vector<Case> cases = {
        {V::Null(), R"({"nullValue":null})"},
        {V::Boolean(true), R"({"booleanValue":true})"},
        {V::Integer(std::numeric_limits<int64_t>::max()), R"({"integerValue":"9223372036854775807"})"},
        {V::Integer(-42), R"({"integerValue":"-42"})"},
        {V::Double(1.5), R"({"doubleValue":1.5})"},
        {V::Double(std::numeric_limits<double>::infinity()), R"({"doubleValue":"Infinity"})"},
        {V::String("héllo"), R"({"stringValue":"héllo"})"},
        {V::FromTimestamp(Timestamp(1714558830, 250000000)),
         R"({"timestampValue":"2024-05-01T10:20:30.250Z"})"},
        {V::Bytes({0, 255, 16}), R"({"bytesValue":"AP8Q"})"},
        {V::Reference("ChildInfo/abc"),
         R"({"referenceValue":"projects/demo-arbook/databases/(default)/documents/ChildInfo/abc"})"},
        {V::FromGeoPoint({-33.8688, 151.2093}),
         R"({"geoPointValue":{"latitude":-33.8688,"longitude":151.2093}})"},
        {V::Map({{"n", V::Integer(1)}}), R"({"mapValue":{"fields":{"n":{"integerValue":"1"}}}})"},
        {V::Map({}), R"({"mapValue":{"fields":{}}})"},
        {V::Array({V::String("a"), V::Null()}),
         R"({"arrayValue":{"values":[{"stringValue":"a"},{"nullValue":null}]}})"},
    };
    for (auto& c : cases) {
        // Both sides are compared as parsed JSON, so key order and spacing do not matter.
        EXPECT_EQ(codec.Encode(c.value), json::parse(c.json)) << c.json;
        EXPECT_EQ(codec.Decode(json::parse(c.json), "test", "f"), c.value) << c.json;
    }
    // NaN is not equal to itself, so it is checked with isnan instead of by a row of the table.
    EXPECT_TRUE(std::isnan(codec.Decode(json::parse(R"({"doubleValue":"NaN"})"), "t", "f").doubleValue()));
}

TEST(ValueCodec, BadValuesAreRejectedNamingTheField) {
    ValueCodec codec(kRoot);
    struct Case {
        const char* fields;
        const char* message;
    };
    // The path in a message joins map keys with dots and puts array positions in brackets, as in
    // m.t and a[0]. The word before it is the context given to DecodeFields.
    std::vector<Case> cases = {
        {R"({"Score":{"integerValue":"12x"}})",
         "reply: field \"Score\": integerValue \"12x\" is not a 64-bit integer"},
        {R"({"m":{"mapValue":{"fields":{"t":{"timestampValue":"yesterday"}}}}})",
         "reply: field \"m.t\": timestampValue must be an RFC 3339 time"},
        {R"({"a":{"arrayValue":{"values":[{"stringValue":1}]}}})",
         "reply: field \"a[0]\": stringValue must be a string"},
        {R"({"g":{"geoPointValue":{"latitude":91,"longitude":0}}})",
         "reply: field \"g\": geoPointValue needs a latitude from -90 to 90"},
        {R"({"g":{"geoPointValue":{"latitude":1,"altitude":2}}})",
         "reply: field \"g\": geoPointValue has an unknown key \"altitude\""},
        {R"({"b":{"blobValue":"AA=="}})", "reply: field \"b\": unsupported value kind \"blobValue\""},
        {R"({"two":{"stringValue":"a","integerValue":"1"}})",
         "reply: field \"two\": expected an object with exactly one value kind"},
        {R"({"r":{"referenceValue":"projects/other/databases/(default)/documents/a/b"}})",
         "reply: field \"r\": referenceValue is outside this database"},
    };
    // Nested past what the service stores, a reply is refused instead of running the decoder out
    // of stack.
    std::string deep = R"({"d":)";
    // Each round opens three braces, which the matching loop below closes with three; the single
    // brace after that closes the outer object.
    for (int i = 0; i < 100000; ++i) deep += R"({"mapValue":{"fields":{"d":)";
    deep += R"({"nullValue":null})";
    for (int i = 0; i < 100000; ++i) deep += "}}}";
    deep += "}";
    // The expected path has 65 names, the outer d and 64 nested ones, so decoding must stop at the
    // first value past the limit and not at the innermost one.
    const std::string deepError = "reply: field \"" + [] {
        std::string path = "d";
        for (int i = 0; i < 64; ++i) path += ".d";
        return path;
    }() + "\": values nest deeper than 64 levels";
    // The case keeps bare pointers, so neither string may be changed or go out of scope before the
    // loop ends.
    cases.push_back({deep.c_str(), deepError.c_str()});
    for (auto& c : cases) {
        try {
            codec.DecodeFields(json::parse(c.fields), "reply");
            ADD_FAILURE() << "accepted " << c.fields;
        } catch (const CloudError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(Timestamp, Rfc3339RoundTripsAndAcceptsOffsets) {
    struct Case {
        const char* text;
        int64_t seconds;
        int32_t nanos;
        const char* canonical;
    };
    // Offsets are folded into UTC: 12:20:30.5 at +02:00 is 10:20:30.5, and the half second is
    // printed as .500. Before 1970 the seconds round down and the nanos count forward, so one
    // microsecond after 23:59:59 is -1 s plus 1000 ns.
    std::vector<Case> cases = {
        {"1970-01-01T00:00:00Z", 0, 0, "1970-01-01T00:00:00Z"},
        {"2024-02-29T23:59:59.123456789Z", 1709251199, 123456789, "2024-02-29T23:59:59.123456789Z"},
        {"2024-05-01T12:20:30.5+02:00", 1714558830, 500000000, "2024-05-01T10:20:30.500Z"},
        {"1969-12-31T23:59:59.000001Z", -1, 1000, "1969-12-31T23:59:59.000001Z"},
    };
    for (auto& c : cases) {
        auto t = Timestamp::ParseRfc3339(c.text);
        ASSERT_TRUE(t) << c.text;
        EXPECT_EQ(t->seconds(), c.seconds) << c.text;
        EXPECT_EQ(t->nanos(), c.nanos) << c.text;
        EXPECT_EQ(t->ToRfc3339(), c.canonical);
    }
    // In order: month 13, a space for the T, no zone, a point without digits, and ten fraction
    // digits where nine is the finest the nanos can hold.
    for (const char* bad : {"2024-13-01T00:00:00Z", "2024-05-01 10:20:30Z", "2024-05-01T10:20:30", "2024-05-01T10:20:30.Z",
                            "2024-05-01T10:20:30.1234567890Z"})
        EXPECT_FALSE(Timestamp::ParseRfc3339(bad)) << bad;
}

}  // namespace
}  // namespace arbook
