/*
 * Drives the play and validate commands of the built program as a user would, checking exit codes
 * and pieces of the printed output. CommandBook writes a small working book to disk before each of
 * its tests; a test then overwrites or adds files and passes the folder to RunArbook. Two
 * parameterised suites, BadBooks and ValidateReports, build on that fixture, so a new broken book
 * needs just a table row. The last tests need no fixture: they cover command-line mistakes and the
 * demo book in the source tree.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "RunArbook.h"

using namespace arbook::testing;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A small book in a temporary folder, good unless a test spoils it.
class CommandBook : public ::testing::Test {
protected:
    // Writes the two files every case starts from. Tests rely on this exact content: the project
    // name, the single scene, and an event that logs "spoken" after 0.1 s.
    void SetUp() override {
        // The process id and test name keep tests that run in parallel out of each other's
        // folders. In a parameterised test the name holds a slash, which makes root a nested
        // folder; create_directories in Write makes the levels above it.
        root = fs::temp_directory_path() / ("arbook-cli-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that died before TearDown may have left a folder of the
        // same name.
        fs::remove_all(root);
        Write("project.json", json{{"name", "Tiny"}, {"scenes", {"scenes/Main.scene.json"}}}.dump());
        // In these nested braces, nlohmann reads a list made up of pairs that start with a string
        // as an object, and other lists as arrays. The extra pair of braces round an object is
        // what makes it a one-element array, as under "objects" and "onTime". The target "#w"
        // points at the component whose id is "w".
        Write("scenes/Main.scene.json",
              json{{"objects",
                    {{{"name", "Voice"},
                      {"components",
                       {{{"type", "LogWriter"}, {"id", "w"}},
                        {{"type", "TimedEvent"},
                         {"fields",
                          {{"delay", 0.1},
                           {"onTime", {{{"target", "#w"}, {"method", "Info"}, {"args", {"spoken"}}}}}}}}}}}}}}
                  .dump());
    }
    void TearDown() override { fs::remove_all(root); }
    // Replaces the file if it exists, which is how a test spoils a part of the good book; rel is
    // relative to root.
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the program is started to read the file.
        std::ofstream(root / rel) << text;
    }
    // Quoted because RunArbook hands its arguments to a shell. The quoting holds as long as the
    // path itself has no single quote.
    std::string Book() const { return "'" + root.string() + "'"; }
    fs::path root;
};

// Neither --dt nor --seconds is given, so this also pins the default step: 12 frames in 0.20 s is
// 1/60 s a frame, and the event's delay of 0.1 s is then 6 frames.
TEST_F(CommandBook, PlayRunsTheFramesAndSummarises) {
    auto log = root / "log.jsonl";
    // The log and the saved data go under root so that TearDown removes them with the book.
    auto r = RunArbook("play " + Book() + " --frames 12 --log '" + log.string() + "' --data '" +
                       (root / "persist").string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("play: 12 frames (0.20 s) of Tiny, 1 scene(s) loaded, 0 error(s) logged"),
              std::string::npos)
        << r.output;
    std::ifstream in(log);
    std::string line;
    bool spoken = false;
    // The log holds one JSON value per line. The loop does not stop at a match, so each line has
    // to parse: a malformed one throws and fails the test. A record without a "message" yields
    // null and just does not match.
    while (std::getline(in, line))
        spoken |= json::parse(line)["message"] == "spoken" && json::parse(line)["frame"] == 6;
    EXPECT_TRUE(spoken) << "the authored event ran at 0.1 s, in frame 6";
}

TEST_F(CommandBook, PlayStartsInTheNamedScene) {
    // This scene is not in the project's scenes list, so the run also shows that --scene takes a
    // path to an unlisted scene. The event has no delay and has to fire within the 2 frames
    // played.
    Write("scenes/Side.scene.json",
          R"({"objects": [{"name": "S", "components": [{"type": "LogWriter", "id": "w"},
        {"type": "TimedEvent", "fields": {"onTime": [{"target": "#w", "method": "Warning", "args": ["side scene"]}]}}]}]})");
    auto r = RunArbook("play " + Book() + " --scene scenes/Side.scene.json --frames 2 --data '" +
                       (root / "p").string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("side scene"), std::string::npos) << r.output;
    // A scene that cannot be found is a failure of the content, exit code 1, not a usage error,
    // which is 2.
    auto missing =
        RunArbook("play " + Book() + " --scene Attic --frames 2 --data '" + (root / "p").string() + "'");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("the scene 'Attic' did not load"), std::string::npos) << missing.output;
}

// The frame count is the duration divided by the step: 1 / 0.25 = 4 frames. Both numbers are exact
// in binary, so rounding cannot add or drop a frame.
TEST_F(CommandBook, PlaySecondsAndDtDecideTheFrameCount) {
    auto r =
        RunArbook("play " + Book() + " --seconds 1 --dt 0.25 --data '" + (root / "persist").string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("play: 4 frames (1.00 s)"), std::string::npos) << r.output;
}

// The name and scenes stay valid, leaving the field of view of 300, outside 20 to 160, as the one
// thing to complain about. Shared by a validate case and a play case, which must give the same
// message.
const char* kBadLens =
    R"({"name": "Tiny", "scenes": ["scenes/Main.scene.json"], "settings": {"ViewerProfile": {"fieldOfView": 300}}})";
// Holds the other VR components so that the warning about the missing back button can be checked
// by its text.
const char* kVrWithoutBackButton =
    R"({"objects": [{"name": "VR", "components": [{"type": "StereoVRHelper"}, {"type": "VRManager"}]},
                    {"name": "Fade", "components": [{"type": "ScreenFade"}]},
                    {"name": "Reticle", "components": [{"type": "GazeReticle"}]}]})";

// One row of the BadBooks table: a file to put in the good book, the command to run and what must
// come of it.
struct Bad {
    // Becomes the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // Relative to the book's folder. Empty leaves the good book as it is, and text is then
    // ignored.
    const char* file;
    const char* text;
    const char* command;  // "play" or "validate"
    int exitCode;
    const char* expected;  // in the output
};

// CommandBook is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class BadBooks : public CommandBook, public ::testing::WithParamInterface<Bad> {};

// SetUp has already written the good book, so the row's file is the only difference from a book
// that passes.
TEST_P(BadBooks, ExitWithTheCodeAndTheMessage) {
    const auto& c = GetParam();
    if (*c.file) Write(c.file, c.text);
    // Only play gets these options: a short run, with its saved data kept under root.
    std::string extra =
        std::string(c.command) == "play" ? " --frames 2 --data '" + (root / "persist").string() + "'" : "";
    auto r = RunArbook(std::string(c.command) + " " + Book() + extra);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
}

// Messages give the file, then the JSON path to the value, counting from 0. Spare.scene.json is
// reported although project.json does not list it, so validate looks beyond the build list.
// Warnings alone leave the exit code at 0, as the two VR rows show.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBooks,
    ::testing::Values(
        Bad{"ValidateGoodBook", "", "", "validate", 0,
            "1 scene(s), 0 template(s), 0 asset(s) checked: 0 problem(s)"},
        Bad{"ValidateBadScene", "scenes/Main.scene.json",
            R"({"objects": [{"name": "A", "components": [{"type": "Wobble"}]}]})", "validate", 1,
            "scenes/Main.scene.json: $.objects[0].components[0].type: unknown component type 'Wobble'"},
        Bad{"ValidateSceneOutsideBuildList", "scenes/Spare.scene.json",
            R"({"objects": [{"name": "A", "layer": "Nowhere"}]})", "validate", 1,
            "scenes/Spare.scene.json: $.objects[0].layer: no layer named 'Nowhere'"},
        Bad{"ValidateBadTemplate", "templates/T.template.json", R"({"root": {"name": "T", "colour": 1}})",
            "validate", 1, "templates/T.template.json: $.root.colour: unknown key 'colour'"},
        Bad{"ValidateBadDataAsset", "assets/x.asset.json", R"({"type": "Nothing"})", "validate", 1,
            "assets/x.asset.json: $.type: unknown data asset type 'Nothing'"},
        Bad{"ValidateBadAddressable", "addressables.json", R"({"intro": "assets/missing.mp4"})", "validate",
            1, "addressables.json: $[\"intro\"]: no file 'assets/missing.mp4'"},
        Bad{"ValidateBadProject", "project.json", R"({"scenes": "all"})", "validate", 1,
            "project.json: $.scenes: expected an array of scene paths"},
        Bad{"PlayBadProject", "project.json", "{not json", "play", 1, "project.json: invalid JSON"},
        Bad{"ValidateImpossibleViewerProfile", "project.json", kBadLens, "validate", 1,
            "project.json: settings.ViewerProfile.fieldOfView: expected degrees from 20 to 160"},
        Bad{"PlayImpossibleViewerProfile", "project.json", kBadLens, "play", 1,
            "project.json: settings.ViewerProfile.fieldOfView: expected degrees from 20 to 160"},
        Bad{"ValidateVrSceneWithoutItsFrame", "scenes/Main.scene.json",
            R"({"objects": [{"name": "VR", "components": [{"type": "StereoVRHelper"}]}]})", "validate", 0,
            "0 problem(s), 3 warning(s)"},
        Bad{"ValidateVrSceneWithoutABackButton", "scenes/Main.scene.json", kVrWithoutBackButton, "validate", 0,
            "warning: scenes/Main.scene.json: a VR scene without a VrBackButtonAnchor: the child cannot leave it "
            "by gaze, so it leaves when its timeline ends"},
        Bad{"PlayBadStartScene", "scenes/Main.scene.json",
            R"({"objects": [{"name": "A", "components": [{"type": "TimedEvent", "fields": {"delay": "soon"}}]}]})",
            "play", 1,
            "scenes/Main.scene.json: $.objects[0].components[0].fields.delay: expected a number, got a "
            "string"}),
    [](const auto& info) { return std::string(info.param.name); });

// validate reads what play loads, says each problem once, and always ends with its report.
struct Checked {
    const char* name;
    // Path and text of each file, written over the good book in this order.
    std::vector<std::pair<std::string, std::string>> files;
    const char* expected;  // in the output
    // The exact total in the report, so a problem told twice fails the test.
    int problems;
};

// gtest finds this by its name and prints the case with it. Without it the struct may be shown as
// raw bytes, which include pointers that change from run to run.
void PrintTo(const Checked& c, std::ostream* os) { *os << c.name; }

// Differs from BadBooks in that a case may write several files and the number of problems is
// checked too.
class ValidateReports : public CommandBook, public ::testing::WithParamInterface<Checked> {};

TEST_P(ValidateReports, EachProblemOnceAndWhatPlayRefuses) {
    for (auto& [file, text] : GetParam().files) Write(file, text);
    auto r = RunArbook("validate " + Book());
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(GetParam().expected), std::string::npos) << r.output;
    // The words on both sides pin the number: "checked: 1 problem(s)" does not match a report of
    // 11.
    EXPECT_NE(r.output.find("checked: " + std::to_string(GetParam().problems) + " problem(s)"),
              std::string::npos)
        << r.output;
}

// Makes the template reachable twice, as a file of its own and through the scene that uses it; its
// error must still count once.
const std::string kWithTemplate = R"({"objects": [{"template": "templates/T.template.json"}]})";

// The 300-letter name is over the usual limit of 255 bytes for a file name, so asking the file
// system about it can fail with an error instead of a plain "not there". The report must still
// come out.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateReports,
    ::testing::Values(
        Checked{
            "AudioCatalogueThatPlayRefuses",
            {{"audio/items.json", R"({"items": [{"id": "Pop", "subItems": [{"file": "clips/pop.ogg"}]}]})"}},
            "audio/items.json",
            1},
        Checked{"ErrorInsideAnInstancedTemplate",
                {{"templates/T.template.json", R"({"root": {"name": "T", "colour": 1}})"},
                 {"scenes/Main.scene.json", kWithTemplate}},
                "templates/T.template.json: $.root.colour: unknown key 'colour'",
                1},
        Checked{"TemplateThatDoesNotParse",
                {{"templates/T.template.json", "{not json"}, {"scenes/Main.scene.json", kWithTemplate}},
                "templates/T.template.json: invalid JSON",
                1},
        Checked{
            "ScenePathLongerThanAFileName",
            {{"project.json", json{{"scenes", {"scenes/" + std::string(300, 'a') + ".scene.json"}}}.dump()}},
            "no scene file 'scenes/aaaa",
            1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandBook, PlayReadsTheInputScriptAndRejectsABadOne) {
    // Both scripted frames, 2 and 3, fall within the 4 frames played.
    Write("input.json",
          R"({"frames": [{"frame": 2, "touches": [{"id": 0, "position": [10, 20], "phase": "Began"}]},
                                       {"frame": 3, "focus": false, "gyro": [0, 90, 0]}]})");
    auto good = RunArbook("play " + Book() + " --frames 4 --input '" + (root / "input.json").string() +
                          "' --data '" + (root / "p").string() + "'");
    EXPECT_EQ(good.exitCode, 0) << good.output;
    Write("bad.json",
          R"({"frames": [{"frame": 2, "touches": [{"position": [10, 20], "phase": "Tapped"}]}]})");
    auto bad = RunArbook("play " + Book() + " --input '" + (root / "bad.json").string() + "'");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find("$.frames[0].touches[0].phase: unknown touch phase 'Tapped'"),
              std::string::npos)
        << bad.output;
}

// The good path is only checked for being accepted; the bad one must be refused with the index of
// the faulty key.
TEST_F(CommandBook, PlayTurnsTheHeadAlongTheInputScriptsHeadPath) {
    // The first key leaves out pitch, so this also checks that an angle may be omitted.
    Write("head.json", R"({"head": [{"time": 0, "yaw": -30}, {"time": 0.5, "yaw": 40, "pitch": -10}]})");
    auto good = RunArbook("play " + Book() + " --frames 4 --display-mode headset --input '" +
                          (root / "head.json").string() + "' --data '" + (root / "p").string() + "'");
    EXPECT_EQ(good.exitCode, 0) << good.output;
    // Only the second key is out of range, 100 against a limit of 90, so the message must name
    // head[1].
    Write("bad.json", R"({"head": [{"time": 0}, {"time": 1, "pitch": 100}]})");
    auto bad = RunArbook("play " + Book() + " --input '" + (root / "bad.json").string() + "'");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find("bad.json: $.head[1].pitch: expected degrees from -90 to 90"), std::string::npos)
        << bad.output;
}

// Exit code 2 is for a command line that makes no sense; 1 is for content that fails.
TEST(ArbookUsage, MissingArgumentsAndClashingOptionsAreUsageErrors) {
    EXPECT_EQ(RunArbook("play").exitCode, 2);
    EXPECT_EQ(RunArbook("validate").exitCode, 2);
    // Both options set the length of the run, so giving the two together is refused.
    EXPECT_EQ(RunArbook("play content/demo --frames 3 --seconds 1").exitCode, 2);
    EXPECT_EQ(RunArbook("play content/demo --size big --frames 1").exitCode, 2);
    auto help = RunArbook("play --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--input"), std::string::npos);
}

TEST(ArbookDemo, DemoBookValidatesAndPlays) {
    // The relative path works because RunArbook changes to the source folder first.
    auto v = RunArbook("validate content/demo");
    EXPECT_EQ(v.exitCode, 0) << v.output;
    auto p = RunArbook("play content/demo --frames 130 --data " +
                       (fs::temp_directory_path() / "arbook-demo-persist").string() + " --verbose");
    EXPECT_EQ(p.exitCode, 0) << p.output;
    EXPECT_NE(p.output.find("Scene loaded: Start"), std::string::npos) << p.output;
    EXPECT_NE(p.output.find("FOCUS UH?True"), std::string::npos) << "the permission gate ran: " << p.output;
}

}  // namespace
