// Effects made from layers of oscillators and noise, each with an envelope, pitch sweep, filters,
// FM and repeats, as written in content/sound/effects.txt.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/soundgen/dsp.h"

namespace soundgen {

struct LAYER {
    enum WAVE { SINE, TRIANGLE, SAW, SQUARE, NOISE_WAVE };
    WAVE wave = SINE;
    float freq_start = 440, freq_end = -1;  // Hz; end < 0: no sweep
    float start = 0, duration = 0.1f;
    float attack = 0.002f, decay = 0, release = 0.005f;  // decay: time constant in s, 0 holds
    float lowpass_start = 0, lowpass_end = -1;           // 0: off
    float highpass = 0, bandpass = 0, q = 0.707f;
    float fm_ratio = 0, fm_index_start = 0, fm_index_end = -1;
    float am_rate = 0, am_depth = 0;
    float vibrato_rate = 0, vibrato_semitones = 0;
    float volume = 1;
    int repeats = 1;
    float every = 0.1f, jitter = 0, repeat_fade = 1;
    float drive = 0;  // soft saturation
    float end() const { return start + every * static_cast<float>(repeats - 1) + duration; }
};

struct EFFECT_RECIPE {
    int id = -1;
    std::string name;
    float length = 0;        // 0: as long as the layers
    bool loop = false;
    float crossfade = 0.15f; // seconds folded over the loop's seam
    float peak_db = -3;
    std::vector<LAYER> layers;
};

// Parses one layer's "key=value" words over a base (a preset or the defaults).
bool layer_parse(const std::vector<std::string>& words, LAYER* layer, std::string* error);

// Reads the effect list: "def NAME words" presets, "ID NAME [options] | layer | layer ...".
bool effects_parse(const std::string& text, std::vector<EFFECT_RECIPE>* out, std::string* error);

// Renders one layer into a signal (added at the layer's start).
void layer_render(const LAYER& layer, NOISE& noise, SIGNAL& out);
SIGNAL effect_render(const EFFECT_RECIPE& recipe);

std::vector<std::string> split_words(const std::string& line);

}  // namespace soundgen
