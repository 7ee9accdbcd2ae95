#include <gtest/gtest.h>

#include <filesystem>

#include "platform/tracker/TrackerDataSet.h"

using namespace arbook;
namespace fs = std::filesystem;

TEST(TrackerDataSet, SavedPairLoadsBackFromEitherFile) {
    fs::path dir = fs::temp_directory_path() / ("arbook_dataset_" + std::to_string(::getpid()));
    TrackerDataSet set;
    set.set_name("Book");
    TrackerDataSet::Target t;
    t.info = {"Page & <1>", "7", 0.21f, 0.297f};
    t.referenceWidth = 420;
    t.referenceHeight = 594;
    TrackerDataSet::Level level;
    level.scale = 0.5f;
    level.keypoints = {cv::KeyPoint(10.25f, 20.5f, 31, 45, 0.01f, 2), cv::KeyPoint(1, 2, 3, 4, 5, 6)};
    level.descriptors = cv::Mat(2, 32, CV_8U);
    cv::randu(level.descriptors, 0, 256);
    t.levels.push_back(level);
    set.targets().push_back(t);
    set.Save(dir.string());

    for (const char* file : {"Book.xml", "Book.dat"}) {
        TrackerDataSet back = TrackerDataSet::Load((dir / file).string());
        ASSERT_EQ(back.targets().size(), 1u);
        const auto& b = back.targets()[0];
        EXPECT_EQ(back.name(), "Book");
        EXPECT_EQ(b.info.name, "Page & <1>");
        EXPECT_EQ(b.info.id, "7");
        EXPECT_FLOAT_EQ(b.info.height, 0.297f);
        EXPECT_EQ(b.referenceHeight, 594);
        ASSERT_EQ(b.levels.size(), 1u);
        EXPECT_EQ(b.levels[0].keypoints[0].pt, cv::Point2f(10.25f, 20.5f));
        EXPECT_EQ(b.levels[0].keypoints[1].octave, 6);
        EXPECT_EQ(cv::norm(b.levels[0].descriptors, level.descriptors, cv::NORM_HAMMING), 0);
    }
    EXPECT_FALSE(fs::exists(dir / "Book.dat.tmp"));
    fs::remove_all(dir);
}
