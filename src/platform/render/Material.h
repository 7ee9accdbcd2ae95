#pragma once
// A shader and the values of its properties. A renderer's shared material may be used by many
// objects; Renderer::material() gives the renderer its own copy (see Renderer).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace arbook {

class Material final : public Object {
public:
    // An unknown shader name gives the error shader, as the original engine does.
    explicit Material(std::string_view shaderName, std::string name = {});
    explicit Material(Shader* shader, std::string name = {});
    // A copy with the same shader, properties and render queue.
    static std::unique_ptr<Material> Copy(const Material& source, std::string name = {});

    Shader* shader() const { return shader_.get(); }
    void set_shader(Shader* shader);

    // Declared by the shader.
    bool HasProperty(std::string_view name) const;

    // Unset properties read as the shader's default, or zero when the shader does not declare them.
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInt(std::string_view name, int value);
    int GetInt(std::string_view name) const;
    void SetColor(std::string_view name, const Color& value);
    Color GetColor(std::string_view name) const;
    void SetVector(std::string_view name, const Vec4& value);
    Vec4 GetVector(std::string_view name) const;
    void SetTexture(std::string_view name, Texture* texture);
    Texture* GetTexture(std::string_view name) const;
    void SetTextureScale(std::string_view name, Vec2 scale);
    Vec2 GetTextureScale(std::string_view name) const;
    void SetTextureOffset(std::string_view name, Vec2 offset);
    Vec2 GetTextureOffset(std::string_view name) const;

    // The shader's main colour and texture ("_Color"/"_MainTex", or what the shader names).
    Color color() const { return GetColor(shader_ ? shader_->mainColorName() : "_Color"); }
    void set_color(const Color& c) { SetColor(shader_ ? shader_->mainColorName() : "_Color", c); }
    Texture* mainTexture() const { return GetTexture(mainTextureName()); }
    void set_mainTexture(Texture* t) { SetTexture(mainTextureName(), t); }
    Vec2 mainTextureScale() const { return GetTextureScale(mainTextureName()); }
    void set_mainTextureScale(Vec2 s) { SetTextureScale(mainTextureName(), s); }
    Vec2 mainTextureOffset() const { return GetTextureOffset(mainTextureName()); }
    void set_mainTextureOffset(Vec2 o) { SetTextureOffset(mainTextureName(), o); }

    // Texture properties the shader declares, then any others set on this material.
    std::vector<std::string> GetTexturePropertyNames() const;
    // Takes every property value and the render queue of `other`; the shader stays.
    void CopyPropertiesFromMaterial(const Material& other);

    // -1 follows the shader.
    int renderQueue() const;
    void set_renderQueue(int queue);
    bool isTransparent() const { return renderQueue() > RenderQueue::GeometryLast; }

    // Bumped on every change, so a backend can cache what it derived from the values.
    uint64_t version() const { return version_; }

    struct Value {
        ShaderPropertyType type = ShaderPropertyType::Float;
        Vec4 v{0};  // float and int in x
        Ref<Texture> texture;
        Vec2 scale{1};
        Vec2 offset{0};
    };
    const std::map<std::string, Value, std::less<>>& values() const { return values_; }

private:
    const std::string& mainTextureName() const;
    Value& Slot(std::string_view name, ShaderPropertyType type);
    const Value* Find(std::string_view name) const;
    Vec4 Default(std::string_view name) const;

    Ref<Shader> shader_;
    std::map<std::string, Value, std::less<>> values_;
    int renderQueue_ = -1;
    uint64_t version_ = 1;
};

}  // namespace arbook
