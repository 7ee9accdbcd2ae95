#pragma once
// A preview of the device cameras, for checking them: shows the first camera facing the chosen
// way in a UI raw image kept at the camera's aspect ratio, and switches between the front and
// back cameras on request (a UI control calls switchCamera).

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/AssetRef.h"
#include "platform/render/Texture.h"
#include "platform/tracker/WebCamTexture.h"
#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/RawImage.h"

namespace arbook {

class cameraTest : public Component {
public:
    bool camAvailable = false;
    std::shared_ptr<WebCamTexture> cameraTexture;
    AssetRef<Texture> defaultBackground;
    Ref<RawImage> background;
    Ref<AspectRatioFitter> fit;
    bool frontFacing = false;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void switchCamera();

private:
    void Show();
};

}  // namespace arbook
