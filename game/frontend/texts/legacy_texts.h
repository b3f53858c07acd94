#pragma once
// The emulated machine's own texts in its five languages; the program reads only the key names
// (texts 168 to 213). The machine's text language picks the table: 1 Italian, 2 French, 3 German,
// 4 Spanish, 5 US English, anything else UK English.
constexpr int LEGACY_TEXT_COUNT = 242;
constexpr int LEGACY_TEXT_UNKNOWN = 168;

// Text n of the machine's current language; "" for n outside 0..241.
const char* legacy_text(int n);
// Text n of the table for a language index.
const char* legacy_text_in(int language, int n);
