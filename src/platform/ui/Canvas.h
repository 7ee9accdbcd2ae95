#pragma once
// The root of a UI tree. A screen-space overlay canvas covers the screen in pixel units drawn
// over every camera; a screen-space camera canvas is a plane `planeDistance` in front of its
// camera that fills that camera's view (without a camera it acts as an overlay); a world-space
// canvas is an object of the scene like any other.

#include "platform/core/Component.h"
#include "platform/render/Camera.h"

namespace arbook {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas final : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    float planeDistance = 100;
    int sortingOrder = 0;
    bool overrideSorting = false;  // a nested canvas sorts on its own
    float scaleFactor = 1;
    float referencePixelsPerUnit = 100;

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    RenderMode effectiveRenderMode() const;
    // The camera UI events are seen through: null for overlays, else the canvas camera or the main camera.
    Camera* eventCamera() const;
    // Place in which canvases of the same kind draw (scene order of root canvases).
    int renderOrder() const;

    // Sizes and places a root screen-space canvas (scale factor, screen or camera).
    void UpdateLayout();
    static void ForceUpdateCanvases();

    void Awake() override;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
// How a screen of another shape than the reference is matched: by width or height (blended by
// matchWidthOrHeight), or so the whole reference fits (Expand) or fills the screen (Shrink).
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

// Sets the canvas scale factor from the screen.
class CanvasScaler final : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vec2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;  // 0 width, 1 height, log-interpolated between
    float referenceDpi = 96;

    float ComputeScaleFactor() const;
};

// Fades, and blocks or lets through interaction and raycasts, for everything below it.
class CanvasGroup final : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

}  // namespace arbook
