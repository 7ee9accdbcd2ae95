#pragma once
// An authored reference to addressable content, written in content as its address
// ("gallery/room"). It is resolved when loaded, not when the scene is read, as an address may
// name content delivered later; `arbook validate` reports one the book does not map.

#include <string>

#include "platform/content/FieldCodec.h"

namespace arbook {

struct AssetReference {
    std::string address;

    bool empty() const { return address.empty(); }
};

template <>
struct FieldCodec<AssetReference> {
    static void Read(const Json& j, AssetReference& out, ReadContext& ctx) {
        if (!j.is_string()) ctx.Fail(std::string("expected an address (a string), got ") + JsonKindName(j));
        out.address = j.get<std::string>();
    }
    static Json Write(const AssetReference& v, WriteContext&) { return v.address; }
};

}  // namespace arbook
