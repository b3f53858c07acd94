#pragma once
// Opens an address in the user's default browser through SDL (xdg-open on Linux), never through a
// shell command line.
namespace q2d {

// False when SDL could not hand the address on (logged); null or empty addresses are refused.
bool CCOpenURL(const char* url);

}  // namespace q2d
