/*
 * Opens a real SDL window on a private X server, renders one red frame through the engine and
 * reads it back. VirtualDisplay starts Xvfb as a child process and points DISPLAY at it, which has
 * to happen before the windowed device is created. It is declared outside the device's scope, so
 * the server outlives the window.
 */
#include "platform/render/gles/SdlWindowPlatform.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "GlesFixture.h"
#include "platform/render/gles/GlesError.h"

namespace arbook {
namespace {

// A virtual X display (Xvfb, from scripts/deps) for the length of a test.
class VirtualDisplay {
public:
    VirtualDisplay() {
        // Taken from the process id, so test processes running side by side tend to get different
        // displays: pid 12345 gives 90 + 45 = 135.
        number_ = 90 + getpid() % 100;
        const std::string name = ":" + std::to_string(number_);
        pid_ = fork();
        if (pid_ == 0) {
            execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "320x240x24", "-nolisten", "tcp", nullptr);
            // Reached only when execlp fails. _exit leaves without running the exit handlers and
            // stream flushes the child inherited from the test process.
            _exit(127);
        }
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number_);
        // Up to 100 waits of 50 ms, about five seconds, for the server to create its socket.
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // The child has been reaped here, so the destructor must neither signal nor wait
                // for this pid.
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!std::filesystem::exists(socket)) return;
        const char* old = std::getenv("DISPLAY");
        // Copied, because setenv may invalidate the pointer getenv returned.
        oldDisplay_ = old ? old : "";
        setenv("DISPLAY", name.c_str(), 1);
        ready_ = true;
    }
    ~VirtualDisplay() {
        if (ready_) oldDisplay_.empty() ? unsetenv("DISPLAY") : setenv("DISPLAY", oldDisplay_.c_str(), 1);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const { return ready_; }

private:
    int number_ = 0;
    pid_t pid_ = -1;
    bool ready_ = false;
    std::string oldDisplay_;
};

TEST(SdlWindowPlatform, WindowedDeviceDrawsTheSameFrameAndPresentsIt) {
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "no Xvfb display; scripts/deps.sh installs xvfb";
    Screen::SetResolution(64, 64);
    {
        auto device = GlesDevice::CreateWindowed(64, 64);
        EXPECT_TRUE(device->platform().hasWindow());
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(device->platform().description().rfind("SDL2 window on x11", 0), 0u) << device->platform().description();
        Graphics::SetDevice(device);
        {
            Engine engine;
            Scene& scene = engine.CreateScene("Window");
            auto* cam = SceneObject::Create(scene, "Main Camera")->AddComponent<Camera>();
            cam->clearFlags = CameraClearFlags::SolidColor;
            cam->backgroundColor = Colors::red;
            engine.Step(1.0 / 60.0);  // ends with EndFrame: the frame goes to the window
            std::vector<uint8_t> px;
            ASSERT_TRUE(device->ReadPixels(0, 64, 64, {32, 32, 1, 1}, px));
            EXPECT_TRUE(test::Near({px[0], px[1], px[2], px[3]}, {255, 0, 0, 255}));
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            EXPECT_TRUE(device->windowOpen());
        }
        Graphics::SetDevice(nullptr);
    }
    Screen::Reset();
}

}  // namespace
}  // namespace arbook
