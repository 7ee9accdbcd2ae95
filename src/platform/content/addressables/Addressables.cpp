/*
 * Turns requests by address into work that runs at the start of a frame. The public functions
 * create an operation, wrap it in a Pending record and queue it with the per-engine service; the
 * service's frame hook then sorts the batch and loads an asset, builds an instance or starts a
 * scene load. Those paths end in Finish, whose result the caller sees through a handle sharing the
 * same operation. Assets and instance templates are also counted per address, so dropping the last
 * hold lets the asset database release the asset too. Unloading a scene skips the queue and goes
 * straight to the scene manager.
 */
#include "platform/content/addressables/Addressables.h"

#include <algorithm>
#include <map>

#include "platform/content/AssetDatabase.h"
#include "platform/content/Book.h"
#include "platform/content/ContentError.h"
#include "platform/content/Instantiate.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace arbook {

namespace {

// One queued request. Which fields matter depends on `kind`: `type` for assets, `parent` and
// `hasParent` for instances, `mode` and `activate` for scenes.
struct Pending {
    std::shared_ptr<AddressableOperation> op;
    enum class Kind { Asset, Scene, Instance } kind;
    std::type_index type = typeid(Object);
    Ref<Transform> parent;
    // Kept apart from `parent` because that reference reads as null once the parent is destroyed.
    // Without the flag, a lost parent would look like none asked for and the instance would be
    // built with no parent.
    bool hasParent = false;
    LoadSceneMode mode = LoadSceneMode::Single;
    bool activate = true;
    // Scene loads set this, 100 by default; assets and instances stay at 0, so they come after
    // such scene loads in the same batch.
    int priority = 0;
    long sequence = 0;
};

// The service's own reference to an asset and the number of holds on it, counting both asset
// handles and live instances of a template.
struct Held {
    std::shared_ptr<Object> asset;
    int handles = 0;
};

// Per-engine state of the loader. Loads asked for in a frame start in step 1 of the next one,
// after the scene manager has run what was due, so a scene load the caller started never
// completes inside the caller's own frame.
class AddressablesService : public EngineService {
public:
    explicit AddressablesService(Engine& engine) : engine_(engine) {
        hook_ = engine.AddPhaseHook(
            FramePhase::BeginFrame, [this] { Run(); }, 100);
    }
    // The hook captures `this`, so it has to go before the service does.
    ~AddressablesService() override { engine_.RemovePhaseHook(hook_); }

    static AddressablesService& Get() { return Engine::Get().Service<AddressablesService>(); }

    // The address table is read once per book and cached. The returned pointer leads into that
    // cache, so it is good only until another book's table replaces it.
    const AddressableEntry* Entry(const std::string& address) {
        const Book* book = SceneManager::book();
        if (!book) return nullptr;
        if (book != entriesOf_) {
            // Set before the read, so a table that fails to read is reported once and then counts
            // as empty, instead of being read again on each lookup.
            entriesOf_ = book;
            try {
                entries_ = book->ReadAddressables();
            } catch (const ContentError& e) {
                entries_.clear();
                Log::Error(e.what());
            }
        }
        auto it = entries_.find(address);
        return it == entries_.end() ? nullptr : &it->second;
    }

    void Queue(Pending p) {
        p.sequence = nextSequence_++;
        pending_.push_back(std::move(p));
    }

    void Hold(const std::string& address, const std::shared_ptr<Object>& asset) {
        // A new entry starts at zero handles. Two loads of one address make 2, and the first Drop
        // then leaves 1 with the asset still held.
        auto& h = held_[address];
        h.asset = asset;
        ++h.handles;
    }

    void Drop(const std::string& address) {
        auto it = held_.find(address);
        if (it == held_.end()) return;
        if (--it->second.handles > 0) return;
        // The last holder is gone: the database lets go too, so the asset is freed once no
        // component keeps it.
        std::string path = it->second.asset ? AssetDatabase::Get().PathOf(it->second.asset.get()) : "";
        // The path was looked up first because erasing the entry gives up the service's reference
        // to the asset.
        held_.erase(it);
        if (!path.empty()) AssetDatabase::Get().Release(path);
    }

    int heldCount() const { return static_cast<int>(held_.size()); }

