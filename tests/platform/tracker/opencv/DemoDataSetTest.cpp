/*
 * Loads the demo data set, builds its first target again from the page image to compare the stored
 * features, then shows each page image to a detector that knows all four.
 */
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include "platform/tracker/TrackerDataSet.h"
#include "platform/tracker/opencv/PageDetector.h"
#include "platform/tracker/opencv/PageFeatures.h"

using namespace arbook;

// Guards the committed demo data against going stale: it must hold the committed pages.
TEST(DemoDataSet, HoldsTheDemoPagesAndRecognisesEachOfThem) {
    const std::string root = std::string(ARBOOK_SOURCE_DIR) + "/content/demo/";
    TrackerDataSet set = TrackerDataSet::Load(root + "packaged/Vuforia/DemoBook.xml");
    ASSERT_EQ(set.targets().size(), 4u);
    // The builder of today makes the same first page.
    auto fresh = PageFeatures::BuildTarget(cv::imread(root + "assets/pages/page1.png"), "page1", "0", 0.2f);
    ASSERT_EQ(set.targets()[0].levels.size(), fresh.levels.size());
    EXPECT_EQ(set.targets()[0].info.channel, fresh.info.channel);
    // Zero differing bits requires feature extraction to be repeatable. A change to the extractor
    // that alters these descriptors fails here until the data set is built again.
    EXPECT_EQ(cv::norm(set.targets()[0].levels[0].descriptors, fresh.levels[0].descriptors, cv::NORM_HAMMING), 0);
    std::vector<const TrackerDataSet::Target*> targets;
    // These pointers lead into set, which has to stay alive and unchanged while they are in use.
    for (auto& t : set.targets()) targets.push_back(&t);
    PageDetector detector;
    detector.Load(targets);
    for (int i = 0; i < 4; ++i) {
        std::string name = "page" + std::to_string(i + 1);
        EXPECT_EQ(set.targets()[i].info.name, name);
        cv::Mat page = cv::imread(root + "assets/pages/" + name + ".png");
        ASSERT_FALSE(page.empty()) << name;
        auto found = detector.Detect(page);
        ASSERT_EQ(found.size(), 1u) << name;
        // target is a position in the list given to Load(), which follows the order of the set, so
        // page1 is 0.
        EXPECT_EQ(found[0].target, i) << name;
    }
}
