/*
 * Runs the startup path of the book from authored scenes: a permission gate that holds back the
 * splash, and a copier that brings tracker data into the persistent folder before the next scene
 * loads. Both fixtures write their scenes, open the book, load the first scene and step the
 * engine, then judge by what is shown, logged or loaded. The permission, application and hook
 * state is static, so it is put back around the tests. Inactive objects are not found by path, and
 * several checks use this to tell whether something is on screen.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "ShellFixture.h"
#include "platform/core/Application.h"
#include "platform/core/SceneObject.h"
#include "platform/device/AndroidActivity.h"
#include "platform/device/Permissions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventData.h"
#include "shell/PermissionsDisclaimer.h"
#include "shell/SplitBinaryManager.h"
#include "shell/StartupHooks.h"

using namespace arbook;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The id sits in the component's entry and not in the object's, so a reference such as "#title"
// names the Text itself.
json TextObject(const std::string& name, const std::string& id, bool active = true) {
    return {{"name", name}, {"active", active}, {"components", {{{"type", "Text"}, {"id", id}}}}};
}

// The click is bound by method name to whatever carries the id "gate", so the scene must hold such
// a component. The caption becomes a child named after the button: "No" gets "NoText", found at
// Popup/No/NoText.
json ButtonObject(const std::string& name, const std::string& method, const std::string& captionId) {
    return {{"name", name},
            {"components",
             {{{"type", "Button"}, {"fields", {{"onClick", {{{"target", "#gate"}, {"method", method}}}}}}}}},
            {"children", {TextObject(name + "Text", captionId)}}};
}

class Startup : public arbook::testing::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // These three hold static state that outlives a test, so scripted answers, a quit request
        // or started intents from an earlier one would otherwise leak in.
        Permissions::Reset();
        Application::Reset();
        AndroidActivity::currentActivity().Reset();
        // Counting the database set-up shows from outside whether the splash got past the gate.
        // The lambda holds `this`, so TearDown has to clear it before the fixture is gone.
        StartupHooks::initializeDatabase = [this] { ++databaseInits; };
        StartupHooks::downloadDeviceInfo = [] { return DeviceInfo(); };
    }
    void TearDown() override {
        StartupHooks::initializeDatabase = nullptr;
        StartupHooks::downloadDeviceInfo = nullptr;
        Permissions::Reset();
        Application::Reset();
        ShellTest::TearDown();
    }
    // Stands for one second of work, long enough for the tests to tell the time before the device
    // info is done from the time after it.
    static Routine DeviceInfo() { co_await Seconds{1.0f}; }

    // The start scene: the popup, the gate and splash, the splash overlay and the storage error.
    void WriteStart() {
        // The popup starts hidden, so seeing it active means that the gate opened it.
        json popup = {{"name", "Popup"},
                      {"id", "popup"},
                      {"active", false},
                      {"children",
                       {TextObject("Title", "title"), TextObject("Message", "message"),
                        ButtonObject("No", "ErrorBtn1Clicked", "noText"),
                        ButtonObject("Understand", "ErrorBtn2Clicked", "understandText")}}};
        // The indexes follow the order of the children above: 0 title, 1 message, 2 No, 3
        // Understand. Adding or moving a child shifts them. These ids go on the button objects,
        // unlike the caption ids, so the gate can hide a whole button.
        popup["children"][2]["id"] = "btn1";
        popup["children"][3]["id"] = "btn2";
        // The gate and the splash share one object, and the splash refers to the gate by id to
        // know what it has to wait for.
        json gate = {{"name", "Gate"},
                     {"components",
                      {{{"type", "PermissionsDisclaimer"},
                        {"id", "gate"},
                        {"fields",
                         {{"errorPopup", "#popup"},
                          {"errorTitle", "#title"},
                          {"errorMessage", "#message"},
                          {"errorBtn1", "#btn1"},
                          {"errorBtn2", "#btn2"},
                          {"errorBtn1Text", "#noText"},
                          {"errorBtn2Text", "#understandText"}}}},
                       {{"type", "SplashManager"},
                        {"fields",
                         {{"disclaimer", "#gate"},
                          {"fade", "#overlay"},
                          {"scene", "Next"},
                          {"errorText", "#storageError"}}}}}}};
        // The overlay starts opaque black, so a drop of its alpha to 0 shows that the splash
        // cleared it.
        json overlay = {
            {"name", "Overlay"},
            {"components", {{{"type", "Image"}, {"id", "overlay"}, {"fields", {{"color", {0, 0, 0, 1}}}}}}}};
        // Starts inactive, so finding it by path later proves that it was turned on.
        json storageError = {{"name", "StorageError"}, {"id", "storageError"}, {"active", false}};
        Write("scenes/Start.scene.json", {{"objects", {popup, gate, overlay, storageError}}});
        Write("scenes/Next.scene.json", {{"objects", json::array()}});
        WriteProject({"Start", "Next"});
        Open();
        // A failed ASSERT leaves only this function; the calling test carries on and may then run
        // into missing objects.
        ASSERT_TRUE(SceneManager::LoadScene("Start"));
    }
    // Goes through the gate's own reference, because a search by path returns nothing while the
    // popup is hidden.
    SceneObject* Popup() {
        return engine.Find("Gate")->GetComponent<PermissionsDisclaimer>()->errorPopup.get();
    }
    std::string TextOf(const char* path) { return engine.Find(path)->GetComponent<Text>()->text(); }
    // Submits straight to the button with no pointer or event system involved. The path must lead
    // to an active object, since the result of the search is used unchecked.
    void Press(const char* path) {
        BaseEventData submit(nullptr);
        engine.Find(path)->GetComponent<Button>()->OnSubmit(submit);
    }
    float OverlayAlpha() { return engine.Find("Overlay")->GetComponent<Image>()->color().w; }

    int databaseInits = 0;
};

// One run of the gate: the scripted answers per permission, what the user presses, and the counts
// expected at the end. An empty answer list means that nothing is scripted for that permission,
// and the first case shows that it is then granted.
struct GateCase {
    const char* name;
    std::vector<PermissionAnswer> storage, camera;
    bool grantCameraInSettings;
    std::string choices;  // what the user presses on each popup: 'u' (I Understand) or 'n' (No)
    bool ends;
    int popups, settingsOpened, requests;
    bool quits;
};

// Plays each row as its own startup. Both permissions are asked for together in a round, which is
// why the storage count stands for the number of rounds even where only the camera is refused.
TEST_F(Startup, ThePermissionGateAsksUntilEverythingIsGrantedAndThePopupLeadsToTheSettings) {
    using A = PermissionAnswer;
    // Take the row with two refusals: round one is denied and opens popup 1, "u" asks again, round
    // two is denied and opens popup 2, and the second "u" opens the settings before round three is
    // granted. That makes 2 popups, 1 visit to the settings and 3 requests. The row after it
    // scripts one refusal but expects the same counts, so a refusal has to hold beyond the end of
    // its script until the settings grant it.
    const GateCase cases[] = {
        {"all granted: ends at once, shows nothing", {}, {}, false, "", true, 0, 0, 1, false},
        {"camera refused once, then allowed", {}, {A::Denied, A::Granted}, false, "u", true, 1, 0, 2, false},
        {"should-ask counts as refused", {A::ShouldAsk, A::Granted}, {}, false, "u", true, 1, 0, 2, false},
        {"refused again after I Understand: the settings open",
         {},
         {A::Denied, A::Denied, A::Granted},
         false,
         "uu",
         true,
         2,
         1,
         3,
         false},
        {"granted in the settings", {}, {A::Denied}, true, "uu", true, 2, 1, 3, false},
        {"No quits", {}, {A::Denied}, false, "n", false, 1, 0, 1, true},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test and not per row, so the shared state is cleared again
        // here.
        Permissions::Reset();
        Application::Reset();
        AndroidActivity::currentActivity().Reset();
        databaseInits = 0;
        if (!c.storage.empty()) Permissions::Script(Permissions::ExternalStorageWrite, c.storage);
        if (!c.camera.empty()) Permissions::Script(Permissions::Camera, c.camera);
        if (c.grantCameraInSettings) Permissions::GrantInSettings({Permissions::Camera});
        // Created inside the loop so that the counts below cover this row alone.
        LogCapture log;
        WriteStart();
        size_t pressed = 0;
        int popups = 0;
        bool wasShown = false;
        // Forty frames are about 0.67 seconds, less than the one second the device info takes. The
        // splash therefore cannot reach its move to the next scene, which asks for the permissions
        // again and would spoil the request count.
        for (int frame = 0; frame < 40 && !Application::quitRequested(); ++frame) {
            engine.Step(1.0 / 60);
            const bool shown = Popup()->activeSelf();
            // Counts changes from hidden to shown, not frames, so a popup that stays up for
            // several frames counts once.
            if (shown && !wasShown) {
                ++popups;
                EXPECT_EQ(TextOf("Popup/Title"), "Missing Permission(s)");
                EXPECT_EQ(TextOf("Popup/Message"), PermissionsDisclaimer::kMessage);
                EXPECT_EQ(TextOf("Popup/No/NoText"), "No");
                EXPECT_EQ(TextOf("Popup/Understand/UnderstandText"), "I Understand");
            }
            // At most one press per frame, and none once the choices run out. Reading `pressed`
            // and advancing it together keeps each letter to a single use.
            if (shown && pressed < c.choices.size())
                Press(c.choices[pressed++] == 'u' ? "Popup/Understand" : "Popup/No");
            // Read again after the press instead of reusing `shown`: a press may close the popup
            // and the next step open it anew, and with the old value those two popups would count
            // as one.
            wasShown = Popup()->activeSelf();
        }
        // Comparing with exactly 1 also fails a row that should end but initializes the database
        // twice.
        EXPECT_EQ(databaseInits == 1, c.ends) << "the splash goes on only past the gate";
        EXPECT_EQ(popups, c.popups);
        EXPECT_EQ(Permissions::settingsOpenedCount(), c.settingsOpened);
        EXPECT_EQ(Permissions::requestCount(Permissions::ExternalStorageWrite), c.requests);
        EXPECT_EQ(log.Count("FOCUS UH?True"), c.requests);
        EXPECT_EQ(Application::quitRequested(), c.quits);
        // The started intents may be looked at only when one is expected, because back() on an
        // empty list is undefined.
        if (c.settingsOpened) {
            const auto& intent = AndroidActivity::currentActivity().started().back();
            EXPECT_EQ(intent.action, "android.settings.APPLICATION_DETAILS_SETTINGS");
            EXPECT_EQ(intent.data, "package:" + AndroidActivity::currentActivity().getPackageName());
            EXPECT_EQ(intent.categories, std::vector<std::string>{"android.intent.category.DEFAULT"});
            EXPECT_EQ(intent.flags, 268435456);
            EXPECT_TRUE(log.ContainsSubstring("this desktop has no settings page"));
        }
    }
}

// Calls the popup directly, past the gate's own texts, with no action for the first button. A
// missing action must hide that button and leave the other usable.
TEST_F(Startup, APopupButtonWithoutAnActionIsNotShown) {
    WriteStart();
    auto* gate = engine.Find("Gate")->GetComponent<PermissionsDisclaimer>();
    int second = 0;
    gate->DisplayErrorPopup(
        "T", "M", nullptr, [&] { ++second; }, "One", "Two");
    EXPECT_TRUE(Popup()->activeSelf());
    EXPECT_FALSE(engine.Find("Popup/Understand") == nullptr);
    EXPECT_EQ(engine.Find("Popup/No"), nullptr) << "inactive, so not found";
    gate->ErrorBtn1Clicked();  // nothing to run
    gate->ErrorBtn2Clicked();
    // One and not two: the first button's handler has to do nothing, rather than fall through to
    // the other button's action.
    EXPECT_EQ(second, 1);
}

TEST_F(Startup, TheSplashFadesOutAndMovesOnFourSecondsAfterTheDeviceInfo) {
    WriteStart();
    engine.Step(1.0 / 60);  // the gate passes in the first frame
    EXPECT_EQ(databaseInits, 1);
    StepSeconds(1.0 + 1.9);  // the device info takes a second; the overlay cleared meanwhile
    EXPECT_FLOAT_EQ(OverlayAlpha(), 0.0f);
    StepSeconds(0.6);
    EXPECT_NEAR(OverlayAlpha(), 0.5f, 0.05f);
    StepSeconds(1.3);
    EXPECT_FLOAT_EQ(OverlayAlpha(), 1.0f);
    ASSERT_NE(SceneManager::GetSceneByName("Start"), nullptr);
    StepSeconds(0.3);
    EXPECT_NE(SceneManager::GetSceneByName("Next"), nullptr);
    EXPECT_EQ(Permissions::requestCount(Permissions::Camera), 2) << "asked once more when moving on";
}

// The first frame lets the gate pass with storage granted, and only then is it taken away, so the
// refusal meets the second check, made when moving on. 5.5 seconds reach past the one second of
// device info plus the four of waiting.
TEST_F(Startup, StorageLostBeforeTheMoveOnShowsTheErrorAndStays) {
    WriteStart();
    engine.Step(1.0 / 60);
    Permissions::SetGranted(Permissions::ExternalStorageWrite, false);
    StepSeconds(5.5);
    EXPECT_NE(engine.Find("StorageError"), nullptr);
    EXPECT_NE(SceneManager::GetSceneByName("Start"), nullptr);
    EXPECT_EQ(SceneManager::GetSceneByName("Next"), nullptr);
}

// The tracker data copy: a package folder and a persistent folder of the test's own.
class DataCopy : public arbook::testing::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Application::set_streamingAssetsPath((root / "packaged").string());
        Application::set_persistentDataPath((root / "persist").string());
        // Only the package side is created here; the persistent folder is left for the tests or
        // the copier to make.
        fs::create_directories(root / "packaged/Vuforia");
    }
    // The two paths are static, so they are cleared before the folder they point into is removed.
    void TearDown() override {
        Application::set_streamingAssetsPath("");
        Application::set_persistentDataPath("");
        ShellTest::TearDown();
    }
    // Binary mode keeps the bytes as given on every platform. An existing file is overwritten.
    void Put(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A file that cannot be opened gives an empty string, so comparing with non-empty content also
    // checks that the file exists.
    static std::string Get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Writes a scene holding the copier and its three report texts, loads it and gives it 12
    // frames to finish. It can be called more than once in a test, since it rewrites the files and
    // opens the book anew.
    void Run(const json& names, const std::string& next = "Next") {
        json report = json::array();
        // The report texts start hidden, so what Shown returns for them tells whether the copier
        // brought them up.
        for (const char* n : {"Uri", "Target", "Error"})
            report.push_back({{"name", n}, {"active", false}, {"components", {{{"type", "Text"}}}}});
        json copier = {{"name", "Copier"},
                       {"components",
                        {{{"type", "SplitBinaryManager"},
                          {"fields",
                           {{"sceneName", next},
                            {"dataFileName", names},
                            {"uriText", "#Uri"},
                            {"targetFilePathText", "#Target"},
                            {"errorText", "#Error"}}}}}}};
        // Runs before the copier is added, so only the three texts get ids, equal to their names,
        // for "#Uri" and the others to resolve.
        for (auto& r : report) r["id"] = r["name"];
        report.push_back(copier);
        Write("scenes/Copy.scene.json", {{"objects", report}});
        Write("scenes/Next.scene.json", {{"objects", json::array()}});
        WriteProject({"Copy", "Next"});
        Open();
        ASSERT_TRUE(SceneManager::LoadScene("Copy"));
        StepSeconds(0.2);
    }
    // Gives an empty string while the text is hidden, so a match with a message proves both that
    // the text is right and that it is shown.
    std::string Shown(const char* name) {
        SceneObject* o = engine.Find(name);
        return o ? o->GetComponent<Text>()->text() : std::string();
    }
    bool Loaded() { return SceneManager::GetSceneByName("Next") != nullptr; }
};

TEST_F(DataCopy, CopiesEachDataSetsPairThenLoadsTheScene) {
    // The length is given because the content holds a zero byte: 3 letters, the zero and 5 letters
    // make 9. Without it the string would end at "DAT", and the test would miss a copy that stops
    // at a zero.
    Put(root / "packaged/Vuforia/Book.dat", std::string("DAT\0bytes", 9));
    Put(root / "packaged/Vuforia/Book.xml", "<xml/>");
    Put(root / "packaged/Vuforia/Extra.dat", "extra");
    Put(root / "packaged/Vuforia/Extra.xml", "<extra/>");
    // Longer than the new content, so a copy that wrote over the old bytes without shortening the
    // file would leave a tail and fail.
    Put(root / "persist/Vuforia/Book.xml", "an older copy, replaced");
    LogCapture log;
    Run({"Book", "Extra"});
    EXPECT_TRUE(Loaded());
    EXPECT_EQ(Get(root / "persist/Vuforia/Book.dat"), std::string("DAT\0bytes", 9));
    EXPECT_EQ(Get(root / "persist/Vuforia/Book.xml"), "<xml/>");
    EXPECT_EQ(Get(root / "persist/Vuforia/Extra.xml"), "<extra/>");
    EXPECT_FALSE(fs::exists(root / "persist/Vuforia/Book.xml.part"));
    EXPECT_TRUE(log.Contains("Application Persistent Data Path: " + (root / "persist").string()));
    EXPECT_TRUE(log.Contains("ANDROID"));
}

// Breaks the copy in three places and checks the same report each time: source, target and reason
// on screen and in the log, one error, and no next scene.
TEST_F(DataCopy, AFileThatCannotBeCopiedIsShownAndStopsTheCopyWithoutLoading) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& root)> breakIt;
        const char* failingFile;
        const char* why;
        // Whether Book.dat, which is copied before Book.xml, should have arrived before the
        // failure.
        bool firstCopied;
    };
    // The failures come from the shape of the folders and not from access rights, so they also
    // occur for a user whom rights do not stop. A plain file named "persist" cannot hold a folder,
    // and a directory at Book.xml, kept non-empty by "inside", cannot be replaced by a file.
    const Case cases[] = {
        {"missing from the package", [](const fs::path& r) { fs::remove(r / "packaged/Vuforia/Book.xml"); },
         "Vuforia/Book.xml", "no such file", true},
        {"persistent folder not writable",
         [](const fs::path& r) {
             fs::remove_all(r / "persist");
             std::ofstream(r / "persist") << "a file where the folder should be";
         },
         "Vuforia/Book.dat", "cannot create the folder", false},
        {"a folder in the target's place",
         [](const fs::path& r) { fs::create_directories(r / "persist/Vuforia/Book.xml/inside"); },
         "Vuforia/Book.xml", "cannot write", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous row: its persistent folder may have become a file, and its Book.xml
        // may be gone from the package. The row's own damage has to come after this.
        fs::remove_all(root / "persist");
        fs::create_directories(root / "persist");
        Put(root / "packaged/Vuforia/Book.dat", "dat");
        Put(root / "packaged/Vuforia/Book.xml", "xml");
        c.breakIt(root);
        LogCapture log;
        Run({"Book"});
        EXPECT_FALSE(Loaded());
        const std::string source = (root / "packaged").string() + "/" + c.failingFile;
        const std::string target = (root / "persist").string() + "/" + c.failingFile;
        EXPECT_EQ(Shown("Uri"), "uri: " + source);
        EXPECT_EQ(Shown("Target"), "targetFilePath: " + target);
        EXPECT_NE(Shown("Error").find(c.why), std::string::npos) << Shown("Error");
        const auto messages = log.Messages();
        auto at = std::find(messages.begin(), messages.end(), source);
        ASSERT_NE(at, messages.end());
        // The next checks read two entries past the source line, so the test stops here if the log
        // is too short for that.
        ASSERT_GE(messages.end() - at, 3);
        EXPECT_EQ(at[1], target);
        // The "error: " prefix belongs to the text on screen; the log has the bare message.
        EXPECT_EQ("error: " + at[2], Shown("Error")) << "source, target and error logged in that order";
        EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
        std::error_code ec;
        // With an error code the iterator reports a failure instead of throwing. In the row where
        // "persist" is a plain file it therefore ends at once and the loop has nothing to check.
        for (auto it = fs::recursive_directory_iterator(root / "persist", ec);
             !ec && it != fs::recursive_directory_iterator(); ++it)
            EXPECT_NE(it->path().extension(), ".part") << "no part-written file is left: " << it->path();
        if (c.firstCopied) {
            EXPECT_EQ(Get(root / "persist/Vuforia/Book.dat"), "dat") << "files already copied stay";
        }
    }
}

// An empty list of data sets leaves nothing to copy, so only the scene load remains, first to a
// scene in the book and then to one that is not.
TEST_F(DataCopy, WithNoDataSetsOrAMissingSceneItLoadsAtOnceOrSaysWhy) {
    Run(json::array());
    EXPECT_TRUE(Loaded());
    LogCapture log;
    // Runs on the same fixture after a successful load. The check that follows therefore also
    // needs the newly opened book to have dropped the Next scene left by the first run.
    Run(json::array(), "Nowhere");
    EXPECT_FALSE(Loaded());
    EXPECT_TRUE(log.ContainsSubstring("The scene 'Nowhere' is not in this book's build list"));
}

}  // namespace
