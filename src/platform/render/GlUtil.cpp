/*
 * Small GLES helpers for the render code: they build programs, delete objects, look up uniforms
 * and query the context and its errors. CreateProgram passes each source through CompileShader and
 * links the two results; a failure at either stage logs GL's own message and comes back as 0, with
 * the objects made so far deleted. The Delete helpers take the handle by reference and zero it, so
 * a repeated call does nothing.
 */
#include "platform/render/GlUtil.h"

#include "platform/core/Log.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <string>

namespace platform::gl {

namespace {
unsigned int CompileShader(const char* name, GLenum type, const char* source)
{
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // Zero-filled and offered to GL one byte short, so the text ends in a null even when the
        // message is cut off.
        char info[1024] = {};
        glGetShaderInfoLog(s, sizeof(info) - 1, nullptr, info);
        Log::Error("render: the {} {} shader does not compile: {}", name,
                   type == GL_VERTEX_SHADER ? "vertex" : "fragment", info);
        glDeleteShader(s);
        return 0;
    }
    return s;
}
} // namespace

unsigned int CreateProgram(const char* name, const char* vertexSource, const char* fragmentSource)
{
    GLuint vs = CompileShader(name, GL_VERTEX_SHADER, vertexSource);
    // The fragment stage is compiled only after the vertex stage succeeds, so on failure the
    // vertex shader is the only one that can still need deleting.
    GLuint fs = vs ? CompileShader(name, GL_FRAGMENT_SHADER, fragmentSource) : 0;
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only flagged here; GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char info[1024] = {};
        glGetProgramInfoLog(p, sizeof(info) - 1, nullptr, info);
        Log::Error("render: the {} program does not link: {}", name, info);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void DeleteProgram(unsigned int& program)
{
    if (program)
        glDeleteProgram(program);
    program = 0;
}

void DeleteBuffer(unsigned int& buffer)
{
    if (buffer)
        glDeleteBuffers(1, &buffer);
    buffer = 0;
}

void DeleteTexture(unsigned int& texture)
{
    if (texture)
        glDeleteTextures(1, &texture);
    texture = 0;
}

void DeleteVertexArray(unsigned int& vao)
{
    if (vao)
        glDeleteVertexArrays(1, &vao);
    vao = 0;
}

int UniformLocation(unsigned int program, const char* name)
{
    GLint loc = glGetUniformLocation(program, name);
    // GL also reports -1 for a uniform that the compiler dropped as unused.
    if (loc < 0)
        Log::Warning("render: uniform {} not found", name);
    return loc;
}

bool HasGles3Context(const char** version)
{
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Filled in before the checks, so the caller can log the version of a context that is turned
    // down.
    if (version)
        *version = v ? v : "(no context)";
    if (!v)
        return false;
    // "OpenGL ES 3.2 Mesa ..." on the device and on the software renderer alike.
    const char* prefix = "OpenGL ES ";
    if (std::strncmp(v, prefix, std::strlen(prefix)) != 0)
        return false;
    // The prefix is 10 characters long, so this reads the major digit: "OpenGL ES 3.2" gives '3'
    // and passes, "OpenGL ES 2.0" gives '2' and fails.
    return v[std::strlen(prefix)] >= '3';
}

bool CheckErrors(const char* where)
{
    bool clean = true;
    // Bounded because glGetError can keep returning an error when no context is current, which
    // would otherwise loop for ever.
    for (int i = 0; i < 16; ++i) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR)
            break;
        Log::Error("render: GL error 0x{:04x} in {}", static_cast<unsigned>(e), where);
        clean = false;
    }
    return clean;
}

} // namespace platform::gl
