/*
 * Loads files from a temporary book through AssetDatabase and checks caching, error texts, records
 * read from JSON and lookup by resource name. Two asset kinds are defined and registered at file
 * scope: Sketch has its own loader, while Route is described field by field. The database is a
 * shared singleton, so the fixture points it at its own book before each test body runs.
 */
#include <gtest/gtest.h>

#include "ContentFixtures.h"
#include "platform/content/AssetDatabase.h"
#include "platform/content/Resources.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// A loader that refuses files saying "broken", to show how failures reach the log.
class Sketch : public Object {
public:
    std::string strokes;
};

// A data asset: a list of stops and a text asset it names.
class Route : public Object {
public:
    std::vector<Stop> stops;
    std::shared_ptr<TextAsset> notes;
};

}  // namespace

// Fail receives just the reason. The path in front of it, like the asset's name, is supplied
// outside this lambda.
ARBOOK_REGISTER_ASSET_LOADER(Sketch, {".sketch"}, [](const AssetLoadContext& ctx) -> std::shared_ptr<Sketch> {
    auto s = std::make_shared<Sketch>();
    s->strokes = ctx.ReadText();
    if (s->strokes == "broken") ctx.Fail("the strokes do not parse");
    return s;
});
// Maps JSON keys to members. A stop is read as a nested record, while notes is given as a path and
// loaded as an asset of its own.
ARBOOK_REGISTER_DATA_ASSET(Route, [](auto& t) {
    t.Field("stops", &Route::stops);
    t.Field("notes", &Route::notes);
});

namespace {

class Assets : public ::testing::Test {
protected:
    // Members are constructed before SetUp runs, so the book's directory already exists here.
    void SetUp() override { AssetDatabase::Get().set_root(book.root()); }
    Engine engine;
    TempBook book;
    AssetDatabase& db = AssetDatabase::Get();
};

TEST_F(Assets, LoadsOnceCachesAndReleases) {
    book.Write("assets/a.sketch", "zigzag");
    auto first = db.Load<Sketch>("assets/a.sketch");
    // Another spelling of the same path must find the same cache entry.
    auto again = db.Load<Sketch>("assets/./a.sketch");
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->name(), "a");
    EXPECT_EQ(first->strokes, "zigzag");
    EXPECT_EQ(db.PathOf(first.get()), "assets/a.sketch");
    db.Release("assets/a.sketch");
    EXPECT_FALSE(db.IsLoaded("assets/a.sketch"));
    // first is still held, so its address cannot be reused and a different pointer proves a new
    // load.
    EXPECT_NE(db.Load<Sketch>("assets/a.sketch"), first);
    EXPECT_EQ(first->strokes, "zigzag") << "holders keep what they have";
}

TEST_F(Assets, FailuresNameTheFile) {
    book.Write("assets/bad.sketch", "broken");
    book.Write("assets/thing.weird", "?");
    book.Write("assets/note.txt", "n");
    struct Case {
        std::function<void()> load;
        const char* message;
    };
    std::vector<Case> cases = {
        {[&] { db.Load<Sketch>("assets/bad.sketch"); }, "assets/bad.sketch: the strokes do not parse"},
        {[&] { db.Load<Sketch>("assets/none.sketch"); }, "assets/none.sketch: no such file"},
        {[&] { db.Load("assets/thing.weird"); }, "assets/thing.weird: no loader for this kind of file"},
        {[&] { db.Load<Sketch>("assets/note.txt"); }, "assets/note.txt: is a TextAsset, not a Sketch"},
    };
    for (auto& c : cases) {
        // Caught by hand so that the exact message can be compared; a load that does not throw is
        // reported and the loop goes on.
        try {
            c.load();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const ContentError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Capture starts after the throwing loads, so the log must hold just the one error that
    // TryLoad reports in place of throwing.
    LogCapture log;
    EXPECT_EQ(db.TryLoad<Sketch>("assets/bad.sketch"), nullptr);
    EXPECT_EQ(log.Messages(LogLevel::Error),
              std::vector<std::string>{"assets/bad.sketch: the strokes do not parse"});
}

TEST_F(Assets, DataAssetsAreRecordsReadFromJson) {
    book.Write("assets/notes.txt", "bring water");
    book.WriteJson(
        "assets/route.asset.json",
        {{"type", "Route"},
         {"fields", {{"stops", {{{"label", "cave"}, {"at", 2}}}}, {"notes", "assets/notes.txt"}}}});
    // The label is a number here, and the error must give its full place in the JSON.
    book.WriteJson("assets/bad.asset.json", {{"type", "Route"}, {"fields", {{"stops", {{{"label", 3}}}}}}});
    auto route = db.Load<Route>("assets/route.asset.json");
    ASSERT_EQ(route->stops.size(), 1u);
    EXPECT_EQ(route->stops[0].label, "cave");
    EXPECT_EQ(route->notes->text(), "bring water");
    try {
        db.Load<Route>("assets/bad.asset.json");
        FAIL();
    } catch (const ContentError& e) {
        EXPECT_STREQ(e.what(),
                     "assets/bad.asset.json: $.fields.stops[0].label: expected a string, got an integer");
    }
}

TEST_F(Assets, TextResourcesLoadByName) {
    book.Write("assets/resources/planets/Mars.txt", "The red planet");
    // The name leaves out assets/resources/ and the extension. An unknown name gives null, not a
    // ContentError.
    auto mars = Resources::Load<TextAsset>("planets/Mars");
    ASSERT_TRUE(mars);
    EXPECT_EQ(mars->text(), "The red planet");
    EXPECT_EQ(Resources::Load<TextAsset>("planets/Pluto"), nullptr);
}

}  // namespace
