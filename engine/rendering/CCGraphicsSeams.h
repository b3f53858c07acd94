#pragma once
// Fills the node tree's and the director's graphics and cache-purge seams with this library's
// GL state cache, shader cache, textures and colour-layer drawing. The application calls it once
// at start-up, before the director gets its view.
namespace q2d {

void ccInstallGraphicsSeams();

}  // namespace q2d
