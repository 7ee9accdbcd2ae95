// The star as the GLES device draws it, against a reference image in golden/ with a tolerance
// (Mesa versions round a little differently). scripts/refresh_golden.sh rewrites the reference
// after a deliberate change of look; a mismatch leaves the frame it got in the build folder.

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>

#include "StarFrame.h"

namespace arbook {
namespace {

constexpr int kChannelTolerance = 10;
constexpr double kMaxDifferentShare = 0.01;

class StarGolden : public testing::StarFrame {};

TEST_F(StarGolden, TheBurningStarWithCoronaFlareJetsDiskAndProminences) {
    MakeStar();
    Step(45);
    const std::vector<uint8_t> pixels = Grab();
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty()) << log.Messages(LogLevel::Error).front();
    EXPECT_TRUE(log.Messages(LogLevel::Warning).empty()) << log.Messages(LogLevel::Warning).front();
    const std::string golden = std::string(ARBOOK_SOURCE_DIR) + "/tests/space/gles/golden/star.png";
    if (std::getenv("ARBOOK_REFRESH_GOLDEN")) {
        ASSERT_TRUE(stbi_write_png(golden.c_str(), kSize, kSize, 4, pixels.data(), kSize * 4)) << golden;
        return;
    }
    int w = 0, h = 0, n = 0;
    uint8_t* ref = stbi_load(golden.c_str(), &w, &h, &n, 4);
    ASSERT_NE(ref, nullptr) << golden << " is missing; run scripts/refresh_golden.sh";
    ASSERT_EQ(w, kSize);
    ASSERT_EQ(h, kSize);
    size_t different = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            if (std::abs(int(pixels[i + c]) - int(ref[i + c])) > kChannelTolerance) {
                ++different;
                break;
            }
    stbi_image_free(ref);
    if (double(different) / (kSize * kSize) > kMaxDifferentShare) {
        const std::string got = std::string(ARBOOK_BINARY_DIR) + "/golden-actual/star.png";
        std::filesystem::create_directories(std::filesystem::path(got).parent_path());
        stbi_write_png(got.c_str(), kSize, kSize, 4, pixels.data(), kSize * 4);
        ADD_FAILURE() << different << " pixels differ from " << golden << "; the frame is in " << got;
    }
}

}  // namespace
}  // namespace arbook
