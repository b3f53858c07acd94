#pragma once
// Shader programs and textures the display objects and the sprite manager share.
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCTexture2D.h"
#include "game/presentation/program_cache.h"

// A program of the engine's textured vertex stage (position, texture coordinate and colour) and
// the fragment source, linked, with its built-in uniforms found. Reference count 1, not
// autoreleased; null (logged) when it does not compile or link.
// Taken from the program cache when it was made ahead.
q2d::CCGLProgram* create_texture_shader_program(const char* fragment_source);
PROGRAM_SOURCES texture_shader_program_sources(const char* fragment_source);

// A texture of zero pixels. Reference count 1; null (logged) when it cannot be made.
q2d::CCTexture2D* create_blank_texture(int width, int height, q2d::CCTexture2DPixelFormat pixel_format);

// Replaces level 0's rectangle (0, 0, width, height) with the pixels, in the texture's format.
// Nothing happens (logged) for a null texture or a rectangle larger than the texture.
void texture_update_pixels(q2d::CCTexture2D* texture, const void* pixels, int width, int height);