    // The address whose template `instance` was built from; empty for other objects.
    std::string TakeInstance(const SceneObject* instance) {
        std::string address;
        for (auto it = instances_.begin(); it != instances_.end();) {
            // Taking the record out also ends the service's tracking of the instance, so the
            // caller becomes responsible for the matching Drop.
            if (it->instance.get() == instance) {
                address = std::move(it->address);
                it = instances_.erase(it);
            } else {
                ++it;
            }
        }
        return address;
    }

private:
    static void Finish(AddressableOperation& op, std::string error) {
        // The result fields are set before any callback runs, so a callback sees a finished
        // operation.
        op.done = true;
        op.percent = 1.0f;
        op.error = std::move(error);
        op.status = op.error.empty() ? AsyncOperationStatus::Succeeded : AsyncOperationStatus::Failed;
        if (!op.error.empty()) Log::Error(op.error);
        // Moved out before the loop: with `done` set, a callback that registers another has it run
        // at once, and the list being walked does not change.
        auto callbacks = std::move(op.completed);
        op.completed.clear();
        for (auto& fn : callbacks) Engine::Guard("addressable completion", nullptr, fn);
    }

    void Run() {
        // An instance that went with its scene holds its template no longer.
        for (auto it = instances_.begin(); it != instances_.end();) {
            if (it->instance) {
                ++it;
                continue;
            }
            // The address is saved before the erase destroys the record, as Drop still needs it.
            std::string address = std::move(it->address);
            it = instances_.erase(it);
            Drop(address);
        }
        if (pending_.empty()) return;
        // Taking the whole batch lets callbacks queue new requests while it runs; those land in
        // `pending_` and wait for the next run.
        auto batch = std::move(pending_);
        pending_.clear();
        // Higher priority first, then order of request: priorities 0, 100, 100 with sequences 0,
        // 1, 2 run as 1, 2, 0.
        std::stable_sort(batch.begin(), batch.end(), [](const Pending& a, const Pending& b) {
            return a.priority != b.priority ? a.priority > b.priority : a.sequence < b.sequence;
        });
        for (auto& p : batch) {
            // A request released before its turn loads nothing, so no hold is taken that nobody
            // would give back.
            if (p.op->released) continue;
            const AddressableEntry* entry = Entry(p.op->address);
            if (!entry) {
                Finish(*p.op, "Addressable content: unknown address \"" + p.op->address + "\"");
                continue;
            }
            if (p.kind == Pending::Kind::Asset)
                LoadAsset(p, *entry);
            else if (p.kind == Pending::Kind::Instance)
                BuildInstance(p, *entry);
            else
                LoadScene(p, *entry);
        }
    }

    void LoadAsset(Pending& p, const AddressableEntry& entry) {
        try {
            auto asset = AssetDatabase::Get().Load(entry.path, p.type);
            p.op->asset = asset;
            // The hold must be in place before Finish, since a completion callback may release the
            // handle at once and Drop then needs the count.
            Hold(p.op->address, asset);
            Finish(*p.op, {});
        } catch (const ContentError& e) {
            Finish(*p.op, "Addressable content \"" + p.op->address + "\" failed to load: " + e.what());
        }
    }

    void BuildInstance(Pending& p, const AddressableEntry& entry) {
        if (p.hasParent && !p.parent) {
            Finish(*p.op,
                   "Addressable content \"" + p.op->address + "\": the parent to build it under is gone");
            return;
        }
        std::shared_ptr<ObjectTemplate> objectTemplate;
        try {
            objectTemplate = AssetDatabase::Get().Load<ObjectTemplate>(entry.path);
        } catch (const ContentError& e) {
            Finish(*p.op, "Addressable content \"" + p.op->address + "\" failed to load: " + e.what());
            return;
        }
        SceneObject* instance = Instantiate(objectTemplate, p.parent.get());
        if (!instance) {
            Finish(*p.op, "Addressable content \"" + p.op->address + "\" could not be instantiated");
            return;
        }
        // Taken only once the instance exists, so the failures above leave no count behind. The
        // hold pairs with the record below: ReleaseInstance or the sweep in Run removes the record
        // and drops one hold.
        Hold(p.op->address, objectTemplate);
        instances_.push_back({instance, p.op->address});
        p.op->instance = instance;
        Finish(*p.op, {});
    }

    void LoadScene(Pending& p, const AddressableEntry& entry) {
        // The operation and path are copied because the load completes after this call, when the
        // batch and possibly the address table are gone.
        auto op = p.op;
        std::string path = entry.path;
        auto load = SceneManager::LoadSceneAsync(path, p.mode);
        load->set_allowSceneActivation(p.activate);
        op->percent = load->progress();
        // Progress is read each frame while the scene manager works.
        int hook = engine_.AddPhaseHook(
            FramePhase::BeginFrame,
            [op, load] {
                // Capped so that 1.0 is reported only by Finish, together with `done`.
                if (!load->isDone()) op->percent = std::min(load->progress(), 0.99f);
            },
            200);
        load->AddCompletedListener([this, op, path, hook](AsyncOperation& done) {
            // The progress hook lives as long as the load does; removing it first covers both the
            // failed and the successful ending.
            engine_.RemovePhaseHook(hook);
            if (done.failed()) {
                Finish(*op, "Addressable scene \"" + op->address + "\" failed to load: " + done.error());
                return;
            }
            for (Scene* s : engine_.scenes())
                if (s->path() == path && s->isLoaded()) op->scene = s;
            Finish(*op, {});
        });
    }

