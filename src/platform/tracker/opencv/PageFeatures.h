#pragma once
// Keypoints and ORB descriptors: of a page image when a data set is built, and of each camera
// frame when pages are recognised. Both sides use the same detector settings, on the same
// channel: the grey image, or for line art its printed lines (see Lines).

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/tracker/TrackerDataSet.h"

namespace arbook {

class PageFeatures {
public:
    using Channel = TrackerDataSet::Channel;
    static constexpr int kChannels = 2;

    struct Frame {
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
        cv::Mat image;  // the channel image the features were measured on
    };

    // Pages are measured at their own size, or shrunk to this many pixels on their longer side.
    static constexpr int kReferenceSize = 800;

    static cv::Mat ToGray(const cv::Mat& image);
    // The thin dark strokes of an image (BGR or grey) as dark lines on white, with everything
    // wider than a stroke (colouring, shading, light falling unevenly) gone: a coloured-in coloring
    // page gives the same lines as its line art.
    static cv::Mat Lines(const cv::Mat& image);
    static cv::Mat ChannelImage(const cv::Mat& image, Channel channel);
    // True for line art: mostly blank paper with thin dark strokes and little colour.
    static bool LooksLikeLineArt(const cv::Mat& image);

    // Features of a page image at several scales, on the channel LooksLikeLineArt chooses. Height
    // in scene units follows the aspect ratio.
    static TrackerDataSet::Target BuildTarget(const cv::Mat& page, const std::string& name,
                                              const std::string& id, float width);
    static TrackerDataSet::Target BuildTarget(const cv::Mat& page, const std::string& name,
                                              const std::string& id, float width, Channel channel);
    // Features of a camera frame's channel image (8-bit, one channel). `scale`: the image is the
    // frame shrunk by this factor, and keypoints are given in the frame's pixels.
    static Frame Detect(const cv::Mat& channelImage, float scale = 1.0f);
};

}  // namespace arbook
