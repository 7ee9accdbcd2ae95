#pragma once
// Video pictures on the GPU as Y'CbCr: the three planes of a frame in one single-channel
// texture (luma on top, the two chroma planes side by side below it), and the fragment shader
// rewrite that makes a program sample such a texture as RGB. Any program can draw video this
// way: where a draw binds a video texture to a sampler, the device compiles a variant of the
// program whose reads of that sampler go through a function that samples the three planes and
// applies the frame's colour matrix.

#include <GLES3/gl3.h>

#include <string>

#include "platform/core/Math.h"
#include "platform/render/VideoTexture.h"

namespace arbook {

class GlesProgram;

// Where a frame's planes are in its texture, and how they turn into RGB.
struct GlesYuvLayout {
    int width = 0, height = 0;              // luma, in texels
    int chromaWidth = 0, chromaHeight = 0;  // each chroma plane
    int textureWidth = 0, textureHeight = 0;
    Mat4 matrix{1};
};

// Uploads `frame` into `texture` (GL_R8, re-made when the layout's size changes), straight from
// the planes with their strides. False (nothing uploaded) when the texture would be larger than
// the GL allows.
bool UploadYuvFrame(GLuint texture, const YuvFrame& frame, GlesYuvLayout& layout);

// The define that asks for a program variant sampling `sampler` as a video texture.
std::string YuvSamplerDefine(const std::string& sampler);
// `fragment` rewritten for every sampler the defines ask for (unchanged without any).
std::string YuvFragmentSource(const std::string& fragment, const std::string& defines);
// Sets what the variant's function reads for `sampler` (program in use).
void SetYuvUniforms(const GlesProgram& program, const std::string& sampler, const GlesYuvLayout& layout,
                    int wrapMode);

}  // namespace arbook
