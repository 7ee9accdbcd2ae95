#pragma once
// A coloring page as content lays it out, built in code: an AR camera at the origin with the
// camera background, a page at a pose in front of it, the region object over the page's drawing
// area (a 10 x 10 plane scaled to the area, on a layer of its own) with the orthographic render
// camera above it looking down, and a model whose renderer receives the capture. Camera frames are
// handed to the background by Feed(), as the tracker driver does every frame.

#include <memory>
#include <vector>

#include "experiences/RegionCapture.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/tracker/CameraBackground.h"
#include "platform/tracker/TrackingState.h"

namespace arbook::testing {

class ColoringRig {
public:
    static constexpr int kLayer = 10;
    static constexpr float kFov = 48;
    static constexpr float kPageWidth = 0.2f;
    static constexpr float kPageHeight = 0.28f;

    struct Options {
        Vec3 pagePosition{0, 0, 0.42f};
        Vec3 pageEuler{-90, 0, 0};
        // The drawing area in page units: centre (X, Z) and size (width, height).
        Vec2 areaCentre{0, 0};
        Vec2 areaSize{0.16f, 0.12f};
        int layer = kLayer;
        SceneObject* page = nullptr;  // an existing page object to use, else one is made
        bool withCamera = true;       // the AR camera and background (once per scene)
    };

    ColoringRig() : ColoringRig(Options{}) {}
    explicit ColoringRig(const Options& o, ColoringRig* shared = nullptr) {
        if (shared) {
            arCamera = shared->arCamera;
            background = shared->background;
        } else if (o.withCamera) {
            SceneObject* cam = SceneObject::Create("ARCamera");
            cam->set_tag("MainCamera");
            arCamera = cam->AddComponent<Camera>();
            arCamera->fieldOfView = kFov;
            arCamera->nearClipPlane = 0.01f;
            arCamera->farClipPlane = 50;
            arCamera->clearFlags = CameraClearFlags::SolidColor;
            background = SceneObject::Create("Background")->AddComponent<CameraBackground>();
        }
        page = o.page ? o.page : SceneObject::Create("Page");
        page->transform()->set_position(o.pagePosition);
        page->transform()->set_rotation(Quat::Euler(o.pageEuler));

        region = SceneObject::Create("Region", page->transform());
        region->set_layer(o.layer);
        region->transform()->set_localPosition(Vec3(o.areaCentre.x, 0.0005f, o.areaCentre.y));
        // A flat region's Y scale is free: it carries the render camera's view height.
        region->transform()->set_localScale(Vec3(o.areaSize.x / 10, o.areaSize.y / 10, o.areaSize.y / 10));
        region->AddComponent<MeshFilter>()->sharedMesh = Primitives::SharedMesh(PrimitiveType::Plane);
        region->AddComponent<MeshRenderer>()->set_sharedMaterial(Own("Unlit/Mesh Texture"));

        SceneObject* rc = SceneObject::Create("RenderCamera", region->transform());
        rc->transform()->set_localPosition(Vec3(0, 1, 0));
        rc->transform()->set_localRotation(Quat::Euler(90, 0, 0));
        renderCamera = rc->AddComponent<Camera>();
        renderCamera->orthographic = true;
        renderCamera->orthographicSize = 5 * o.areaSize.y / 10;
        renderCamera->nearClipPlane = 0.0001f;
        renderCamera->farClipPlane = 1;
        renderCamera->clearFlags = CameraClearFlags::SolidColor;
        renderCamera->backgroundColor = Color(0, 0, 0, 1);
        rc->SetActive(false);

        model = SceneObject::Create("Model", page->transform());
        model->AddComponent<MeshFilter>()->sharedMesh = Primitives::SharedMesh(PrimitiveType::Cube);
        modelRenderer = model->AddComponent<MeshRenderer>();
        modelRenderer->set_sharedMaterial(Own("Standard"));

        capture = region->AddComponent<RegionCapture>();
        capture->arCamera = arCamera;
        capture->renderCamera = renderCamera;
        capture->renderersToTarget = {modelRenderer};
    }

    // A camera frame of a plain colour, `width` x `height`, with a centred pinhole of kFov.
    static CameraFrame PlainFrame(int width = 64, int height = 48) {
        CameraFrame f;
        f.image = cv::Mat(height, width, CV_8UC3, cv::Scalar(40, 90, 160));
        f.intrinsics = CameraIntrinsics::FromFieldOfView(width, height, kFov);
        return f;
    }

    void Feed() { background->UpdateBackground(TrackingState(frameIndex++, TrackingResult(), frame)); }

    Material* Own(const char* shader) {
        materials.push_back(std::make_unique<Material>(shader));
        return materials.back().get();
    }

    std::vector<std::unique_ptr<Material>> materials;
    Camera* arCamera = nullptr;
    CameraBackground* background = nullptr;
    SceneObject* page = nullptr;
    SceneObject* region = nullptr;
    Camera* renderCamera = nullptr;
    SceneObject* model = nullptr;
    MeshRenderer* modelRenderer = nullptr;
    RegionCapture* capture = nullptr;
    CameraFrame frame = PlainFrame();
    long frameIndex = 0;
};

}  // namespace arbook::testing
