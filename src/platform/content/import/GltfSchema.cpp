/*
 * Checks the types in a parsed glTF document against constant tables and throws ImportError at the
 * first fault. Each table lists the known properties of one kind of object and points to the
 * tables of objects nested in it. Check starts a Checker at the document's table; Object and Value
 * then call each other down the tree, extending the JSON path as they go. Apart from extensions,
 * properties that no table lists are passed over. Ranges are not looked at: an index is known to
 * be a non-negative integer, not to lead anywhere.
 */
#include "platform/content/import/GltfSchema.h"

#include <initializer_list>
#include <nlohmann/json.hpp>

#include "platform/content/import/ImportError.h"

namespace arbook {

namespace {

using nlohmann::json;

enum class Kind { Uint, Number, String, Bool, Any, UintArray, NumberArray, StringArray, Object, ObjectArray, UintMap };

struct Schema;

// One known property and the type it must have. An optional property may be absent, but once
// present its type counts, so an explicit null is refused for every kind but Any.
struct Field {
    const char* name;
    Kind kind;
    const Schema* schema = nullptr;  // for Object and ObjectArray
    bool required = false;
};

// The list refers to its fields without owning them. Brace-initialising a namespace constant keeps
// the array alive as long as the constant; a copy that outlives its original Schema would dangle.
struct Schema {
    std::initializer_list<Field> fields;
};

const char* KindName(Kind k) {
    switch (k) {
        case Kind::Uint: return "a non-negative integer";
        case Kind::Number: return "a number";
        case Kind::String: return "a string";
        case Kind::Bool: return "a boolean";
        case Kind::Any: return "a value";
        case Kind::UintArray: return "an array of non-negative integers";
        case Kind::NumberArray: return "an array of numbers";
        case Kind::StringArray: return "an array of strings";
        case Kind::Object: return "an object";
        case Kind::ObjectArray: return "an array of objects";
        case Kind::UintMap: return "an object of non-negative integers";
    }
    return "a value";
}

// Goes by how the number is stored: 3 passes, while -1 fails for its sign and 3.0 because it is
// held as floating point. The second test admits signed integers that are not negative, which json
// built in code can hold.
bool IsUint(const json& v) { return v.is_number_unsigned() || (v.is_number_integer() && v.get<long long>() >= 0); }

// A table must stand above those that take its address. As each points only upwards, no chain of
// tables loops, and the depth Object can reach is bounded whatever the document holds; the longest
// chain is document, material, pbrMetallicRoughness, texture info.
const Schema kTextureInfo{{{"index", Kind::Uint, nullptr, true}, {"texCoord", Kind::Uint}}};
const Schema kNormalTextureInfo{
    {{"index", Kind::Uint, nullptr, true}, {"texCoord", Kind::Uint}, {"scale", Kind::Number}}};
const Schema kOcclusionTextureInfo{
    {{"index", Kind::Uint, nullptr, true}, {"texCoord", Kind::Uint}, {"strength", Kind::Number}}};
const Schema kPbr{{{"baseColorFactor", Kind::NumberArray},
                   {"baseColorTexture", Kind::Object, &kTextureInfo},
                   {"metallicFactor", Kind::Number},
                   {"roughnessFactor", Kind::Number},
                   {"metallicRoughnessTexture", Kind::Object, &kTextureInfo}}};
const Schema kMaterial{{{"name", Kind::String},
                        {"pbrMetallicRoughness", Kind::Object, &kPbr},
                        {"normalTexture", Kind::Object, &kNormalTextureInfo},
                        {"occlusionTexture", Kind::Object, &kOcclusionTextureInfo},
                        {"emissiveTexture", Kind::Object, &kTextureInfo},
                        {"emissiveFactor", Kind::NumberArray},
                        {"alphaMode", Kind::String},
                        {"alphaCutoff", Kind::Number},
                        {"doubleSided", Kind::Bool}}};
// attributes is a map rather than an object with a table, so any attribute name is accepted as
// long as its value is a non-negative integer.
const Schema kPrimitive{{{"attributes", Kind::UintMap, nullptr, true},
                         {"indices", Kind::Uint},
                         {"material", Kind::Uint},
                         {"mode", Kind::Uint}}};
const Schema kMesh{{{"name", Kind::String},
                    {"primitives", Kind::ObjectArray, &kPrimitive, true},
                    {"weights", Kind::NumberArray}}};
const Schema kNode{{{"name", Kind::String},
                    {"children", Kind::UintArray},
                    {"mesh", Kind::Uint},
                    {"camera", Kind::Uint},
                    {"skin", Kind::Uint},
                    {"matrix", Kind::NumberArray},
                    {"translation", Kind::NumberArray},
                    {"rotation", Kind::NumberArray},
                    {"scale", Kind::NumberArray},
                    {"weights", Kind::NumberArray}}};
const Schema kScene{{{"name", Kind::String}, {"nodes", Kind::UintArray}}};
const Schema kAccessor{{{"name", Kind::String},
                        {"bufferView", Kind::Uint},
                        {"byteOffset", Kind::Uint},
                        {"componentType", Kind::Uint, nullptr, true},
                        {"normalized", Kind::Bool},
                        {"count", Kind::Uint, nullptr, true},
                        {"type", Kind::String, nullptr, true},
                        {"max", Kind::NumberArray},
                        {"min", Kind::NumberArray},
                        {"sparse", Kind::Object}}};
const Schema kBufferView{{{"name", Kind::String},
                          {"buffer", Kind::Uint, nullptr, true},
                          {"byteOffset", Kind::Uint},
                          {"byteLength", Kind::Uint, nullptr, true},
                          {"byteStride", Kind::Uint},
                          {"target", Kind::Uint}}};
const Schema kBuffer{{{"name", Kind::String}, {"uri", Kind::String}, {"byteLength", Kind::Uint, nullptr, true}}};
const Schema kTexture{{{"name", Kind::String}, {"sampler", Kind::Uint}, {"source", Kind::Uint}}};
const Schema kImage{{{"name", Kind::String}, {"uri", Kind::String}, {"mimeType", Kind::String}, {"bufferView", Kind::Uint}}};
const Schema kSampler{{{"name", Kind::String},
                       {"magFilter", Kind::Uint},
                       {"minFilter", Kind::Uint},
                       {"wrapS", Kind::Uint},
                       {"wrapT", Kind::Uint}}};
const Schema kAsset{{{"version", Kind::String, nullptr, true},
                     {"minVersion", Kind::String},
                     {"generator", Kind::String},
                     {"copyright", Kind::String}}};
const Schema kDocument{{{"asset", Kind::Object, &kAsset, true},
                        {"scene", Kind::Uint},
                        {"scenes", Kind::ObjectArray, &kScene},
                        {"nodes", Kind::ObjectArray, &kNode},
                        {"meshes", Kind::ObjectArray, &kMesh},
                        {"accessors", Kind::ObjectArray, &kAccessor},
                        {"bufferViews", Kind::ObjectArray, &kBufferView},
                        {"buffers", Kind::ObjectArray, &kBuffer},
                        {"materials", Kind::ObjectArray, &kMaterial},
                        {"textures", Kind::ObjectArray, &kTexture},
                        {"images", Kind::ObjectArray, &kImage},
                        {"samplers", Kind::ObjectArray, &kSampler},
                        {"cameras", Kind::ObjectArray},
                        {"skins", Kind::ObjectArray},
                        {"animations", Kind::ObjectArray},
                        {"extensionsUsed", Kind::StringArray},
                        {"extensionsRequired", Kind::StringArray}}};

class Checker {
public:
    explicit Checker(const std::string& file) : file_(file) {}

