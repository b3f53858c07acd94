#pragma once
namespace q2d {

// Installs the sprite-frame and animation caches' entries of the director's cache purges.
void ccInstallSpriteSeams();

}  // namespace q2d
