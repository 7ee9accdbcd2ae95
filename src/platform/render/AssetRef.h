#pragma once
// A handle to an asset that content or code assigns: like Ref<T> (false once the asset is
// destroyed), and when content named the asset by path it also keeps that asset loaded.
// In content: a path ("assets/paper.mat.json") or a reference to an object of the scene ("#id").

#include <memory>

#include "platform/content/FieldCodec.h"
#include "platform/content/ReadContext.h"
#include "platform/content/WriteContext.h"
#include "platform/core/Object.h"

namespace arbook {

template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::nullptr_t) {}
    AssetRef(T* object) : ref_(object) {}
    AssetRef(const Ref<T>& ref) : ref_(ref) {}
    AssetRef(std::shared_ptr<T> asset) : ref_(asset.get()), held_(std::move(asset)) {}

    explicit operator bool() const { return bool(ref_); }
    T* get() const { return ref_.get(); }
    T* operator->() const { return ref_.operator->(); }
    T& operator*() const { return *ref_; }
    operator Ref<T>() const { return ref_; }
    bool operator==(const T* other) const { return ref_.get() == other; }
    bool operator==(std::nullptr_t) const { return ref_.get() == nullptr; }
    bool operator==(const AssetRef& other) const { return ref_.get() == other.get(); }
    void reset() {
        ref_.reset();
        held_.reset();
    }
    // The asset as loaded from content, if it was.
    const std::shared_ptr<T>& held() const { return held_; }

private:
    Ref<T> ref_;
    std::shared_ptr<T> held_;
};

template <class T>
struct FieldCodec<AssetRef<T>> {
    static void Read(const Json& j, AssetRef<T>& out, ReadContext& ctx) {
        const bool reference = (j.is_string() && !j.get_ref<const std::string&>().empty() &&
                                j.get_ref<const std::string&>()[0] == '#') ||
                               j.is_object();
        if (reference) {
            Ref<T> r;
            FieldCodec<Ref<T>>::Read(j, r, ctx);
            out = r;
            return;
        }
        std::shared_ptr<T> asset;
        FieldCodec<std::shared_ptr<T>>::Read(j, asset, ctx);
        out = std::move(asset);
    }
    static Json Write(const AssetRef<T>& v, WriteContext& ctx) {
        if (v.held() && v.held().get() == v.get())
            return FieldCodec<std::shared_ptr<T>>::Write(v.held(), ctx);
        return FieldCodec<Ref<T>>::Write(Ref<T>(v.get()), ctx);
    }
};

}  // namespace arbook
