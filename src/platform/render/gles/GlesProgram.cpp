/*
 * Compiles and links a shader pair, then reads the linked program's active uniforms back and sorts
 * them by what will supply their values. Compile and WithDefines prepare the two stages, and
 * Classify goes by a uniform's name first and its type second. Samplers get their texture units
 * here, once. The constructor needs a current GL context, ends with no program in use, and on a
 * compile or link failure deletes what it made before GlesError leaves it.
 */
#include "platform/render/gles/GlesProgram.h"

#include "platform/render/gles/GlesError.h"

namespace arbook {

namespace {

// Returns a compiled shader that the caller must delete, or deletes it and throws with the
// driver's log.
GLuint Compile(const std::string& program, GLenum stage, const std::string& source) {
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        std::string log(len > 0 ? len : 1, '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        glDeleteShader(s);
        throw GlesError("shader \"" + program + "\": the " + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                        " stage does not compile: " + log.c_str());
    }
    return s;
}

// The defines go after the "#version" line, which must stay first.
std::string WithDefines(const std::string& source, const std::string& defines) {
    if (defines.empty()) return source;
    // rfind from position 0 tests only the start of the source. With "#version 300 es" the newline
    // is at index 15, so 16 characters go ahead of the defines.
    const size_t eol = source.rfind("#version", 0) == 0 ? source.find('\n') : std::string::npos;
    if (eol == std::string::npos) return defines + source;
    return source.substr(0, eol + 1) + defines + source.substr(eol + 1);
}

struct Named {
    const char* name;
    GlesProgram::Source source;
};

const Named kEngine[] = {
    {"_ObjectToWorld", GlesProgram::Source::ObjectToWorld},
    {"_WorldToObject", GlesProgram::Source::WorldToObject},
    {"_NormalMatrix", GlesProgram::Source::NormalMatrix},
    {"_MatrixVP", GlesProgram::Source::MatrixVP},
    {"_MatrixV", GlesProgram::Source::MatrixV},
    {"_MatrixP", GlesProgram::Source::MatrixP},
    {"_WorldSpaceCameraPos", GlesProgram::Source::CameraPosition},
    {"_Time", GlesProgram::Source::Time},
    {"_ScreenParams", GlesProgram::Source::ScreenParams},
    {"_LightPositions", GlesProgram::Source::LightPositions},
    {"_LightDirections", GlesProgram::Source::LightDirections},
    {"_LightColors", GlesProgram::Source::LightColors},
    {"_LightParams", GlesProgram::Source::LightParams},
    {"_AmbientSky", GlesProgram::Source::AmbientSky},
    {"_AmbientGround", GlesProgram::Source::AmbientGround},
    {"_LightDirection", GlesProgram::Source::MainLightDirection},
    {"_LightColor", GlesProgram::Source::MainLightColor},
    {"_AmbientColor", GlesProgram::Source::AmbientColor},
};

// Engine names win over material properties of the same name. The _ST test must come before the
// plain vec4 case, or "_MainTex_ST" would be taken for a vector of that name instead of the scale
// and offset of "_MainTex". Types with no case here, such as vec3 and matrices, stay Unused.
void Classify(GlesProgram::Uniform& u) {
    for (const auto& e : kEngine)
        if (u.name == e.name) {
            u.source = e.source;
            return;
        }
    const std::string& n = u.name;
    u.property = n;
    if (u.type == GL_SAMPLER_2D)
        u.source = GlesProgram::Source::MaterialTexture;
    else if (u.type == GL_FLOAT_VEC4 && n.size() > 3 && n.compare(n.size() - 3, 3, "_ST") == 0) {
        u.source = GlesProgram::Source::MaterialTextureST;
        u.property = n.substr(0, n.size() - 3);
    } else if (u.type == GL_FLOAT_VEC4)
        u.source = GlesProgram::Source::MaterialVector;
    else if (u.type == GL_FLOAT)
        u.source = GlesProgram::Source::MaterialFloat;
    else if (u.type == GL_INT)
        u.source = GlesProgram::Source::MaterialInt;
}

}  // namespace

GlesProgram::GlesProgram(const std::string& name, const std::string& vertex, const std::string& fragment,
                         const std::string& defines)
    : name_(name) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, WithDefines(vertex, defines));
    GLuint fs = 0;
    try {
        fs = Compile(name, GL_FRAGMENT_SHADER, WithDefines(fragment, defines));
    } catch (...) {
        // The destructor does not run when a constructor throws, so the vertex shader is deleted
        // by hand.
        glDeleteShader(vs);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    // These locations take effect only at link time, so they are bound before it; a layout
    // qualifier in the shader overrides them.
    glBindAttribLocation(id_, Position, "a_position");
    glBindAttribLocation(id_, Normal, "a_normal");
    glBindAttribLocation(id_, VertexColor, "a_color");
    glBindAttribLocation(id_, Uv0, "a_uv0");
    glBindAttribLocation(id_, Uv1, "a_uv1");
    glBindAttribLocation(id_, Tangent, "a_tangent");
    glBindAttribLocation(id_, Joints, "a_joints");
    glBindAttribLocation(id_, Weights, "a_weights");
    glBindAttribLocation(id_, SmoothNormal, "a_smoothNormal");
    glLinkProgram(id_);
    // While attached, the shaders are only marked for deletion; they go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::string log(len > 0 ? len : 1, '\0');
        glGetProgramInfoLog(id_, len, nullptr, log.data());
        glDeleteProgram(id_);
        throw GlesError("shader \"" + name + "\" does not link: " + log.c_str());
    }
    GLint count = 0;
    glGetProgramiv(id_, GL_ACTIVE_UNIFORMS, &count);
    glUseProgram(id_);
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
        char buf[128];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(id_, i, sizeof buf, &len, &size, &type, buf);
        std::string uname(buf, len);
        // Arrays report their first element.
        if (uname.size() > 3 && uname.compare(uname.size() - 3, 3, "[0]") == 0)
            uname.resize(uname.size() - 3);
        Uniform u{uname, type, glGetUniformLocation(id_, buf)};
        if (type == GL_SAMPLER_2D) {
            u.textureUnit = unit++;
            glUniform1i(u.location, u.textureUnit);
        }
        // Must see the name without "[0]", since kEngine lists "_LightPositions" and not
        // "_LightPositions[0]".
        Classify(u);
        readsLights_ |= u.source == Source::LightPositions || u.source == Source::MainLightDirection;
        // Members of a uniform block are reported as active but have no location, so the joints
        // are left out here and bound as a block below.
        if (u.location >= 0) uniforms_.push_back(std::move(u));
    }
    const GLuint block = glGetUniformBlockIndex(id_, "Joints");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(id_, block, JointsBinding);
    glUseProgram(0);
}

GlesProgram::~GlesProgram() {
    if (id_) glDeleteProgram(id_);
}

// Searches the stored names, so an array is asked for without "[0]".
GLint GlesProgram::Location(const std::string& uniform) const {
    for (auto& u : uniforms_)
        if (u.name == uniform) return u.location;
    return -1;
}

}  // namespace arbook
