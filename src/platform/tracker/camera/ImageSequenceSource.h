#pragma once
// Frames from image files: every .png/.jpg of a folder in name order, or the files a glob
// pattern matches. A rendered sequence's "camera.yml" and "groundtruth.json" beside the frames
// give its intrinsics and true poses.

#include <vector>

#include "platform/tracker/CameraSource.h"
#include "platform/tracker/camera/GroundTruthFile.h"

namespace arbook {

class ImageSequenceSource final : public CameraSource {
public:
    explicit ImageSequenceSource(std::string pathOrPattern) : pattern_(std::move(pathOrPattern)) {}
    std::string description() const override { return "images:" + pattern_; }
    bool Open(std::string& error) override;
    void Close() override { files_.clear(); }
    // A frame that cannot be read is logged with its file name and skipped.
    bool Read(CameraFrame& frame) override;
    const std::vector<std::string>& files() const { return files_; }

private:
    std::string pattern_;
    std::vector<std::string> files_;
    std::vector<GroundTruthFile::Frame> truth_;
    size_t next_ = 0;
};

}  // namespace arbook
