#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Screen.h"
#include "platform/media/video/VideoBlit.h"
#include "platform/media/video/VideoDecoder.h"
#include "platform/media/video/VideoTestSupport.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"
#include "platform/render/VideoTexture.h"
#include "platform/render/gles/GlesDevice.h"
#include "platform/render/gles/GlesShaderSource.h"

using namespace arbook;
using namespace arbook::test;

namespace {

// The first picture of a fixture, as the player gets it: from its planes, or converted to RGBA
// (by swscale, which is what the planes are checked against).
struct Picture {
    std::unique_ptr<VideoDecoder> decoder;
    std::unique_ptr<VideoQueueItem> item;
    std::shared_ptr<Texture> texture;
};

Picture FirstPicture(const std::string& file, bool planar) {
    VideoDecoderOptions o;
    o.path = VideoFixture(file);
    o.name = file;
    o.decodeAudio = false;
    o.planarPictures = planar;
    Picture p;
    p.decoder = std::make_unique<VideoDecoder>(o);
    VideoQueueItem* front = p.decoder->Front(true);
    if (!front || front->kind != VideoQueueItem::Kind::Frame) return p;
    p.item = p.decoder->PopFront();
    if (p.item->planar) {
        auto t = std::make_shared<VideoTexture>(file);
        t->SetFrame(p.item->yuv);
        p.texture = t;
    } else {
        auto t =
            std::make_shared<Texture2D>(p.item->width, p.item->height, TextureFormat::RGBA32, false, file);
        t->SetPixels32(p.item->pixels);
        t->wrapMode = TextureWrapMode::Clamp;
        t->Apply(false);
        p.texture = t;
    }
    return p;
}

// How far two RGBA images (same size) are apart: the mean difference over every colour
// channel, and the share of pixels with a channel more than `near` apart.
struct Difference {
    double mean = 0;
    double far = 0;
};

Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int near) {
    Difference d;
    if (a.size() != b.size() || a.empty()) return {255, 1};
    size_t farPixels = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int diff = std::abs(int(a[i + c]) - int(b[i + c]));
            d.mean += diff;
            worst = std::max(worst, diff);
        }
        farPixels += worst > near;
    }
    d.mean /= double(a.size() / 4 * 3);
    d.far = double(farPixels) / double(a.size() / 4);
    return d;
}

// picture-<w>x<h>.rgb as RGBA, bottom row first (as targets are read).
std::vector<uint8_t> SourcePicture(int w, int h) {
    const std::string path = VideoFixture("picture-" + std::to_string(w) + "x" + std::to_string(h) + ".rgb");
    std::vector<uint8_t> rgb(size_t(w) * h * 3), rgba(size_t(w) * h * 4);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    const bool whole = std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size();
    std::fclose(f);
    if (!whole) return {};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* i = &rgb[(size_t(h - 1 - y) * w + x) * 3];
            uint8_t* o = &rgba[(size_t(y) * w + x) * 4];
            o[0] = i[0], o[1] = i[1], o[2] = i[2], o[3] = 255;
        }
    return rgba;
}

class VideoTextureGles : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        try {
            device = GlesDevice::CreateHeadless();
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no OpenGL ES context: " << e.what();
        }
        Graphics::SetDevice(device);
    }
    void TearDown() override {
        Graphics::SetDevice(nullptr);
        Log::SetStderr(true);
    }

    // `texture` drawn with `material` on a quad covering a target of w × h: the target's pixels.
    std::vector<uint8_t> Draw(Material& material, Texture& texture, int w, int h) {
        RenderTexture target(w, h, 24);
        target.Create();
        Mesh* quad = Primitives::SharedMesh(PrimitiveType::Quad);
        texture.PrepareForDraw();
        quad->PrepareForDraw();
        material.SetTexture("_MainTex", &texture);
        ViewDraw view;
        view.cameraName = "Test";
        view.target = target.gpuHandle();
        view.targetWidth = w;
        view.targetHeight = h;
        view.viewport = RectInt{0, 0, w, h};
        view.clearFlags = CameraClearFlags::SolidColor;
        view.clearColor = Color(0, 0, 0, 1);
        view.ambientSky = view.ambientGround = Color(0.6f, 0.6f, 0.6f, 1);
        ViewLight sun;
        sun.direction = Vec3(0, 0, 1);
        view.lights.push_back(sun);
        DrawItem item;
        item.mesh = quad->gpuHandle();
        item.material = &material;
        item.meshData = quad;
        item.localToWorld = glm::scale(Mat4(1), Vec3(2, 2, 1));
        view.items.push_back(item);
        device->DrawView(view);
        material.SetTexture("_MainTex", nullptr);
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(device->ReadPixels(target.gpuHandle(), w, h, {0, 0, w, h}, rgba));
        return rgba;
    }

    std::shared_ptr<GlesDevice> device;
};

