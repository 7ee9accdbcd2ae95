// The fast JSON path must make exactly what nlohmann::json::parse makes, kinds of numbers
// included, and hand every text it is unsure of to nlohmann, so errors read the same (nlohmann
// throws out_of_range rather than parse_error for a number past a double's range).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ContentFixtures.h"
#include "platform/content/ArenaJson.h"
#include "platform/content/Book.h"
#include "platform/content/ContentError.h"
#include "platform/content/JsonText.h"
#include "platform/content/SceneBuilder.h"

using namespace arbook;
using nlohmann::json;

namespace {

// Equal values of equal kinds all the way down (== alone takes 1 and 1u and 1.0 as equal).
::testing::AssertionResult SameKinds(const json& a, const json& b, const std::string& at) {
    // nlohmann has separate types for signed, unsigned and floating numbers, so this check alone
    // tells 1 from 1u and from 1.0. The branches below can then rely on both sides having the same
    // type.
    if (a.type() != b.type())
        return ::testing::AssertionFailure() << at << ": " << a.type_name() << " " << a.dump() << " vs "
                                             << b.type_name() << " " << b.dump();
    if (a.is_object()) {
        // Equal sizes, together with each key of a being found in b, mean that both objects have
        // the same set of keys; without the size check, extra members of b would go unseen.
        if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": member counts differ";
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end()) return ::testing::AssertionFailure() << at << ": no key " << it.key();
            if (auto r = SameKinds(it.value(), *other, at + "." + it.key()); !r) return r;
        }
    } else if (a.is_array()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": sizes differ";
        for (size_t i = 0; i < a.size(); ++i)
            if (auto r = SameKinds(a[i], b[i], at + "[" + std::to_string(i) + "]"); !r) return r;
    } else if (a.is_number_float()) {
        // Bit for bit, so -0.0 and 0.0 differ.
        double x = a.get<double>(), y = b.get<double>();
        // Comparing with == would take -0.0 and 0.0 as equal, so the bytes are compared instead.
        if (std::memcmp(&x, &y, sizeof x) != 0)
            return ::testing::AssertionFailure() << at << ": " << x << " vs " << y;
    } else if (a != b) {
        return ::testing::AssertionFailure() << at << ": " << a.dump() << " vs " << b.dump();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameJson(const json& a, const json& b) {
    // The dumped text gives a readable message for ordinary differences. It can't show the kind of
    // an integer, as a signed 1 and an unsigned 1 both print as 1, so the walk through both trees
    // follows.
    if (a.dump() != b.dump()) return ::testing::AssertionFailure() << a.dump() << " vs " << b.dump();
    return SameKinds(a, b, "$");
}

// One text for the parsers. The expected value or error isn't stored: the tests get it by running
// nlohmann on the same text, so a new case needs just the text and whether the fast path takes it.
struct Case {
    const char* what;
    std::string text;
    bool fast;  // taken by the fast path (false: handed to nlohmann)
};

// Deep(2) gives "[[]]": the number of levels is the number of arrays open at the innermost point,
// which lets the cases sit exactly at the limit and one past it.
std::string Deep(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Built once on first use and shared by both tests that walk the table. A false in the last column
// doesn't mean that the text is bad: "[-0, 1]" and "[18446744073709551616]" are valid JSON which
// the fast path leaves to nlohmann.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"nesting", R"({"b": 1, "a": [true, false, null, [[]]], "c": {"d": {"e": "x"}}})", true},
        {"scalar roots", " 42 ", true},
        {"string root", R"("text")", true},
        {"null root", "null", true},
        {"escapes", R"(["\"\\\/\b\f\n\r\t", "\u00e9\u4e2d", "\ud83d\ude00", "a\u0000b"])", true},
        {"escaped key", R"({"k\u00e9y": "v", "": 0})", true},
        {"raw UTF-8", "[\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\"]", true},
        {"unsigned and signed integers",
         "[0, 1, -1, 9223372036854775807, 9223372036854775808, 18446744073709551615, "
         "-9223372036854775808]",
         true},
        {"floats", "[0.0, -0.0, 1.5e3, 1E-2, 2.5, -7.25e+2, 5e-324, 1.7976931348623157e308]", true},
        {"long mantissa", "[3.14159265358979323846264338327950288, 0.000000000000000000000001]", true},
        {"negative integer zero", "[-0, 1]", false},
        {"negative zero inside a string", R"(["a-0b"])", false},
        {"overflowing float", "[1e400]", false},
        {"overflowing negative float", "[-1e400]", false},
        {"integer past 64 bits", "[18446744073709551616]", false},
        {"negative integer past 64 bits", "[-9223372036854775809]", false},
        {"empty containers", R"([{}, [], "", {"a": {}}, {"b": []}])", true},
        {"duplicate keys", R"({"a": 1, "b": 2, "a": {"x": 3}, "b": [4]})", true},
        {"byte order mark", "\xef\xbb\xbf{\"a\": 1}", false},
        {"nesting deeper than the fast parser goes", Deep(3000), false},
        {"nesting one level past the limit", Deep(kMaxJsonDepth + 1), false},
        {"nesting at the limit", Deep(kMaxJsonDepth), true},
        // Bad texts: nlohmann's message is the one given.
        {"empty", "", false},
        {"whitespace only", " \n\t ", false},
        {"bad UTF-8", "[\"\xff\"]", false},
        {"overlong UTF-8", "[\"\xc0\xaf\"]", false},
        {"lone high surrogate", R"(["\ud800"])", false},
        {"lone low surrogate", R"(["\udc00"])", false},
        {"bad escape", R"(["\x"])", false},
        {"raw control character", "[\"a\tb\"]", false},
        {"trailing garbage", "[1] x", false},
        {"two values", "{} {}", false},
        {"truncated", R"({"a": [1, )", false},
        {"unterminated string", R"(["abc)", false},
        {"trailing comma", "[1, 2,]", false},
        {"missing colon", R"({"a" 1})", false},
        {"leading zero", "[01]", false},
        {"bare fraction", "[.5]", false},
        {"plus sign", "[+1]", false},
        {"not a number", "[NaN]", false},
        {"comment", "/* c */ 1", false},
        {"single quotes", "['a']", false},
    };
    return cases;
}

