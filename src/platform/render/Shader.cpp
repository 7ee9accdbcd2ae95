/*
 * Holds the table of shaders by name and the properties they declare. The first Find or Register
 * builds the registry from the BuiltIns list; later calls look up or add to the same map. Shader
 * objects stay at one address once registered, since registering a known name swaps the
 * declaration inside the existing object. What callers get are plain pointers that the registry
 * owns.
 */
#include "platform/render/Shader.h"

#include <map>

namespace arbook {

namespace {

ShaderProperty Col(std::string n, Vec4 v = Vec4(1)) {
    return {std::move(n), ShaderPropertyType::Color, v, ""};
}
ShaderProperty Tex(std::string n, std::string def = "white") {
    return {std::move(n), ShaderPropertyType::Texture, Vec4(0), std::move(def)};
}
// The number sits in x of the default vector, and y, z and w stay 0.
ShaderProperty Flt(std::string n, float v) {
    return {std::move(n), ShaderPropertyType::Float, Vec4(v, 0, 0, 0), ""};
}

std::vector<ShaderDesc> BuiltIns() {
    const int T = RenderQueue::Transparent;
    // Entries list name, properties, queue, main colour and main texture, and trailing parts left
    // out take the ShaderDesc defaults: Geometry, "_Color" and "_MainTex". Those names need not be
    // declared: "Unlit/Texture" keeps "_Color" as its main colour, yet FindProperty finds no such
    // property. Queues above GeometryLast (2500) draw as transparent, so the contact shadow at
    // 2501 is among the first of them, and the outline at 3000 - 10 = 2990 comes before the
    // ordinary transparent queue.
    return {
        {"Standard",
         {Col("_Color"), Tex("_MainTex"), Flt("_Cutoff", 0.5f), Flt("_Glossiness", 0.5f),
          Flt("_GlossMapScale", 1), Flt("_Metallic", 0), Tex("_MetallicGlossMap"), Tex("_BumpMap", "bump"),
          Flt("_BumpScale", 1), Tex("_OcclusionMap"), Flt("_OcclusionStrength", 1),
          Col("_EmissionColor", Vec4(0, 0, 0, 1)), Tex("_EmissionMap", "white"), Flt("_Mode", 0),
          Flt("_SrcBlend", 1), Flt("_DstBlend", 0), Flt("_ZWrite", 1), Flt("_Cull", 2)}},
        {"Unlit/Texture", {Tex("_MainTex")}},
        {"Unlit/Color", {Col("_Color")}},
        {"Unlit/Transparent", {Tex("_MainTex")}, T},
        {"Universal Render Pipeline/Lit",
         {Tex("_BaseMap"), Col("_BaseColor"), Tex("_MainTex"), Col("_Color"), Flt("_Cutoff", 0.5f),
          Flt("_Smoothness", 0.5f), Flt("_GlossMapScale", 1), Flt("_Metallic", 0), Tex("_MetallicGlossMap"),
          Tex("_BumpMap", "bump"), Flt("_BumpScale", 1), Tex("_OcclusionMap"), Flt("_OcclusionStrength", 1),
          Col("_EmissionColor", Vec4(0, 0, 0, 1)), Tex("_EmissionMap", "white"), Flt("_Surface", 0),
          Flt("_Blend", 0), Flt("_AlphaClip", 0), Flt("_Cull", 2)},
         RenderQueue::Geometry,
         "_BaseColor",
         "_BaseMap"},
        {"Universal Render Pipeline/Unlit",
         {Tex("_BaseMap"), Col("_BaseColor"), Tex("_MainTex"), Col("_Color"), Flt("_Cutoff", 0.5f),
          Flt("_Surface", 0), Flt("_Blend", 0), Flt("_AlphaClip", 0), Flt("_Cull", 2)},
         RenderQueue::Geometry,
         "_BaseColor",
         "_BaseMap"},
        {"UI/Default", {Tex("_MainTex"), Col("_Color")}, T},
        {"UI/Overlay", {Tex("_MainTex"), Col("_Color")}, RenderQueue::Overlay},
        {"Sprites/Default", {Tex("_MainTex"), Col("_Color")}, T},
        {"GUI/Text Shader", {Tex("_MainTex"), Col("_Color")}, T},
        {"Unlit/Transparent Color", {Col("_Color"), Flt("_Alpha", 1)}, T},
        {"Unlit/Transparent Cutout", {Tex("_MainTex"), Flt("_Cutoff", 0.5f)}, RenderQueue::AlphaTest},
        {"Unlit/Additive", {Tex("_MainTex"), Col("_Color")}, T},
        {"Camera/Background", {Tex("_MainTex")}, RenderQueue::Background},
        {"Unlit/Mesh Texture", {Tex("_MainTex")}, RenderQueue::Geometry},
        // A selectable item's outline: a band of `_OutlineWidth` pixels (of a view 720 high) around
        // the silhouette of the renderers drawn with it, breathing `_PulseSpeed` times a second.
        {"Outline/Silhouette",
         {Col("_OutlineColor", Vec4(1, 0.85f, 0.3f, 1)), Flt("_OutlineWidth", 4), Flt("_PulseSpeed", 0)},
         T - 10,
         "_OutlineColor"},
        {"Hidden/Contact Shadow",
         {Col("_Color", Vec4(0, 0, 0, 0.45f)), Flt("_Softness", 1.5f)},
         RenderQueue::GeometryLast + 1},
        {"Hidden/Outline Mask", {}, T},
        // The original engine's particle shaders, which meshes may draw with too.
        {"Particles/Alpha Blended", {Col("_TintColor"), Tex("_MainTex")}, T, "_TintColor"},
        {"Particles/Additive", {Col("_TintColor"), Tex("_MainTex")}, T, "_TintColor"},
        {"Legacy Shaders/Particles/Alpha Blended", {Col("_TintColor"), Tex("_MainTex")}, T, "_TintColor"},
        {"Legacy Shaders/Particles/Additive", {Col("_TintColor"), Tex("_MainTex")}, T, "_TintColor"},
        {"Mobile/Particles/Alpha Blended", {Col("_TintColor"), Tex("_MainTex")}, T, "_TintColor"},
        {"Mobile/Particles/Additive", {Col("_TintColor"), Tex("_MainTex")}, T, "_TintColor"},
        {"Hidden/InternalErrorShader", {}},
    };
}

// The std::less<> comparator lets Find search with a string_view without building a std::string.
std::map<std::string, std::unique_ptr<Shader>, std::less<>>& Registry() {
    // Never destroyed: materials held by other statics may still name their shader at exit.
    static auto* registry = [] {
        auto* r = new std::map<std::string, std::unique_ptr<Shader>, std::less<>>();
        // The temporary list lives until the loop ends, so its entries can be moved from.
        for (auto& d : BuiltIns()) {
            // Copied out first because the right side of the assignment is evaluated before the
            // key, and by then the move would have emptied d.name.
            auto name = d.name;
            (*r)[name] = std::make_unique<Shader>(std::move(d));
        }
        return r;
    }();
    return *registry;
}

}  // namespace

// The base is initialised before desc_, so the name is copied while `desc` is still whole.
Shader::Shader(ShaderDesc desc) : Object(desc.name), desc_(std::move(desc)) {}

Shader* Shader::Find(std::string_view name) {
    auto& r = Registry();
    auto it = r.find(name);
    // An unknown name gives null, with no fallback to the error shader; callers choose their own.
    return it == r.end() ? nullptr : it->second.get();
}

Shader* Shader::Register(ShaderDesc desc) {
    auto& r = Registry();
    // A known name, built-in ones included, has its declaration replaced whole, not merged:
    // properties missing from the new one are gone. ShaderProperty pointers obtained earlier
    // pointed into the old list and must be looked up again.
    auto it = r.find(desc.name);
    if (it != r.end()) {
        // Materials keep their pointer; only the declaration changes.
        it->second->desc_ = std::move(desc);
        return it->second.get();
    }
    // Kept apart from `desc` for the same reason as in Registry: the move happens before the map
    // key is read.
    auto name = desc.name;
    auto* s = (r[name] = std::make_unique<Shader>(std::move(desc))).get();
    return s;
}

// A linear search that returns the first match or null. The pointer leads into this shader's own
// list and holds until the shader is registered again.
const ShaderProperty* Shader::FindProperty(std::string_view name) const {
    for (auto& p : desc_.properties)
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace arbook
