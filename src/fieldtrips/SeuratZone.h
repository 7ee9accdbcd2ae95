#pragma once
// A zone whose surroundings are a pre-built environment from addressable content: when created it
// loads the template at `seuratAssetReference` and builds it under `seuratParent`.

#include <functional>

#include "platform/content/addressables/AssetReference.h"
#include "platform/content/addressables/AsyncOperationHandle.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace arbook {

class Transform;

class SeuratZone : public Component {
public:
    AssetReference seuratAssetReference;
    AsyncOperationHandle seuratHandle;
    // Where the environment is built; this object when not set.
    Ref<Transform> seuratParent;
    Ref<SceneObject> loadedSeurat;

    void Awake() override;

    void LoadSeuratAsset(std::function<void()> onLoaded);
    void UnloadSeuratAsset(std::function<void()> onComplete);
};

}  // namespace arbook
