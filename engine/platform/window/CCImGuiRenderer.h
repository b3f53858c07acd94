#pragma once
// Dear ImGui drawn inside the engine's frame: a shader program, a vertex and an index buffer and
// the font atlas texture, and the drawing of Dear ImGui's draw data through the GL state cache,
// with the engine's viewport and scissor put back afterwards. Main thread only, but for the worker
// that may build the font atlas ahead.
struct ImDrawData;

namespace q2d {

// The program, the buffers and the font texture (the view's context current).
void ccImGuiCreateDeviceObjects();
// The menu font at 64 pixels with the game's glyph ranges (Dear ImGui's own font when the file
// cannot be found), in a texture handed to the atlas.
void ccImGuiCreateFontTexture();
// Builds the current context's font atlas (as above, without the texture) on a worker thread while
// the window and its GL context come up: that takes longer than the atlas on the way to the first
// frame. Nothing but ccImGuiCreateFontTexture and ccImGuiWaitForFontAtlas may touch the atlas
// meanwhile. Does nothing when the atlas is built or being built.
void ccImGuiBuildFontAtlasAhead();
// Waits for the worker, if one was started (the application does before the context goes away).
void ccImGuiWaitForFontAtlas();
// Binds the buffers and points the three standard attributes at Dear ImGui's vertex layout.
void ccImGuiSetVertexAttribs();
// Draws the frame's draw data (after ImGui::Render).
void ccImGuiRenderDrawLists(ImDrawData* drawData);
// Whether the renderer is set up (its program and font pixels come with the first drawing).
bool ccImGuiRendererReady();
// Deletes the renderer's objects and stops the director's Dear ImGui frames (the context that
// holds them is going away).
void ccImGuiDestroyDeviceObjects();
// Whether a Dear ImGui frame is open: between the director's new frame and its render.
bool ccImGuiFrameOpen();

// The frame time Dear ImGui is given: never 0, which it refuses.
float ccImGuiFrameTime(float deltaTime);

}  // namespace q2d
