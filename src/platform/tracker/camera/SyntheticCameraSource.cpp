/*
 * Draws a camera sequence from page images and a list of keys, and hands out the true pose with
 * each picture. Load turns a path file into pages, keys and intrinsics; the constructor sorts the
 * keys and prepares the background. For a frame number, ViewAt works out page, pose, brightness
 * and blur from the keys around it, and Render draws that view. Read and WriteSequence are both
 * loops over Render, which depends on the frame number and on fields it does not change, so a
 * frame looks the same in whatever order it is asked for.
 */
#include "platform/tracker/camera/SyntheticCameraSource.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "platform/core/InputFile.h"
#include "platform/tracker/Trackable.h"
#include "platform/tracker/camera/GroundTruthFile.h"
#include "platform/tracker/opencv/PlanarPose.h"

namespace arbook {

namespace fs = std::filesystem;

namespace {

// A table top: soft, low-contrast blotches that give the detector next to nothing to latch onto.
cv::Mat Background(cv::Size size, uint64_t seed) {
    // The generator is seeded from the argument, so the same seed and size give the same table top
    // again.
    cv::RNG rng(seed * 2654435761u + 17);
    // Six rows by eight columns of random colour, enlarged to the full picture: at 640x480 one
    // cell spreads over about 80x80 pixels.
    cv::Mat coarse(6, 8, CV_8UC3);
    rng.fill(coarse, cv::RNG::UNIFORM, cv::Scalar(70, 80, 95), cv::Scalar(110, 120, 140));
    cv::Mat out;
    cv::resize(coarse, out, size, 0, 0, cv::INTER_CUBIC);
    // A kernel size of zero makes OpenCV derive it from the sigma of 9.
    cv::GaussianBlur(out, out, cv::Size(0, 0), 9);
    return out;
}

}  // namespace

// ViewAt's binary search and frameCount's use of the last key both need the keys in frame order.
// The sort is stable, so of several keys on one frame the last one given takes effect. The
// background is made once here and cloned for each picture.
SyntheticCameraSource::SyntheticCameraSource(std::vector<Page> pages, std::vector<Key> keys, const CameraIntrinsics& k,
                                             float noise, uint64_t seed)
    : pages_(std::move(pages)), keys_(std::move(keys)), noise_(noise), seed_(seed) {
    std::stable_sort(keys_.begin(), keys_.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
    intrinsics_ = k;
    intrinsicsSet_ = true;
    background_ = Background(cv::Size(k.width, k.height), seed_);
}

// Returns the first page of that name, as a pointer into pages_, or null, in which case Render
// leaves the background bare.
const SyntheticCameraSource::Page* SyntheticCameraSource::FindPage(const std::string& name) const {
    for (auto& p : pages_)
        if (p.name == name) return &p;
    return nullptr;
}

// Only rewinds to frame 0; the page images are already in memory. A path without keys is refused
// because its frame count is zero.
bool SyntheticCameraSource::Open(std::string& error) {
    if (keys_.empty()) {
        error = origin_ + ": the path has no keys";
        return false;
    }
    next_ = 0;
    return true;
}

bool SyntheticCameraSource::Read(CameraFrame& frame) {
    if (next_ >= frameCount()) return false;
    frame = Render(next_++);
    return true;
}

// The key in force is the last one at or before the frame. Ahead of the first key there is none,
// and the default view, without a page, is returned.
SyntheticCameraSource::View SyntheticCameraSource::ViewAt(long frame) const {
    View v;
    // Finds the first key strictly after the frame, so a frame that falls exactly on a key belongs
    // to that key, with t = 0 below.
    auto after = std::upper_bound(keys_.begin(), keys_.end(), frame, [](long f, const Key& k) { return f < k.frame; });
    if (after == keys_.begin()) return v;
    const Key& a = *(after - 1);
    v.page = a.page;
    v.brightness = a.brightness;
    v.blur = a.blur;
    Vec3 position = a.position;
    Quaternion rotation = a.rotation;
    // Blending needs the same page on both sides; otherwise the earlier key's values hold until
    // the next key. With keys at frames 0 and 90, frame 30 gives t = 1/3, so a z going from 0.5 to
    // 0.8 is 0.6 there. The divisor is at least 1, because the next key lies after the frame and
    // this one does not.
    if (after != keys_.end() && a.page && after->page == a.page) {
        float t = float(frame - a.frame) / float(after->frame - a.frame);
        position = glm::mix(a.position, after->position, t);
        rotation = Quat::Slerp(a.rotation, after->rotation, t);
        v.brightness = glm::mix(a.brightness, after->brightness, t);
        v.blur = glm::mix(a.blur, after->blur, t);
    }
    v.pose = PoseMatrix(position, rotation);
    return v;
}

// The steps follow the light's path: page over background, then brightness, then blur, and noise
// last. Noise added earlier would be scaled and smoothed along with the picture.
CameraFrame SyntheticCameraSource::Render(long index) const {
    CameraFrame frame;
    frame.index = index;
    frame.timestamp = index / 30.0;
    frame.intrinsics = intrinsics_;
    frame.hasTruth = true;
    cv::Mat image = background_.clone();
    View v = ViewAt(index);
    const Page* page = v.page ? FindPage(*v.page) : nullptr;
    if (page) {
        // The height follows from the image's shape: a 1000x1400 image that is 0.21 wide is 0.294
        // high. Starting the product with the float width keeps the division from being done in
        // integers.
        PageGeometry g{page->image.cols, page->image.rows, page->width, page->width * page->image.rows / page->image.cols};
        cv::Matx33d h = PlanarPose::HomographyOf(v.pose, g, intrinsics_);
        // The transparent border leaves pixels outside the page untouched, which is what keeps the
        // background. This relies on the target already having the size and type the warp would
        // create.
        cv::warpPerspective(page->image, image, h, image.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
        // The truth is recorded from the script, even when the pose puts the page partly or wholly
        // outside the picture.
        frame.truthTarget = page->name;
        frame.truthPose = v.pose;
    }
    // Results are clipped to 8 bits: at brightness 1.5 a value of 200 would be 300 and becomes
    // 255.
    if (v.brightness != 1.0f) image.convertTo(image, -1, v.brightness, 0);
    // The kernel is derived from sigma, which therefore has to be positive; the threshold also
    // skips blurs too small to see.
    if (v.blur > 0.05f) cv::GaussianBlur(image, image, cv::Size(0, 0), v.blur);
    if (noise_ > 0) {
        // Noise goes both ways, so the sum is made in signed 16 bits. The conversion back clips
        // it: 3 - 5 gives 0, and 250 + 9 gives 255.
        cv::Mat n(image.size(), CV_16SC3);
        // Seeded per frame instead of carried over, so frame 40 gets the same noise whether or not
        // frames 0 to 39 were rendered first.
        cv::RNG rng(seed_ * 7919 + uint64_t(index) + 1);
        rng.fill(n, cv::RNG::NORMAL, 0, noise_);
        cv::Mat wide;
        image.convertTo(wide, CV_16SC3);
        wide += n;
        wide.convertTo(image, CV_8UC3);
    }
    frame.image = image;
    return frame;
}

// Leaves a folder that ImageSequenceSource can open. Throws at the first picture that cannot be
// written, and the ones before it stay on disk.
void SyntheticCameraSource::WriteSequence(const std::string& directory) const {
    fs::create_directories(directory);
    std::vector<GroundTruthFile::Frame> truth;
    for (long i = 0; i < frameCount(); ++i) {
        CameraFrame f = Render(i);
        char name[32];
        // Zero padding makes name order agree with frame order, which the reader's sort by name
        // depends on: frame_0002 comes before frame_0010.
        std::snprintf(name, sizeof name, "frame_%04ld.png", i);
        std::string file = (fs::path(directory) / name).string();
        if (!cv::imwrite(file, f.image)) throw std::runtime_error(file + ": cannot be written");
        // One entry is added per picture, page or not, since truth is matched to pictures by
        // position. The identity stands in where there is no page, and is not written to the file.
        truth.push_back({f.truthTarget, f.truthPose.value_or(Mat4(1.0f))});
    }
    cv::FileStorage fsw((fs::path(directory) / "camera.yml").string(), cv::FileStorage::WRITE);
    fsw << "image_width" << intrinsics_.width << "image_height" << intrinsics_.height;
    fsw << "camera_matrix" << cv::Mat(intrinsics_.CameraMatrix());
    if (!intrinsics_.distortion.empty()) fsw << "distortion_coefficients" << intrinsics_.DistortionCoefficients();
    fsw.release();
    GroundTruthFile::Write((fs::path(directory) / GroundTruthFile::kFileName).string(), truth);
}

// Reads the camera first, then the pages, then the keys, and throws at the first problem. File
// names inside are joined to the path file's folder; an absolute name replaces that folder.
std::unique_ptr<SyntheticCameraSource> SyntheticCameraSource::Load(const std::string& path) {
    // Builds the exception and leaves the throw to the caller, so the end of the control path is
    // visible where the check is made.
    auto fail = [&](const std::string& where, const std::string& why) -> std::runtime_error {
        return std::runtime_error(path + ": " + where + ": " + why);
    };
    std::string text;
    if (std::string e = ReadInputFile(path, kMaxContentFileBytes, text); !e.empty())
        throw std::runtime_error(path + ": " + (e == "no such file" ? "cannot be read" : e));
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        throw fail("$", "not valid JSON");
    }
    if (!doc.is_object()) throw fail("$", "expected an object");
    fs::path base = fs::path(path).parent_path();
    // Only an absent key takes the fallback. A key that is present with another type, null
    // included, is an error.
    auto number = [&](const nlohmann::json& o, const char* key, double fallback, const std::string& where) {
        if (!o.contains(key)) return fallback;
        if (!o[key].is_number()) throw fail(where + "." + key, "expected a number");
        return o[key].get<double>();
    };
    auto triple = [&](const nlohmann::json& v, const std::string& where) {
        if (!v.is_array() || v.size() != 3 || !std::all_of(v.begin(), v.end(), [](auto& x) { return x.is_number(); }))
            throw fail(where, "expected an array of 3 numbers");
        return Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    };

    // This camera is used when the file names none. A "calibration" entry wins over "camera" if
    // both are present.
    CameraIntrinsics k = CameraIntrinsics::FromFieldOfView(640, 480, kDefaultVerticalFov);
    if (doc.contains("calibration")) {
        if (!doc["calibration"].is_string()) throw fail("calibration", "expected a file name");
        k = CameraIntrinsics::Load((base / doc["calibration"].get<std::string>()).string());
    } else if (doc.contains("camera")) {
        const auto& c = doc["camera"];
        if (!c.is_object()) throw fail("camera", "expected an object");
        int w = int(number(c, "width", 640, "camera")), h = int(number(c, "height", 480, "camera"));
        double fov = number(c, "verticalFov", kDefaultVerticalFov, "camera");
        if (w <= 0 || h <= 0 || fov <= 1 || fov >= 179) throw fail("camera", "width, height and verticalFov out of range");
        k = CameraIntrinsics::FromFieldOfView(w, h, fov);
    }

    std::vector<Page> pages;
    // Pages are read before keys because each key's page name is looked up among them.
    if (!doc.contains("pages") || !doc["pages"].is_array() || doc["pages"].empty()) throw fail("pages", "expected an array of pages");
    for (size_t i = 0; i < doc["pages"].size(); ++i) {
        const auto& p = doc["pages"][i];
        std::string where = "pages[" + std::to_string(i) + "]";
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) throw fail(where + ".name", "expected a page name");
        if (!p.contains("image") || !p["image"].is_string()) throw fail(where + ".image", "expected an image file");
        Page page;
        page.name = p["name"].get<std::string>();
        std::string file = (base / p["image"].get<std::string>()).string();
        page.image = cv::imread(file, cv::IMREAD_COLOR);
        if (page.image.empty()) throw fail(where + ".image", file + " cannot be read as an image");
        page.width = float(number(p, "width", 0.21, where));
        // Written as a negation so that NaN would be refused too, along with a width so small that
        // it becomes 0 as a float.
        if (!(page.width > 0)) throw fail(where + ".width", "must be positive");
        pages.push_back(std::move(page));
    }

    std::vector<Key> keys;
    if (!doc.contains("keys") || !doc["keys"].is_array() || doc["keys"].empty()) throw fail("keys", "expected an array of keys");
    // Starting at -1 allows a first key on frame 0 and refuses negative ones. Frame numbers have
    // to rise strictly: 0, 90, 90 fails at keys[2].
    long lastFrame = -1;
    for (size_t i = 0; i < doc["keys"].size(); ++i) {
        const auto& e = doc["keys"][i];
        std::string where = "keys[" + std::to_string(i) + "]";
        if (!e.is_object()) throw fail(where, "expected an object");
        if (!e.contains("frame") || !e["frame"].is_number_integer() || e["frame"].get<long>() <= lastFrame)
            throw fail(where + ".frame", "expected a frame number after the previous key's");
        Key key;
        key.frame = lastFrame = e["frame"].get<long>();
        // Leaving "page" out means the same as null: no page from this key on.
        if (e.contains("page") && !e["page"].is_null()) {
            if (!e["page"].is_string()) throw fail(where + ".page", "expected a page name or null");
            key.page = e["page"].get<std::string>();
            if (std::none_of(pages.begin(), pages.end(), [&](auto& p) { return p.name == *key.page; }))
                throw fail(where + ".page", "no page named " + *key.page);
        }
        // Without these entries the Key defaults stand: 0.5 along z and no rotation.
        if (e.contains("position")) key.position = triple(e["position"], where + ".position");
        if (e.contains("rotation")) key.rotation = Quat::Euler(triple(e["rotation"], where + ".rotation"));
        key.brightness = float(number(e, "brightness", 1.0, where));
        key.blur = float(number(e, "blur", 0.0, where));
        keys.push_back(key);
    }
    auto source = std::make_unique<SyntheticCameraSource>(std::move(pages), std::move(keys), k,
                                                          float(number(doc, "noise", 2.0, "$")),
                                                          uint64_t(number(doc, "seed", 1, "$")));
    // Replaces the default "script", so the description and Open's error name the file.
    source->origin_ = path;
    return source;
}

}  // namespace arbook
