/*
 * Loads an environment template by address and builds an instance of it in the scene. Awake starts
 * the load, its completion starts the instantiation, and that completion fills loadedSeurat. Both
 * steps may finish after the zone is destroyed, so each callback tests its Ref before using the
 * zone. UnloadSeuratAsset gives back the instance and the template handle.
 */
#include "fieldtrips/SeuratZone.h"

#include "fieldtrips/FieldTripExit.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/content/TypeRegistry.h"
#include "platform/content/addressables/Addressables.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(SeuratZone, [](auto& t) {
    t.Field("seuratAssetReference", &SeuratZone::seuratAssetReference);
    t.Field("seuratParent", &SeuratZone::seuratParent);
    t.Check([](const SeuratZone& z, std::vector<std::string>& problems) {
        if (z.seuratAssetReference.empty())
            problems.push_back("seuratAssetReference is empty: the zone has no environment to load");
        else if (!Addressables::HasAddress(z.seuratAssetReference.address))
            problems.push_back("seuratAssetReference \"" + z.seuratAssetReference.address +
                               "\" is not an address of the book's addressables.json");
    });
});

void SeuratZone::Awake() { LoadSeuratAsset(nullptr); }

// onLoaded runs once an instance has been built and stored. With an empty address, a failed load
// or a failed build it is not called, so a caller must not wait for it alone.
void SeuratZone::LoadSeuratAsset(std::function<void()> onLoaded) {
    const std::string& address = seuratAssetReference.address;
    if (address.empty()) {
        Log::Warning(FieldTripExit::Describe(*this) +
                     ": seuratAssetReference is empty, so no environment is built");
        return;
    }
    // Without a seuratParent the environment goes under the zone's own transform.
    Transform* parent = seuratParent ? seuratParent.get() : transform();
    seuratHandle = Addressables::LoadAssetAsync<ObjectTemplate>(address);
    Ref<SeuratZone> self(this);
    // The callbacks hold their operations weakly: a handle kept inside its own completion would
    // keep itself alive if the load never completed.
    std::weak_ptr<AddressableOperation> loading = seuratHandle.operation();
    Ref<Transform> under(parent);
    seuratHandle.OnCompleted([self, loading, under, address, onLoaded = std::move(onLoaded)] {
        if (!self) return;
        auto op = loading.lock();
        // An operation that has already expired is treated like a failed load.
        if (!op || op->status != AsyncOperationStatus::Succeeded) {
            Log::Warning(FieldTripExit::Describe(*self) + ": seuratAssetReference \"" + address +
                         "\" did not load, so the zone stays bare");
            return;
        }
        auto built = Addressables::InstantiateAsync(address, under.get());
        std::weak_ptr<AddressableOperation> building = built.operation();
        built.OnCompleted([self, building, onLoaded] {
            auto done = building.lock();
            SceneObject* instance = done ? done->instance.get() : nullptr;
            // The zone went away during the build, so nobody is left to unload the instance, and
            // it is released here.
            if (!self) {
                Addressables::ReleaseInstance(instance);
                return;
            }
            self->loadedSeurat = instance;
            if (self->loadedSeurat && onLoaded) onLoaded();
        });
    });
}

// Releases the built instance before the template it came from. onComplete is called before this
// method returns, even when there was no instance to release.
void SeuratZone::UnloadSeuratAsset(std::function<void()> onComplete) {
    if (SceneObject* instance = loadedSeurat.get()) Addressables::ReleaseInstance(instance);
    loadedSeurat.reset();
    Addressables::Release(seuratHandle);
    if (onComplete) onComplete();
}

}  // namespace arbook
