#pragma once
// Shader fields in content: a shader is named by its name ("Star/Jet"); null or "" is none. A name
// no shader carries fails the read, naming the field.

#include "platform/content/FieldCodec.h"
#include "platform/render/Shader.h"

namespace arbook {

template <>
struct FieldCodec<Ref<Shader>, void> {
    static void Read(const Json& j, Ref<Shader>& out, ReadContext& ctx) {
        if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
            out.reset();
            return;
        }
        if (!j.is_string()) ctx.Fail(std::string("expected the name of a shader, got ") + JsonKindName(j));
        Shader* s = Shader::Find(j.get_ref<const std::string&>());
        if (!s) ctx.Fail("no shader is called '" + j.get<std::string>() + "'");
        out = Ref<Shader>(s);
    }
    static Json Write(const Ref<Shader>& v, WriteContext&) { return v ? Json(v->name()) : Json(nullptr); }
};

}  // namespace arbook