TEST(JsonTextTest, FastPathMakesWhatNlohmannMakes) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        json expected;
        std::string error;
        // Catching the common base class covers both parse errors and the out_of_range thrown for
        // 1e400. The message is kept, as the slow path must later give the same one word for word.
        try {
            expected = json::parse(c.text);
        } catch (const json::exception& e) {
            error = e.what();
        }
        // Once copied into a padded buffer and once parsed where it lies.
        json fast;
        // Passing the size as the capacity says that there is no spare room after the text, which
        // forces the copying route.
        EXPECT_EQ(TryParseJsonFast(c.text.data(), c.text.size(), c.text.size(), fast), c.fast);
        std::string padded = c.text;
        // Reserving may move the string, so data() is asked for afterwards. The capacity now
        // leaves at least kJsonPadding bytes past the text, enough to parse it in place.
        padded.reserve(c.text.size() + kJsonPadding);
        json inPlace;
        EXPECT_EQ(TryParseJsonFast(padded.data(), padded.size(), padded.capacity(), inPlace), c.fast);
        // The same into a document whose nodes live in an arena.
        ArenaDocument arena;
        EXPECT_EQ(arena.TryParse(padded.data(), padded.size(), padded.capacity()), c.fast);
        if (c.fast) {
            EXPECT_TRUE(SameJson(fast, expected));
            EXPECT_TRUE(SameJson(inPlace, expected));
            EXPECT_TRUE(SameJson(ToJson(arena.root()), expected));
        } else {
            // Both values started as null, so a refused text that had been partly parsed would
            // show up here as something else.
            EXPECT_TRUE(fast.is_null()) << "a refused text leaves the value alone";
            EXPECT_TRUE(arena.root().is_null());
        }
        // Reached for both kinds of text, taken or refused. A valid text the fast path declines,
        // such as "[-0, 1]", must still come out of ParseJsonText with nlohmann's value.
        if (error.empty()) {
            EXPECT_TRUE(SameJson(ParseJsonText(c.text), expected));
        } else {
            try {
                // For a bad text, success means an exception with the same message. If the call
                // returns, the next line records a failure and the loop goes on to the next case.
                ParseJsonText(c.text);
                ADD_FAILURE() << "accepted a text nlohmann rejects";
            } catch (const json::exception& e) {
                EXPECT_EQ(std::string(e.what()), error);
            }
        }
    }
}

