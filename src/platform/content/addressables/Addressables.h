#pragma once
// The addressable content loader: scenes, clips, templates and other assets of the book by
// address (addressables.json). Loads are asynchronous and complete in step 1 of a later frame;
// completions run on the main thread. Assets are reference counted per address: releasing the
// last handle that holds one frees it. An unknown address, or an asset that fails to load,
// completes its handle as failed with one error naming the address.

#include <memory>
#include <string>
#include <typeindex>

#include "platform/content/SceneManager.h"
#include "platform/content/addressables/AsyncOperationHandle.h"

namespace arbook {

class SceneObject;
class Transform;

class Addressables {
public:
    // Loads the scene at `address`. With `activateOnLoad` false the scene waits, built but not
    // live, until ActivateScene. Higher `priority` loads are taken first within a frame.
    static AsyncOperationHandle LoadSceneAsync(const std::string& address,
                                               LoadSceneMode mode = LoadSceneMode::Single,
                                               bool activateOnLoad = true, int priority = 100);
    // Unloads the scene a handle loaded; the handle is released when the unload completes.
    static AsyncOperationHandle UnloadSceneAsync(const AsyncOperationHandle& sceneHandle);

    template <class T>
    static AsyncOperationHandle LoadAssetAsync(const std::string& address) {
        return LoadAssetAsync(address, typeid(T));
    }
    static AsyncOperationHandle LoadAssetAsync(const std::string& address, std::type_index type);

    // Loads the object template at `address` and builds an instance of it under `parent` (its root
    // placed in the parent's local space; in the active scene without a parent), in step 1 of a
    // later frame. The handle's InstanceResult() is the instance. The template stays held until
    // ReleaseInstance; a parent destroyed before the instance is built fails the handle.
    static AsyncOperationHandle InstantiateAsync(const std::string& address, Transform* parent = nullptr);
    // Destroys an instance InstantiateAsync built and drops its hold on the template; false (and
    // nothing done) for any other object.
    static bool ReleaseInstance(SceneObject* instance);

    // Drops the handle's hold on what it loaded (idempotent).
    static void Release(const AsyncOperationHandle& handle);

    // Whether the book maps `address`.
    static bool HasAddress(const std::string& address);
    // Assets held by at least one handle, by address (for leak checks).
    static int heldAssetCount();
};

}  // namespace arbook