    // path is empty for the document itself and grows by a slash and a key or array index at each
    // level, as in /meshes/0/primitives/2/mode.
    void Object(const json& v, const Schema* schema, const std::string& path) {
        if (!v.is_object()) Fail(path, "must be an object");
        // Done before the table is consulted, so that objects without one have their extensions
        // checked too. Each extension must be an object, but what it holds is left alone.
        if (auto ext = v.find("extensions"); ext != v.end()) {
            if (!ext->is_object()) Fail(path + "/extensions", "must be an object");
            for (auto& [name, value] : ext->items())
                if (!value.is_object()) Fail(path + "/extensions/" + name, "must be an object");
        }
        // No table, as for cameras, skins, animations and sparse: being an object is enough.
        if (!schema) return;
        // Wrong values first: they say more about the fault than a missing one does.
        for (const Field& f : schema->fields)
            if (auto it = v.find(f.name); it != v.end()) Value(*it, f, path + "/" + f.name);
        for (const Field& f : schema->fields)
            if (f.required && !v.contains(f.name)) Fail(path + "/" + f.name, "is missing");
    }

private:
    void Value(const json& v, const Field& f, const std::string& at) {
        auto expect = [&](bool ok) {
            if (!ok) Fail(at, std::string("must be ") + KindName(f.kind));
        };
        auto each = [&](auto&& pred) {
            // Needed before the loop: json iterates over a lone number as if it were a list of
            // one, so 5 would otherwise pass as an array. An empty array passes, and a bad element
            // is reported under the path of the whole array.
            expect(v.is_array());
            for (auto& e : v) expect(pred(e));
        };
        switch (f.kind) {
            case Kind::Uint: expect(IsUint(v)); break;
            case Kind::Number: expect(v.is_number()); break;
            case Kind::String: expect(v.is_string()); break;
            case Kind::Bool: expect(v.is_boolean()); break;
            case Kind::Any: break;
            case Kind::UintArray: each(IsUint); break;
            case Kind::NumberArray: each([](const json& e) { return e.is_number(); }); break;
            case Kind::StringArray: each([](const json& e) { return e.is_string(); }); break;
            case Kind::Object: Object(v, f.schema, at); break;
            case Kind::UintMap:
                expect(v.is_object());
                for (auto& [k, e] : v.items()) expect(IsUint(e));
                break;
            case Kind::ObjectArray:
                // Must come first, since size() is 1 for a lone number and indexing it would throw
                // the json library's own error instead of an ImportError. Faults inside an element
                // carry its index.
                expect(v.is_array());
                for (size_t i = 0; i < v.size(); ++i) Object(v[i], f.schema, at + "/" + std::to_string(i));
                break;
        }
    }

    // The text reads like "/nodes/2/mesh must be a non-negative integer", and ImportError puts the
    // file name in front.
    [[noreturn]] void Fail(const std::string& path, const std::string& what) {
        throw ImportError(file_, (path.empty() ? std::string("the document") : path) + " " + what);
    }

    // Held by reference, so the string must outlive the Checker.
    const std::string& file_;
};

}  // namespace

void GltfSchema::Check(const nlohmann::json& document, const std::string& file) {
    Checker(file).Object(document, &kDocument, "");
}

}  // namespace arbook
