#pragma once
// Base64 decoding (RFC 4648 alphabet). Characters outside the alphabet, such as line breaks, are
// skipped; "=" ends the data.

namespace q2d {

// Decodes inLength bytes of in into a new array stored in *out (delete[] by the caller) and
// returns the number of bytes decoded. On malformed input (a lone character before "=") or
// when memory runs out, *out is null and the result 0.
int ccBase64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);

}  // namespace q2d
