#include "platform/content/import/GltfImporter.h"

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <iterator>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "platform/content/import/GltfSchema.h"
#include "platform/content/import/ImageImporter.h"
#include "platform/content/import/ImportError.h"

namespace arbook {

namespace {

namespace fs = std::filesystem;

// Extensions a model may require that this importer honours.
const std::unordered_set<std::string> kSupportedRequired = {"KHR_materials_unlit"};

struct ImageContext {
    std::string file;
    std::string error;
};

bool DecodeImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void* user) {
    auto* ctx = static_cast<ImageContext*>(user);
    const std::string what = "image " + std::to_string(index) + (image->uri.empty() ? "" : " (" + image->uri + ")");
    try {
        ImportedImage img = ImageImporter::Decode({bytes, static_cast<size_t>(size)}, what);
        image->width = img.width;
        image->height = img.height;
        image->component = 4;
        image->bits = 8;
        image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
        image->image = std::move(img.rgba);
        return true;
    } catch (const ImportError& e) {
        ctx->error = e.what();
        if (err) *err += ctx->error;
        return false;
    }
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ImportError(path, "cannot be opened");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsGlb(const std::vector<uint8_t>& bytes) { return bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0; }

uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The JSON chunk of a binary glTF, checked against the container's own lengths.
std::string GlbJson(const std::vector<uint8_t>& b, const std::string& file) {
    if (b.size() < 20) throw ImportError(file, "is a binary glTF shorter than its 20-byte header");
    if (ReadU32(b, 4) != 2) throw ImportError(file, "is a binary glTF of version " + std::to_string(ReadU32(b, 4)) + ", not 2");
    if (ReadU32(b, 8) > b.size()) throw ImportError(file, "is a truncated binary glTF (header length past the end of the file)");
    const uint32_t len = ReadU32(b, 12);
    if (ReadU32(b, 16) != 0x4E4F534Au) throw ImportError(file, "is a binary glTF whose first chunk is not JSON");
    if (len > b.size() - 20) throw ImportError(file, "is a truncated binary glTF (JSON chunk past the end of the file)");
    return {reinterpret_cast<const char*>(b.data() + 20), len};
}

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// Mirrors X: glTF is right-handed with +Z forward and -X right; the engine is left-handed with
// +Z forward and +X right.
Vec3 Mirror(const Vec3& v) { return {-v.x, v.y, v.z}; }
Quaternion Mirror(const Quaternion& q) { return Quaternion(q.w, q.x, -q.y, -q.z); }

class Builder {
public:
    Builder(const tinygltf::Model& g, const std::string& file) : g_(g), file_(file) {}

    ImportedModel Build() {
        ImportedModel m;
        m.source = file_;
        CheckHierarchy();
        for (size_t i = 0; i < g_.images.size(); ++i) m.images.push_back(Image(static_cast<int>(i)));
        for (size_t i = 0; i < g_.materials.size(); ++i) m.materials.push_back(Material(static_cast<int>(i)));
        for (size_t i = 0; i < g_.meshes.size(); ++i) m.meshes.push_back(Mesh(static_cast<int>(i)));
        for (size_t i = 0; i < g_.nodes.size(); ++i) m.nodes.push_back(Node(static_cast<int>(i)));
        m.roots = Roots();
        return m;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { throw ImportError(file_, what); }

    void Index(int i, size_t count, const std::string& what) const {
        if (i < 0 || static_cast<size_t>(i) >= count)
            Fail(what + " refers to " + std::to_string(i) + ", but there are only " + std::to_string(count));
    }

    // Every node has at most one parent and no node is its own ancestor.
    void CheckHierarchy() {
        const size_t n = g_.nodes.size();
        parent_.assign(n, -1);
        for (size_t i = 0; i < n; ++i)
            for (int c : g_.nodes[i].children) {
                Index(c, n, "node " + std::to_string(i) + " child");
                if (c == static_cast<int>(i)) Fail("node " + std::to_string(i) + " is its own child");
                if (parent_[c] >= 0)
                    Fail("node " + std::to_string(c) + " has two parents (" + std::to_string(parent_[c]) + " and " +
                         std::to_string(i) + ")");
                parent_[c] = static_cast<int>(i);
            }
        for (size_t i = 0; i < n; ++i) {
            size_t steps = 0;
            for (int p = parent_[i]; p >= 0; p = parent_[p])
                if (++steps > n) Fail("the node hierarchy is recursive (node " + std::to_string(i) + " is its own ancestor)");
        }
    }

    std::vector<int> Roots() const {
        std::vector<int> roots;
        if (!g_.scenes.empty()) {
            int s = g_.defaultScene >= 0 ? g_.defaultScene : 0;
            Index(s, g_.scenes.size(), "the default scene");
            for (int r : g_.scenes[s].nodes) {
                Index(r, g_.nodes.size(), "scene " + std::to_string(s) + " node");
                if (parent_[r] >= 0) Fail("scene " + std::to_string(s) + " lists node " + std::to_string(r) + ", which is not a root");
                roots.push_back(r);
            }
        } else {
            for (size_t i = 0; i < g_.nodes.size(); ++i)
                if (parent_[i] < 0) roots.push_back(static_cast<int>(i));
        }
        return roots;
    }

    ImportedImage Image(int i) const {
        const auto& src = g_.images[i];
        ImportedImage img;
        img.name = !src.name.empty() ? src.name : !src.uri.empty() && src.uri.rfind("data:", 0) != 0 ? src.uri : "image " + std::to_string(i);
        if (src.image.empty() || src.width <= 0 || src.height <= 0)
            Fail("image " + std::to_string(i) + (src.uri.empty() ? "" : " (" + src.uri + ")") + " could not be loaded");
        img.width = src.width;
        img.height = src.height;
        img.rgba = src.image;
        return img;
    }

    ImportedMaterial Material(int i) const {
        const auto& src = g_.materials[i];
        ImportedMaterial m;
        m.name = src.name.empty() ? "material " + std::to_string(i) : src.name;
        const auto& f = src.pbrMetallicRoughness.baseColorFactor;
        if (f.size() != 4) Fail("material " + std::to_string(i) + " baseColorFactor has " + std::to_string(f.size()) + " values, not 4");
        m.baseColor = Color(f[0], f[1], f[2], f[3]);
        if (!std::isfinite(m.baseColor.x + m.baseColor.y + m.baseColor.z + m.baseColor.w))
            Fail("material " + std::to_string(i) + " baseColorFactor is not finite");
        if (int t = src.pbrMetallicRoughness.baseColorTexture.index; t >= 0) {
            Index(t, g_.textures.size(), "material " + std::to_string(i) + " baseColorTexture");
            int s = g_.textures[t].source;
            if (s < 0) Fail("texture " + std::to_string(t) + " has no image");
            Index(s, g_.images.size(), "texture " + std::to_string(t) + " source");
            if (src.pbrMetallicRoughness.baseColorTexture.texCoord != 0)
                Fail("material " + std::to_string(i) + " samples texture coordinate set " +
                     std::to_string(src.pbrMetallicRoughness.baseColorTexture.texCoord) + "; only set 0 is supported");
            m.baseColorTexture = s;
        }
        if (src.alphaMode == "MASK") m.alphaMode = ImportedAlphaMode::Mask;
        else if (src.alphaMode == "BLEND") m.alphaMode = ImportedAlphaMode::Blend;
        else if (src.alphaMode != "OPAQUE" && !src.alphaMode.empty())
            Fail("material " + std::to_string(i) + " alphaMode \"" + src.alphaMode + "\" is not OPAQUE, MASK or BLEND");
        m.alphaCutoff = static_cast<float>(src.alphaCutoff);
        m.doubleSided = src.doubleSided;
        m.unlit = src.extensions.count("KHR_materials_unlit") > 0;
        return m;
    }

    // Reads `count` elements of `comps` floats each from an accessor, converting normalised
    // integers; checks the accessor lies inside its buffer view and buffer.
    std::vector<float> ReadFloats(int a, int comps, const std::string& what) const {
        Index(a, g_.accessors.size(), what + " accessor");
        const auto& acc = g_.accessors[a];
        const int type = tinygltf::GetNumComponentsInType(acc.type);
        if (type != comps)
            Fail(what + " (accessor " + std::to_string(a) + ") has " + std::to_string(type) + " components, expected " +
                 std::to_string(comps));
        if (acc.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT && !acc.normalized)
            Fail(what + " (accessor " + std::to_string(a) + ") is neither float nor normalised");
        std::vector<float> out(acc.count * comps, 0.0f);
        if (acc.bufferView < 0) return out;  // all zeros, as glTF defines it
        const uint8_t* base = Span(acc, comps, what, a);
        const int cs = tinygltf::GetComponentSizeInBytes(acc.componentType);
        const size_t stride = Stride(acc, comps);
        for (size_t e = 0; e < acc.count; ++e)
            for (int c = 0; c < comps; ++c) {
                const uint8_t* p = base + e * stride + c * cs;
                float v = 0;
                switch (acc.componentType) {
                    case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, p, 4); break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = *p / 255.0f; break;
                    case TINYGLTF_COMPONENT_TYPE_BYTE: v = std::max(static_cast<int8_t>(*p) / 127.0f, -1.0f); break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t s; std::memcpy(&s, p, 2); v = s / 65535.0f; break; }
                    case TINYGLTF_COMPONENT_TYPE_SHORT: { int16_t s; std::memcpy(&s, p, 2); v = std::max(s / 32767.0f, -1.0f); break; }
                    default: Fail(what + " (accessor " + std::to_string(a) + ") has an unsupported component type");
                }
                if (!std::isfinite(v)) Fail(what + " (accessor " + std::to_string(a) + ") holds a value that is not finite");
                out[e * comps + c] = v;
            }
        return out;
    }

    std::vector<uint32_t> ReadIndices(int a, const std::string& what) const {
        Index(a, g_.accessors.size(), what + " accessor");
        const auto& acc = g_.accessors[a];
        if (acc.type != TINYGLTF_TYPE_SCALAR) Fail(what + " (accessor " + std::to_string(a) + ") is not scalar");
        const int cs = acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
                       : acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                       : acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT   ? 4
                                                                                     : 0;
        if (!cs) Fail(what + " (accessor " + std::to_string(a) + ") is not of an unsigned integer type");
        if (acc.bufferView < 0) Fail(what + " (accessor " + std::to_string(a) + ") has no buffer view");
        const uint8_t* base = Span(acc, 1, what, a);
        const size_t stride = Stride(acc, 1);
        std::vector<uint32_t> out(acc.count);
        for (size_t e = 0; e < acc.count; ++e) {
            const uint8_t* p = base + e * stride;
            uint32_t v = 0;
            std::memcpy(&v, p, cs);  // little-endian host
            out[e] = v;
        }
        return out;
    }

    size_t Stride(const tinygltf::Accessor& acc, int comps) const {
        const auto& view = g_.bufferViews[acc.bufferView];
        return view.byteStride ? view.byteStride : tinygltf::GetComponentSizeInBytes(acc.componentType) * comps;
    }

    const uint8_t* Span(const tinygltf::Accessor& acc, int comps, const std::string& what, int a) const {
        Index(acc.bufferView, g_.bufferViews.size(), what + " (accessor " + std::to_string(a) + ") bufferView");
        if (acc.sparse.isSparse) Fail(what + " (accessor " + std::to_string(a) + ") is sparse, which is not supported");
        const auto& view = g_.bufferViews[acc.bufferView];
        Index(view.buffer, g_.buffers.size(), "bufferView " + std::to_string(acc.bufferView) + " buffer");
        const auto& buf = g_.buffers[view.buffer];
        if (view.byteOffset + view.byteLength > buf.data.size())
            Fail("bufferView " + std::to_string(acc.bufferView) + " reaches past the end of buffer " + std::to_string(view.buffer));
        const size_t elem = tinygltf::GetComponentSizeInBytes(acc.componentType) * comps;
        const size_t need = acc.count == 0 ? 0 : acc.byteOffset + Stride(acc, comps) * (acc.count - 1) + elem;
        if (need > view.byteLength)
            Fail(what + " (accessor " + std::to_string(a) + ") reaches past the end of bufferView " + std::to_string(acc.bufferView));
        return buf.data.data() + view.byteOffset + acc.byteOffset;
    }

    ImportedMesh Mesh(int mi) {
        const auto& src = g_.meshes[mi];
        ImportedMesh mesh;
        mesh.name = src.name.empty() ? "mesh " + std::to_string(mi) : src.name;
        for (size_t pi = 0; pi < src.primitives.size(); ++pi) {
            const auto& prim = src.primitives[pi];
            const std::string what = "mesh " + std::to_string(mi) + " primitive " + std::to_string(pi);
            auto pos = prim.attributes.find("POSITION");
            if (pos == prim.attributes.end()) Fail(what + " has no POSITION");
            std::vector<float> p = ReadFloats(pos->second, 3, what + " POSITION");
            const size_t count = p.size() / 3;
            std::vector<float> n, uv;
            if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end()) {
                n = ReadFloats(it->second, 3, what + " NORMAL");
                if (n.size() / 3 != count) Fail(what + " NORMAL count differs from POSITION count");
            }
            if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end()) {
                uv = ReadFloats(it->second, 2, what + " TEXCOORD_0");
                if (uv.size() / 2 != count) Fail(what + " TEXCOORD_0 count differs from POSITION count");
            }
            std::vector<uint32_t> idx;
            if (prim.indices >= 0) {
                idx = ReadIndices(prim.indices, what + " indices");
                for (size_t k = 0; k < idx.size(); ++k)
                    if (idx[k] >= count)
                        Fail(what + " index " + std::to_string(k) + " is " + std::to_string(idx[k]) + ", but there are only " +
                             std::to_string(count) + " vertices");
            } else {
                idx.resize(count);
                for (size_t k = 0; k < count; ++k) idx[k] = static_cast<uint32_t>(k);
            }
            idx = Triangles(std::move(idx), prim.mode, what);
            if (prim.material >= 0) Index(prim.material, g_.materials.size(), what + " material");

            const uint32_t first = static_cast<uint32_t>(mesh.positions.size());
            for (size_t v = 0; v < count; ++v) {
                mesh.positions.push_back(Mirror(Vec3(p[v * 3], p[v * 3 + 1], p[v * 3 + 2])));
                mesh.normals.push_back(n.empty() ? Vec3(0) : Mirror(Vec3(n[v * 3], n[v * 3 + 1], n[v * 3 + 2])));
                // glTF's V runs down the image; the engine's runs up.
                mesh.uvs.push_back(uv.empty() ? Vec2(0) : Vec2(uv[v * 2], 1.0f - uv[v * 2 + 1]));
            }
            ImportedSubMesh sub;
            sub.material = prim.material;
            sub.indices.reserve(idx.size());
            // glTF's front faces wind counter-clockwise; mirrored they still appear
            // counter-clockwise on screen, and the engine's front faces are clockwise.
            for (size_t t = 0; t + 2 < idx.size(); t += 3) {
                sub.indices.push_back(first + idx[t]);
                sub.indices.push_back(first + idx[t + 2]);
                sub.indices.push_back(first + idx[t + 1]);
            }
            if (n.empty()) SmoothNormals(mesh, first, sub.indices);
            mesh.subMeshes.push_back(std::move(sub));
        }
        return mesh;
    }

    std::vector<uint32_t> Triangles(std::vector<uint32_t> idx, int mode, const std::string& what) const {
        switch (mode) {
            case TINYGLTF_MODE_TRIANGLES:
            case -1:
                if (idx.size() % 3) Fail(what + " has " + std::to_string(idx.size()) + " indices, not a multiple of 3");
                return idx;
            case TINYGLTF_MODE_TRIANGLE_STRIP: {
                std::vector<uint32_t> out;
                for (size_t i = 2; i < idx.size(); ++i) {
                    if (i % 2) out.insert(out.end(), {idx[i - 1], idx[i - 2], idx[i]});
                    else out.insert(out.end(), {idx[i - 2], idx[i - 1], idx[i]});
                }
                return out;
            }
            case TINYGLTF_MODE_TRIANGLE_FAN: {
                std::vector<uint32_t> out;
                for (size_t i = 2; i < idx.size(); ++i) out.insert(out.end(), {idx[0], idx[i - 1], idx[i]});
                return out;
            }
            default: Fail(what + " draws points or lines (mode " + std::to_string(mode) + "); only triangles are supported");
        }
    }

    // glTF leaves normals to the reader when a primitive has none.
    static void SmoothNormals(ImportedMesh& mesh, uint32_t first, const std::vector<uint32_t>& tris) {
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            const Vec3 a = mesh.positions[tris[t]], b = mesh.positions[tris[t + 1]], c = mesh.positions[tris[t + 2]];
            // Clockwise front faces in a left-handed frame: (b - a) x (c - a) points out.
            const Vec3 fn = glm::cross(b - a, c - a);
            for (int k = 0; k < 3; ++k) mesh.normals[tris[t + k]] += fn;
        }
        for (size_t v = first; v < mesh.normals.size(); ++v) {
            float len = glm::length(mesh.normals[v]);
            mesh.normals[v] = len > 0 ? mesh.normals[v] / len : Vec3(0, 1, 0);
        }
    }

    ImportedNode Node(int i) const {
        const auto& src = g_.nodes[i];
        const std::string what = "node " + std::to_string(i);
        ImportedNode node;
        node.name = src.name.empty() ? what : src.name;
        node.children = src.children;
        if (src.mesh >= 0) {
            Index(src.mesh, g_.meshes.size(), what + " mesh");
            node.mesh = src.mesh;
        }
        auto finite = [&](const std::vector<double>& v, size_t n, const char* name) {
            if (v.empty()) return false;
            if (v.size() != n) Fail(what + " " + name + " has " + std::to_string(v.size()) + " values, not " + std::to_string(n));
            for (double d : v)
                if (!std::isfinite(d)) Fail(what + " " + name + " holds a value that is not finite");
            return true;
        };
        if (finite(src.matrix, 16, "matrix")) {
            Mat4 m = glm::make_mat4(std::vector<float>(src.matrix.begin(), src.matrix.end()).data());
            const Mat4 s = glm::scale(Mat4(1), Vec3(-1, 1, 1));
            m = s * m * s;
            Vec3 skew;
            Vec4 persp;
            if (!glm::decompose(m, node.localScale, node.localRotation, node.localPosition, skew, persp))
                Fail(what + " matrix cannot be decomposed into translation, rotation and scale");
            node.localRotation = glm::normalize(node.localRotation);
        } else {
            if (finite(src.translation, 3, "translation"))
                node.localPosition = Mirror(Vec3(src.translation[0], src.translation[1], src.translation[2]));
            if (finite(src.rotation, 4, "rotation")) {
                Quaternion q(static_cast<float>(src.rotation[3]), static_cast<float>(src.rotation[0]),
                             static_cast<float>(src.rotation[1]), static_cast<float>(src.rotation[2]));
                if (glm::length(q) < 1e-6f) Fail(what + " rotation is a zero quaternion");
                node.localRotation = Mirror(glm::normalize(q));
            }
            if (finite(src.scale, 3, "scale")) node.localScale = Vec3(src.scale[0], src.scale[1], src.scale[2]);
        }
        return node;
    }

    const tinygltf::Model& g_;
    const std::string& file_;
    std::vector<int> parent_;
};

}  // namespace

