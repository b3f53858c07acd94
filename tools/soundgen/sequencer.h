// Music from note data: instruments made of synth layers, step patterns per voice, a track
// rendered once and folded into a seamless loop (or left to end, for the jingles).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/soundgen/synth.h"

namespace soundgen {

struct INSTRUMENT {
    std::vector<LAYER> layers;  // f is a ratio to the note's frequency
    bool hold = false;          // notes last as long as they are held, else each layer's own dur
    int base_note = 69;         // what an "x" plays
};

struct VOICE {
    std::string instrument;
    float volume = 1;
    std::vector<std::string> steps;  // one token a step: note/chord, "-" hold, "." rest, "x" hit
};

struct TRACK {
    int index = 0;
    std::string name;
    float bpm = 120;
    int steps = 64;  // sixteenth notes
    bool loop = true;
    float swing = 0;  // delay of the off-beat sixteenths, as a fraction of a step
    float echo_time = 0, echo_feedback = 0, echo_mix = 0;
    float peak_db = -2;
    std::vector<VOICE> voices;
};

struct MUSIC {
    std::map<std::string, INSTRUMENT> instruments;
    std::vector<TRACK> tracks;
};

// "C4", "F#3", "Bb2" to a MIDI note; -1 when it is not a note.
int note_parse(const std::string& token);

bool music_parse(const std::string& text, MUSIC* out, std::string* error);
SIGNAL track_render(const MUSIC& music, const TRACK& track);
float track_step_seconds(const TRACK& track);

}  // namespace soundgen
