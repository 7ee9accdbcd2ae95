/*
 * Checks that an audio catalogue loads completely or not at all. A temporary folder holds real
 * clips, and each test writes a catalogue beside them. Some tests call AudioCatalogue::Load and
 * inspect its result or error; others go through the engine's AudioService to see what is logged
 * and which items remain in use. The last ones load whole books, one without a catalogue and the
 * demo book from the source tree.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "AudioTestSupport.h"
#include "platform/core/Log.h"
#include "platform/media/AudioCatalogue.h"

namespace arbook {
namespace {

namespace fs = std::filesystem;

// A book's audio folder in a temporary place, with real clips beside the catalogue.
struct AudioFolder {
    // Must be declared before audio, whose initialiser calls it: members are built in order of
    // declaration.
    arbook::testing::ScratchDir dir;
    fs::path audio = dir.File("audio");

    // The catalogues name clips relative to their own folder, so the fixtures are copied under it.
    // The undecodable file is copied as well, to tell a file that exists but cannot be decoded
    // from one that is missing.
    AudioFolder() {
        fs::create_directories(audio / "clips");
        for (const char* f : {"tone.ogg", "tone.flac", "tone.mp3", "not-audio.ogg"})
            fs::copy_file(test::FixturePath(f), audio / "clips" / f);
    }
    // Each call overwrites the same items.json and returns the same path. The stream is a
    // temporary that closes at the end of its statement, so the text is on disk before a caller
    // loads it.
    std::string Write(const std::string& json) const {
        const fs::path p = audio / "items.json";
        std::ofstream(p) << json;
        return p.string();
    }
};

// Pop leaves loop and spatial out to show their defaults, DripLoop sets the rest and has two
// sub-items with their own volume or pitch, and PopAgain names Pop's file a second time.
constexpr const char* kGood = R"({
  "defaultFadeOut": 0.25,
  "items": [
    {"id": "Pop", "volume": 0.8, "pitch": 1.25, "subItems": [{"file": "clips/tone.ogg"}]},
    {"id": "DripLoop", "loop": true, "spatial": true, "minDistance": 2, "maxDistance": 20, "pick": "random",
     "subItems": [{"file": "clips/tone.flac", "volume": 0.5}, {"file": "clips/tone.mp3", "pitch": 2}]},
    {"id": "PopAgain", "subItems": [{"file": "clips/tone.ogg"}]}
  ]
})";

TEST(AudioCatalogue, LoadsEveryItemWithItsSettingsAndDecodedClips) {
    AudioFolder folder;
    AudioCatalogueLoad load = AudioCatalogue::Load(folder.Write(kGood));
    // On success the result holds a catalogue; on failure it is empty and the error says why.
    // Asserting here keeps the dereference below from running on an empty one.
    ASSERT_TRUE(load.catalogue) << load.error;
    const AudioCatalogue& c = *load.catalogue;
    EXPECT_FLOAT_EQ(c.defaultFadeOut(), 0.25f);
    ASSERT_EQ(c.items().size(), 3u);

    auto pop = c.Find("Pop");
    ASSERT_TRUE(pop);
    EXPECT_FLOAT_EQ(pop->volume(), 0.8f);
    EXPECT_FLOAT_EQ(pop->pitch(), 1.25f);
    EXPECT_FALSE(pop->loop());
    EXPECT_FALSE(pop->spatial());
    // The clip is really decoded: the tone has 22050 frames at 44100 Hz, which is half a second.
    EXPECT_FLOAT_EQ(pop->subItems()[0].clip->length(), 0.5f);

    auto drip = c.Find("DripLoop");
    ASSERT_TRUE(drip);
    EXPECT_TRUE(drip->loop());
    EXPECT_TRUE(drip->spatial());
    EXPECT_FLOAT_EQ(drip->minDistance(), 2.0f);
    EXPECT_FLOAT_EQ(drip->maxDistance(), 20.0f);
    EXPECT_EQ(drip->pick(), AudioPickMode::Random);
    ASSERT_EQ(drip->subItems().size(), 2u);
    EXPECT_FLOAT_EQ(drip->subItems()[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(drip->subItems()[1].pitch, 2.0f);
    // 5513 frames is the FLAC fixture's own count at 22050 Hz, a quarter of a second. It shows
    // that sub-items keep the order of the file, since the MP3 tone has 22050 frames.
    EXPECT_EQ(drip->subItems()[0].clip->samples(), 5513);

    // A file named twice is decoded once.
    EXPECT_EQ(c.Find("PopAgain")->subItems()[0].clip, pop->subItems()[0].clip);
    EXPECT_EQ(c.Find("Nope"), nullptr);
}

struct BadCase {
    const char* name;
    std::string json;
    std::vector<std::string> mentions;  // what the one error must name
};

// The text is pasted in unparsed between the brackets, so a caller can pass several items joined
// by commas, as the duplicate-id case does.
std::string WithItem(const std::string& item) { return R"({"items": [)" + item + "]}"; }

class BadCatalogue : public ::testing::TestWithParam<BadCase> {};

// Loads a good catalogue first, then a bad one through the same service. The refusal must log
// exactly one error, which names the catalogue's path and the words listed in the case, and the
// service must go on with the earlier items.
TEST_P(BadCatalogue, FailsWholeWithOneErrorNamingTheItemAndTheFileOrField) {
    const BadCase& c = GetParam();
    AudioFolder folder;
    Engine engine;
    auto& audio = engine.Service<AudioService>();
    // Without this first load there would be no items whose survival could be checked at the end.
    ASSERT_TRUE(audio.LoadCatalogue(folder.Write(kGood)));

    const std::string path = folder.Write(c.json);
    // Capturing starts after the good load, so the count below covers the bad load alone.
    LogCapture log;
    EXPECT_FALSE(audio.LoadCatalogue(path));
    const auto errors = log.Messages(LogLevel::Error);
    // An assertion rather than an expectation, because the following lines index the first error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
    for (const auto& m : c.mentions)
        EXPECT_NE(errors[0].find(m), std::string::npos) << errors[0] << "\nlacks " << m;
    // Nothing half-loads: the book keeps the items it had.
    EXPECT_TRUE(audio.catalogue().Find("Pop"));
    EXPECT_FALSE(audio.catalogue().Find("Bad"));
}

// An item is named by its id where it has a usable one and by its index, as items[0], where it has
// not. Types are strict: a loop of 1 is not taken for true. Misspelt fields are refused instead of
// ignored. In LaterSubItemMissing the first file is good, so the error has to single out the
// second.
INSTANTIATE_TEST_SUITE_P(
    AudioCatalogue, BadCatalogue,
    ::testing::Values(
        BadCase{"MissingFile",
                WithItem(R"({"id": "Bad", "subItems": [{"file": "clips/gone.ogg"}]})"),
                {"item \"Bad\"", "\"clips/gone.ogg\"", "not found"}},
        BadCase{"UndecodableFile",
                WithItem(R"({"id": "Bad", "subItems": [{"file": "clips/not-audio.ogg"}]})"),
                {"item \"Bad\"", "\"clips/not-audio.ogg\""}},
        BadCase{
            "LaterSubItemMissing",
            WithItem(R"({"id": "Bad", "subItems": [{"file": "clips/tone.ogg"}, {"file": "clips/x.wav"}]})"),
            {"item \"Bad\"", "\"clips/x.wav\""}},
        BadCase{"VolumeNotANumber",
                WithItem(R"({"id": "Bad", "volume": "loud", "subItems": [{"file": "clips/tone.ogg"}]})"),
                {"item \"Bad\"", "field \"volume\"", "must be a number"}},
        BadCase{"LoopNotABool",
                WithItem(R"({"id": "Bad", "loop": 1, "subItems": [{"file": "clips/tone.ogg"}]})"),
                {"item \"Bad\"", "field \"loop\""}},
        BadCase{"SubItemFileNotAString",
                WithItem(R"({"id": "Bad", "subItems": [{"file": 7}]})"),
                {"item \"Bad\"", "subItems[0]", "field \"file\""}},
        BadCase{"SubItemsNotAList",
                WithItem(R"({"id": "Bad", "subItems": {"file": "clips/tone.ogg"}})"),
                {"item \"Bad\"", "field \"subItems\"", "a list"}},
        BadCase{"NoSubItems", WithItem(R"({"id": "Bad", "subItems": []})"), {"item \"Bad\"", "\"subItems\""}},
        BadCase{"IdMissing",
                WithItem(R"({"subItems": [{"file": "clips/tone.ogg"}]})"),
                {"items[0]", "field \"id\""}},
        BadCase{"IdNotAString",
                WithItem(R"({"id": 3, "subItems": [{"file": "clips/tone.ogg"}]})"),
                {"items[0]", "field \"id\"", "a string"}},
        BadCase{"UnknownField",
                WithItem(R"({"id": "Bad", "volumme": 1, "subItems": [{"file": "clips/tone.ogg"}]})"),
                {"item \"Bad\"", "\"volumme\""}},
        BadCase{"NegativeVolume",
                WithItem(R"({"id": "Bad", "volume": -1, "subItems": [{"file": "clips/tone.ogg"}]})"),
                {"item \"Bad\"", "field \"volume\""}},
        BadCase{"UnknownPick",
                WithItem(R"({"id": "Bad", "pick": "shuffle", "subItems": [{"file": "clips/tone.ogg"}]})"),
                {"item \"Bad\"", "field \"pick\""}},
        BadCase{
            "DuplicateId",
            WithItem(
                R"({"id": "Bad", "subItems": [{"file": "clips/tone.ogg"}]}, {"id": "Bad", "subItems": [{"file": "clips/tone.ogg"}]})"),
            {"item \"Bad\"", "twice"}},
        BadCase{"ItemsNotAList", R"({"items": {"id": "Bad"}})", {"field \"items\""}},
        BadCase{"DefaultFadeNotANumber",
                R"({"defaultFadeOut": "slow", "items": []})",
                {"field \"defaultFadeOut\""}},
        BadCase{"NotJson", R"({"items": [)", {"not valid JSON"}},
        // nlohmann reports a number past a double's range apart from syntax errors; it stopped
        // the program before.
        BadCase{
            "NumberPastADouble", R"({"defaultFadeOut": 1e400, "items": []})", {"not valid JSON", "1e400"}}),
    [](const auto& info) { return std::string(info.param.name); });

// First's second file exists but cannot be decoded, while Second's file is missing altogether. A
// missing file may be noticed sooner than a failed decoding, so reporting whichever failure came
// first could name Second. The error must name First's file and leave Second out.
TEST(AudioCatalogue, OfSeveralBadFilesTheFirstInCatalogueOrderIsTheOneNamed) {
    AudioFolder folder;
    for (int run = 0; run < 5; ++run) {  // decoding runs in parallel: the report must not depend on it
        AudioCatalogueLoad load = AudioCatalogue::Load(folder.Write(WithItem(
            R"({"id": "First", "subItems": [{"file": "clips/tone.ogg"}, {"file": "clips/not-audio.ogg"}]},)"
            R"({"id": "Second", "subItems": [{"file": "clips/gone.ogg"}]})")));
        ASSERT_FALSE(load.catalogue);
        EXPECT_NE(load.error.find("item \"First\": file \"clips/not-audio.ogg\""), std::string::npos)
            << load.error;
        EXPECT_EQ(load.error.find("Second"), std::string::npos) << load.error;
    }
}

// The scratch folder is empty. A missing catalogue counts as success, unlike one that is present
// but broken: LoadBook returns true, the item list is empty and nothing is logged as an error.
TEST(AudioCatalogue, BookWithoutACatalogueHasNoItemsAndNoError) {
    arbook::testing::ScratchDir book;
    Engine engine;
    LogCapture log;
    EXPECT_TRUE(engine.Service<AudioService>().LoadBook(book.path()));
    EXPECT_TRUE(engine.Service<AudioService>().catalogue().items().empty());
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
}

// The ids are the contract between the app's code and the demo book's catalogue. Renaming an item
// in the content without changing this list and the code that plays it fails here.
TEST(AudioCatalogue, DemoBookHasEveryItemTheAppPlaysByName) {
    Engine engine;
    auto& audio = engine.Service<AudioService>();
    // ARBOOK_SOURCE_DIR is a macro set by the build, so the test reads the book in the source tree
    // whatever the working directory.
    ASSERT_TRUE(audio.LoadBook(std::string(ARBOOK_SOURCE_DIR) + "/content/demo"));
    for (const char* id : {"Item1A", "whistling-deploy-woosh", "Pop", "Space", "Vortex", "NeptuneAmbience",
                           "LabAmbiance", "CaveMusic", "DripLoop", "DripSingle", "SafariMusic", "13_Mars_Des",
                           "4_Moon_Des", "Narration_Dinosaur", "Narration_Volcano", "Narration_Rocket"}) {
        auto item = audio.catalogue().Find(id);
        ASSERT_TRUE(item) << id;
        // Indexing the first sub-item is sound because the loader refuses an item with an empty
        // list. The small length threshold catches clips that decode to almost nothing.
        EXPECT_GT(item->subItems()[0].clip->length(), 0.05f) << id;
    }
}

}  // namespace
}  // namespace arbook
