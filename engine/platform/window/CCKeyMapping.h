#pragma once
// The platform's key identifiers (SDL scancodes: physical key positions) as virtual-key numbers.
namespace q2d {

// The virtual key (1 to 255) of an SDL scancode; 0 for a key that has none.
int ccVirtualKeyForScancode(int scancode);

}  // namespace q2d
