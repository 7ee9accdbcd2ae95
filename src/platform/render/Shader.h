#pragma once
// Shaders by name, each with the properties it declares (and their defaults). The built-in
// shaders are registered from the start; content may register more.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace arbook {

enum class ShaderPropertyType { Color, Vector, Float, Range, Int, Texture };

struct ShaderProperty {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Float;
    Vec4 defaultValue{0};                  // colour or vector; x for float and int
    std::string defaultTexture = "white";  // "white", "black", "grey", "bump" or ""
};

namespace RenderQueue {
constexpr int Background = 1000;
constexpr int Geometry = 2000;
constexpr int AlphaTest = 2450;
constexpr int GeometryLast = 2500;  // queues above draw as transparent
constexpr int Transparent = 3000;
constexpr int Overlay = 4000;
}  // namespace RenderQueue

struct ShaderDesc {
    std::string name;
    std::vector<ShaderProperty> properties;
    int renderQueue = RenderQueue::Geometry;
    // The properties Material::color and Material::mainTexture stand for.
    std::string mainColor = "_Color";
    std::string mainTexture = "_MainTex";
};

class Shader final : public Object {
public:
    // Null for a name no shader carries.
    static Shader* Find(std::string_view name);
    // Registers (or replaces the declaration of) a shader; returns it.
    static Shader* Register(ShaderDesc desc);

    const std::vector<ShaderProperty>& properties() const { return desc_.properties; }
    const ShaderProperty* FindProperty(std::string_view name) const;
    int renderQueue() const { return desc_.renderQueue; }
    const std::string& mainColorName() const { return desc_.mainColor; }
    const std::string& mainTextureName() const { return desc_.mainTexture; }

    explicit Shader(ShaderDesc desc);

private:
    ShaderDesc desc_;
};

}  // namespace arbook
