#pragma once
// What the window does with a new OpenGL context: checks the version, loads the entry points
// through GLEW (framebuffer objects from an extension when the core lacks them) and logs what
// the driver offers.
namespace q2d {

// With the context current. False, after telling the player, when the driver is older than
// OpenGL 2.0, GLEW fails or there are no framebuffer objects.
bool ccSetUpOpenGLContext();

// The leading number of an OpenGL version text ("4.5 (Compatibility Profile) Mesa ..." gives
// 4.5); 0 when it does not start with one.
double ccOpenGLVersionNumber(const char* version);

}  // namespace q2d
