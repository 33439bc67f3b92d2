/*
 * Builds a GL program from a vertex and a fragment source. Both stages go through the same compile
 * step, then the link joins them. Each failure path deletes the GL objects made so far, so a
 * caller that gets 0 has nothing to free.
 */
#include "gl/shader.hpp"

#include "engine/log/log.hpp"

#include <string>

namespace engine::gl {

namespace {

// One shader stage, or 0 when it does not compile.
GLuint compile(GLenum kind, const char* src, const char* tag) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        log::error(tag, std::string("shader does not compile: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

GLuint link_program(const char* vs_src, const char* fs_src, const char* tag) {
    // Both stages are compiled before either result is checked, so one call logs the errors of
    // both.
    GLuint vs = compile(GL_VERTEX_SHADER, vs_src, tag);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fs_src, tag);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // While attached, the shaders are only flagged for deletion; GL frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        log::error(tag, std::string("program does not link: ") + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

} // namespace engine::gl
