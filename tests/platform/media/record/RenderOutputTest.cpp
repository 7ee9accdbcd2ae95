/*
 * Starts RenderOutput with different options and checks what it sets up, refuses and records.
 * Start installs the graphics device and the screen size, Attach ties the output to an engine,
 * AfterFrame follows each engine step to capture it, and Finish closes the files before they are
 * read back. The device and the screen are global state shared by the tests, which is why they
 * share a fixture. Other cases cover a window without a display and the sound of a recorded run.
 */
#include "platform/media/record/RenderOutput.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "RecordFixtures.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/media/AudioService.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/gles/GlesError.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace arbook {
namespace {

using arbook::testing::ScratchDir;

// Start changes the global device and screen size, so they are reset after each test or the next
// one would inherit them. The destructor runs once the test body's locals are gone, also when an
// ASSERT ended the body early.
class RenderOutputTest : public ::testing::Test {
protected:
    ~RenderOutputTest() override {
        Graphics::SetDevice(nullptr);
        Screen::Reset();
    }
};

TEST_F(RenderOutputTest, NoRenderInstallsTheNullDeviceAtTheAskedSize) {
    auto out = RenderOutput::Start({.noRender = true, .width = 320, .height = 200});
    EXPECT_EQ(Graphics::device().name(), "null");
    EXPECT_EQ(out->description(), "null");
    EXPECT_EQ(Screen::width(), 320);
    EXPECT_EQ(Screen::height(), 200);
    EXPECT_TRUE(out->windowOpen());
}

TEST_F(RenderOutputTest, OptionsThatNeedPixelsAreRefusedWithoutRendering) {
    RenderOutputOptions record{.noRender = true};
    record.record.target = "out.mp4";
    RenderOutputOptions shot{.noRender = true};
    shot.record.screenshots = {{1, "a.png"}};
    const RenderOutputOptions window{.noRender = true, .window = true};
    // Each set pairs noRender with a single option that needs pixels, so each must be refused on
    // its own account.
    for (const auto& o : {record, shot, window}) {
        try {
            RenderOutput::Start(o);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("--no-render"), std::string::npos) << e.what();
        }
    }
    // A refused start must not leave a rendering device installed.
    EXPECT_EQ(Graphics::device().name(), "null");
}

