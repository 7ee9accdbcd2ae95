/*
 * Stores a shader's property values by name, and loads materials from JSON. The setters go through
 * Slot, which creates the entry, tags it with a type and bumps the version; the getters go through
 * Find and fall back to a default when nothing was set. Values are kept apart from the shader, so
 * changing the shader leaves them in place. LoadMaterial checks the file against the shader's
 * declarations and then fills the material through the same setters.
 */
#include "platform/render/Material.h"

#include <algorithm>
#include <typeindex>

#include "platform/content/AssetDatabase.h"
#include "platform/content/AssetLoaderRegistry.h"
#include "platform/content/TypeRegistry.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"

namespace arbook {

namespace {
// Stands in for a missing shader. The lookup of the error shader can itself come back null, which
// is why other methods still test shader_.
Shader* OrError(Shader* s) { return s ? s : Shader::Find("Hidden/InternalErrorShader"); }
const std::string kMainTex = "_MainTex";
}  // namespace

Material::Material(std::string_view shaderName, std::string name)
    : Object(std::move(name)), shader_(OrError(Shader::Find(shaderName))) {}

Material::Material(Shader* shader, std::string name) : Object(std::move(name)), shader_(OrError(shader)) {}

// The shader goes in through the constructor because CopyPropertiesFromMaterial does not carry it
// over. An empty name takes the source's.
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

// Finds or creates the entry for a name. The version goes up even if the caller then writes the
// same value. The type is that of the latest setter, whatever the shader declares.
Material::Value& Material::Slot(std::string_view name, ShaderPropertyType type) {
    ++version_;
    auto it = values_.find(name);
    if (it == values_.end()) {
        it = values_.emplace(std::string(name), Value{}).first;
        // Starting from the default matters to setters that write only part of the value: SetFloat
        // changes x, and y, z and w keep the shader's numbers.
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

void Material::SetFloat(std::string_view name, float value) {
    Slot(name, ShaderPropertyType::Float).v.x = value;
}
float Material::GetFloat(std::string_view name) const {
    const Value* v = Find(name);
    return v ? v->v.x : Default(name).x;
}
void Material::SetInt(std::string_view name, int value) {
    // Ints are stored as floats, so they are exact only up to 16,777,216 in size; 16,777,217 reads
    // back as 16,777,216.
    Slot(name, ShaderPropertyType::Int).v.x = float(value);
}
// Truncates towards zero, so a float property set to 2.7 reads as 2.
int Material::GetInt(std::string_view name) const { return int(GetFloat(name)); }
void Material::SetColor(std::string_view name, const Color& value) {
    Slot(name, ShaderPropertyType::Color).v = value;
}
Color Material::GetColor(std::string_view name) const {
    const Value* v = Find(name);
    return v ? v->v : Default(name);
}
void Material::SetVector(std::string_view name, const Vec4& value) {
    Slot(name, ShaderPropertyType::Vector).v = value;
}
// Colours and vectors share the same four stored numbers, so either getter reads what either
// setter wrote.
Vec4 Material::GetVector(std::string_view name) const { return GetColor(name); }

void Material::SetTexture(std::string_view name, Texture* texture) {
    Slot(name, ShaderPropertyType::Texture).texture = texture;
}
// Null when unset, even if the shader declares a default texture by name; that default is not
// resolved here.
Texture* Material::GetTexture(std::string_view name) const {
    const Value* v = Find(name);
    return v ? v->texture.get() : nullptr;
}
// May come before SetTexture: the entry is then created with no texture, and a later SetTexture
// leaves the scale alone.
void Material::SetTextureScale(std::string_view name, Vec2 scale) {
    Slot(name, ShaderPropertyType::Texture).scale = scale;
}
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

const std::string& Material::mainTextureName() const {
    return shader_ ? shader_->mainTextureName() : kMainTex;
}

std::vector<std::string> Material::GetTexturePropertyNames() const {
    std::vector<std::string> names;
    if (shader_)
        for (auto& p : shader_->properties())
            if (p.type == ShaderPropertyType::Texture) names.push_back(p.name);
    // The map adds the rest in name order. The search keeps a texture that is both declared and
    // set from being listed twice.
    for (auto& [n, v] : values_)
        if (v.type == ShaderPropertyType::Texture && std::find(names.begin(), names.end(), n) == names.end())
            names.push_back(n);
    return names;
}

void Material::CopyPropertiesFromMaterial(const Material& other) {
    values_ = other.values_;
    // Copies the raw setting and not the resolved queue, so a source that follows its shader
    // leaves this material following its own.
    renderQueue_ = other.renderQueue_;
    ++version_;
}

int Material::renderQueue() const {
    // Zero is a real queue; any negative value means that the shader decides.
    if (renderQueue_ >= 0) return renderQueue_;
    return shader_ ? shader_->renderQueue() : RenderQueue::Geometry;
}

void Material::set_renderQueue(int queue) {
    renderQueue_ = queue;
    ++version_;
}

namespace {

// {"shader": name, "renderQueue": n, "properties": {name: value}}: a colour or vector is four
// numbers, a float or int a number, a texture a path or {"texture", "scale", "offset"}. The
// shader's declaration says which a declared property is.
std::shared_ptr<Material> LoadMaterial(const AssetLoadContext& ctx) {
    // Each check below reports a problem through ctx.Fail, and the lines after it rely on that
    // call not returning.
    const nlohmann::json j = ctx.ReadJson();
    if (!j.is_object()) ctx.Fail("expected an object");
    if (!j.contains("shader") || !j["shader"].is_string()) ctx.Fail("expected the shader's name", "/shader");
    Shader* shader = Shader::Find(j["shader"].get<std::string>());
    // Stricter than the constructor: a misspelt shader name in a file fails the load instead of
    // giving the error shader.
    if (!shader) ctx.Fail("no shader is called '" + j["shader"].get<std::string>() + "'", "/shader");
    auto m = std::make_shared<Material>(shader, ctx.path);
    if (j.contains("renderQueue")) {
        if (!j["renderQueue"].is_number_integer()) ctx.Fail("expected an integer", "/renderQueue");
        m->set_renderQueue(j["renderQueue"].get<int>());
    }
    if (!j.contains("properties")) return m;
    if (!j["properties"].is_object()) ctx.Fail("expected an object", "/properties");
    for (auto& [name, v] : j["properties"].items()) {
        const std::string at = "/properties/" + name;
        const ShaderProperty* declared = shader->FindProperty(name);
        auto four = [&](const nlohmann::json& a) {
            if (!a.is_array() || a.size() != 4) ctx.Fail("expected an array of 4 numbers", at);
            Vec4 out;
            for (int i = 0; i < 4; ++i) {
                if (!a[size_t(i)].is_number()) ctx.Fail("expected an array of 4 numbers", at);
                out[i] = a[size_t(i)].get<float>();
            }
            return out;
        };
        auto two = [&](const nlohmann::json& a, const std::string& where) {
            if (!a.is_array() || a.size() != 2 || !a[0].is_number() || !a[1].is_number())
                ctx.Fail("expected an array of 2 numbers", where);
            return Vec2(a[0].get<float>(), a[1].get<float>());
        };
        // An undeclared property is judged by its JSON form: a string or object is a texture,
        // while arrays and numbers are handled further down.
        const bool isTexture =
            declared ? declared->type == ShaderPropertyType::Texture : (v.is_string() || v.is_object());
        if (isTexture) {
            // Either branch yields a temporary that this reference keeps alive, which the
            // reference to its string below depends on. An object without "texture" gives a JSON
            // null and fails the next check.
            const nlohmann::json& path = v.is_object() ? v.value("texture", nlohmann::json()) : v;
            if (!path.is_string()) ctx.Fail("expected a texture path", at);
            const std::string& file = path.get_ref<const std::string&>();
            // The file's ending picks the type to ask the database for; anything but a render
            // texture is loaded as a Texture2D.
            const bool target = AssetLoaderRegistry::HasExtension(file, ".rendertexture.json");
            auto asset =
                ctx.database->Load(file, target ? std::type_index(typeid(RenderTexture)) : typeid(Texture2D));
            auto* texture = dynamic_cast<Texture*>(asset.get());
            if (!texture) ctx.Fail("'" + path.get<std::string>() + "' is not a texture", at);
            m->SetTexture(name, texture);
            if (v.is_object() && v.contains("scale"))
                m->SetTextureScale(name, two(v["scale"], at + "/scale"));
            if (v.is_object() && v.contains("offset"))
                m->SetTextureOffset(name, two(v["offset"], at + "/offset"));
        } else if (v.is_array()) {
            // Without a declaration, four numbers are stored as a colour, just as a lone number
            // further down is stored as a float.
            if (declared && declared->type == ShaderPropertyType::Vector)
                m->SetVector(name, four(v));
            else
                m->SetColor(name, four(v));
        } else if (v.is_number()) {
            if (declared && declared->type == ShaderPropertyType::Int)
                m->SetInt(name, v.get<int>());
            else
                m->SetFloat(name, v.get<float>());
        } else {
            ctx.Fail("expected a number, four numbers or a texture", at);
        }
    }
    return m;
}

}  // namespace

ARBOOK_REGISTER_ASSET_LOADER(Material, {".mat.json"}, LoadMaterial);

}  // namespace arbook