TEST(JsonTextTest, ContentFilesReadAsNlohmannReadsThem) {
    arbook::testing::TempBook book;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        book.Write("data/case.json", c.text);
        const std::string full = book.root() + "/data/case.json";
        std::string error;
        json expected;
        try {
            expected = json::parse(c.text);
        } catch (const json::exception& e) {
            // The expected message is built through ContentError itself, so the file name prefix
            // has the same form as in the errors thrown by the readers.
            error = ContentError("data/case.json", "", std::string("invalid JSON: ") + e.what()).what();
        }
        // This replaces whatever nlohmann gave. The 3000 nested arrays parse well with
        // json::parse, yet a content file holding them must be refused, so the depth error is the
        // one expected.
        if (!JsonNestingProblem(c.text.data(), c.text.size()).empty())  // content files stop at the limit
            error = "data/case.json: invalid JSON: nesting deeper than 1024 levels";
        try {
            json read = ReadJsonFile(full, "data/case.json");
            EXPECT_TRUE(error.empty()) << "accepted a text nlohmann rejects";
            EXPECT_TRUE(SameJson(read, expected));
        } catch (const ContentError& e) {
            EXPECT_EQ(std::string(e.what()), error);
        }
        // Scene files are read into an arena where the fast path takes them, with the same
        // values and errors.
        try {
            // Converting the document back to plain json lets the same comparison serve both
            // storage forms. The conversion is inside the try, after the read, so a refused file
            // goes straight to the message check.
            json read = SceneDocument::Read(full, "data/case.json").ToJson();
            EXPECT_TRUE(error.empty()) << "accepted a text nlohmann rejects";
            EXPECT_TRUE(SameJson(read, expected));
        } catch (const ContentError& e) {
            EXPECT_EQ(std::string(e.what()), error);
        }
    }
}

// The key must be present, because the result of find is dereferenced without a check.
const ArenaJson& At(const ArenaJson& object, std::string_view key) {
    return object.get_ref<const ArenaJson::object_t&>().find(key)->second;
}

TEST(JsonTextTest, ArenaDocumentKeepsItsValuesAcrossMovesAndLaterParses) {
    // The name is too long to fit inside a string object, so its characters need storage of their
    // own. That makes it a good probe for text left behind in a parser buffer.
    const std::string text =
        R"({"objects": [{"name": "a name longer than a short string keeps", "n": [1, 2]}]})";
    ArenaDocument first;
    ASSERT_TRUE(first.TryParse(text.data(), text.size(), text.size()));
    // The address is taken before the move, to compare with the root's address in the document
    // that takes over.
    const ArenaJson* root = &first.root();
    ArenaDocument moved(std::move(first));
    EXPECT_EQ(&moved.root(), root) << "moving the document leaves its nodes where they are";
    EXPECT_GT(moved.bytesReserved(), text.size());
    // The parser's buffers are reused by the next text; the document holds none of them.
    const std::string other = R"({"objects": [{"name": "something else entirely, just as long", "n": [3]}]})";
    ArenaDocument second;
    ASSERT_TRUE(second.TryParse(other.data(), other.size(), other.size()));
    // Read only after the second parse: had the first document kept pointers into the shared
    // buffers, the name would now show the other text.
    const ArenaJson& object = At(moved.root(), "objects")[0];
    EXPECT_EQ(std::string_view(At(object, "name").get_ref<const ArenaString&>()),
              "a name longer than a short string keeps");
    // The parsed numbers are unsigned and the literals signed; plain == compares them by value,
    // which is enough here as kinds are tested elsewhere.
    EXPECT_EQ(ToJson(At(object, "n")), json::array({1, 2}));
}

TEST(JsonTextTest, DuplicateKeysKeepTheLastValue) {
    // The second value is an object and the first a number, so the result also shows that the
    // later value replaces the earlier one.
    json j = ParseJsonText(R"({"a": 1, "a": {"x": 2}})");
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j["a"]["x"], 2);
}

TEST(JsonTextTest, NumbersKeepTheirKinds) {
    // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit integer; one more no longer
    // fits and becomes a float. "-0" stays a signed integer because of its minus sign, though its
    // value is 0. The last two make the fast path decline the whole text, so the kinds checked
    // here come from nlohmann.
    json j = ParseJsonText("[1, -1, 1.0, 18446744073709551615, 18446744073709551616, -0]");
    EXPECT_TRUE(j[0].is_number_unsigned());
    EXPECT_TRUE(j[1].is_number_integer() && !j[1].is_number_unsigned());
    EXPECT_TRUE(j[2].is_number_float());
    EXPECT_TRUE(j[3].is_number_unsigned());
    EXPECT_TRUE(j[4].is_number_float());
    EXPECT_TRUE(j[5].is_number_integer() && !j[5].is_number_unsigned());
}

}  // namespace
