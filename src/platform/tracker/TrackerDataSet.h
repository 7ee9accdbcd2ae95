#pragma once
// A tracker data set: the pair of files <name>.xml (the targets: name, id, physical size in scene
// units) and <name>.dat (what recognition needs: keypoints and binary descriptors per target at
// several scales). Both are versioned; the .dat has a header with a checksum of its payload and
// the .xml records that checksum, so a truncated, corrupt or mismatched pair is refused.
// Version 2 adds to the .xml what each target's features describe (<features>grey</features> or
// lines); version 1 files, whose features are all grey, still load.

#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace arbook {

class TrackerDataSet {
public:
    // What a target's features are measured on: the page in grey, or its printed lines (line art
    // that children colour in, whose lines stay the same whatever the colouring).
    enum class Channel : uint32_t { Grey = 0, Lines = 1 };
    static const char* ChannelName(Channel c) { return c == Channel::Lines ? "lines" : "grey"; }

    struct TargetInfo {
        std::string name;
        std::string id;
        float width = 0;   // scene units
        float height = 0;
        Channel channel = Channel::Grey;
    };
    struct TargetList {
        std::string dataFile;     // the .dat beside the .xml
        uint64_t dataChecksum = 0;
        std::vector<TargetInfo> targets;
    };
    // Features of a page at one scale of its reference image; keypoints in reference pixels.
    struct Level {
        float scale = 1;
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;  // CV_8U, one row per keypoint
    };
    struct Target {
        TargetInfo info;
        int referenceWidth = 0;   // pixels of the page image features are measured in
        int referenceHeight = 0;
        std::vector<Level> levels;
        // The page in grey at the reference size, PNG-encoded (a book of hundreds of pages stays
        // small in memory), for refining a recognised page's outline.
        std::vector<uchar> referencePng;
        int featureCount() const;
        // Decodes referencePng; empty when there is none.
        cv::Mat ReferenceImage() const;
    };

    static constexpr int kVersion = 2;
    static constexpr int kOldestVersion = 1;  // still read

    // Reads the .xml only. Throws std::runtime_error naming the file and the problem.
    static TargetList ReadTargetList(const std::string& xmlPath);
    // Reads the pair, given either file. Throws std::runtime_error naming the file at fault.
    static TrackerDataSet Load(const std::string& path);
    // Writes DIR/<name>.dat and DIR/<name>.xml, each through a temporary file and a rename, so a
    // failed write leaves any earlier pair whole. Throws std::runtime_error naming the file.
    void Save(const std::string& directory) const;

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    std::vector<Target>& targets() { return targets_; }
    const std::vector<Target>& targets() const { return targets_; }
    const std::string& xmlPath() const { return xmlPath_; }

    // FNV-1a, 64 bits.
    static uint64_t Checksum(const std::string& bytes);

private:
    std::string name_;
    std::string xmlPath_;
    std::vector<Target> targets_;
};

}  // namespace arbook
