// The demo book's way in, as the program draws and drives it.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "RunArbook.h"

using namespace arbook::testing;
namespace fs = std::filesystem;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::shared_ptr<unsigned char> rgb;
    // Pixels in the box (fractions of the picture, from the top left) close to `colour`.
    int Count(float x0, float y0, float x1, float y1, const int colour[3], int tolerance) const {
        int n = 0;
        for (int y = int(y0 * height); y < int(y1 * height); ++y)
            for (int x = int(x0 * width); x < int(x1 * width); ++x) {
                const unsigned char* p = rgb.get() + (size_t(y) * width + x) * 3;
                n += std::abs(p[0] - colour[0]) <= tolerance && std::abs(p[1] - colour[1]) <= tolerance &&
                     std::abs(p[2] - colour[2]) <= tolerance;
            }
        return n;
    }
};

Picture Load(const fs::path& p) {
    Picture pic;
    int channels = 0;
    pic.rgb.reset(stbi_load(p.c_str(), &pic.width, &pic.height, &channels, 3), stbi_image_free);
    return pic;
}

class StartMenus : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("arbook-start-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(StartMenus, TheMainMenuIsDrawnWithItsTitleWhereItBelongsInBothOrientations) {
    // The title's ink, and where the title sits: a band across the top of the menu's column.
    const int ink[3] = {46, 59, 89};
    struct Case {
        const char* size;
        float titleX0, titleY0, titleX1, titleY1;
    };
    for (const Case& c :
         {Case{"1280x720", 0.32f, 0.03f, 0.64f, 0.13f}, Case{"720x1280", 0.16f, 0.24f, 0.84f, 0.29f}}) {
        SCOPED_TRACE(c.size);
        const fs::path shot = dir / (std::string(c.size) + ".png");
        auto r = RunArbook(std::string("play content/demo --scene MainMenu --frames 20 --size ") + c.size +
                           " --data '" + (dir / "persist").string() + "' --screenshot-at 20:'" +
                           shot.string() + "'");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const Picture pic = Load(shot);
        ASSERT_TRUE(pic.rgb) << shot;
        // Not blank: the sky, the card and the buttons' colours are all there.
        const int sky[3] = {196, 228, 246}, card[3] = {255, 255, 255}, sunny[3] = {255, 201, 74};
        EXPECT_GT(pic.Count(0, 0, 1, 1, sky, 30), pic.width * pic.height / 20);
        EXPECT_GT(pic.Count(0, 0, 1, 1, card, 4), pic.width * pic.height / 20);
        EXPECT_GT(pic.Count(0, 0, 1, 1, sunny, 12), pic.width * pic.height / 100)
            << "the phone-screen button";
        // The title's letters are in its band, and the sky above the column has no ink.
        const int inTitle = pic.Count(c.titleX0, c.titleY0, c.titleX1, c.titleY1, ink, 40);
        EXPECT_GT(inTitle, 800) << "the title's letters";
        EXPECT_LT(pic.Count(0, 0, 1, c.titleY0 * 0.5f, ink, 40), 20);
    }
}

TEST_F(StartMenus, PermissionAnswersAndTapsAreCheckedOnTheCommandLine) {
    const std::string data = " --frames 2 --data '" + (dir / "persist").string() + "'";
    auto bad = RunArbook("play content/demo --permissions camera=maybe" + data);
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("--permissions: unknown answer 'maybe' for camera"), std::string::npos)
        << bad.output;
    std::ofstream(dir / "tap.json") << R"({"frames": [{"frame": 1, "tap": ["NoSuchButton"]}]})";
    auto tap = RunArbook("play content/demo --input '" + (dir / "tap.json").string() + "'" + data);
    EXPECT_EQ(tap.exitCode, 1);
    EXPECT_NE(tap.output.find("frame 1: no active element 'NoSuchButton'"), std::string::npos) << tap.output;
}

TEST_F(StartMenus, ARefusedCameraShowsThePopupAndTheGateOpensOnceItIsGranted) {
    // The splash waits for the device's display density from the cloud store's worker thread, which
    // a loaded machine may keep busy for a second or two: the run gives it far more frames than it
    // needs on a quiet one.
    std::ofstream(dir / "answer.json") << R"({"frames": [{"frame": 30, "tap": ["Understand"]}]})";
    auto r = RunArbook(
        "play content/demo --permissions camera=deny+grant --verbose --frames 1200 --no-render --input '" +
        (dir / "answer.json").string() + "' --data '" + (dir / "persist").string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Permission popup shown: Missing Permission(s)"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Scene loaded: Preparing"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Scene loaded: MainMenu"), std::string::npos) << "the data copy led on";
    EXPECT_TRUE(fs::exists(dir / "persist/Vuforia/DemoBook.dat"));
}

}  // namespace
