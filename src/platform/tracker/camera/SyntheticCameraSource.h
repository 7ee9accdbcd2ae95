#pragma once
// Renders page images at poses along a scripted camera path, with sensor noise, blur and lighting
// changes, so tracking can be measured against known poses. The path is a JSON file:
//   {"camera": {"width": 640, "height": 480, "verticalFov": 48},   (or "calibration": "cam.yml")
//    "pages": [{"name": "Page1", "image": "pages/page1.png", "width": 0.21}],
//    "noise": 2.0, "seed": 1,
//    "keys": [{"frame": 0, "page": "Page1", "position": [0, 0, 0.5], "rotation": [-90, 0, 0],
//              "brightness": 1.0, "blur": 0.0},
//             {"frame": 90, "page": "Page1", ...},     interpolated from the key before
//             {"frame": 120, "page": null}]}           no page from here to the next key
// Poses are the page's pose in the camera frame, in the engine's convention (as the tracker
// reports them); image paths are relative to the path file. Frames run from 0 to the last key.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/tracker/CameraSource.h"

namespace arbook {

class SyntheticCameraSource final : public CameraSource {
public:
    struct Page {
        std::string name;
        cv::Mat image;  // BGR
        float width = 0.21f;
    };
    struct Key {
        long frame = 0;
        std::optional<std::string> page;
        Vec3 position{0, 0, 0.5f};
        Quaternion rotation{1, 0, 0, 0};
        float brightness = 1.0f;
        float blur = 0.0f;  // Gaussian sigma, pixels
    };
    struct View {
        std::optional<std::string> page;
        Mat4 pose{1.0f};
        float brightness = 1.0f;
        float blur = 0.0f;
    };

    SyntheticCameraSource(std::vector<Page> pages, std::vector<Key> keys, const CameraIntrinsics& k, float noise = 2.0f,
                          uint64_t seed = 1);
    // Throws std::runtime_error "<file>: <json path>: <problem>" for a bad path file or image.
    static std::unique_ptr<SyntheticCameraSource> Load(const std::string& path);

    std::string description() const override { return "synthetic:" + origin_; }
    bool Open(std::string& error) override;
    void Close() override {}
    bool Read(CameraFrame& frame) override;

    long frameCount() const { return keys_.empty() ? 0 : keys_.back().frame + 1; }
    View ViewAt(long frame) const;
    CameraFrame Render(long frame) const;
    // Writes frame_NNNN.png, "camera.yml" and "groundtruth.json" into `directory`.
    void WriteSequence(const std::string& directory) const;
    const std::vector<Page>& pages() const { return pages_; }

private:
    const Page* FindPage(const std::string& name) const;

    std::vector<Page> pages_;
    std::vector<Key> keys_;
    float noise_;
    uint64_t seed_;
    cv::Mat background_;
    long next_ = 0;
    std::string origin_ = "script";
};

}  // namespace arbook
