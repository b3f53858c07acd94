#pragma once
// The runner's pictures of the lights: the playfield seen from above (back at the top) with every
// lamp insert at its position, lit as the render export has it, the flashers beside what they
// light, the general illumination as the playfield's glow and the backbox light as a strip above.
#include <cstdint>
#include <string>

// Writes the render export's lights as an RGB PNG; the time and the running show are printed in a
// corner. False (with a message) on failure; the file is written whole or not at all.
bool lamps_png_write(const std::string& path, uint32_t tick, std::string& error);
