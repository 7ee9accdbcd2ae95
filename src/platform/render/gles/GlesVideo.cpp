/*
 * Puts the three planes of a video frame into one texture and lets shaders read it as RGB.
 * UploadYuvFrame fills the texture and records the placement and colour matrix in a layout.
 * YuvSamplerDefine names a sampler in the variant's defines, YuvFragmentSource finds that name and
 * reroutes the sampler's reads to a generated function, and SetYuvUniforms hands the layout to the
 * uniforms that function declares.
 */
#include "platform/render/gles/GlesVideo.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>
#include <regex>

#include "platform/render/Texture.h"
#include "platform/render/gles/GlesProgram.h"

namespace arbook {

namespace {

constexpr const char* kDefinePrefix = "#define ARBOOK_YUV";

// Asks GL once and keeps the answer, so a context must be current at the first call; 2048, the
// least ES 3.0 allows, stands in when the query yields nothing.
GLint MaxTextureSize() {
    static const GLint size = [] {
        GLint s = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &s);
        return s > 0 ? s : 2048;
    }();
    return size;
}

// Row length counts pixels, which equals a stride in bytes because a GL_RED pixel is one byte
// here; the padding after `w` is skipped.
void UploadPlane(int x, int y, int w, int h, const uint8_t* data, int stride) {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, stride);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RED, GL_UNSIGNED_BYTE, data);
}

// Reads of `s` as RGB, where `s` holds a frame laid out as UploadYuvFrame lays it out. The
// coordinates wrap as the texture's wrap mode says (the planes share one texture, so the sampler
// cannot), and stay half a texel inside each plane so filtering never mixes two planes. Rows are
// top first in the planes and bottom first in texture space, hence the flip. Chroma is taken as
// centred between its luma samples and spanning the picture as luma does (as swscale makes it),
// whatever siting the stream declares.
std::string SampleFunction(const std::string& s) {
    // Each $ becomes the sampler's name, so several video samplers can share a shader. Mirrored
    // wrapping folds 1.25 back to 0.75.
    std::string f = R"(uniform highp mat4 $_YuvMatrix;
uniform highp mat4 $_YuvLayout;
vec4 ArbookYuv$(highp vec2 uv) {
    highp vec4 size = $_YuvLayout[0];
    highp float wrap = $_YuvLayout[1].x;
    if (wrap > 1.5) uv = 1.0 - abs(mod(uv, 2.0) - 1.0);
    else if (wrap > 0.5) uv = fract(uv);
    else uv = clamp(uv, 0.0, 1.0);
    highp vec2 texel = 1.0 / vec2(textureSize($, 0));
    highp vec2 at = vec2(uv.x, 1.0 - uv.y);
    highp vec2 luma = clamp(at * size.xy, vec2(0.5), size.xy - 0.5);
    highp vec2 chroma = clamp(at * size.zw, vec2(0.5), size.zw - 0.5);
    highp vec4 ycc = vec4(texture($, luma * texel).r, texture($, (chroma + vec2(0.0, size.y)) * texel).r,
                          texture($, (chroma + vec2(size.z, size.y)) * texel).r, 1.0);
    return vec4(clamp(($_YuvMatrix * ycc).rgb, 0.0, 1.0), 1.0);
}
)";
    for (size_t at = f.find('$'); at != std::string::npos; at = f.find('$', at + s.size()))
        f.replace(at, 1, s);
    return f;
}

}  // namespace

bool UploadYuvFrame(GLuint texture, const YuvFrame& f, GlesYuvLayout& layout) {
    // A 5 by 4 frame with 3 by 2 chroma needs 6 by 6: two chroma planes side by side can be wider
    // than an odd luma row.
    const int tw = std::max(f.width, 2 * f.chromaWidth), th = f.height + f.chromaHeight;
    if (tw > MaxTextureSize() || th > MaxTextureSize()) return false;
    glBindTexture(GL_TEXTURE_2D, texture);
    // `layout` must stay with its texture: storage is made only when the recorded size differs,
    // and the uploads below need it to exist.
    if (layout.textureWidth != tw || layout.textureHeight != th)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, tw, th, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    UploadPlane(0, 0, f.width, f.height, f.planes[0], f.strides[0]);
    UploadPlane(0, f.height, f.chromaWidth, f.chromaHeight, f.planes[1], f.strides[1]);
    UploadPlane(f.chromaWidth, f.height, f.chromaWidth, f.chromaHeight, f.planes[2], f.strides[2]);
    // Row length is context state and would skew later uploads of tightly packed pixels.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    layout.width = f.width;
    layout.height = f.height;
    layout.chromaWidth = f.chromaWidth;
    layout.chromaHeight = f.chromaHeight;
    layout.textureWidth = tw;
    layout.textureHeight = th;
    layout.matrix = YuvToRgbMatrix(f.matrix, f.fullRange);
    return true;
}

std::string YuvSamplerDefine(const std::string& sampler) { return kDefinePrefix + sampler + " 1\n"; }

std::string YuvFragmentSource(const std::string& fragment, const std::string& defines) {
    std::string out = fragment;
    const std::string prefix = kDefinePrefix;
    for (size_t at = defines.find(prefix); at != std::string::npos; at = defines.find(prefix, at + 1)) {
        const size_t begin = at + prefix.size();
        // The name ends at the space before the 1: "#define ARBOOK_YUV_MainTex 1" gives
        // "_MainTex".
        const std::string s = defines.substr(begin, defines.find(' ', begin) - begin);
        const std::regex decl("uniform\\s+(?:(?:lowp|mediump|highp)\\s+)?sampler2D\\s+" + s + "\\s*;");
        std::smatch m;
        if (!std::regex_search(out, m, decl)) continue;
        const size_t declEnd = static_cast<size_t>(m.position(0) + m.length(0));
        std::string head = out.substr(0, declEnd), tail = out.substr(declEnd);
        // Only the text after the declaration is rewritten, and before the function is put in, so
        // the function's own texture() calls stay and it does not call itself.
        tail = std::regex_replace(tail, std::regex("\\btexture\\s*\\(\\s*" + s + "\\s*,"),
                                  "ArbookYuv" + s + "(");
        out = head + "\n" + SampleFunction(s) + tail;
    }
    return out;
}

void SetYuvUniforms(const GlesProgram& program, const std::string& sampler, const GlesYuvLayout& layout,
                    int wrapMode) {
    const GLint matrix = program.Location(sampler + "_YuvMatrix");
    const GLint place = program.Location(sampler + "_YuvLayout");
    if (matrix >= 0) glUniformMatrix4fv(matrix, 1, GL_FALSE, glm::value_ptr(layout.matrix));
    if (place >= 0) {
        // The shader compares with 0.5 and 1.5, which lie between these values; a mode other than
        // Repeat or Mirror clamps.
        const float wrap = wrapMode == static_cast<int>(TextureWrapMode::Repeat)   ? 1.0f
                           : wrapMode == static_cast<int>(TextureWrapMode::Mirror) ? 2.0f
                                                                                   : 0.0f;
        Mat4 l(0.0f);
        l[0] = Vec4(layout.width, layout.height, layout.chromaWidth, layout.chromaHeight);
        l[1] = Vec4(wrap, 0, 0, 0);
        glUniformMatrix4fv(place, 1, GL_FALSE, glm::value_ptr(l));
    }
}

}  // namespace arbook
