// Callouts spoken by espeak-ng and shaped to sit in the machine's mix: band-limited like a
// cabinet speaker, with a faint metallic ring (the table travels in time), compressed and
// normalised.
#pragma once

#include <string>
#include <vector>

#include "tools/soundgen/dsp.h"

namespace soundgen {

struct SPEECH_LINE {
    int id = -1;
    std::string name;
    std::string text;
    std::string voice = "en-us+m3";
    int speed = 150;  // words per minute
    int pitch = 40;   // 0..99
};

// "ID NAME [voice=V] [speed=N] [pitch=N] \"text\"" per line; '#' starts a comment.
bool speech_parse(const std::string& text, std::vector<SPEECH_LINE>* out, std::string* error);

// The synthesiser's path, or an empty string with the reason in error.
std::string speech_find_synthesiser(std::string* error);

// Speaks through espeak-ng into a raw signal at 44,100 Hz (no processing).
bool speech_speak(const std::string& synthesiser, const SPEECH_LINE& line, const std::string& temp_path,
                  SIGNAL* out, std::string* error);

// The callout treatment.
void speech_process(SIGNAL& s);

}  // namespace soundgen
