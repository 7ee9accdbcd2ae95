#pragma once
// Keypoints and ORB descriptors: of a page image when a data set is built, and of each camera
// frame when pages are recognised. Both sides use the same detector settings.

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/tracker/TrackerDataSet.h"

namespace arbook {

class PageFeatures {
public:
    struct Frame {
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
        cv::Mat gray;  // the frame itself
    };
    struct Quality {
        int features = 0;
        double spread = 0;    // share of the page's grid cells that hold features (0..1)
        double repeated = 0;  // share of features with a look-alike elsewhere on the page (0..1)
        std::vector<std::string> warnings;
    };

    // Pages are measured at their own size, or shrunk to this many pixels on their longer side.
    static constexpr int kReferenceSize = 800;

    static cv::Mat ToGray(const cv::Mat& image);
    // Features of a page image at several scales. Height in scene units follows the aspect ratio.
    static TrackerDataSet::Target BuildTarget(const cv::Mat& page, const std::string& name, const std::string& id,
                                              float width);
    static Quality Assess(const TrackerDataSet::Target& target);
    // Features of a camera frame (8-bit grey).
    static Frame Detect(const cv::Mat& gray);
};

}  // namespace arbook
