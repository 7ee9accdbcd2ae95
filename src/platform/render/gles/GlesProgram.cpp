#include "platform/render/gles/GlesProgram.h"

#include "platform/render/gles/GlesError.h"

namespace arbook {

namespace {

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

}  // namespace

GlesProgram::GlesProgram(const std::string& name, const std::string& vertex, const std::string& fragment)
    : name_(name) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertex);
    GLuint fs = 0;
    try {
        fs = Compile(name, GL_FRAGMENT_SHADER, fragment);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glBindAttribLocation(id_, Position, "a_position");
    glBindAttribLocation(id_, Normal, "a_normal");
    glBindAttribLocation(id_, VertexColor, "a_color");
    glBindAttribLocation(id_, Uv0, "a_uv0");
    glBindAttribLocation(id_, Uv1, "a_uv1");
    glLinkProgram(id_);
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
        Uniform u{std::string(buf, len), type, glGetUniformLocation(id_, buf)};
        if (type == GL_SAMPLER_2D) {
            u.textureUnit = unit++;
            glUniform1i(u.location, u.textureUnit);
        }
        uniforms_.push_back(std::move(u));
    }
    glUseProgram(0);
}

GlesProgram::~GlesProgram() {
    if (id_) glDeleteProgram(id_);
}

GLint GlesProgram::Location(const std::string& uniform) const {
    for (auto& u : uniforms_)
        if (u.name == uniform) return u.location;
    return -1;
}

}  // namespace arbook
