/*
 * Draws a particle batch as one instanced triangle strip, from four fixed corners and one
 * ParticleInstance record per particle. The constructor records both vertex layouts in a vertex
 * array and makes the dot texture, so Draw has only to set state and uniforms, upload the records
 * and issue the call. ProgramFor compiles a shader the first time its facing is drawn. All of it,
 * the destructor included, needs the GL context current. Draw leaves its blend, depth, culling,
 * program, texture and sampler state set, so whatever draws next cannot count on defaults.
 */
#include "platform/render/gles/GlesParticleRenderer.h"

#include <cmath>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <vector>

#include "platform/render/ParticleBatch.h"
#include "platform/render/gles/GlesProgram.h"

namespace arbook {

namespace {

// One program a facing (FACING 0..3, as ParticleFacing), so no vertex runs the others' code.
const char* kVertexBody = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 5) in vec4 i_positionSize;
layout(location = 6) in vec2 i_rotationFrame;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec3 i_stretch;
uniform mat4 u_viewProjection;
uniform mat4 u_localToWorld;
uniform vec3 u_cameraPosition;
uniform vec3 u_cameraRight;
uniform vec3 u_cameraUp;
uniform vec2 u_tiles;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec3 center = (u_localToWorld * vec4(i_positionSize.xyz, 1.0)).xyz;
    float size = i_positionSize.w;
#if FACING == 3
    vec3 axis = (u_localToWorld * vec4(i_stretch, 0.0)).xyz;
    vec3 world;
    if (dot(axis, axis) > 1e-12) {
        // From the particle back along its streak, as wide as it is big, turned to the camera.
        vec3 side = cross(axis, u_cameraPosition - center);
        float len = length(side);
        side = len > 1e-9 ? side / len : u_cameraRight;
        world = center + axis * (a_corner.y + 0.5) + side * (a_corner.x * size);
    } else {
        world = center + (u_cameraRight * a_corner.x + u_cameraUp * a_corner.y) * size;
    }
#else
    float c = cos(i_rotationFrame.x), s = sin(i_rotationFrame.x);
    vec2 corner = vec2(c * a_corner.x - s * a_corner.y, s * a_corner.x + c * a_corner.y) * size;
#if FACING == 1
    vec3 world = center + vec3(corner.x, 0.0, corner.y);
#elif FACING == 2
    vec3 toCamera = u_cameraPosition - center;
    vec3 side = cross(vec3(0.0, 1.0, 0.0), vec3(toCamera.x, 0.0, toCamera.z));
    float len = length(side);
    side = len > 1e-9 ? side / len : u_cameraRight;
    vec3 world = center - side * corner.x + vec3(0.0, corner.y, 0.0);
#else
    vec3 world = center + u_cameraRight * corner.x + u_cameraUp * corner.y;
#endif
#endif
    float cell = i_rotationFrame.y;
    float column = mod(cell, u_tiles.x);
    float row = floor(cell / u_tiles.x);
    // Cell 0 is the sheet's top left; texture rows run bottom-up.
    v_uv = (a_corner + 0.5 + vec2(column, u_tiles.y - 1.0 - row)) / u_tiles;
    v_color = i_color;
    gl_Position = u_viewProjection * vec4(world, 1.0);
}
)";

const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_texture;
uniform vec4 u_tint;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    fragColor = texture(u_texture, v_uv) * v_color * u_tint;
}
)";

// The round soft dot particles without a texture show: white, alpha falling off to the rim.
constexpr int kDotSize = 64;

}  // namespace

// Hands back the program for one facing, building it on the first request. The facing indexes
// programs_, so it must lie in 0 to 3. If compiling throws, the slot stays empty and the next call
// tries again.
const GlesParticleRenderer::Program& GlesParticleRenderer::ProgramFor(int facing) {
    Program& p = programs_[facing];
    if (p.program) return p;
    // The version line must come first in the source, so kVertexBody has none and the facing is
    // defined right after it.
    const std::string vertex =
        "#version 300 es\n#define FACING " + std::to_string(facing) + "\n" + kVertexBody;
    p.program = std::make_unique<GlesProgram>("Particles (instanced, facing " + std::to_string(facing) + ")",
                                              vertex, kFragment);
    const GLuint id = p.program->id();
    // A uniform this facing's code does not use gets location -1, which the glUniform calls
    // ignore; facing 1, for one, uses none of the camera vectors. So Draw can set the same list
    // for all facings.
    p.viewProjection = glGetUniformLocation(id, "u_viewProjection");
    p.localToWorld = glGetUniformLocation(id, "u_localToWorld");
    p.cameraPosition = glGetUniformLocation(id, "u_cameraPosition");
    p.cameraRight = glGetUniformLocation(id, "u_cameraRight");
    p.cameraUp = glGetUniformLocation(id, "u_cameraUp");
    p.tiles = glGetUniformLocation(id, "u_tiles");
    p.tint = glGetUniformLocation(id, "u_tint");
    return p;
}