TEST_F(RenderOutputTest, HeadlessRunRecordsEveryFrameAndTheScreenshotsFrame) {
    ScratchDir dir;
    RenderOutputOptions o{.width = 32, .height = 24};
    o.record.target = dir.File("frames") + "/";
    o.record.screenshots = {{2, dir.File("second.png")}};
    o.record.progress = false;
    auto out = RenderOutput::Start(o);
    EXPECT_EQ(out->description().rfind("gles: ", 0), 0u) << out->description();
    {
        // The engine is destroyed at the end of this scope, before Finish, so closing the files
        // may not depend on a live engine.
        Engine engine;
        Scene& scene = engine.CreateScene("Rec");
        out->Attach(engine);
        auto* cam = SceneObject::Create(scene, "Main Camera")->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        // An overlay canvas with a white bar across the bottom rows.
        auto* canvasObject = SceneObject::Create(scene, "Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvasObject->AddComponent<Canvas>();
        auto* bar = SceneObject::Create(scene, "bar", canvasObject->transform());
        auto* rt = bar->AddComponent<RectTransform>();
        // The offset counts from the middle of the canvas: on a screen 24 high the bar's centre is
        // at 12 - 10 = 2 from the bottom, and with a height of 4 it covers 0 to 4.
        rt->set_sizeDelta(Vec2(32, 4));
        rt->set_anchoredPosition(Vec2(0, -10));
        bar->AddComponent<Image>();
        for (long f = 1; f <= 3; ++f) {
            // Only frame 2 is green, so a screenshot taken one frame early or late comes out red.
            cam->backgroundColor = f == 2 ? Colors::green : Colors::red;
            engine.Step(1.0 / 60.0);
            // Called after the step with the same number, counting from 1, since it captures what
            // that step has drawn.
            out->AfterFrame(f);
        }
    }
    out->Finish();
    for (const char* name : {"frame_000000.png", "frame_000001.png", "frame_000002.png"})
        EXPECT_TRUE(std::filesystem::exists(dir.File("frames") + "/" + name)) << name;
    int w = 0, h = 0, n = 0;
    uint8_t* px = stbi_load(dir.File("second.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 24);
    // The first pixel is the top left corner, well clear of the bar, so it shows the camera's
    // background.
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 255);  // the second frame was the green one
    const uint8_t* bottom = px + (static_cast<size_t>(h - 1) * w) * 4;  // the file's last row: the screen's bottom
    EXPECT_EQ(bottom[0], 255);
    EXPECT_EQ(bottom[2], 255);  // the overlay's white bar
    stbi_image_free(px);
}

// Runs the body with environment variables changed, and puts them back.
class EnvScope {
public:
    // Remembers the present value, then sets the variable, or removes it when value is null. The
    // old text is copied because the pointer from getenv may not survive the next setenv. An empty
    // optional means the variable was absent, which is not the same as set to an empty string.
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvScope() {
        // Undone newest first, so a name changed twice ends at its first value: with A at 1,
        // setting 2 and then 3 saves 1 and 2, and going back restores 2, then 1.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(RenderOutputTest, WindowWithoutADisplayFailsWithAClearMessage) {
    struct Case {
        const char* driver;  // SDL_VIDEODRIVER, or none
        const char* message;
    };
    // Naming a driver changes the expected message: without one it speaks of the missing display,
    // with x11 it passes on a failure from SDL video.
    for (const Case c : {Case{nullptr, "--window needs a display, and there is none"},
                         Case{"x11", "cannot open a window with OpenGL ES 3: SDL video"}}) {
        // Made anew for each case, so the variables are back as they were before the next case
        // saves them.
        EnvScope env;
        env.Set("DISPLAY", nullptr);
        env.Set("WAYLAND_DISPLAY", nullptr);
        env.Set("SDL_VIDEODRIVER", c.driver);
        try {
            RenderOutput::Start({.window = true, .width = 64, .height = 64});
            ADD_FAILURE() << "opened a window without a display, driver " << (c.driver ? c.driver : "(none)");
        } catch (const GlesError& e) {
            const std::string m = e.what();
            // rfind from position 0 can match only at the start, so this asks whether the message
            // begins with the expected text.
            EXPECT_EQ(m.rfind(c.message, 0), 0u) << m;
            EXPECT_EQ(m.find("--no-render"), std::string::npos) << "a window is not fixed by drawing nothing: " << m;
        }
    }
}

TEST_F(RenderOutputTest, VideoRecordingCarriesTheRunsSoundInStep) {
    ScratchDir dir;
    RenderOutputOptions o{.width = 32, .height = 24};
    o.record.target = dir.File("run.mp4");
    o.record.fps = 60;
    o.record.audioRate = 48000;
    o.record.progress = false;
    auto out = RenderOutput::Start(o);
    {
        Engine engine;
        engine.CreateScene("Rec");
        out->Attach(engine);
        // A tone that starts half a second into the run.
        auto tone = std::make_shared<AudioSamples>();
        // One second of tone at the 48000 samples a second the sine assumes. Started at 0.5 s it
        // would last until 1.5 s, so the length checked at the end also shows that the sound is
        // cut off with the picture.
        tone->frames = 48000;
        for (int64_t i = 0; i < tone->frames; ++i) tone->data.push_back(0.4f * float(std::sin(i * 2 * M_PI * 330 / 48000)));
        // Queued before the first step, so the delay counts from the start of the run.
        engine.Service<AudioService>().mixer().Play(VoiceSettings{.samples = tone, .delaySeconds = 0.5});
        for (long f = 1; f <= 60; ++f) {
            engine.Step(1.0 / 60.0);
            out->AfterFrame(f);
        }
    }
    out->Finish();
    auto audio = test::DecodeAudio(dir.File("run.mp4"));
    ASSERT_EQ(audio.error, "");
    EXPECT_EQ(audio.codec, "aac");
    // The allowance of 0.03 s is just under two frames at 60 a second.
    EXPECT_NEAR(audio.FirstAbove(0.1f), 0.5, 0.03);
    // Start time plus samples over rate is when the track ends: 60 frames at 60 a second make 1.0
    // s.
    EXPECT_NEAR(audio.start + double(audio.left.size()) / audio.rate, 1.0, 0.05);
}

}  // namespace
}  // namespace arbook
