#pragma once
// Aligns a page image with a camera frame and checks that they agree. From a rough homography
// (feature matches) the frame is warped onto the page at about the resolution the page is seen
// at; a grid of cells of the page is matched into the warped frame by normalised cross-correlation
// (after giving the page the blur that suits the frame), each cell's best shift is found to a
// fraction of a pixel, and a homography fitted to the shifts of the cells that pin a position
// (a corner, not an edge) sharpens the estimate; coarse to fine, until the cells sit where they
// belong. The cells also give the verdict: a pose is believed when most of the page's textured
// cells in view match the frame at their place, so a pose that explains the feature matches but
// not the picture is refused.

#include <opencv2/core.hpp>
#include <vector>

#include "platform/tracker/TrackerDataSet.h"

namespace arbook {

class PageAligner {
public:
    struct Result {
        bool aligned = false;    // the homography was sharpened
        bool converged = false;  // the cells sit where the pose puts them, to a fraction of a pixel
        cv::Matx33d homography;  // reference pixels -> frame pixels (the input when not aligned)
        // Share of the cells in view that agree: of the page's textured cells and of the cells
        // where the frame shows something the page does not. On line art each cell counts by the
        // ink it holds (the page's, or the frame's where only the frame has lines).
        double agreement = 0;
        int cells = 0;  // textured cells in view
        int blur = 0;   // how blurred the frame looked: 0 (sharp) to kBlurCount - 1
        // When converged: how far the page's corners could be off (frame pixels, about one standard
        // deviation), from where the cells that pin the page lie.
        double cornerSpread = 0;
        // The same share for the cells of the page's outer ring (its printed frame, if it has one),
        // which the agreement leaves out, and how many of them are textured and in view.
        double ringAgreement = 1;
        int ringCells = 0;
    };

    // Targets must outlive the aligner or the next Load.
    void Load(const std::vector<const TrackerDataSet::Target*>& targets);
    // `frame` is the frame's image on the target's channel. Not thread-safe: it keeps decoded pages.
    Result Align(int target, const cv::Mat& frame, const cv::Matx33d& homography) const;
    // Only the agreement check, at `homography`.
    Result Check(int target, const cv::Mat& frame, const cv::Matx33d& homography) const;

    static constexpr int kBlurCount = 3;

private:
    struct Cell {
        cv::Rect rect;                // in the work image
        cv::Rect inner;               // the part matched (away from the page's edge)
        bool judged = false;          // counts in the agreement (not on the page's outer ring)
        double sum[kBlurCount] = {};  // of the page's pixels under each blur
        double sum2[kBlurCount] = {};
    };
    struct Scale {
        double scale = 0;               // work pixels per reference pixel
        cv::Mat image;                  // the page on its channel at that scale
        std::vector<cv::Mat> blurred;   // the image under each blur, 8-bit
        std::vector<cv::Mat> blurredF;  // and as floats
        std::vector<Cell> cells;
    };
    struct Page {
        int target = -1;
        cv::Mat reference;          // grey, reference size
        std::vector<Scale> scales;  // filled as asked for, index = halvings of the area
    };
    // One look at the page through a pose: per cell, how it matches the frame around its place.
    struct Match;
    const Page* Decode(int target) const;
    // The scale step for a page seen at `wanted` work pixels per reference pixel, and that scale.
    int StepFor(int target, double wanted) const;
    const Scale& ScaleAt(const Page& page, int target, int step) const;
    Result Run(int target, const cv::Mat& frame, const cv::Matx33d& homography, bool align) const;

    std::vector<const TrackerDataSet::Target*> targets_;
    static constexpr size_t kDecodedPages = 8;
    mutable std::vector<Page> decoded_;  // most recent last
};

}  // namespace arbook
