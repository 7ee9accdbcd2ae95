/*
 * Stores a Rect in content as four floats; Read and Write keep the same order, so each number
 * returns to the field it came from.
 */
#pragma once
// Rectangles in content: [x, y, width, height].

#include "platform/content/FieldCodec.h"
#include "platform/render/Rect.h"

namespace arbook {

template <>
struct FieldCodec<Rect> {
    static void Read(const Json& j, Rect& out, ReadContext& ctx) {
        float v[4];
        detail::ReadFloats<4>(j, v, ctx);
        out = {v[0], v[1], v[2], v[3]};
    }
    static Json Write(const Rect& r, WriteContext&) {
        const float v[4] = {r.x, r.y, r.width, r.height};
        return detail::WriteFloats<4>(v);
    }
};

}  // namespace arbook
