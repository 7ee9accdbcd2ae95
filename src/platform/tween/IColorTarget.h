#pragma once
// What a colour or alpha tween reads and writes. UI graphics (image, raw image, text) and
// renderers implement it as a second base, and a colour tween on a scene object uses the first
// component of the object that does:
//
//   class Image : public Component, public IColorTarget {
//       Color GetColor(std::string_view) const override { return color_; }
//       void SetColor(std::string_view, const Color& c) override { set_color(c); }
//   };
//
// `property` names a material colour property ("_BaseColor", "_Color"); empty means the
// target's main colour (a graphic's colour, a renderer's material main colour).

#include <string_view>

#include "platform/core/Math.h"

namespace arbook {

class IColorTarget {
public:
    virtual ~IColorTarget() = default;
    virtual Color GetColor(std::string_view property) const = 0;
    virtual void SetColor(std::string_view property, const Color& color) = 0;
};

}  // namespace arbook
