#pragma once
// Label text arrives as UTF-8 from game code, settings and translations. Broken sequences must
// show as a replacement mark instead of making a whole label vanish or a decoder read on.
#include <string>
#include <vector>

namespace q2d {

// U+FFFD, the replacement character.
constexpr unsigned short kReplacementCharacter = 0xFFFD;

// The text with every ill-formed sequence (stray or missing continuation bytes, overlong forms,
// surrogates, values above U+10FFFF) replaced by U+FFFD. Never reads past the terminating zero.
std::string ccValidUTF8(const char* text);

// The text as UTF-16 units, ill-formed sequences replaced as above; code points above U+FFFF
// become surrogate pairs. A null text is empty.
std::vector<unsigned short> ccUTF8ToUTF16Replacing(const char* text);

// Back to UTF-8 (a lone surrogate becomes U+FFFD).
std::string ccUTF16ToUTF8(const std::vector<unsigned short>& text);

}  // namespace q2d
