#pragma once
// The ball programs' sources: one vertex stage for all three, a fragment stage each. The variant
// switches are prepended as #defines (USE_COMBINED_CUBE_MAP, COLOUR_IS_LINEAR,
// USE_COMBINED_AMBIENT_GI, HAVE_HIGH_PRECISION).
extern const char* const ball_vertex_shader;
// Goes in front of each fragment stage.
extern const char* const ball_common_fragment_shader;
extern const char* const ball_fragment_shader;
extern const char* const ball_reflection_fragment_shader;
extern const char* const ball_shadow_fragment_shader;
