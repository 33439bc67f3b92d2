#pragma once
// Shader programs for the engine's GL renderers (3D and UI). Builds a program from a vertex and
// a fragment source; a compile or link error is logged under the caller's tag (its module) and
// yields 0. Needs a current GL context; the caller owns the returned program.

#include <epoxy/gl.h>

namespace engine::gl {

// Compiles and links vs_src + fs_src; 0 (logged as "<tag>: ...") when either step fails.
GLuint link_program(const char* vs_src, const char* fs_src, const char* tag);

} // namespace engine::gl
