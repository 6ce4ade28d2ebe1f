#pragma once
// Internal to the render folder: shader compilation and small GL helpers. GL handles travel as unsigned
// ints so that this header needs no GL include.

#include <cstdint>

namespace platform::gl {

/// Compiles and links a program from GLSL ES 3.00 sources; 0 (and an error in the log naming `name`) on
/// failure. Attribute locations come from layout qualifiers in the source.
unsigned int CreateProgram(const char* name, const char* vertexSource, const char* fragmentSource);
void DeleteProgram(unsigned int& program);
void DeleteBuffer(unsigned int& buffer);
void DeleteTexture(unsigned int& texture);
void DeleteVertexArray(unsigned int& vao);
/// The location of a uniform, -1 (with a warning) when the program does not have it.
int UniformLocation(unsigned int program, const char* name);
/// True when the current context is GLES 3.0 or newer; `version` gets its version string.
bool HasGles3Context(const char** version);
/// Logs and clears every pending GL error, naming `where`; false when there was one.
bool CheckErrors(const char* where);

} // namespace platform::gl
