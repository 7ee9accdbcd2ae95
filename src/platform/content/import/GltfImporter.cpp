/*
 * Reads a text or binary glTF file into an ImportedModel in the engine's frame. Load checks the
 * container, JSON, schema, version and required extensions, then lets tinygltf parse the model,
 * with images decoded through DecodeImage. Builder converts the parsed model, checking the indices
 * and byte ranges it follows; its steps depend on order, as skins and animations look up nodes and
 * meshes converted before them. X is mirrored throughout, which also affects rotations, matrices,
 * tangents and triangle winding. Content that cannot be used raises ImportError, while lesser
 * trouble is collected as warnings in the result.
 */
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

// Handed to DecodeImage as its user pointer. `error` carries a decode failure around tinygltf, so
// Load can report that text by itself.
struct ImageContext {
    std::string file;
    std::string error;
};

// Called by tinygltf for image bytes, whose callback type fixes the parameters. An ImportError is
// turned into a false return here, so that it does not unwind through the parser.
bool DecodeImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void* user) {
    auto* ctx = static_cast<ImageContext*>(user);
    const std::string what = "image " + std::to_string(index) + (image->uri.empty() ? "" : " (" + image->uri + ")");
    try {
        ImportedImage img = ImageImporter::Decode({bytes, static_cast<size_t>(size)}, what);
        image->width = img.width;
        image->height = img.height;
        // Describes the decoded buffer as four channels of 8 bits, whatever the source had: a 2 x
        // 2 image takes 2 * 2 * 4 = 16 bytes. Builder copies those bytes as they are.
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
    // Binary mode keeps the bytes exactly as stored; the offsets in a binary glTF count raw bytes,
    // so newline translation would shift them.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ImportError(path, "cannot be opened");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The content decides, not the file extension. The size test comes first so that a file under four
// bytes is not read past its end.
bool IsGlb(const std::vector<uint8_t>& bytes) { return bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0; }

// The copy avoids an unaligned read. There is no bounds check here: the caller must have made sure
// that four bytes exist at `at`. The value comes out right on a little-endian host.
uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The JSON chunk of a binary glTF, checked against the container's own lengths.
std::string GlbJson(const std::vector<uint8_t>& b, const std::string& file) {
    // 12 bytes of file header and 8 of chunk header. This test must stay first, as the reads below
    // reach up to byte 19.
    if (b.size() < 20) throw ImportError(file, "is a binary glTF shorter than its 20-byte header");
    if (ReadU32(b, 4) != 2) throw ImportError(file, "is a binary glTF of version " + std::to_string(ReadU32(b, 4)) + ", not 2");
    if (ReadU32(b, 8) > b.size()) throw ImportError(file, "is a truncated binary glTF (header length past the end of the file)");
    const uint32_t len = ReadU32(b, 12);
    // The chunk type is the four letters "JSON" read as a little-endian number: 4A 53 4F 4E
    // becomes 0x4E4F534A.
    if (ReadU32(b, 16) != 0x4E4F534Au) throw ImportError(file, "is a binary glTF whose first chunk is not JSON");
    // Subtracting from the size, known to be at least 20, avoids a sum that could wrap for a huge
    // length. A 100-byte file allows a chunk of up to 80 bytes.
    if (len > b.size() - 20) throw ImportError(file, "is a truncated binary glTF (JSON chunk past the end of the file)");
    return {reinterpret_cast<const char*>(b.data() + 20), len};
}

// Cuts the end only; Load then compares the start of the text with a known prefix.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// Mirrors X: glTF is right-handed with +Z forward and -X right; the engine is left-handed with
// +Z forward and +X right.
Vec3 Mirror(const Vec3& v) { return {-v.x, v.y, v.z}; }
// Mirroring X keeps a turn about X and reverses turns about Y and Z. In w, x, y, z order, a
// quarter turn about Y, (0.707, 0, 0.707, 0), becomes (0.707, 0, -0.707, 0).
Quaternion Mirror(const Quaternion& q) { return Quaternion(q.w, q.x, -q.y, -q.z); }

// Converts one parsed model. It keeps references to the model and the file name, so both must
// outlive it, and Build moves the collected warnings out, so a builder serves a single call.
class Builder {
public:
    Builder(const tinygltf::Model& g, const std::string& file) : g_(g), file_(file) {}

    ImportedModel Build() {
        ImportedModel m;
        m.source = file_;
        // Comes first because it fills `parent_`, which Roots reads, and because Node copies child
        // lists without checking them again.
        CheckHierarchy();
        for (size_t i = 0; i < g_.images.size(); ++i) m.images.push_back(Image(static_cast<int>(i)));
        for (size_t i = 0; i < g_.materials.size(); ++i) m.materials.push_back(Material(static_cast<int>(i)));
        for (size_t i = 0; i < g_.meshes.size(); ++i) m.meshes.push_back(Mesh(static_cast<int>(i)));
        for (size_t i = 0; i < g_.nodes.size(); ++i) m.nodes.push_back(Node(static_cast<int>(i)));
        m.roots = Roots();
        // Skins check their joints against the converted nodes, so the nodes must be complete by
        // now.
        for (size_t i = 0; i < g_.skins.size(); ++i) m.skins.push_back(Skin(static_cast<int>(i), m));
        // Needs meshes, nodes and skins together, so it runs after all three.
        CheckSkinnedNodes(m);
        for (size_t i = 0; i < g_.animations.size(); ++i)
            m.animations.push_back(Animation(static_cast<int>(i), m));
        // Moved last, as meshes, materials, the skin check and animations may each add warnings.
        m.warnings = std::move(warnings_);
        return m;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { throw ImportError(file_, what); }

    // Negative numbers fail too, so a caller with an optional index, where -1 means absent, must
    // test for that before calling. With a count of 3, indices 0 to 2 pass.
    void Index(int i, size_t count, const std::string& what) const {
        if (i < 0 || static_cast<size_t>(i) >= count)
            Fail(what + " refers to " + std::to_string(i) + ", but there are only " + std::to_string(count));
    }

    // Every node has at most one parent and no node is its own ancestor.
    void CheckHierarchy() {
        const size_t n = g_.nodes.size();
        // -1 marks a node without a parent, which is what Roots looks for.
        parent_.assign(n, -1);
        for (size_t i = 0; i < n; ++i)
            for (int c : g_.nodes[i].children) {
                Index(c, n, "node " + std::to_string(i) + " child");
                if (c == static_cast<int>(i)) Fail("node " + std::to_string(i) + " is its own child");
                // Also catches a node listed twice by the same parent, as the first listing has
                // already set its entry.
                if (parent_[c] >= 0)
                    Fail("node " + std::to_string(c) + " has two parents (" + std::to_string(parent_[c]) + " and " +
                         std::to_string(i) + ")");
                parent_[c] = static_cast<int>(i);
            }
        // With one parent per node, the walk upwards has a single path, and one without a loop
        // takes fewer than n steps. For two nodes that are each other's child, the third step
        // exceeds 2 and fails instead of circling for ever.
        for (size_t i = 0; i < n; ++i) {
            size_t steps = 0;
            for (int p = parent_[i]; p >= 0; p = parent_[p])
                if (++steps > n) Fail("the node hierarchy is recursive (node " + std::to_string(i) + " is its own ancestor)");
        }
    }

    std::vector<int> Roots() const {
        std::vector<int> roots;
        if (!g_.scenes.empty()) {
            // Without a named default the first scene is used; a file with no scenes takes its
            // parentless nodes as roots instead.
            int s = g_.defaultScene >= 0 ? g_.defaultScene : 0;
            Index(s, g_.scenes.size(), "the default scene");
            for (int r : g_.scenes[s].nodes) {
                Index(r, g_.nodes.size(), "scene " + std::to_string(s) + " node");
                // A child listed as a root would otherwise appear twice in the tree, once below
                // its parent and once at the top.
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
        // The name is the image's own, else its file reference, else its number. A "data:"
        // reference is passed over because it holds the image content itself, not a name.
        img.name = !src.name.empty() ? src.name : !src.uri.empty() && src.uri.rfind("data:", 0) != 0 ? src.uri : "image " + std::to_string(i);
        // An image can come through parsing without decoded pixels, so both pixels and size are
        // required before the copy.
        if (src.image.empty() || src.width <= 0 || src.height <= 0)
            Fail("image " + std::to_string(i) + (src.uri.empty() ? "" : " (" + src.uri + ")") + " could not be loaded");
        img.width = src.width;
        img.height = src.height;
        img.rgba = src.image;
        return img;
    }

    void Warn(const std::string& what) { warnings_.push_back(file_ + ": " + what); }

    float Factor(double v, int material, const char* what) const {
        if (!std::isfinite(v)) Fail("material " + std::to_string(material) + " " + what + " is not finite");
        return static_cast<float>(v);
    }

    // The image a material's texture shows; -1 without one. Only coordinate set 0 is drawn: the
    // base colour must use it, other maps on another set are left out with a warning.
    int TextureImage(int t, int texCoord, int material, const char* what, bool required) {
        // -1 is how an absent texture is stored, so it returns before the index check that would
        // reject it.
        if (t < 0) return -1;
        const std::string where = "material " + std::to_string(material) + " " + what;
        Index(t, g_.textures.size(), where);
        // Materials store image numbers, not texture numbers: two textures with the same source
        // both give that one image, in the order Build filled `images`.
        const int s = g_.textures[t].source;
        if (s < 0) Fail("texture " + std::to_string(t) + " has no image");
        Index(s, g_.images.size(), "texture " + std::to_string(t) + " source");
        if (texCoord != 0) {
            if (required)
                Fail("material " + std::to_string(material) + " samples texture coordinate set " +
                     std::to_string(texCoord) + "; only set 0 is supported");
            Warn(where + " uses texture coordinate set " + std::to_string(texCoord) +
                 "; only set 0 is drawn, so it is left out");
            return -1;
        }
        return s;
    }

    ImportedMaterial Material(int i) {
        const auto& src = g_.materials[i];
        ImportedMaterial m;
        m.name = src.name.empty() ? "material " + std::to_string(i) : src.name;
        const auto& f = src.pbrMetallicRoughness.baseColorFactor;
        if (f.size() != 4) Fail("material " + std::to_string(i) + " baseColorFactor has " + std::to_string(f.size()) + " values, not 4");
        m.baseColor = Color(f[0], f[1], f[2], f[3]);
        // One test covers four channels, since a NaN or infinity in any of them makes the sum not
        // finite.
        if (!std::isfinite(m.baseColor.x + m.baseColor.y + m.baseColor.z + m.baseColor.w))
            Fail("material " + std::to_string(i) + " baseColorFactor is not finite");
        m.baseColorTexture =
            TextureImage(src.pbrMetallicRoughness.baseColorTexture.index,
                         src.pbrMetallicRoughness.baseColorTexture.texCoord, i, "baseColorTexture", true);
        m.metallic = Factor(src.pbrMetallicRoughness.metallicFactor, i, "metallicFactor");
        m.roughness = Factor(src.pbrMetallicRoughness.roughnessFactor, i, "roughnessFactor");
        m.metallicRoughnessTexture = TextureImage(src.pbrMetallicRoughness.metallicRoughnessTexture.index,
                                                  src.pbrMetallicRoughness.metallicRoughnessTexture.texCoord,
                                                  i, "metallicRoughnessTexture", false);
        m.normalTexture =
            TextureImage(src.normalTexture.index, src.normalTexture.texCoord, i, "normalTexture", false);
        m.normalScale = static_cast<float>(src.normalTexture.scale);
        m.occlusionTexture = TextureImage(src.occlusionTexture.index, src.occlusionTexture.texCoord, i,
                                          "occlusionTexture", false);
        m.occlusionStrength = Factor(src.occlusionTexture.strength, i, "occlusionTexture strength");
        m.emissiveTexture = TextureImage(src.emissiveTexture.index, src.emissiveTexture.texCoord, i,
                                         "emissiveTexture", false);
        if (src.emissiveFactor.size() != 3)
            Fail("material " + std::to_string(i) + " emissiveFactor has " +
                 std::to_string(src.emissiveFactor.size()) + " values, not 3");
        m.emissive = Vec3(src.emissiveFactor[0], src.emissiveFactor[1], src.emissiveFactor[2]);
        if (!std::isfinite(m.emissive.x + m.emissive.y + m.emissive.z) || m.normalScale != m.normalScale)
            Fail("material " + std::to_string(i) + " has a factor that is not finite");
        // The strength scales the colour beyond the usual range of 0 to 1: (1, 0.5, 0) with
        // strength 4 gives (4, 2, 0). Without a numeric strength the factor stays as it is.
        if (auto it = src.extensions.find("KHR_materials_emissive_strength"); it != src.extensions.end()) {
            const auto& v = it->second.Get("emissiveStrength");
            if (v.IsNumber()) m.emissive *= static_cast<float>(v.GetNumberAsDouble());
        }
        // OPAQUE or an absent mode leaves the value ImportedMaterial starts with; unknown text
        // fails instead of being drawn in some guessed way.
        if (src.alphaMode == "MASK") m.alphaMode = ImportedAlphaMode::Mask;
        else if (src.alphaMode == "BLEND") m.alphaMode = ImportedAlphaMode::Blend;
        else if (src.alphaMode != "OPAQUE" && !src.alphaMode.empty())
            Fail("material " + std::to_string(i) + " alphaMode \"" + src.alphaMode + "\" is not OPAQUE, MASK or BLEND");
        m.alphaCutoff = static_cast<float>(src.alphaCutoff);
        m.doubleSided = src.doubleSided;
        // The extension's presence is the whole signal; its contents are not read.
        m.unlit = src.extensions.count("KHR_materials_unlit") > 0;
        return m;
    }

    // Reads `count` elements of `comps` floats each from an accessor, converting normalised
    // integers; checks the accessor lies inside its buffer view and buffer.
    std::vector<float> ReadFloats(int a, int comps, const std::string& what) const {
        Index(a, g_.accessors.size(), what + " accessor");
        const auto& acc = g_.accessors[a];
        const int type = tinygltf::GetNumComponentsInType(acc.type);
        // `comps` is what the caller will index by, so an accessor of another shape has to fail
        // here: positions ask for 3, tangents for 4, bind matrices for 16.
        if (type != comps)
            Fail(what + " (accessor " + std::to_string(a) + ") has " + std::to_string(type) + " components, expected " +
                 std::to_string(comps));
        // Plain integers have no defined scale as floats, so integer storage is accepted only with
        // the normalised flag.
        if (acc.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT && !acc.normalized)
            Fail(what + " (accessor " + std::to_string(a) + ") is neither float nor normalised");
        std::vector<float> out(acc.count * comps, 0.0f);
        const int cs = tinygltf::GetComponentSizeInBytes(acc.componentType);
        // Decodes one element at `p` into slot `e` of the result. The dense and the sparse pass
        // share it, so both get the same conversion and the same test for finite values.
        auto element = [&](const uint8_t* p, size_t e) {
            for (int c = 0; c < comps; ++c) {
                const uint8_t* q = p + c * cs;
                float v = 0;
                switch (acc.componentType) {
                    case TINYGLTF_COMPONENT_TYPE_FLOAT:
                        std::memcpy(&v, q, 4);
                        break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                        // Maps 0 to 255 onto 0 to 1, so 255 gives exactly 1 and 51 gives 0.2.
                        v = *q / 255.0f;
                        break;
                    case TINYGLTF_COMPONENT_TYPE_BYTE:
                        // Signed types have one value more below zero: -128 / 127 is about -1.008,
                        // which the clamp brings back to -1. Shorts are treated the same way
                        // below.
                        v = std::max(static_cast<int8_t>(*q) / 127.0f, -1.0f);
                        break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                        uint16_t s;
                        std::memcpy(&s, q, 2);
                        v = s / 65535.0f;
                        break;
                    }
                    case TINYGLTF_COMPONENT_TYPE_SHORT: {
                        int16_t s;
                        std::memcpy(&s, q, 2);
                        v = std::max(s / 32767.0f, -1.0f);
                        break;
                    }
                    default:
                        Fail(what + " (accessor " + std::to_string(a) +
                             ") has an unsupported component type");
                }
                if (!std::isfinite(v))
                    Fail(what + " (accessor " + std::to_string(a) + ") holds a value that is not finite");
                out[e * comps + c] = v;
            }
        };
        // Without a buffer view the values are zeros, as glTF defines it, unless sparse ones follow.
        if (acc.bufferView >= 0) {
            // Span has checked the range up to the last element, so the loop can step through it
            // without further tests.
            const uint8_t* base = Span(acc, comps, what, a);
            const size_t stride = Stride(acc, comps);
            for (size_t e = 0; e < acc.count; ++e) element(base + e * stride, e);
        }
        // Runs after the dense pass, because sparse values replace single elements of what is
        // already there.
        if (acc.sparse.isSparse) {
            const std::vector<uint32_t> at = SparseIndices(acc, what, a);
            const size_t elem = static_cast<size_t>(cs) * comps;
            // Sparse values are packed without a stride. For three floats an element is 12 bytes,
            // so value 2 starts at byte 24 and is written to element at[2].
            const uint8_t* values =
                ViewBytes(acc.sparse.values.bufferView, acc.sparse.values.byteOffset, elem * at.size(),
                          what + " (accessor " + std::to_string(a) + ") sparse values");
            for (size_t k = 0; k < at.size(); ++k) element(values + k * elem, at[k]);
        }
        return out;
    }

    // `length` bytes at `offset` in a buffer view, checked against the view and its buffer.
    const uint8_t* ViewBytes(int view, size_t offset, size_t length, const std::string& what) const {
        Index(view, g_.bufferViews.size(), what + " bufferView");
        const auto& v = g_.bufferViews[view];
        Index(v.buffer, g_.buffers.size(), "bufferView " + std::to_string(view) + " buffer");
        const auto& buf = g_.buffers[v.buffer];
        // Offsets and lengths come from the file's JSON, so they are measured against the bytes
        // really loaded before a pointer is formed.
        if (v.byteOffset + v.byteLength > buf.data.size())
            Fail("bufferView " + std::to_string(view) + " reaches past the end of buffer " +
                 std::to_string(v.buffer));
        if (offset + length > v.byteLength)
            Fail(what + " reach past the end of bufferView " + std::to_string(view));
        return buf.data.data() + v.byteOffset + offset;
    }

    // Returns the element numbers that the sparse values replace. Each is below the accessor's
    // count, which lets ReadFloats write to that slot without another test.
    std::vector<uint32_t> SparseIndices(const tinygltf::Accessor& acc, const std::string& what, int a) const {
        const auto& ix = acc.sparse.indices;
        // Index width in bytes; 0 stands for a type that cannot hold indices and is rejected
        // below.
        const int cs = ix.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
                       : ix.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                       : ix.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT   ? 4
                                                                                    : 0;
        const std::string where = what + " (accessor " + std::to_string(a) + ") sparse indices";
        if (!cs || acc.sparse.count < 0) Fail(where + " are not of an unsigned integer type");
        const uint8_t* p = ViewBytes(ix.bufferView, static_cast<size_t>(ix.byteOffset),
                                     static_cast<size_t>(cs) * acc.sparse.count, where);
        std::vector<uint32_t> out(static_cast<size_t>(acc.sparse.count));
        for (size_t k = 0; k < out.size(); ++k) {
            uint32_t v = 0;
            // Fills the low bytes of a zeroed value, which widens it on a little-endian host: the
            // bytes 05 01 of a short give 261.
            std::memcpy(&v, p + k * cs, cs);
            if (v >= acc.count)
                Fail(where + " refer to element " + std::to_string(v) + " of " + std::to_string(acc.count));
            out[k] = v;
        }
        return out;
    }

    // Unsigned integer elements (joint indices).
    std::vector<int> ReadInts(int a, int comps, const std::string& what) const {
        Index(a, g_.accessors.size(), what + " accessor");
        const auto& acc = g_.accessors[a];
        if (tinygltf::GetNumComponentsInType(acc.type) != comps)
            Fail(what + " (accessor " + std::to_string(a) + ") does not have " + std::to_string(comps) +
                 " components");
        // Joint indices come as unsigned bytes or shorts; the 0 left for other types fails the
        // next test.
        const int cs = acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
                       : acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                                                                                     : 0;
        // A normalised accessor would mean fractions, which make no sense as joint numbers.
        if (!cs || acc.normalized)
            Fail(what + " (accessor " + std::to_string(a) + ") is not of unsigned bytes or shorts");
        // This reader handles dense data only, so it refuses sparse accessors and ones without a
        // view rather than returning incomplete joints.
        if (acc.bufferView < 0 || acc.sparse.isSparse)
            Fail(what + " (accessor " + std::to_string(a) + ") has no plain buffer view");
        const uint8_t* base = Span(acc, comps, what, a);
        const size_t stride = Stride(acc, comps);
        std::vector<int> out(acc.count * comps);
        for (size_t e = 0; e < acc.count; ++e)
            for (int c = 0; c < comps; ++c) {
                uint32_t v = 0;
                std::memcpy(&v, base + e * stride + c * cs, cs);
                out[e * comps + c] = static_cast<int>(v);
            }
        return out;
    }

    std::vector<uint32_t> ReadIndices(int a, const std::string& what) const {
        Index(a, g_.accessors.size(), what + " accessor");
        const auto& acc = g_.accessors[a];
        // One number per element is assumed from here on, both for the stride and for the size of
        // the result.
        if (acc.type != TINYGLTF_TYPE_SCALAR) Fail(what + " (accessor " + std::to_string(a) + ") is not scalar");
        const int cs = acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
                       : acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                       : acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT   ? 4
                                                                                     : 0;
        if (!cs) Fail(what + " (accessor " + std::to_string(a) + ") is not of an unsigned integer type");
        if (acc.bufferView < 0) Fail(what + " (accessor " + std::to_string(a) + ") has no buffer view");
        const uint8_t* base = Span(acc, 1, what, a);
        const size_t stride = Stride(acc, 1);
        // Bytes and shorts are widened to 32 bits, so Mesh can later add a vertex offset without
        // overflowing the stored type. Whether a vertex exists for an index is tested there, not
        // here.
        std::vector<uint32_t> out(acc.count);
        for (size_t e = 0; e < acc.count; ++e) {
            const uint8_t* p = base + e * stride;
            uint32_t v = 0;
            std::memcpy(&v, p, cs);  // little-endian host
            out[e] = v;
        }
        return out;
    }

    // A stride of 0 in the file means tightly packed, so three floats step by 12 bytes. The view
    // index is used unchecked: callers must have gone through Span's check first.
    size_t Stride(const tinygltf::Accessor& acc, int comps) const {
        const auto& view = g_.bufferViews[acc.bufferView];
        return view.byteStride ? view.byteStride : tinygltf::GetComponentSizeInBytes(acc.componentType) * comps;
    }

    const uint8_t* Span(const tinygltf::Accessor& acc, int comps, const std::string& what, int a) const {
        Index(acc.bufferView, g_.bufferViews.size(),
              what + " (accessor " + std::to_string(a) + ") bufferView");
        const auto& view = g_.bufferViews[acc.bufferView];
        Index(view.buffer, g_.buffers.size(), "bufferView " + std::to_string(acc.bufferView) + " buffer");
        const auto& buf = g_.buffers[view.buffer];
        if (view.byteOffset + view.byteLength > buf.data.size())
            Fail("bufferView " + std::to_string(acc.bufferView) + " reaches past the end of buffer " + std::to_string(view.buffer));
        const size_t elem = tinygltf::GetComponentSizeInBytes(acc.componentType) * comps;
        // The last element needs its own size, not a whole stride. Three elements of 12 bytes with
        // stride 32 and offset 12 need 12 + 32 * 2 + 12 = 88 bytes. An empty accessor is set apart
        // because count - 1 would wrap.
        const size_t need = acc.count == 0 ? 0 : acc.byteOffset + Stride(acc, comps) * (acc.count - 1) + elem;
        if (need > view.byteLength)
            Fail(what + " (accessor " + std::to_string(a) + ") reaches past the end of bufferView " + std::to_string(acc.bufferView));
        return buf.data.data() + view.byteOffset + acc.byteOffset;
    }

    // An optional attribute of `comps` floats a vertex, checked against the vertex count.
    std::vector<float> Attribute(const tinygltf::Primitive& prim, const char* name, int comps, size_t count,
                                 const std::string& what) const {
        auto it = prim.attributes.find(name);
        // An empty result means the primitive lacks the attribute; Mesh then stores a placeholder
        // for each vertex.
        if (it == prim.attributes.end()) return {};
        std::vector<float> v = ReadFloats(it->second, comps, what + " " + name);
        if (v.size() / comps != count) Fail(what + " " + name + " count differs from POSITION count");
        return v;
    }

    // Joins the primitives of a glTF mesh into one set of vertex arrays, with a submesh for each
    // primitive. Within the loop every array gets an entry per vertex, real or placeholder, so
    // that one index fits them all; optional arrays that no primitive supplied are cleared at the
    // end.
    ImportedMesh Mesh(int mi) {
        const auto& src = g_.meshes[mi];
        ImportedMesh mesh;
        mesh.name = src.name.empty() ? "mesh " + std::to_string(mi) : src.name;
        bool hasUv1 = false, hasTangents = false, hasColors = false, hasSkin = false, targetNormals = false;
        // Morph targets belong to the whole mesh, so primitive 0 sets their number and the others
        // must match it.
        const size_t targets = src.primitives.empty() ? 0 : src.primitives[0].targets.size();
        mesh.targets.resize(targets);
        // Names from the mesh's extras, as exporters write them, else from the offsets' accessors.
        for (size_t t = 0; t < targets; ++t) {
            mesh.targets[t].name = "target " + std::to_string(t);
            const auto& attrs = src.primitives[0].targets[t];
            if (auto it = attrs.find("POSITION"); it != attrs.end() && it->second >= 0 &&
                                                  static_cast<size_t>(it->second) < g_.accessors.size() &&
                                                  !g_.accessors[static_cast<size_t>(it->second)].name.empty())
                mesh.targets[t].name = g_.accessors[static_cast<size_t>(it->second)].name;
        }
        // Applied last so these names win over the accessor names. A list shorter than the targets
        // renames the first ones and leaves the rest.
        if (src.extras.Has("targetNames") && src.extras.Get("targetNames").IsArray()) {
            const auto& names = src.extras.Get("targetNames");
            for (size_t t = 0; t < targets && t < names.ArrayLen(); ++t)
                if (names.Get(static_cast<int>(t)).IsString())
                    mesh.targets[t].name = names.Get(static_cast<int>(t)).Get<std::string>();
        }
        for (double w : src.weights) mesh.weightsDefault.push_back(static_cast<float>(w));
        if (!mesh.weightsDefault.empty() && mesh.weightsDefault.size() != targets)
            Fail("mesh " + std::to_string(mi) + " has " + std::to_string(mesh.weightsDefault.size()) +
                 " weights for " + std::to_string(targets) + " morph targets");
        // A mesh that gives no weights starts with its targets at zero; a partial list has already
        // failed above.
        mesh.weightsDefault.resize(targets, 0.0f);
        for (size_t pi = 0; pi < src.primitives.size(); ++pi) {
            const auto& prim = src.primitives[pi];
            const std::string what = "mesh " + std::to_string(mi) + " primitive " + std::to_string(pi);
            auto pos = prim.attributes.find("POSITION");
            if (pos == prim.attributes.end()) Fail(what + " has no POSITION");
            std::vector<float> p = ReadFloats(pos->second, 3, what + " POSITION");
            const size_t count = p.size() / 3;
            const std::vector<float> n = Attribute(prim, "NORMAL", 3, count, what);
            const std::vector<float> uv = Attribute(prim, "TEXCOORD_0", 2, count, what);
            const std::vector<float> uv1 = Attribute(prim, "TEXCOORD_1", 2, count, what);
            const std::vector<float> tan = Attribute(prim, "TANGENT", 4, count, what);
            std::vector<float> col;
            int colorComps = 4;
            if (auto it = prim.attributes.find("COLOR_0"); it != prim.attributes.end()) {
                Index(it->second, g_.accessors.size(), what + " COLOR_0 accessor");
                // Colours may have three or four channels. Any other shape is read as four and
                // then fails the component check in ReadFloats.
                colorComps = g_.accessors[it->second].type == TINYGLTF_TYPE_VEC3 ? 3 : 4;
                col = Attribute(prim, "COLOR_0", colorComps, count, what);
            }
            std::vector<int> joints;
            std::vector<float> weights;
            if (auto it = prim.attributes.find("JOINTS_0"); it != prim.attributes.end()) {
                joints = ReadInts(it->second, 4, what + " JOINTS_0");
                if (joints.size() / 4 != count) Fail(what + " JOINTS_0 count differs from POSITION count");
                weights = Attribute(prim, "WEIGHTS_0", 4, count, what);
                // Attribute gives an empty vector for a missing attribute, and joints without
                // weights would say nothing about how far each one pulls.
                if (weights.empty()) Fail(what + " has JOINTS_0 without WEIGHTS_0");
            }
            if (prim.targets.size() != targets)
                Fail(what + " has " + std::to_string(prim.targets.size()) +
                     " morph targets, but primitive 0 has " + std::to_string(targets));
            std::vector<uint32_t> idx;
            if (prim.indices >= 0) {
                idx = ReadIndices(prim.indices, what + " indices");
                // Checked while indices still count from this primitive's own first vertex. Once
                // the offset is added, a bad index could land on another primitive's vertex
                // unnoticed.
                for (size_t k = 0; k < idx.size(); ++k)
                    if (idx[k] >= count)
                        Fail(what + " index " + std::to_string(k) + " is " + std::to_string(idx[k]) + ", but there are only " +
                             std::to_string(count) + " vertices");
            } else {
                // Without an index accessor the vertices are drawn in stored order, so 0, 1, 2 and
                // so on gives the later steps one common form.
                idx.resize(count);
                for (size_t k = 0; k < count; ++k) idx[k] = static_cast<uint32_t>(k);
            }
            // Strips and fans become plain triangles here, still wound as in the file; the winding
            // is turned further down.
            idx = Triangles(std::move(idx), prim.mode, what);
            if (prim.material >= 0) Index(prim.material, g_.materials.size(), what + " material");

            // Where this primitive's vertices begin in the joined arrays. After a primitive of 100
            // vertices, index 3 of the next one becomes 103.
            const uint32_t first = static_cast<uint32_t>(mesh.positions.size());
            hasUv1 |= !uv1.empty();
            hasTangents |= !tan.empty();
            hasColors |= !col.empty();
            hasSkin |= !joints.empty();
            for (size_t v = 0; v < count; ++v) {
                mesh.positions.push_back(Mirror(Vec3(p[v * 3], p[v * 3 + 1], p[v * 3 + 2])));
                // The zero is more than a placeholder: SmoothNormals adds face normals onto it and
                // relies on that start.
                mesh.normals.push_back(n.empty() ? Vec3(0) : Mirror(Vec3(n[v * 3], n[v * 3 + 1], n[v * 3 + 2])));
                // glTF's V runs down the image; the engine's runs up.
                mesh.uvs.push_back(uv.empty() ? Vec2(0) : Vec2(uv[v * 2], 1.0f - uv[v * 2 + 1]));
                // The second set is turned over like the first, so a V of 0.25 becomes 0.75.
                mesh.uvs1.push_back(uv1.empty() ? Vec2(0) : Vec2(uv1[v * 2], 1.0f - uv1[v * 2 + 1]));
                // Mirrored, the bitangent a tangent's sign makes would point the other way.
                mesh.tangents.push_back(
                    tan.empty() ? Vec4(0)
                                : Vec4(-tan[v * 4], tan[v * 4 + 1], tan[v * 4 + 2], -tan[v * 4 + 3]));
                // Starts as opaque white, so a three-channel colour keeps an alpha of 1 and a
                // primitive without colours is not tinted.
                Color c(1);
                for (int k = 0; k < colorComps && !col.empty(); ++k) c[k] = col[v * colorComps + k];
                mesh.colors.push_back(c);
                // An unskinned primitive in a skinned mesh gets joint 0 and, below, zero weights;
                // NormaliseWeights later ties such vertices fully to that joint.
                mesh.joints.push_back(joints.empty() ? glm::ivec4(0)
                                                     : glm::ivec4(joints[v * 4], joints[v * 4 + 1],
                                                                  joints[v * 4 + 2], joints[v * 4 + 3]));
                mesh.weights.push_back(weights.empty() ? Vec4(0)
                                                       : Vec4(weights[v * 4], weights[v * 4 + 1],
                                                              weights[v * 4 + 2], weights[v * 4 + 3]));
            }
            for (size_t t = 0; t < targets; ++t) {
                const std::string tw = what + " target " + std::to_string(t);
                const auto& attrs = prim.targets[t];
                std::vector<float> dp, dn;
                // Targets hold offsets, not positions, but mirroring X only changes a sign, so the
                // same Mirror fits them. A target without positions or normals contributes zeros.
                if (auto it = attrs.find("POSITION"); it != attrs.end())
                    dp = ReadFloats(it->second, 3, tw + " POSITION");
                if (auto it = attrs.find("NORMAL"); it != attrs.end())
                    dn = ReadFloats(it->second, 3, tw + " NORMAL");
                if ((!dp.empty() && dp.size() / 3 != count) || (!dn.empty() && dn.size() / 3 != count))
                    Fail(tw + " has a different vertex count from its primitive");
                targetNormals |= !dn.empty();
                for (size_t v = 0; v < count; ++v) {
                    mesh.targets[t].positions.push_back(
                        dp.empty() ? Vec3(0) : Mirror(Vec3(dp[v * 3], dp[v * 3 + 1], dp[v * 3 + 2])));
                    mesh.targets[t].normals.push_back(
                        dn.empty() ? Vec3(0) : Mirror(Vec3(dn[v * 3], dn[v * 3 + 1], dn[v * 3 + 2])));
                }
            }
            ImportedSubMesh sub;
            sub.material = prim.material;
            sub.indices.reserve(idx.size());
            // glTF's front faces wind counter-clockwise; mirrored they still appear
            // counter-clockwise on screen, and the engine's front faces are clockwise.
            for (size_t t = 0; t + 2 < idx.size(); t += 3) {
                // Swapping the last two corners turns the winding: a file triangle 0, 1, 2 is
                // stored as 0, 2, 1.
                sub.indices.push_back(first + idx[t]);
                sub.indices.push_back(first + idx[t + 2]);
                sub.indices.push_back(first + idx[t + 1]);
            }
            // Must run after the vertices are appended and the corners swapped, and before the
            // next primitive, since it takes the vertices from `first` to the end of the array as
            // its own.
            if (n.empty()) SmoothNormals(mesh, first, sub.indices);
            mesh.subMeshes.push_back(std::move(sub));
        }
        if (!hasUv1) mesh.uvs1.clear();
        if (!hasTangents) mesh.tangents.clear();
        if (!hasColors) mesh.colors.clear();
        // Joints and weights go together, as CheckSkinnedNodes takes empty joints to mean an
        // unskinned mesh and otherwise reads both.
        if (!hasSkin) {
            mesh.joints.clear();
            mesh.weights.clear();
        }
        if (!targetNormals)
            for (auto& t : mesh.targets) t.normals.clear();
        if (hasSkin) NormaliseWeights(mesh, mi);
        return mesh;
    }

    // glTF asks weights to sum to one; files that miss it are mended, with a warning.
    void NormaliseWeights(ImportedMesh& mesh, int mi) {
        size_t off = 0, unbound = 0;
        for (auto& w : mesh.weights) {
            for (int k = 0; k < 4; ++k)
                if (!(w[k] >= 0)) w[k] = 0;  // negative or NaN
            const float sum = w.x + w.y + w.z + w.w;
            // Catches vertices whose weights are zero in effect before the division below, which
            // would blow them up. Full weight on the first joint keeps the vertex attached to
            // something.
            if (sum <= 1e-6f) {
                w = Vec4(1, 0, 0, 0);
                ++unbound;
            } else if (std::abs(sum - 1) > 2e-3f) {
                // Weights (0.5, 0.3, 0, 0) sum to 0.8 and become (0.625, 0.375, 0, 0). Sums within
                // 0.002 of one are left alone, so mere rounding causes no warning.
                w /= sum;
                ++off;
            }
        }
        if (off)
            Warn("mesh " + std::to_string(mi) + " (" + mesh.name + ") has " + std::to_string(off) +
                 " vertices whose joint weights do not sum to one; they are scaled to");
        if (unbound)
            Warn("mesh " + std::to_string(mi) + " (" + mesh.name + ") has " + std::to_string(unbound) +
                 " vertices without joint weights; they follow their first joint");
    }

    // Turns the index list into separate triangles that keep the file's winding. A strip or fan
    // with fewer than three indices yields none.
    std::vector<uint32_t> Triangles(std::vector<uint32_t> idx, int mode, const std::string& what) const {
        switch (mode) {
            case TINYGLTF_MODE_TRIANGLES:
            // -1 is a mode left unset, and triangles are glTF's default.
            case -1:
                if (idx.size() % 3) Fail(what + " has " + std::to_string(idx.size()) + " indices, not a multiple of 3");
                return idx;
            case TINYGLTF_MODE_TRIANGLE_STRIP: {
                std::vector<uint32_t> out;
                for (size_t i = 2; i < idx.size(); ++i) {
                    // Neighbouring triangles in a strip wind in opposite directions, so odd ones
                    // swap their first two corners. Indices 0, 1, 2, 3 give (0, 1, 2) and then (2,
                    // 1, 3).
                    if (i % 2) out.insert(out.end(), {idx[i - 1], idx[i - 2], idx[i]});
                    else out.insert(out.end(), {idx[i - 2], idx[i - 1], idx[i]});
                }
                return out;
            }
            case TINYGLTF_MODE_TRIANGLE_FAN: {
                std::vector<uint32_t> out;
                // Every triangle shares the first index: 0, 1, 2, 3 gives (0, 1, 2) and (0, 2, 3).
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
            // The cross product is left at its full length, twice the triangle's area, so larger
            // faces count for more in the normal of a shared vertex.
            for (int k = 0; k < 3; ++k) mesh.normals[tris[t + k]] += fn;
        }
        for (size_t v = first; v < mesh.normals.size(); ++v) {
            float len = glm::length(mesh.normals[v]);
            // A vertex that no triangle uses, or whose faces cancel out, has a zero sum; it gets
            // an upward normal instead of a division by zero.
            mesh.normals[v] = len > 0 ? mesh.normals[v] / len : Vec3(0, 1, 0);
        }
    }

    // Converts the local transform and copies the links. A matrix takes precedence over separate
    // translation, rotation and scale, and parts the file omits keep ImportedNode's starting
    // values.
    ImportedNode Node(int i) const {
        const auto& src = g_.nodes[i];
        const std::string what = "node " + std::to_string(i);
        ImportedNode node;
        node.name = src.name.empty() ? what : src.name;
        // Needs no check here, as CheckHierarchy has already tested these indices.
        node.children = src.children;
        if (src.mesh >= 0) {
            Index(src.mesh, g_.meshes.size(), what + " mesh");
            node.mesh = src.mesh;
        }
        if (src.skin >= 0) {
            Index(src.skin, g_.skins.size(), what + " skin");
            node.skin = src.skin;
        }
        for (double w : src.weights) {
            if (!std::isfinite(w)) Fail(what + " weights hold a value that is not finite");
            node.weights.push_back(static_cast<float>(w));
        }
        // Returns false for an absent property, so the caller keeps the default, and true for one
        // that can be used. A wrong length or a value that is not finite fails the import.
        auto finite = [&](const std::vector<double>& v, size_t n, const char* name) {
            if (v.empty()) return false;
            if (v.size() != n) Fail(what + " " + name + " has " + std::to_string(v.size()) + " values, not " + std::to_string(n));
            for (double d : v)
                if (!std::isfinite(d)) Fail(what + " " + name + " holds a value that is not finite");
            return true;
        };
        if (finite(src.matrix, 16, "matrix")) {
            // glTF stores matrices by column, as glm does, so the 16 values go in without a
            // transpose.
            Mat4 m = glm::make_mat4(std::vector<float>(src.matrix.begin(), src.matrix.end()).data());
            const Mat4 s = glm::scale(Mat4(1), Vec3(-1, 1, 1));
            // Mirrors both the input and the output side of the transform. A translation of (2, 0,
            // 0) becomes (-2, 0, 0), while a plain scale stays positive.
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
                // glTF stores x, y, z, w, but this constructor takes w first, hence index 3 in
                // front.
                Quaternion q(static_cast<float>(src.rotation[3]), static_cast<float>(src.rotation[0]),
                             static_cast<float>(src.rotation[1]), static_cast<float>(src.rotation[2]));
                // Tested before normalising, which would divide by the length.
                if (glm::length(q) < 1e-6f) Fail(what + " rotation is a zero quaternion");
                node.localRotation = Mirror(glm::normalize(q));
            }
            // Scale is copied without Mirror, because a size along X is the same on either side of
            // the mirror.
            if (finite(src.scale, 3, "scale")) node.localScale = Vec3(src.scale[0], src.scale[1], src.scale[2]);
        }
        return node;
    }

    ImportedSkin Skin(int i, const ImportedModel& m) const {
        const auto& src = g_.skins[i];
        const std::string what = "skin " + std::to_string(i);
        ImportedSkin skin;
        skin.name = src.name.empty() ? what : src.name;
        if (src.joints.empty()) Fail(what + " has no joints");
        // The file's order is kept, since a vertex's joint numbers are positions in this list, not
        // node numbers.
        for (int j : src.joints) {
            Index(j, m.nodes.size(), what + " joint");
            skin.joints.push_back(j);
        }
        if (src.inverseBindMatrices >= 0) {
            const std::vector<float> f =
                ReadFloats(src.inverseBindMatrices, 16, what + " inverseBindMatrices");
            // Matrices and joints are paired by position, so their numbers must agree.
            if (f.size() / 16 != skin.joints.size())
                Fail(what + " has " + std::to_string(f.size() / 16) + " inverse bind matrices for " +
                     std::to_string(skin.joints.size()) + " joints");
            // The same two-sided mirror as for node matrices in Node; bind matrices left in the
            // file's frame would not fit the mirrored nodes.
            const Mat4 s = glm::scale(Mat4(1), Vec3(-1, 1, 1));
            for (size_t j = 0; j < skin.joints.size(); ++j)
                skin.inverseBindMatrices.push_back(s * glm::make_mat4(&f[j * 16]) * s);
        } else {
            // glTF takes missing inverse bind matrices as identity.
            skin.inverseBindMatrices.assign(skin.joints.size(), Mat4(1));
        }
        return skin;
    }

    // Joints a skinned mesh names must be joints its node's skin has.
    void CheckSkinnedNodes(const ImportedModel& m) {
        // The check goes by node and not by mesh, because two nodes may draw one mesh with
        // different skins, and the joint limit comes from the skin.
        for (size_t i = 0; i < m.nodes.size(); ++i) {
            const ImportedNode& n = m.nodes[i];
            if (n.mesh < 0) continue;
            const ImportedMesh& mesh = m.meshes[static_cast<size_t>(n.mesh)];
            if (mesh.joints.empty()) continue;
            if (n.skin < 0) {
                Warn("node " + std::to_string(i) + " draws skinned mesh " + std::to_string(n.mesh) +
                     " without a skin; it is drawn unbent");
                continue;
            }
            const size_t joints = m.skins[static_cast<size_t>(n.skin)].joints.size();
            // Joints with zero weight are passed over, since they do not move the vertex and their
            // numbers do not matter.
            for (size_t v = 0; v < mesh.joints.size(); ++v)
                for (int k = 0; k < 4; ++k)
                    if (mesh.weights[v][k] > 0 &&
                        (mesh.joints[v][k] < 0 || static_cast<size_t>(mesh.joints[v][k]) >= joints))
                        Fail("mesh " + std::to_string(n.mesh) + " vertex " + std::to_string(v) +
                             " follows joint " + std::to_string(mesh.joints[v][k]) + ", but skin " +
                             std::to_string(n.skin) + " has only " + std::to_string(joints));
        }
    }

    // Converts the channels one by one. A channel without a target node or with an unknown path is
    // left out, while broken keys or values fail the import.
    ImportedAnimation Animation(int i, const ImportedModel& m) {
        const auto& src = g_.animations[i];
        const std::string what = "animation " + std::to_string(i);
        ImportedAnimation anim;
        anim.name = src.name.empty() ? what : src.name;
        for (size_t c = 0; c < src.channels.size(); ++c) {
            const auto& ch = src.channels[c];
            const std::string cw = what + " channel " + std::to_string(c);
            if (ch.target_node < 0) continue;  // aimed through an extension this importer does not read
            Index(ch.target_node, m.nodes.size(), cw + " target node");
            Index(ch.sampler, src.samplers.size(), cw + " sampler");
            ImportedChannel out;
            out.node = ch.target_node;
            if (ch.target_path == "translation")
                out.path = ImportedChannelPath::Translation, out.components = 3;
            else if (ch.target_path == "rotation")
                out.path = ImportedChannelPath::Rotation, out.components = 4;
            else if (ch.target_path == "scale")
                out.path = ImportedChannelPath::Scale, out.components = 3;
            else if (ch.target_path == "weights") {
                out.path = ImportedChannelPath::Weights;
                // The number of values per key is the number of morph targets on the node's mesh,
                // which is why meshes and nodes are converted before animations.
                const int mesh = m.nodes[static_cast<size_t>(out.node)].mesh;
                out.components =
                    mesh >= 0 ? static_cast<int>(m.meshes[static_cast<size_t>(mesh)].targets.size()) : 0;
                if (out.components == 0)
                    Fail(cw + " animates the morph weights of node " + std::to_string(out.node) +
                         ", which has none");
            } else {
                Warn(cw + " animates \"" + ch.target_path + "\", which is not read");
                continue;
            }
            const auto& sampler = src.samplers[static_cast<size_t>(ch.sampler)];
            if (sampler.interpolation == "STEP")
                out.interpolation = ImportedInterpolation::Step;
            else if (sampler.interpolation == "CUBICSPLINE")
                out.interpolation = ImportedInterpolation::CubicSpline;
            else if (sampler.interpolation == "LINEAR" || sampler.interpolation.empty())
                out.interpolation = ImportedInterpolation::Linear;
            else
                Fail(cw + " interpolation \"" + sampler.interpolation +
                     "\" is not STEP, LINEAR or CUBICSPLINE");
            out.times = ReadFloats(sampler.input, 1, cw + " input");
            if (out.times.empty()) Fail(cw + " has no keys");
            // Equal times fail as well: two keys at one moment would leave an interval of zero
            // length to interpolate over.
            for (size_t k = 0; k < out.times.size(); ++k)
                if (out.times[k] < 0 || (k > 0 && out.times[k] <= out.times[k - 1]))
                    Fail(cw + " key times must increase from zero or more (key " + std::to_string(k) + ")");
            // A cubic spline stores an in-tangent, a value and an out-tangent for each key. A
            // cubic rotation thus has 4 * 3 = 12 floats per key, and two keys need 24.
            const int perKey =
                out.components * (out.interpolation == ImportedInterpolation::CubicSpline ? 3 : 1);
            Index(sampler.output, g_.accessors.size(), cw + " output accessor");
            // Morph weights are stored as single numbers in a row, whatever the number of targets;
            // the other paths use one element of 3 or 4 components per value.
            const int comps = out.path == ImportedChannelPath::Weights ? 1 : out.components;
            out.values = ReadFloats(sampler.output, comps, cw + " output");
            if (out.values.size() != out.times.size() * static_cast<size_t>(perKey))
                Fail(cw + " has " + std::to_string(out.values.size()) + " values for " +
                     std::to_string(out.times.size()) + " keys of " + std::to_string(perKey));
            // Into the engine's frame, as the nodes are.
            for (size_t v = 0; v < out.values.size(); v += static_cast<size_t>(out.components)) {
                // Stepping by one value at a time means that spline tangents are mirrored along
                // with the keys they belong to.
                float* x = &out.values[v];
                if (out.path == ImportedChannelPath::Translation) x[0] = -x[0];
                // Values are stored x, y, z, w, so this flips Y and Z as the quaternion Mirror
                // does. Scales and morph weights need no change.
                if (out.path == ImportedChannelPath::Rotation) x[1] = -x[1], x[2] = -x[2];
            }
            anim.channels.push_back(std::move(out));
        }
        return anim;
    }

    const tinygltf::Model& g_;
    const std::string& file_;
    // The parent of each node, or -1 for none; filled by CheckHierarchy.
    std::vector<int> parent_;
    std::vector<std::string> warnings_;
};

}  // namespace

// Runs the cheap checks on the JSON text before tinygltf sees the file, so that a bad version or
// extension is reported plainly and without loading any buffers.
ImportedModel GltfImporter::Load(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFile(path);
    if (bytes.empty()) throw ImportError(path, "is empty");
    const bool glb = IsGlb(bytes);
    // For a binary file only the JSON chunk is taken, and only for the checks here; the loader
    // below still gets the whole file.
    const std::string text = glb ? GlbJson(bytes, path) : std::string(bytes.begin(), bytes.end());

    // With exceptions turned off, a syntax error gives a discarded value, which the next line
    // turns into an ImportError naming the file.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw ImportError(path, "is not valid JSON");
    // Must come before the direct lookups below: indexing a constant JSON object by a key it lacks
    // is undefined behaviour, not an error that can be caught.
    GltfSchema::Check(doc, path);
    const std::string version = doc["asset"]["version"];
    // Tests for a prefix: "2.0" and "2.1" pass, while "1.0" and "20" do not.
    if (version.rfind("2.", 0) != 0) throw ImportError(path, "is glTF version " + version + ", not 2.x");
    // Looks at required extensions only. Ones a file merely uses do not stop the import.
    if (auto req = doc.find("extensionsRequired"); req != doc.end())
        for (const auto& e : *req)
            if (!kSupportedRequired.count(e.get<std::string>()))
                throw ImportError(path, "requires the unsupported extension " + e.get<std::string>());

    tinygltf::TinyGLTF loader;
    ImageContext images{path, {}};
    // Has to be set before loading, as images are decoded during the parse; `images` stays alive
    // through it on this stack frame.
    loader.SetImageLoader(DecodeImage, &images);
    tinygltf::Model model;
    std::string err, warn;
    // Buffers and images kept in separate files are looked up relative to the model's own folder.
    const std::string baseDir = fs::path(path).parent_path().string();
    const bool ok = glb ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), baseDir)
                        : loader.LoadASCIIFromString(&model, &err, &warn, text.data(), static_cast<unsigned>(text.size()), baseDir);
    // Checked before the parser's result, so a bad image is reported in the decoder's words alone,
    // not mixed with other parser text.
    if (!images.error.empty()) throw ImportError(path, images.error);
    // Error text counts as failure even when the loader reports success.
    if (!ok || !err.empty()) {
        err = Trim(err);
        const std::string missing = "File not found : ";
        // Rewords the parser's message so it reads on after the file name; the comparison at
        // position 0 accepts the phrase only at the start.
        if (err.rfind(missing, 0) == 0) err = "refers to " + err.substr(missing.size()) + ", which does not exist";
        throw ImportError(path, err.empty() ? "cannot be parsed as glTF" : err);
    }
    // The builder holds references to `model` and `path`, which both outlive this expression, and
    // the returned model owns its data.
    return Builder(model, path).Build();
}

}  // namespace arbook
