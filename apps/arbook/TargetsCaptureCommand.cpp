// arbook targets capture DATASET.xml --target NAME --region X0,Y0,X1,Y1 [--size N] FRAME... -o DIR
// Runs a coloring page's capture headless on camera images, the way the app takes it: the page is
// recognised in each frame by the image tracker, the camera image is drawn as the background, and a
// RegionCapture over the region (page fractions, origin top-left) renders it through its region
// mesh and render camera on the GPU. One PNG per frame where the page is found, named after the
// frame; frames where it is not found are listed, not written.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "TargetsCapture.h"
#include "experiences/RegionCapture.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/Graphics.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gles/GlesDevice.h"
#include "platform/render/gles/GlesError.h"
#include "platform/tracker/CameraBackground.h"
#include "platform/tracker/TrackerDataSet.h"
#include "platform/tracker/opencv/OpenCvImageTracker.h"

namespace arbook::cli {

namespace {

namespace fs = std::filesystem;

// The region object's grid: 10 x 10 units in its X-Z plane, facing +Y, as the engine's plane,
// with finer cells so the texture coordinates follow the camera's perspective closely.
constexpr int kGridCells = 16;
// Capture puts the region object on this layer and leaves the other objects on the layer they were
// created with.
constexpr int kRegionLayer = 30;
// The AR camera's clip planes and its projection matrix are both built from these two, so a change
// here keeps them in agreement.
constexpr float kNear = 0.01f, kFar = 50.0f;

// A rectangle in page fractions with y running down from the top edge; the defaults cover the
// whole page. ParseRegion enforces x0 < x1 and y0 < y1, which Capture relies on for a positive
// width and height.
struct Region {
    float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
};

// Fills `r` as it reads, so after a false return it may hold some of the numbers; Run uses it only
// after true. Spaces around numbers and commas are skipped, so "0.1, 0.2, 0.9, 0.8" is accepted.
bool ParseRegion(const std::string& text, Region& r) {
    std::istringstream in(text);
    char c1 = 0, c2 = 0, c3 = 0;
    // The separators are read as plain characters and compared afterwards. Text that ends early,
    // such as "0,0,1", fails the stream read before any comparison is made.
    if (!(in >> r.x0 >> c1 >> r.y0 >> c2 >> r.x1 >> c3 >> r.y1) || c1 != ',' || c2 != ',' || c3 != ',')
        return false;
    in >> std::ws;
    // Requiring the end of the text refuses leftovers such as the last ",1" of "0,0,1,1,1". The
    // strict comparisons refuse an empty rectangle, which would give the region object a zero
    // scale and its render camera a zero view height.
    return in.eof() && r.x0 >= 0 && r.y0 >= 0 && r.x1 <= 1 && r.y1 <= 1 && r.x0 < r.x1 && r.y0 < r.y1;
}

// Builds 17 x 17 = 289 vertices, x running fastest, from -5 to 5 on both axes. Only positions and
// triangles are set here, no texture coordinates.
std::shared_ptr<Mesh> Grid() {
    auto mesh = std::make_shared<Mesh>("capture region");
    std::vector<Vec3> v;
    for (int j = 0; j <= kGridCells; ++j)
        for (int i = 0; i <= kGridCells; ++i)
            v.emplace_back(-5 + 10.0f * i / kGridCells, 0, -5 + 10.0f * j / kGridCells);
    std::vector<int> t;
    // A row of 16 cells has 17 vertices, so stepping by kGridCells instead would shear the index
    // pattern.
    const int row = kGridCells + 1;
    for (int j = 0; j < kGridCells; ++j)
        for (int i = 0; i < kGridCells; ++i) {
            // Corner indices of one cell: a and b on its low-z edge, c and d on its high-z edge.
            // The first cell gives a = 0, b = 1, c = 17, d = 18.
            const int a = j * row + i, b = a + 1, c = a + row, d = c + 1;
            // Both triangles go a, c, d and a, d, b, counter-clockwise when seen from +Y.
            // Reversing the order would turn the face away from the render camera, which looks
            // from that side.
            t.insert(t.end(), {a, c, d, a, d, b});
        }
    mesh->set_vertices(std::move(v));
    mesh->set_triangles(std::move(t));
    return mesh;
}

// The page's pose in the frame, if the tracker recognises `target` in it. Each frame is looked at
// afresh: the images need not be a sequence.
std::optional<Mat4> FindPage(const std::string& dataSet, const std::string& target,
                             const CameraFrame& frame) {
    // A new tracker carries nothing over from the previous image, at the price of loading the data
    // set again for each frame.
    OpenCvImageTracker tracker;
    tracker.AddTrackerData(dataSet);
    // A failed load ends in the same empty result as a frame without the page. Run has already
    // read the same file through TrackerDataSet::Load by then.
    if (!tracker.LoadTrackerData()) return std::nullopt;
    tracker.Start(TrackerType::ImageTarget);
    const TrackingState state = tracker.ProcessFrame(frame);
    const Trackable& t = state.trackingResult().trackable();
    // Another page of the set being recognised counts as not found, because the region is meant
    // for `target` alone.
    if (!t.IsValid() || t.name() != target) return std::nullopt;
    return t.pose();
}

// The capture of `region` of a page `width` x `height` at `pose`, as the app would take it.
std::shared_ptr<Texture2D> Capture(const CameraFrame& frame, const Mat4& pose, const Region& region,
                                   float width, float height, int size) {
    // Set for each frame because the images may differ in size; Run's Restore resets it at the
    // end.
    Screen::SetResolution(frame.image.cols, frame.image.rows);
    // The result comes back through this static. Clearing it first means that a capture which
    // saves nothing returns null and not the previous frame's picture.
    RegionCapture::savedTexture.reset();
    std::shared_ptr<Mesh> grid = Grid();
    // The renderer is given a plain pointer to this material, so it is declared outside the block
    // below and outlives the scene that uses it.
    auto regionMaterial = std::make_unique<Material>("Unlit/Mesh Texture");
    {
        // The engine is destroyed at the end of this block, while the mesh and the material still
        // exist.
        Engine engine;
        engine.CreateScene("Capture");
        SceneObject* cam = SceneObject::Create("ARCamera");
        auto* camera = cam->AddComponent<Camera>();
        camera->nearClipPlane = kNear;
        camera->farClipPlane = kFar;
        // The camera's own projection, principal point included, so the page lands on its pixels.
        // A camera's view space looks down -z; the intrinsics' projection takes +z forward.
        camera->set_projectionMatrix(frame.intrinsics.ProjectionMatrix(kNear, kFar) *
                                     glm::scale(Mat4(1), Vec3(1, 1, -1)));
        auto* background = SceneObject::Create("Background")->AddComponent<CameraBackground>();
        // The tracking result is left empty: the pose goes to the page object directly, and this
        // state serves to pass on the camera image.
        background->UpdateBackground(TrackingState(0, TrackingResult(), frame));

        SceneObject* page = SceneObject::Create("Page");
        // Column 3 of the matrix is the translation. The AR camera's own transform is left
        // untouched, so the pose is used as a world pose.
        page->transform()->set_position(Vec3(pose[3]));
        // The upper 3 x 3 part is taken as a pure rotation; normalizing removes the rounding error
        // that the conversion leaves in the quaternion.
        page->transform()->set_rotation(glm::normalize(glm::quat_cast(glm::mat3(pose))));
        // The region's size in the page's own units: 0.1 to 0.9 across a page 0.2 wide gives w =
        // 0.16.
        const float w = (region.x1 - region.x0) * width, h = (region.y1 - region.y0) * height;
        SceneObject* area = SceneObject::Create("Region", page->transform());
        area->set_layer(kRegionLayer);
        // The page's origin is its centre, and its top lies towards +Z, so the downward y fraction
        // changes sign. For the region 0,0,0.5,0.5 on a 0.2 x 0.3 page the centre is x = -0.05, z
        // = +0.075, the middle of the upper left quarter.
        area->transform()->set_localPosition(Vec3(((region.x0 + region.x1) / 2 - 0.5f) * width, 0,
                                                  (0.5f - (region.y0 + region.y1) / 2) * height));
        // The grid is 10 units across, so a tenth of the size scales it to w by h. The y scale
        // does not alter the flat mesh, but it sets how high the child render camera sits.
        area->transform()->set_localScale(Vec3(w / 10, h / 10, h / 10));
        area->AddComponent<MeshFilter>()->sharedMesh = grid;
        area->AddComponent<MeshRenderer>()->set_sharedMaterial(regionMaterial.get());
        SceneObject* rc = SceneObject::Create("RenderCamera", area->transform());
        // One local unit up becomes h / 10 through the parent's scale, which lies between the clip
        // planes set below, h / 1000 and h.
        rc->transform()->set_localPosition(Vec3(0, 1, 0));
        // A quarter turn about X aims the camera down at the region from its +Y side.
        rc->transform()->set_localRotation(Quat::Euler(90, 0, 0));
        auto* renderCamera = rc->AddComponent<Camera>();
        renderCamera->orthographic = true;
        // This is half the height of the view, so the picture spans exactly h from the region's
        // top to its bottom.
        renderCamera->orthographicSize = h / 2;
        renderCamera->nearClipPlane = h / 1000;
        renderCamera->farClipPlane = h;
        renderCamera->clearFlags = CameraClearFlags::SolidColor;
        renderCamera->backgroundColor = Color(1, 1, 1, 1);
        // Switched off before the first step so that the engine does not draw it as a second scene
        // camera; RegionCapture gets its own pointer to it.
        rc->SetActive(false);
        // Added last, when the mesh, the renderer and both cameras it works with are in place.
        auto* capture = area->AddComponent<RegionCapture>();
        capture->arCamera = camera;
        capture->renderCamera = renderCamera;
        capture->textureResolution = size;
        capture->writeToDisk = true;
        engine.Step(1.0 / 60.0);
        // The request stands between two steps: the scene has run one frame before it, and another
        // follows before the engine goes and the result is read.
        capture->RenderSingleFrame();
        engine.Step(1.0 / 60.0);
    }
    // Takes the texture and leaves the static empty. Null means that nothing was captured, which
    // Run reports as not found.
    return std::exchange(RegionCapture::savedTexture, nullptr);
}

bool WritePng(const Texture2D& t, const std::string& path) {
    // cv::Mat has no constructor for const data, hence the cast. It wraps the pixels without
    // copying them, and they are only read.
    cv::Mat rgba(t.height(), t.width(), CV_8UC4, const_cast<Color32*>(t.GetPixels32().data()));
    cv::Mat bgr;
    // imwrite expects the channels in BGR order; the conversion also drops alpha.
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    cv::flip(bgr, bgr, 0);  // texture rows run from the bottom
    return cv::imwrite(path, bgr);
}

// Bound to the command line by AddTargetsCapture. An empty `intrinsics` means no calibration was
// given.
struct Options {
    std::string file, target, region, out, intrinsics;
    int size = 512;
    std::vector<std::string> frames;
};

// Checks the arguments first, then the data set, then the GPU, so that a mistake is reported
// before anything costly starts. A page that is not found leaves the exit code at kExitOk.
int Run(const Options& o) {
    Region region;
    if (!ParseRegion(o.region, region)) {
        std::fprintf(
            stderr,
            "arbook targets capture: --region must be X0,Y0,X1,Y1, page fractions from the top-left with "
            "0 <= X0 < X1 <= 1 and 0 <= Y0 < Y1 <= 1; got %s\n",
            o.region.c_str());
        return kExitUsage;
    }
    if (o.size < 1 || o.size > 4096) {
        std::fprintf(stderr, "arbook targets capture: --size must be from 1 to 4096 pixels; got %d\n",
                     o.size);
        return kExitUsage;
    }
    const TrackerDataSet set = TrackerDataSet::Load(o.file);
    // Points into `set`, which therefore must stay alive and unchanged until the last frame is
    // done.
    const TrackerDataSet::Target* target = nullptr;
    for (auto& t : set.targets())
        if (t.info.name == o.target) target = &t;
    if (!target) {
        std::string names;
        for (auto& t : set.targets()) names += (names.empty() ? "" : ", ") + t.info.name;
        std::fprintf(stderr, "arbook targets capture: %s: no target named %s (it holds %s)\n", o.file.c_str(),
                     o.target.c_str(), names.c_str());
        return kExitBadInput;
    }
    std::optional<CameraIntrinsics> calibration;
    if (!o.intrinsics.empty()) calibration = CameraIntrinsics::Load(o.intrinsics);
    std::shared_ptr<GlesDevice> device;
    // Caught here to report the lack of a GPU context under this command's name; other exceptions
    // go on to the handler in the `targets` runner.
    try {
        device = GlesDevice::CreateHeadless();
    } catch (const GlesError& e) {
        std::fprintf(stderr, "arbook targets capture: %s\n", e.what());
        return kExitBadInput;
    }
    Graphics::SetDevice(device);
    // Runs on every way out, exceptions included. Being declared after `device`, it is destroyed
    // first, so Graphics lets go of the device before the local pointer does.
    struct Restore {
        ~Restore() {
            Graphics::SetDevice(nullptr);
            Screen::Reset();
        }
    } restore;
    fs::create_directories(o.out);

    int rc = kExitOk;
    for (const std::string& path : o.frames) {
        CameraFrame frame;
        frame.image = cv::imread(path, cv::IMREAD_COLOR);
        if (frame.image.empty()) {
            std::fprintf(stderr, "arbook targets capture: %s: cannot be read as an image\n", path.c_str());
            // An unreadable image is remembered in the exit code and the remaining frames are
            // still processed.
            rc = kExitBadInput;
            continue;
        }
        frame.index = 0;
        // A calibration is adapted to each image's size; without one, the intrinsics are derived
        // from a 48 degree field of view.
        frame.intrinsics = calibration
                               ? calibration->Resized(frame.image.cols, frame.image.rows)
                               : CameraIntrinsics::FromFieldOfView(frame.image.cols, frame.image.rows, 48.0);
        nlohmann::json line{{"frame", path}};
        const std::optional<Mat4> pose = FindPage(o.file, o.target, frame);
        // No scene is built when there is no pose. The size comes from the same data set as the
        // pose, so both are in the same units.
        std::shared_ptr<Texture2D> shot =
            pose ? Capture(frame, *pose, region, target->info.width, target->info.height, o.size) : nullptr;
        if (!shot) {
            line["found"] = false;
        } else {
            // Only the stem is kept: "shots/a.jpg" with output "out" becomes "out/a.png".
            const std::string file = (fs::path(o.out) / (fs::path(path).stem().string() + ".png")).string();
            if (!WritePng(*shot, file)) {
                std::fprintf(stderr, "arbook targets capture: %s: cannot be written\n", file.c_str());
                // Unlike an unreadable frame, a failed write ends the run at once.
                return kExitBadInput;
            }
            line["found"] = true;
            line["capture"] = file;
            line["width"] = shot->width();
            line["height"] = shot->height();
        }
        std::printf("%s\n", line.dump().c_str());
    }
    return rc;
}

}  // namespace

// The options live in a shared pointer because CLI11 keeps references to the fields and fills them
// in at parse time, after this function has returned. The runner's copy keeps them alive, so it
// must be held until parsing and running are over.
std::function<std::optional<int>()> AddTargetsCapture(CLI::App& targets) {
    auto o = std::make_shared<Options>();
    auto* capture = targets.add_subcommand(
        "capture",
        "Capture a coloring page's drawing area from camera images, as the app paints the model with it");
    capture->add_option("file", o->file, "The data set's .xml")->required();
    capture->add_option("--target", o->target, "The page's target name")->required();
    capture
        ->add_option("--region", o->region,
                     "The drawing area: X0,Y0,X1,Y1 in page fractions, origin top-left")
        ->required();
    capture->add_option("--size", o->size, "Pixels of the capture's longer side (default 512)");
    capture->add_option("--intrinsics", o->intrinsics, "OpenCV calibration file of the camera");
    capture->add_option("frames", o->frames, "Camera images (PNG or JPEG)")->required();
    capture->add_option("-o,--output", o->out, "Folder for the captures")->required();
    return [o, capture]() -> std::optional<int> {
        // An empty result tells the caller to try the next subcommand.
        if (!capture->parsed()) return std::nullopt;
        const int rc = Run(*o);
        return rc;
    };
}

}  // namespace arbook::cli
