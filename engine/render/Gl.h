#pragma once
// The one include for OpenGL ES 3.0. Desktop links the system GLES library (Mesa dispatches to
// whatever context is current: EGL offscreen or a GLFW window); the web build gets the same entry
// points from emscripten's WebGL2 layer. Only ES 3.0 / WebGL2 features are used anywhere.
#include <GLES3/gl3.h>
