/*
 * Writes small camera path files, loads them as a synthetic camera, and checks the rendered
 * frames, the image sequence written from them and the error messages. The fixture draws one plain
 * page and wraps a given key list in a fixed JSON header, so a test states only its keys. Frames
 * carry the name of the page they truly show, and that has to survive being written to a folder
 * and read back by the image sequence source.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>

#include "platform/tracker/camera/ImageSequenceSource.h"
#include "platform/tracker/camera/SyntheticCameraSource.h"

using namespace arbook;
namespace fs = std::filesystem;

namespace {

class SyntheticPath : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("arbook_synthetic_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Pure red in OpenCV's BGR order. The tests tell page from background by this colour at
        // the image centre.
        cv::imwrite((dir / "page.png").string(), cv::Mat(68, 48, CV_8UC3, cv::Scalar(0, 0, 255)));
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& keys) {
        std::string path = (dir / "path.json").string();
        // The raw text leaves the JSON object open after "keys", and the brace that closes it
        // follows the caller's array. With noise at 0 a pixel can be compared exactly. The page
        // image is named relative to the folder of the path file.
        std::ofstream(path) << R"({"camera": {"width": 160, "height": 120, "verticalFov": 50}, "noise": 0,
            "pages": [{"name": "P", "image": "page.png", "width": 0.2}], "keys": )"
                            << keys << "}";
        return path;
    }
    fs::path dir;
};

}  // namespace

TEST_F(SyntheticPath, InterpolatesBetweenKeysAndShowsNoPageAfterANullKey) {
    auto source = SyntheticCameraSource::Load(Write(R"([
        {"frame": 0, "page": "P", "position": [0, 0, 0.5], "rotation": [-90, 0, 0]},
        {"frame": 4, "page": "P", "position": [0.1, 0, 0.5], "rotation": [-90, 0, 0]},
        {"frame": 5, "page": null}, {"frame": 6, "page": null}])"));
    // Frames run from 0 to the last key at 6, which makes 7. Frame 2 is halfway between the keys
    // at 0 and 4, so its x is halfway from 0 to 0.1.
    EXPECT_EQ(source->frameCount(), 7);
    auto mid = source->ViewAt(2);
    ASSERT_TRUE(mid.page.has_value());
    EXPECT_NEAR(mid.pose[3][0], 0.05f, 1e-6f);
    CameraFrame centre = source->Render(0);
    EXPECT_EQ(centre.image.size(), cv::Size(160, 120));
    // at() takes the row first, so (60, 80) is the middle of an image 160 wide and 120 high.
    EXPECT_EQ(centre.image.at<cv::Vec3b>(60, 80), cv::Vec3b(0, 0, 255)) << "the page covers the image centre";
    ASSERT_TRUE(centre.truthPose.has_value());
    CameraFrame empty = source->Render(5);
    EXPECT_FALSE(empty.truthTarget.has_value());
    EXPECT_NE(empty.image.at<cv::Vec3b>(60, 80), cv::Vec3b(0, 0, 255));
}

TEST_F(SyntheticPath, WrittenSequenceReadsBackWithItsIntrinsicsAndTruth) {
    auto source = SyntheticCameraSource::Load(
        Write(R"([{"frame": 0, "page": "P"}, {"frame": 1, "page": null}, {"frame": 2, "page": "P"}])"));
    source->WriteSequence((dir / "seq").string());
    ImageSequenceSource images((dir / "seq").string());
    std::string error;
    ASSERT_TRUE(images.Open(error)) << error;
    EXPECT_EQ(images.files().size(), 3u);
    // A tolerance this small needs the focal length written to disk with nearly full double
    // precision.
    EXPECT_NEAR(images.intrinsics().fy, source->intrinsics().fy, 1e-9);
    CameraFrame f;
    // The loop ends only when Read() returns false after the last image, so the source must not
    // start over from the first.
    std::vector<bool> hasPage;
    while (images.Read(f)) hasPage.push_back(f.truthTarget.has_value());
    EXPECT_EQ(hasPage, (std::vector<bool>{true, false, true}));
}

struct BadPath {
    const char* name;
    const char* keys;
    const char* error;  // after "<file>: "
};

// Uses WithParamInterface and not TestWithParam, which would bring in a second testing::Test base
// beside the one from SyntheticPath.
class SyntheticPathErrors : public SyntheticPath, public ::testing::WithParamInterface<BadPath> {};

TEST_P(SyntheticPathErrors, NameTheFileAndTheJsonPath) {
    std::string path = Write(GetParam().keys);
    try {
        SyntheticCameraSource::Load(path);
        FAIL() << "loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), path + ": " + GetParam().error);
    }
}

// Each case has one fault, and its message gives the place with array positions counted from 0.
// Frame numbers must strictly increase: a second key that repeats frame 3 is refused as
// keys[1].frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyntheticPathErrors,
    ::testing::Values(BadPath{"NoKeys", "[]", "keys: expected an array of keys"},
                      BadPath{"UnknownPage", R"([{"frame": 0, "page": "Q"}])",
                              "keys[0].page: no page named Q"},
                      BadPath{"FramesNotIncreasing", R"([{"frame": 3}, {"frame": 3}])",
                              "keys[1].frame: expected a frame number after the previous key's"},
                      BadPath{"PositionOfOneNumber", R"([{"frame": 0, "position": [1]}])",
                              "keys[0].position: expected an array of 3 numbers"}),
    [](const ::testing::TestParamInfo<BadPath>& info) { return std::string(info.param.name); });
