#include "platform/render/Material.h"

#include <algorithm>

namespace arbook {

namespace {
Shader* OrError(Shader* s) { return s ? s : Shader::Find("Hidden/InternalErrorShader"); }
const std::string kMainTex = "_MainTex";
}  // namespace

Material::Material(std::string_view shaderName, std::string name)
    : Object(std::move(name)), shader_(OrError(Shader::Find(shaderName))) {}

Material::Material(Shader* shader, std::string name) : Object(std::move(name)), shader_(OrError(shader)) {}

std::unique_ptr<Material> Material::Copy(const Material& source, std::string name) {
    auto m = std::make_unique<Material>(source.shader(), name.empty() ? source.name() : std::move(name));
    m->CopyPropertiesFromMaterial(source);
    return m;
}

void Material::set_shader(Shader* shader) {
    shader_ = OrError(shader);
    ++version_;
}

bool Material::HasProperty(std::string_view name) const { return shader_ && shader_->FindProperty(name); }

Material::Value& Material::Slot(std::string_view name, ShaderPropertyType type) {
    ++version_;
    auto it = values_.find(name);
    if (it == values_.end()) {
        it = values_.emplace(std::string(name), Value{}).first;
        it->second.v = Default(name);
    }
    it->second.type = type;
    return it->second;
}

const Material::Value* Material::Find(std::string_view name) const {
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
}

Vec4 Material::Default(std::string_view name) const {
    const ShaderProperty* p = shader_ ? shader_->FindProperty(name) : nullptr;
    return p ? p->defaultValue : Vec4(0);
}

void Material::SetFloat(std::string_view name, float value) { Slot(name, ShaderPropertyType::Float).v.x = value; }
float Material::GetFloat(std::string_view name) const {
    const Value* v = Find(name);
    return v ? v->v.x : Default(name).x;
}
void Material::SetInt(std::string_view name, int value) { Slot(name, ShaderPropertyType::Int).v.x = float(value); }
int Material::GetInt(std::string_view name) const { return int(GetFloat(name)); }
void Material::SetColor(std::string_view name, const Color& value) { Slot(name, ShaderPropertyType::Color).v = value; }
Color Material::GetColor(std::string_view name) const {
    const Value* v = Find(name);
    return v ? v->v : Default(name);
}
void Material::SetVector(std::string_view name, const Vec4& value) { Slot(name, ShaderPropertyType::Vector).v = value; }
Vec4 Material::GetVector(std::string_view name) const { return GetColor(name); }

void Material::SetTexture(std::string_view name, Texture* texture) {
    Slot(name, ShaderPropertyType::Texture).texture = texture;
}
Texture* Material::GetTexture(std::string_view name) const {
    const Value* v = Find(name);
    return v ? v->texture.get() : nullptr;
}
void Material::SetTextureScale(std::string_view name, Vec2 scale) { Slot(name, ShaderPropertyType::Texture).scale = scale; }
Vec2 Material::GetTextureScale(std::string_view name) const {
    const Value* v = Find(name);
    return v ? v->scale : Vec2(1);
}
void Material::SetTextureOffset(std::string_view name, Vec2 offset) {
    Slot(name, ShaderPropertyType::Texture).offset = offset;
}
Vec2 Material::GetTextureOffset(std::string_view name) const {
    const Value* v = Find(name);
    return v ? v->offset : Vec2(0);
}

const std::string& Material::mainTextureName() const { return shader_ ? shader_->mainTextureName() : kMainTex; }

std::vector<std::string> Material::GetTexturePropertyNames() const {
    std::vector<std::string> names;
    if (shader_)
        for (auto& p : shader_->properties())
            if (p.type == ShaderPropertyType::Texture) names.push_back(p.name);
    for (auto& [n, v] : values_)
        if (v.type == ShaderPropertyType::Texture && std::find(names.begin(), names.end(), n) == names.end())
            names.push_back(n);
    return names;
}

void Material::CopyPropertiesFromMaterial(const Material& other) {
    values_ = other.values_;
    renderQueue_ = other.renderQueue_;
    ++version_;
}

int Material::renderQueue() const {
    if (renderQueue_ >= 0) return renderQueue_;
    return shader_ ? shader_->renderQueue() : RenderQueue::Geometry;
}

void Material::set_renderQueue(int queue) {
    renderQueue_ = queue;
    ++version_;
}

}  // namespace arbook