    Engine& engine_;
    int hook_ = 0;
    long nextSequence_ = 0;
    std::vector<Pending> pending_;
    std::map<std::string, Held> held_;
    struct Instance {
        Ref<SceneObject> instance;
        std::string address;
    };
    std::vector<Instance> instances_;
    const Book* entriesOf_ = nullptr;
    std::map<std::string, AddressableEntry> entries_;
};

std::shared_ptr<AddressableOperation> NewOperation(const std::string& address) {
    auto op = std::make_shared<AddressableOperation>();
    op->address = address;
    return op;
}

}  // namespace

AsyncOperationHandle Addressables::LoadSceneAsync(const std::string& address, LoadSceneMode mode,
                                                  bool activateOnLoad, int priority) {
    auto op = NewOperation(address);
    Pending p{op, Pending::Kind::Scene};
    p.mode = mode;
    p.activate = activateOnLoad;
    p.priority = priority;
    AddressablesService::Get().Queue(std::move(p));
    return AsyncOperationHandle(op);
}

AsyncOperationHandle Addressables::UnloadSceneAsync(const AsyncOperationHandle& sceneHandle) {
    auto op = NewOperation(sceneHandle.address());
    Scene* scene = sceneHandle.SceneResult();
    // Fails without queueing: the returned handle is already done, so a callback added to it runs
    // at once.
    if (!scene || !sceneHandle.IsValid()) {
        op->done = true;
        op->percent = 1.0f;
        op->status = AsyncOperationStatus::Failed;
        op->error = "Addressable scene \"" + sceneHandle.address() + "\" is not loaded";
        return AsyncOperationHandle(op);
    }
    auto unload = SceneManager::UnloadSceneAsync(*scene);
    // Shares the loading operation, so it can still be marked released if the caller drops its
    // handle before the unload ends.
    auto held = sceneHandle.operation();
    unload->AddCompletedListener([op, held](AsyncOperation& done) {
        held->released = true;
        op->done = true;
        op->percent = 1.0f;
        op->error = done.error();
        op->status = done.failed() ? AsyncOperationStatus::Failed : AsyncOperationStatus::Succeeded;
        auto callbacks = std::move(op->completed);
        for (auto& fn : callbacks) Engine::Guard("addressable completion", nullptr, fn);
    });
    return AsyncOperationHandle(op);
}

AsyncOperationHandle Addressables::LoadAssetAsync(const std::string& address, std::type_index type) {
    auto op = NewOperation(address);
    Pending p{op, Pending::Kind::Asset};
    p.type = type;
    AddressablesService::Get().Queue(std::move(p));
    return AsyncOperationHandle(op);
}

AsyncOperationHandle Addressables::InstantiateAsync(const std::string& address, Transform* parent) {
    auto op = NewOperation(address);
    Pending p{op, Pending::Kind::Instance};
    p.parent = parent;
    p.hasParent = parent != nullptr;
    AddressablesService::Get().Queue(std::move(p));
    return AsyncOperationHandle(op);
}

bool Addressables::ReleaseInstance(SceneObject* instance) {
    if (!instance) return false;
    auto& service = AddressablesService::Get();
    // The record goes before the object is destroyed. Left in place, it would be found dead by the
    // sweep in Run and the template's hold dropped a second time.
    std::string address = service.TakeInstance(instance);
    if (address.empty()) return false;
    Destroy(instance);
    service.Drop(address);
    return true;
}

void Addressables::Release(const AsyncOperationHandle& handle) {
    auto& op = handle.operation();
    if (!op || op->released) return;
    op->released = true;
    // A set `asset` shows that this handle took a hold. Scene and instance operations have none,
    // so releasing an instantiation's handle leaves its template held until ReleaseInstance.
    if (op->asset) {
        AddressablesService::Get().Drop(op->address);
        op->asset.reset();
    }
}

bool Addressables::HasAddress(const std::string& address) {
    return AddressablesService::Get().Entry(address) != nullptr;
}

int Addressables::heldAssetCount() { return AddressablesService::Get().heldCount(); }

}  // namespace arbook