GlesParticleRenderer::GlesParticleRenderer() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &corners_);
    glGenBuffers(1, &instances_);
    glBindVertexArray(vao_);
    // In strip order: lower left, lower right, upper left, upper right. The shader adds 0.5 to
    // these for the texture coordinates, so the quad must stay centred on zero with sides of 1.
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, corners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    const GLsizei stride = sizeof(ParticleInstance);
    auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(5);
    // Four floats are read from position on, and the shader takes the fourth as the size, so
    // ParticleInstance must keep it right behind the position. Rotation and frame are paired the
    // same way below.
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(ParticleInstance, position)));
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(ParticleInstance, rotation)));
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(ParticleInstance, color)));
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(ParticleInstance, stretch)));
    // These advance once per particle, while attribute 0 advances per corner.
    for (GLuint a : {5u, 6u, 7u, 8u}) glVertexAttribDivisor(a, 1);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    std::vector<uint8_t> dot(static_cast<size_t>(kDotSize) * kDotSize * 4, 255);
    for (int y = 0; y < kDotSize; ++y)
        for (int x = 0; x < kDotSize; ++x) {
            // Texel centres map into -1 to 1. At x = y = 31 both offsets are -0.015625, r is about
            // 0.022 and alpha about 0.956, stored as 244; in the corners r exceeds 1 and alpha is
            // 0.
            const float dx = (x + 0.5f) / kDotSize * 2 - 1, dy = (y + 0.5f) / kDotSize * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float a = r >= 1 ? 0.0f : (1 - r) * (1 - r);
            dot[(static_cast<size_t>(y) * kDotSize + x) * 4 + 3] = static_cast<uint8_t>(a * 255 + 0.5f);
        }
    glGenTextures(1, &dot_);
    glBindTexture(GL_TEXTURE_2D, dot_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kDotSize, kDotSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, dot.data());
    // The minifying filter set below reads mip levels, and without them the texture would be
    // incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenSamplers(1, &dotSampler_);
    glSamplerParameteri(dotSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(dotSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(dotSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(dotSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GlesParticleRenderer::~GlesParticleRenderer() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (corners_) glDeleteBuffers(1, &corners_);
    if (instances_) glDeleteBuffers(1, &instances_);
    if (dot_) glDeleteTextures(1, &dot_);
    if (dotSampler_) glDeleteSamplers(1, &dotSampler_);
}

void GlesParticleRenderer::Draw(const ParticleBatch& batch, const Mat4& viewProjection,
                                const Vec3& cameraPosition, const Vec3& cameraRight, const Vec3& cameraUp,
                                GLuint texture, GLuint sampler) {
    if (batch.count <= 0 || !batch.instances) return;
    glEnable(GL_BLEND);
    // Additive adds colour weighted by source alpha and keeps the target's alpha. The other branch
    // also accumulates alpha: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
    if (batch.blend == ParticleBlend::Additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Particles are hidden by what stands in front of them but hide nothing themselves.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);

    const Program& p = ProgramFor(static_cast<int>(batch.facing));
    glUseProgram(p.program->id());
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniformMatrix4fv(p.localToWorld, 1, GL_FALSE, glm::value_ptr(batch.localToWorld));
    glUniform3fv(p.cameraPosition, 1, glm::value_ptr(cameraPosition));
    glUniform3fv(p.cameraRight, 1, glm::value_ptr(cameraRight));
    glUniform3fv(p.cameraUp, 1, glm::value_ptr(cameraUp));
    // At least 1, because the shader divides by them. On a 4 by 2 sheet, cell 5 is column 1, row
    // 1, and its v offset is 2 - 1 - 1 = 0, the lower half of the texture.
    glUniform2f(p.tiles, static_cast<float>(std::max(batch.tilesX, 1)),
                static_cast<float>(std::max(batch.tilesY, 1)));
    glUniform4fv(p.tint, 1, glm::value_ptr(batch.tint));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture ? texture : dot_);
    glBindSampler(0, texture ? sampler : dotSampler_);

    const GLsizeiptr bytes =
        static_cast<GLsizeiptr>(batch.count) * static_cast<GLsizeiptr>(sizeof(ParticleInstance));
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    if (bytes > capacity_) {
        // Half as much again is reserved, so a slowly growing batch does not enlarge the store
        // every time: a need of 1000 bytes allocates 1500.
        capacity_ = bytes + bytes / 2;
        glBufferData(GL_ARRAY_BUFFER, capacity_, nullptr, GL_STREAM_DRAW);
    } else {
        // Orphaned, so the driver need not wait for the previous draw to finish reading it.
        glBufferData(GL_ARRAY_BUFFER, capacity_, nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, batch.instances);
    // New storage keeps the buffer's name, so the attribute pointers the constructor recorded in
    // this vertex array still read from it.
    glBindVertexArray(vao_);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, batch.count);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    instancesDrawn_ += batch.count;
}

}  // namespace arbook
