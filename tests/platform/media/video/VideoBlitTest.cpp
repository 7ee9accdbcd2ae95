/*
 * Checks on a real OpenGL ES device that video pictures reach a render texture upright and on
 * time. One test copies a small coloured texture with VideoBlit and samples the result; the other
 * lets a player draw into its target and reads back the number painted in each frame. Both need
 * the device the fixture installs globally, and read pixels with the bottom row first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/Screen.h"
#include "platform/media/video/VideoBlit.h"
#include "platform/media/video/VideoTestSupport.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"
#include "platform/render/gles/GlesDevice.h"

using namespace arbook;
using namespace arbook::test;

namespace {

// Gives each test a headless device of its own. Where none can be made, the skip in SetUp keeps
// the test body from running, so the tests may use the device without a null check.
class VideoBlitGles : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            device = GlesDevice::CreateHeadless();
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no OpenGL ES context: " << e.what();
        }
        Graphics::SetDevice(device);
    }
    void TearDown() override { Graphics::SetDevice(nullptr); }

    // The target's pixels, bottom row first.
    std::vector<uint8_t> Read(RenderTexture& rt) {
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(device->ReadPixels(rt.gpuHandle(), rt.width(), rt.height(),
                                       {0, 0, rt.width(), rt.height()}, rgba));
        return rgba;
    }

    std::shared_ptr<GlesDevice> device;
};

TEST_F(VideoBlitGles, TheCopyKeepsThePictureTheRightWayUp) {
    // Bottom half blue, top half red, left column green.
    Texture2D picture(8, 8, TextureFormat::RGBA32, false);
    std::vector<Color32> px(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            px[y * 8 + x] = x == 0  ? Color32{0, 255, 0, 255}
                            : y < 4 ? Color32{0, 0, 255, 255}
                                    : Color32{255, 0, 0, 255};
    picture.SetPixels32(px);
    // Point sampling keeps the edges hard: at four times the size each source pixel becomes a 4x4
    // block, so the green column covers x 0 to 3.
    picture.filterMode = FilterMode::Point;
    picture.Apply(false);
    RenderTexture target(32, 32, 0);
    ASSERT_TRUE(VideoBlit::Copy(picture, target));
    const auto rgba = Read(target);
    // Looks up a target pixel with y counted from the bottom. Alpha is filled in as 255, so just
    // the colours are compared.
    auto at = [&](int x, int y) {
        return Color32{rgba[(y * 32 + x) * 4], rgba[(y * 32 + x) * 4 + 1], rgba[(y * 32 + x) * 4 + 2], 255};
    };
    // Divided by four, the three samples are source pixels (4, 1) in the blue half, (4, 7) in the
    // red half and (0, 4) in the green column.
    EXPECT_EQ(at(16, 4), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(at(16, 28), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(at(1, 16), (Color32{0, 255, 0, 255}));
}

TEST_F(VideoBlitGles, APlayerDrawsEachFrameIntoItsTargetTexture) {
    VideoBench b;
    auto* p = b.MakePlayer("numbered.mp4");
    // The size of the clip itself, so the blocks that spell the number are not scaled before they
    // are read.
    auto target = std::make_shared<RenderTexture>(160, 96, 0);
    p->renderMode = VideoRenderMode::RenderTexture;
    p->targetTexture = target;
    p->Play();
    int stepped = 0;
    // These are totals, not increments: the loop steps only the difference, 1, 20 and 20.
    for (int steps : {1, 21, 41}) {  // prepared in the first; then 20 frames of the clip a third of a second
        b.Step(steps - stepped);
        stepped = steps;
        SCOPED_TRACE(steps);
        const auto rgba = Read(*target);
        Texture2D copy(160, 96, TextureFormat::RGBA32, false);
        std::vector<Color32> px(160 * 96);
        // ReadNumber takes a texture, so the pixels read back are packed into one; both sides hold
        // 160 * 96 * 4 = 61440 bytes.
        std::memcpy(px.data(), rgba.data(), rgba.size());
        copy.SetPixels32(px);
        EXPECT_EQ(ReadNumber(&copy, NumberedClip::kBlock, NumberedClip::kBits), p->frame());
        // The first step only prepares, and two steps make one clip frame, so the totals 1, 21 and
        // 41 give frames 0, 10 and 20.
        EXPECT_EQ(p->frame(), static_cast<int64_t>((steps - 1) / 2));
    }
}

}  // namespace
