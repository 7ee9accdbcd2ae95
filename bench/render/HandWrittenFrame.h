#pragma once
// The render benchmark's peer: the same frame drawn by a minimal hand-written GLES loop in a
// context of its own. It is given the views the engine built once (the same meshes, materials,
// matrices, lights and draw order) and the same GLSL, and each frame it does only what such a
// loop does: upload the camera image, copy it behind the view, and issue the draws with their
// state and uniforms set one by one. No scene, culling, sorting or caching of its own.

#include <memory>
#include <vector>

#include "platform/render/RenderDevice.h"
#include "platform/render/Texture2D.h"

namespace arbook {

class HandWrittenFrame {
public:
    HandWrittenFrame(int width, int height);
    ~HandWrittenFrame();

    // `views` as the engine draws them, in order; `camera` is the image the background shows.
    void Record(const std::vector<ViewDraw>& views, const Texture2D& camera);
    // One frame with a new camera image, waited for (one pixel read back).
    void Draw(const std::vector<Color32>& cameraPixels);
    // The whole screen, bottom row first.
    void ReadBack(std::vector<uint8_t>& rgba);
    int drawCalls() const { return drawCalls_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int drawCalls_ = 0;
};

}  // namespace arbook
