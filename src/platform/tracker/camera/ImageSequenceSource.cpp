/*
 * Plays a list of image files as camera frames. Open builds the list from a folder or a glob
 * pattern and picks up a calibration and true poses from the same folder; Read then decodes images
 * in turn until the list runs out. A file's place in the list gives its frame index, its timestamp
 * and its truth entry, so the order of the files has to match the order of the truth entries.
 */
#include "platform/tracker/camera/ImageSequenceSource.h"

#include <algorithm>
#include <filesystem>

#include <opencv2/imgcodecs.hpp>

#include "platform/core/Log.h"

namespace arbook {

namespace fs = std::filesystem;

bool ImageSequenceSource::Open(std::string& error) {
    files_.clear();
    truth_.clear();
    next_ = 0;
    fs::path folder;
    std::error_code ec;
    // With an error code a path that does not exist yields false instead of throwing, and is then
    // tried as a pattern.
    if (fs::is_directory(pattern_, ec)) {
        folder = pattern_;
        for (auto& e : fs::directory_iterator(folder, ec)) {
            auto ext = e.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
            if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") files_.push_back(e.path().string());
        }
        // Directory order is unspecified. The sort compares text, so numbers in names need zero
        // padding: "10.png" comes before "2.png".
        std::sort(files_.begin(), files_.end());
    } else {
        std::vector<cv::String> found;
        try {
            cv::glob(pattern_, found, false);
        } catch (const cv::Exception&) {
            found.clear();  // its folder does not exist: reported as no images below
        }
        files_.assign(found.begin(), found.end());
        folder = fs::path(pattern_).parent_path();
    }
    if (files_.empty()) {
        error = pattern_ + ": no images";
        return false;
    }
    try {
        // Intrinsics that were set beforehand win over the folder's camera.yml.
        if (fs::exists(folder / "camera.yml") && !intrinsicsSet_) intrinsics_ = CameraIntrinsics::Load((folder / "camera.yml").string());
        if (fs::exists(folder / GroundTruthFile::kFileName)) truth_ = GroundTruthFile::Read((folder / GroundTruthFile::kFileName).string());
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool ImageSequenceSource::Read(CameraFrame& frame) {
    while (next_ < files_.size()) {
        // Advanced before decoding, so a bad file is passed over once and leaves a gap: if file 3
        // fails, the next frame has index 4 and still gets truth entry 4.
        size_t i = next_++;
        cv::Mat image = cv::imread(files_[i], cv::IMREAD_COLOR);
        if (image.empty()) {
            Log::Error("Camera frame " + files_[i] + " cannot be read as an image; skipped");
            continue;
        }
        frame = CameraFrame{};
        frame.image = image;
        frame.intrinsics = intrinsics_.width == image.cols && intrinsics_.height == image.rows
                               ? intrinsics_
                               : intrinsics_.Resized(image.cols, image.rows);
        frame.index = long(i);
        frame.timestamp = i / 30.0;
        frame.hasTruth = i < truth_.size();
        // For a null page hasTruth stays true with no target set, which tells "known to show no
        // page" from "not known".
        if (frame.hasTruth && truth_[i].page) {
            frame.truthTarget = truth_[i].page;
            frame.truthPose = truth_[i].pose;
        }
        return true;
    }
    return false;
}

}  // namespace arbook
