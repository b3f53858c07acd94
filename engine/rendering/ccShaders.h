#pragma once
// The GLSL sources of the standard programs, GLSL 1.10 style (attribute, varying, gl_FragColor;
// precision qualifiers only under GL_ES). None carries a #version line: the built-in uniform
// block is put in front of each.
namespace q2d {

extern const char* const ccPosition_uColor_frag;
extern const char* const ccPosition_uColor_vert;

extern const char* const ccPositionColor_frag;
extern const char* const ccPositionColor_vert;

extern const char* const ccPositionTexture_frag;
extern const char* const ccPositionTexture_vert;

extern const char* const ccPositionTextureA8Color_frag;
extern const char* const ccPositionTextureA8Color_vert;

extern const char* const ccPositionTextureColor_frag;
extern const char* const ccPositionTextureColor_vert;

extern const char* const ccPositionTextureColorAlphaTest_frag;

extern const char* const ccPositionTexture_uColor_frag;
extern const char* const ccPositionTexture_uColor_vert;

extern const char* const ccPositionColorLengthTexture_frag;
extern const char* const ccPositionColorLengthTexture_vert;

extern const char* const ccExSwitchMask_frag;

}  // namespace q2d