struct FormatCase {
    const char* file;
    bool planar;  // drawn from its planes, else converted to RGBA on the CPU
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.file; }

class VideoTextureFormats : public VideoTextureGles, public ::testing::WithParamInterface<FormatCase> {};

// The decoded planes drawn on the GPU give the picture swscale's RGB conversion of the same
// frame gives, within what the two upsample chroma differently (swscale repeats each chroma
// sample, the GPU filters them, so colour edges differ by a few levels).
TEST_P(VideoTextureFormats, DrawsThePictureTheRgbConversionShows) {
    const FormatCase& c = GetParam();
    Picture planes = FirstPicture(c.file, true);
    Picture rgb = FirstPicture(c.file, false);
    ASSERT_TRUE(planes.item && rgb.item) << c.file << " did not decode";
    EXPECT_EQ(planes.item->planar, c.planar);
    ASSERT_FALSE(rgb.item->planar);
    const int w = rgb.item->width, h = rgb.item->height;
    ASSERT_EQ(planes.texture->width(), w);
    ASSERT_EQ(planes.texture->height(), h);

    Material blit("Unlit/Texture", "Blit");
    const auto drawn = Draw(blit, *planes.texture, w, h);
    const auto expected = Draw(blit, *rgb.texture, w, h);
    const Difference d = Compare(drawn, expected, 24);
    EXPECT_LT(d.mean, 5.0) << c.file;
    EXPECT_LT(d.far, 0.05) << c.file;

    // Both against the picture before it was encoded: the planes drawn are no further from it
    // than the CPU's conversion.
    const auto source = SourcePicture(w, h);
    ASSERT_EQ(source.size(), drawn.size());
    const Difference fromSource = Compare(drawn, source, 24), swsFromSource = Compare(expected, source, 24);
    EXPECT_LT(fromSource.mean, swsFromSource.mean + 0.5) << c.file;

    // What the CPU reads back of the planes (the tests of frame numbers read it) is as close.
    if (auto* v = dynamic_cast<VideoTexture*>(planes.texture.get())) {
        std::vector<uint8_t> read(drawn.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Color32 p = v->GetPixel32(x, y);
                uint8_t* o = &read[(size_t(y) * w + x) * 4];
                o[0] = p.r, o[1] = p.g, o[2] = p.b, o[3] = p.a;
            }
        const Difference r = Compare(read, source, 24);
        EXPECT_LT(r.mean, swsFromSource.mean + 1.0) << c.file;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, VideoTextureFormats,
                         ::testing::Values(FormatCase{"yuv420p.mp4", true}, FormatCase{"yuv422p.mp4", true},
                                           FormatCase{"yuv444p-bt709-odd.mp4", true},
                                           FormatCase{"yuvj420p-odd.avi", true},
                                           FormatCase{"yuv420p10.mkv", false}),
                         [](const auto& info) {
                             std::string n = info.param.file;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// Every shader that samples a main texture (video planes on pages, 360 spheres, screens and UI
// all draw with one of them) draws a video frame as it draws an RGBA copy of that frame, also
// tiled and mirrored: its reads of the texture go through the conversion and nothing else
// changes.
TEST_F(VideoTextureGles, EveryShaderWithAMainTextureDrawsTheFrameAsItDrawsItsRgbCopy) {
    Picture planes = FirstPicture("yuv420p.mp4", true);
    ASSERT_TRUE(planes.item && planes.item->planar);
    const int w = planes.texture->width(), h = planes.texture->height();
    Material blit("Unlit/Texture", "Blit");
    const auto converted = Draw(blit, *planes.texture, w, h);
    Texture2D copy(w, h, TextureFormat::RGBA32, false);
    std::vector<Color32> px(size_t(w) * h);
    std::memcpy(px.data(), converted.data(), converted.size());
    copy.SetPixels32(px);
    copy.Apply(false);
    int checked = 0;
    for (const GlesShaderSource* src : GlesShaderSource::All()) {
        if (src->fragment.find("sampler2D _MainTex;") == std::string::npos) continue;
        SCOPED_TRACE(src->name);
        for (const auto wrap : {TextureWrapMode::Clamp, TextureWrapMode::Repeat, TextureWrapMode::Mirror}) {
            SCOPED_TRACE(static_cast<int>(wrap));
            Material m(src->name, "Screen");
            if (wrap != TextureWrapMode::Clamp) m.SetTextureScale("_MainTex", Vec2(2.5f, -1.5f));
            planes.texture->wrapMode = copy.wrapMode = wrap;
            const auto drawn = Draw(m, *planes.texture, 80, 56);
            const auto expected = Draw(m, copy, 80, 56);
            const Difference d = Compare(drawn, expected, 24);
            EXPECT_LT(d.mean, 3.0);
            EXPECT_LT(d.far, 0.03);
        }
        ++checked;
    }
    EXPECT_GE(checked, 10);
}

}  // namespace