ImportedModel GltfImporter::Load(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFile(path);
    if (bytes.empty()) throw ImportError(path, "is empty");
    const bool glb = IsGlb(bytes);
    const std::string text = glb ? GlbJson(bytes, path) : std::string(bytes.begin(), bytes.end());

    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw ImportError(path, "is not valid JSON");
    GltfSchema::Check(doc, path);
    const std::string version = doc["asset"]["version"];
    if (version.rfind("2.", 0) != 0) throw ImportError(path, "is glTF version " + version + ", not 2.x");
    if (auto req = doc.find("extensionsRequired"); req != doc.end())
        for (const auto& e : *req)
            if (!kSupportedRequired.count(e.get<std::string>()))
                throw ImportError(path, "requires the unsupported extension " + e.get<std::string>());

    tinygltf::TinyGLTF loader;
    ImageContext images{path, {}};
    loader.SetImageLoader(DecodeImage, &images);
    tinygltf::Model model;
    std::string err, warn;
    const std::string baseDir = fs::path(path).parent_path().string();
    const bool ok = glb ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), baseDir)
                        : loader.LoadASCIIFromString(&model, &err, &warn, text.data(), static_cast<unsigned>(text.size()), baseDir);
    if (!images.error.empty()) throw ImportError(path, images.error);
    if (!ok || !err.empty()) {
        err = Trim(err);
        const std::string missing = "File not found : ";
        if (err.rfind(missing, 0) == 0) err = "refers to " + err.substr(missing.size()) + ", which does not exist";
        throw ImportError(path, err.empty() ? "cannot be parsed as glTF" : err);
    }
    return Builder(model, path).Build();
}

}  // namespace arbook
