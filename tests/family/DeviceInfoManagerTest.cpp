// The display density: from the cloud's "Devices", the packaged "/devices.json" or the display
// metrics, and the physical screen size computed from it.

#include <filesystem>
#include <fstream>

#include "FamilyCloud.h"
#include "family/DeviceInfoManager.h"
#include "platform/core/Screen.h"
#include "platform/routines/RoutineScheduler.h"
#include "vr/JoogleCardboardRig.h"

namespace arbook {
namespace {

using testing::V;

// Serves both as the cloud document id under "Devices" and as the key in the packaged table, so
// one string has to match in both places.
constexpr const char* kModel = "Pixel 7";

class Density : public testing::FamilyTest<> {
protected:
    // The model and the assets path are set before any download starts, because the routine looks
    // its device up by that model. No table is written here; a test that needs one calls Package.
    void SetUp() override {
        FamilyTest::SetUp();
        DeviceInfo::set_deviceModel(kModel);
        std::filesystem::create_directories(cloud.dir / "packaged");
        Application::set_streamingAssetsPath(cloud.dir / "packaged");
        DatabaseManager::Initialize();
    }
    // Opening the stream truncates the file, so a second call replaces the table. The temporary
    // stream closes at the end of the statement, which puts the text on disk before Download reads
    // it.
    void Package(const std::string& json) { std::ofstream(cloud.dir / "packaged/devices.json") << json; }
    // Steps until the routine has ended, so a test can check Prefs and the log straight
    // afterwards. A failed ASSERT here leaves only this helper, not the calling test.
    void Download() {
        RoutineHandle h = RoutineScheduler::Instance().Run(DeviceInfoManager::DownloadDeviceInfo());
        ASSERT_TRUE(StepUntil([&] { return !RoutineScheduler::Instance().IsRunning(h); }));
    }
};

TEST_F(Density, TheCloudsValueIsStoredAndThePackagedTableSkipped) {
    // The two sources hold different numbers, 401 and 420, so the stored value shows which one was
    // used.
    cloud.Put("Devices", kModel, {{"dpi", V::Integer(401)}});
    Package(R"({"Pixel 7": {"dpi": "420"}})");
    Download();
    EXPECT_EQ(Prefs::GetInt("deviceDPI"), 401);
    EXPECT_TRUE(log->Contains("Querying info for device: Pixel 7"));
    EXPECT_TRUE(log->Contains("Downloaded info for device: Pixel 7"));
    EXPECT_TRUE(log->Contains("Downloaded DPI: 401"));
    EXPECT_FALSE(log->ContainsSubstring("Loading fallback info for: "));
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("deviceDPI"), 401) << "the store was saved";
}

TEST_F(Density, ThePackagedTableAnswersWhenTheCloudHasNothing) {
    // The wanted model comes second, so taking the first entry would store 300 instead of 420.
    Package(R"({"Other": {"dpi": "300"}, "Pixel 7": {"dpi": "420", "name": "Google Pixel 7"}})");
    Download();
    EXPECT_EQ(Prefs::GetInt("deviceDPI"), 420);
    EXPECT_TRUE(log->Contains("Loading fallback info for: Pixel 7"));
    EXPECT_TRUE(log->Contains("Loaded DPI: 420"));
    EXPECT_TRUE(log->Contains("Loaded fallback device info"));
}

TEST_F(Density, AFailedCloudRequestIsLoggedAndTheTableConsulted) {
    DeviceInfo::set_deviceModel("a/b");  // not a document id: the request fails
    Package(R"({"a/b": {"dpi": "440"}})");
    Download();
    EXPECT_TRUE(log->ContainsSubstring("Error: "));
    EXPECT_FALSE(log->ContainsSubstring("Downloaded info for device: "));
    EXPECT_EQ(Prefs::GetInt("deviceDPI"), 440);
}

TEST_F(Density, CloudValuesAreConvertedToWholeNumbersOrStoreNothing) {
    struct Case {
        const char* name;
        V dpi;
        int stored;  // 0: nothing from the cloud; the packaged 420 is then used
    };
    // 400.6 must round to 401 rather than truncate to 400, and spaces around a number are
    // accepted. 3e10 is beyond a 32-bit int, whose maximum is 2147483647.
    const Case cases[] = {
        {"integer", V::Integer(401), 401},
        {"double", V::Double(400.6), 401},
        {"text", V::String(" 402 "), 402},
        {"text with a fraction", V::String("402.5"), 0},
        {"map", V::Map({{"x", V::Integer(1)}}), 0},
        {"too large", V::Double(3e10), 0},
        {"no dpi field", V::Null(), 0},
    };
    Package(R"({"Pixel 7": {"dpi": "420"}})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A stored density keeps the packaged table from being consulted. Without this reset, the
        // 402 stored by the "text" case would survive into the next one, which expects 420.
        Prefs::DeleteAll();
        log->Clear();
        // The extra field keeps the document present and non-empty when "dpi" is left out, so that
        // case tests a missing field rather than a missing document.
        MapFieldValue fields{{"maker", V::String("Google")}};
        if (!c.dpi.isNull()) fields["dpi"] = c.dpi;
        cloud.Put("Devices", kModel, fields);
        Download();
        EXPECT_EQ(log->ContainsSubstring("Downloaded DPI: "), c.stored != 0);
        EXPECT_EQ(Prefs::GetInt("deviceDPI"), c.stored != 0 ? c.stored : 420);
        // The complaint is expected only for a value that is present but unusable; an absent field
        // falls back without it.
        EXPECT_EQ(log->ContainsSubstring("Devices/Pixel 7: \"dpi\" is not a density"),
                  c.stored == 0 && !c.dpi.isNull());
    }
}

TEST_F(Density, APackagedValueThatCannotBeConvertedStoresNothing) {
    // In turn: text that is no number, a bare number where text is required, an entry that is not
    // an object, a root that is an array, truncated JSON, and a table without this model.
    for (const char* table :
         {R"({"Pixel 7": {"dpi": "4x0"}})", R"({"Pixel 7": {"dpi": 420}})", R"({"Pixel 7": "420"})",
          R"(["Pixel 7"])", "{", R"({"Pixel 6": {"dpi": "420"}})"}) {
        SCOPED_TRACE(table);
        Package(table);
        Download();
        EXPECT_FALSE(Prefs::HasKey("deviceDPI") && Prefs::GetInt("deviceDPI") != 0);
        EXPECT_FALSE(log->ContainsSubstring("Loaded DPI"));
    }
}

TEST_F(Density, AStoredDensityIsRefreshedFromTheCloudButNotFromTheTable) {
    // 380 differs from the table's 420 and the cloud's 401, so each check below identifies its
    // source.
    Prefs::SetInt("deviceDPI", 380);
    Package(R"({"Pixel 7": {"dpi": "420"}})");
    Download();
    EXPECT_EQ(Prefs::GetInt("deviceDPI"), 380);
    EXPECT_FALSE(log->ContainsSubstring("Loading fallback info for: "));
    cloud.Put("Devices", kModel, {{"dpi", V::Integer(401)}});
    Download();
    EXPECT_EQ(Prefs::GetInt("deviceDPI"), 401);
}

TEST_F(Density, WithoutAStoredDensityTheDisplayMetricsAreAveraged) {
    // Unequal axes make the averaging visible: (400 + 402) / 2 = 401.
    DeviceInfo::SetDisplayDensity(400, 402);
    EXPECT_EQ(DeviceInfoManager::GetDPI(), 401.0f);
    EXPECT_FALSE(Prefs::HasKey("deviceDPI")) << "GetDPI stores nothing";
    Prefs::SetInt("deviceDPI", 432);
    EXPECT_EQ(DeviceInfoManager::GetDPI(), 432.0f);
}

TEST_F(Density, ThePhysicalSizeIsPixelsOverDensity) {
    // 1080 / 432 = 2.5 and 2160 / 432 = 5, in inches.
    Screen::SetResolution(1080, 2160);
    Prefs::SetInt("deviceDPI", 432);
    EXPECT_FLOAT_EQ(DeviceInfoManager::GetScreenPhysicalWidth(), 2.5f);
    EXPECT_FLOAT_EQ(DeviceInfoManager::GetScreenPhysicalHeight(), 5.0f);
    // Nothing known: no density, no size (rather than a division by zero).
    Prefs::DeleteAll();
    // The stored density and the metrics must both be gone, since either one alone would still
    // give GetDPI an answer.
    DeviceInfo::set_displayMetricsAvailable(false);
    EXPECT_EQ(DeviceInfoManager::GetDPI(), 0.0f);
    EXPECT_EQ(DeviceInfoManager::GetScreenPhysicalWidth(), 0.0f);
    EXPECT_EQ(DeviceInfoManager::GetScreenPhysicalHeight(), 0.0f);
}

TEST_F(Density, TheStereoRigMeasuresTheScreenWithTheStoredDensity) {
    Screen::SetResolution(2160, 1080);
    // Metrics that disagree with the stored value: at 300 the screen would measure 7.2 by 3.6
    // instead of 5 by 2.5.
    DeviceInfo::SetDisplayDensity(300, 300);
    Prefs::SetInt("deviceDPI", 432);
    EXPECT_EQ(JoogleCardboardRig::ScreenInches(), Vec2(5.0f, 2.5f));
}

// Runs without the fixture, so it resets the static DeviceInfo state itself, before and after.
TEST(DeviceInfo, DensitiesAreTakenFromTheCommandLineAndTheBooksSettings) {
    DeviceInfo::Reset();
    // The return value is the error text, empty on success. A single number sets both axes, while
    // "400x402.5" sets them separately.
    EXPECT_EQ(DeviceInfo::SetDisplayDensity("420"), "");
    EXPECT_EQ(DeviceInfo::xdpi(), 420.0f);
    EXPECT_EQ(DeviceInfo::ydpi(), 420.0f);
    EXPECT_EQ(DeviceInfo::SetDisplayDensity("400x402.5"), "");
    EXPECT_EQ(DeviceInfo::ydpi(), 402.5f);
    for (const char* bad : {"", "x", "0", "-3", "420dpi", "400x", "400x0"})
        EXPECT_NE(DeviceInfo::SetDisplayDensity(bad), "") << bad;
    EXPECT_EQ(DeviceInfo::xdpi(), 400.0f) << "a refused value changes nothing";

    DeviceInfo::ApplySettings({{"DeviceModel", "SM-G991B"}, {"DPI", {411, 413}}});
    EXPECT_EQ(DeviceInfo::deviceModel(), "SM-G991B");
    EXPECT_EQ(DeviceInfo::xdpi(), 411.0f);
    EXPECT_EQ(DeviceInfo::ydpi(), 413.0f);
    LogCapture log;
    Log::SetStderr(false);
    // Both settings have the wrong type; each logs its own error and the model set earlier stays.
    DeviceInfo::ApplySettings({{"DeviceModel", 7}, {"DPI", "high"}});
    EXPECT_EQ(DeviceInfo::deviceModel(), "SM-G991B");
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 2u);
    DeviceInfo::Reset();
    Log::SetStderr(true);
}

}  // namespace
}  // namespace arbook
