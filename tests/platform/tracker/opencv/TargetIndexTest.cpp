/*
 * Fills an index with random 32-byte descriptors for 20 targets, then searches it with slightly
 * damaged copies of one target's set. The generator has a fixed seed, so each run sees the same
 * data.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "platform/tracker/opencv/TargetIndex.h"

using namespace arbook;

TEST(TargetIndex, FindsNearDuplicatesOfStoredDescriptorsNearestFirst) {
    cv::RNG rng(3);
    TargetIndex index;
    std::vector<cv::Mat> sets;
    for (int t = 0; t < 20; ++t) {
        cv::Mat d(300, 32, CV_8U);
        rng.fill(d, cv::RNG::UNIFORM, 0, 256);
        index.Add(t, d);
        sets.push_back(d);
    }
    index.Build();
    EXPECT_EQ(index.size(), 6000);
    // Queries: stored descriptors of target 7 with 12 of their 256 bits flipped.
    cv::Mat queries = sets[7].clone();
    for (int r = 0; r < queries.rows; ++r)
        for (int k = 0; k < 12; ++k) {
            int bit = rng.uniform(0, 256);
            // Bit 13, for example, is byte 1 with mask 32. A bit drawn twice flips back, so a
            // query differs from its original by at most 12 bits.
            queries.at<uchar>(r, bit / 8) ^= uchar(1 << (bit % 8));
        }
    std::vector<std::vector<TargetIndex::Neighbour>> out;
    index.Search(queries, 2, out);
    int right = 0;
    for (int r = 0; r < queries.rows; ++r) {
        if (out[r].empty()) continue;
        if (out[r].size() == 2) {
            EXPECT_LE(out[r][0].distance, out[r][1].distance);
        }
        const auto& e = index.entry(out[r][0].entry);
        right += e.target == 7 && e.keypoint == r && out[r][0].distance <= 12;
    }
    // The search may miss some: more than 240 of the 300 queries must succeed.
    EXPECT_GT(right, queries.rows * 8 / 10) << "most near-duplicates are found";
}
