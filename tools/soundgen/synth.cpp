/*
 * Builds sound effects from a text list. effects_parse reads it line by line and keeps 'def'
 * presets in a map. Later lines copy those presets as bases with '@NAME', so a preset must be
 * defined above its first use. Each layer's key=value words go to layer_parse, which also
 * range-checks them. effect_render mixes every layer into one signal through layer_render, with
 * one NOISE made from the effect's name shared by all layers. It finishes with DC removal, a loop
 * fold or an end fade, and peak normalising.
 */
#include "tools/soundgen/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace soundgen {
namespace {

// Succeeds only when strtof consumes the whole string, so '1.5x' and '' both fail. *v is written
// even on failure.
bool parse_float(const std::string& s, float* v) {
    char* end = nullptr;
    *v = std::strtof(s.c_str(), &end);
    return end && *end == '\0' && !s.empty();
}

// "a" or "a:b"
bool parse_range(const std::string& s, float* a, float* b) {
    // With no colon only a is set and b keeps its value. Callers preset b to -1 where that means
    // no end value.
    size_t colon = s.find(':');
    if (colon == std::string::npos) return parse_float(s, a);
    return parse_float(s.substr(0, colon), a) && parse_float(s.substr(colon + 1), b);
}

// PolyBLEP step correction, keeping saw and square from aliasing at high pitches.
float poly_blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return static_cast<float>(t + t - t * t - 1.0);
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return static_cast<float>(t * t + t + t + 1.0);
    }
    return 0.0f;
}

}  // namespace

std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Each key overwrites only the field it names, so a preset's other settings survive, and a later
// word wins over an earlier one for the same key.
bool layer_parse(const std::vector<std::string>& words, LAYER* l, std::string* error) {
    for (const std::string& w : words) {
        size_t eq = w.find('=');
        if (eq == std::string::npos) {
            *error = "expected key=value, got '" + w + "'";
            return false;
        }
        std::string key = w.substr(0, eq), value = w.substr(eq + 1);
        bool ok = true;
        if (key == "w") {
            if (value == "sine") l->wave = LAYER::SINE;
            else if (value == "tri") l->wave = LAYER::TRIANGLE;
            else if (value == "saw") l->wave = LAYER::SAW;
            else if (value == "square") l->wave = LAYER::SQUARE;
            else if (value == "noise") l->wave = LAYER::NOISE_WAVE;
            else ok = false;
        } else if (key == "f") {
            // Reset before parsing, so 'f=440' with no sweep clears a sweep inherited from a
            // preset. 'lp' and the FM index below do the same.
            l->freq_end = -1;
            ok = parse_range(value, &l->freq_start, &l->freq_end);
        } else if (key == "t") ok = parse_float(value, &l->start);
        else if (key == "dur") ok = parse_float(value, &l->duration);
        else if (key == "a") ok = parse_float(value, &l->attack);
        else if (key == "dk") ok = parse_float(value, &l->decay);
        else if (key == "rl") ok = parse_float(value, &l->release);
        else if (key == "lp") {
            l->lowpass_end = -1;
            ok = parse_range(value, &l->lowpass_start, &l->lowpass_end);
        } else if (key == "hp") ok = parse_float(value, &l->highpass);
        else if (key == "bp") ok = parse_float(value, &l->bandpass);
        else if (key == "q") ok = parse_float(value, &l->q);
        else if (key == "fm") {
            // ratio:index[:index at the end]
            size_t c = value.find(':');
            if (c == std::string::npos) ok = false;
            else {
                l->fm_index_end = -1;
                ok = parse_float(value.substr(0, c), &l->fm_ratio) &&
                     parse_range(value.substr(c + 1), &l->fm_index_start, &l->fm_index_end);
            }
        } else if (key == "am") ok = parse_range(value, &l->am_rate, &l->am_depth);
        else if (key == "vib") ok = parse_range(value, &l->vibrato_rate, &l->vibrato_semitones);
        else if (key == "v") ok = parse_float(value, &l->volume);
        else if (key == "rep") {
            // For example, rep=3.7:0.2 gives 3 repeats 0.2 s apart. A count below 1 becomes 1, and
            // every keeps its value when no colon is given.
            float n = 1;
            ok = parse_range(value, &n, &l->every);
            l->repeats = std::max(1, static_cast<int>(n));
        } else if (key == "jit") ok = parse_float(value, &l->jitter);
        else if (key == "rf") ok = parse_float(value, &l->repeat_fade);
        else if (key == "drive") ok = parse_float(value, &l->drive);
        else {
            *error = "unknown layer key '" + key + "'";
            return false;
        }
        if (!ok) {
            *error = "bad value in '" + w + "'";
            return false;
        }
    }
    // Keep a slip in the list from asking for an endless or empty sound.
    if (!(l->duration > 0 && l->duration <= 60 && l->start >= 0 && l->start <= 60 && l->every >= 0 &&
          l->repeats <= 1000 && l->end() <= 120)) {
        *error = "times out of range (0 < dur <= 60 s, 0 <= t <= 60 s, at most 1000 repeats, ending by 120 s)";
        return false;
    }
    // freq_start must be above 0 because it divides the sweep ratio. freq_end may be negative,
    // meaning no sweep, but not 0.
    if (!(l->freq_start > 0) || l->freq_end == 0 || l->lowpass_start < 0 || l->highpass < 0 || l->bandpass < 0 ||
        l->attack < 0 || l->decay < 0 || l->release < 0) {
        *error = "frequencies must be above 0 and times not negative";
        return false;
    }
    return true;
}

bool effects_parse(const std::string& text, std::vector<EFFECT_RECIPE>* out, std::string* error) {
    std::map<std::string, LAYER> presets;
    std::istringstream in(text);
    std::string line;
    int line_number = 0;
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(line_number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++line_number;
        // A line is cut at '#' and then split on '|'. The first part is the header and each
        // further part is one layer. A line whose header has no words is skipped even if it
        // carries layers.
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::vector<std::string> parts;
        size_t begin = 0;
        for (;;) {
            size_t bar = line.find('|', begin);
            parts.push_back(line.substr(begin, bar == std::string::npos ? std::string::npos : bar - begin));
            if (bar == std::string::npos) break;
            begin = bar + 1;
        }
        std::vector<std::string> head = split_words(parts[0]);
        if (head.empty()) continue;
        std::string layer_error;
        // A preset may start from an earlier preset through '@'. Redefining a name replaces it,
        // but only for the lines that follow.
        if (head[0] == "def") {
            if (head.size() < 2) return fail("def without a name");
            LAYER preset;
            std::vector<std::string> words(head.begin() + 2, head.end());
            // split_words yields no empty words, so words[0] has a first character.
            if (!words.empty() && words[0][0] == '@') {
                auto it = presets.find(words[0].substr(1));
                if (it == presets.end()) return fail("unknown preset " + words[0]);
                preset = it->second;
                words.erase(words.begin());
            }
            if (!layer_parse(words, &preset, &layer_error)) return fail(layer_error);
            presets[head[1]] = preset;
            continue;
        }
        if (head.size() < 2) return fail("expected an id and a name");
        EFFECT_RECIPE r;
        // The id comes from atoi, so a non-numeric id reads as 0, and ids are not checked for
        // duplicates.
        r.id = std::atoi(head[0].c_str());
        r.name = head[1];
        // len must lie in 0..60 s and xf must be 0 or more. A malformed or out-of-range value
        // falls through to the unknown-option error.
        for (size_t i = 2; i < head.size(); ++i) {
            const std::string& w = head[i];
            float v = 0;
            if (w == "loop") r.loop = true;
            else if (w.rfind("len=", 0) == 0 && parse_float(w.substr(4), &v) && v >= 0 && v <= 60) r.length = v;
            else if (w.rfind("xf=", 0) == 0 && parse_float(w.substr(3), &v) && v >= 0) r.crossfade = v;
            else if (w.rfind("peak=", 0) == 0 && parse_float(w.substr(5), &v)) r.peak_db = v;
            else return fail("unknown effect option '" + w + "'");
        }
        // Each layer starts from the defaults or from a copy of a preset, and its own words then
        // override fields.
        for (size_t p = 1; p < parts.size(); ++p) {
            std::vector<std::string> words = split_words(parts[p]);
            LAYER layer;
            if (!words.empty() && words[0][0] == '@') {
                auto it = presets.find(words[0].substr(1));
                if (it == presets.end()) return fail("unknown preset " + words[0]);
                layer = it->second;
                words.erase(words.begin());
            }
            if (!layer_parse(words, &layer, &layer_error)) return fail(r.name + ": " + layer_error);
            r.layers.push_back(layer);
        }
        if (r.layers.empty()) return fail(r.name + " has no layers");
        out->push_back(r);
    }
    return true;
}

// Every repeat is added into out, which grows with zeros as needed, so layers mix by summing.
// Filters and phases restart at each repeat, and jitter draws once per repeat from the shared
// noise.
void layer_render(const LAYER& l, NOISE& noise, SIGNAL& out) {
    for (int r = 0; r < l.repeats; ++r) {
        float pitch = 1.0f + l.jitter * noise.next();
        float gain = l.volume * std::pow(l.repeat_fade, static_cast<float>(r));
        // Repeat r starts at start + every*r seconds with gain volume * repeat_fade^r. For
        // example, t=0.1, every=0.25 and rf=0.5 put repeat 2 at 0.6 s at a quarter of the volume.
        size_t first = static_cast<size_t>(std::lrint((l.start + l.every * static_cast<float>(r)) * kRate));
        size_t count = static_cast<size_t>(std::lrint(l.duration * kRate));
        if (out.size() < first + count) out.resize(first + count, 0.0f);
        SVF low, high, band;
        double phase = 0, mod_phase = 0;
        for (size_t i = 0; i < count; ++i) {
            float t = static_cast<float>(i) / kRate;
            float u = l.duration > 0 ? t / l.duration : 0;  // 0..1 through the layer
            float f = l.freq_start;
            // The sweep is exponential, so f=100:400 passes 200 Hz halfway through the layer.
            if (l.freq_end > 0) f = l.freq_start * std::pow(l.freq_end / l.freq_start, u);
            f *= pitch;
            if (l.vibrato_rate > 0)
                f *= std::pow(2.0f, l.vibrato_semitones / 12.0f * static_cast<float>(std::sin(2 * kPi * l.vibrato_rate * t)));
            float s = 0;
            if (l.fm_ratio > 0) {
                float index = l.fm_index_end >= 0 ? l.fm_index_start + (l.fm_index_end - l.fm_index_start) * u : l.fm_index_start;
                mod_phase += static_cast<double>(f * l.fm_ratio) / kRate;
                mod_phase -= std::floor(mod_phase);
                // The frequency is offset by index times the modulator frequency times
                // sin(modulator phase), so index is the usual FM index: peak deviation divided by
                // modulator frequency.
                phase += static_cast<double>(f) / kRate + index * std::sin(2 * kPi * mod_phase) * static_cast<double>(f * l.fm_ratio) / kRate;
            } else {
                phase += static_cast<double>(f) / kRate;
            }
            // The phase is kept in 0..1 cycles. floor also wraps the phase back into range when
            // deep FM drives the instantaneous frequency negative.
            phase -= std::floor(phase);
            // dt uses the unmodulated f, so the width of the poly_blep smoothing follows the note
            // rather than the FM swing.
            double dt = static_cast<double>(f) / kRate;
            switch (l.wave) {
                case LAYER::SINE: s = static_cast<float>(std::sin(2 * kPi * phase)); break;
                // The triangle rises from -1 to 1 over the first half cycle and falls back over
                // the second.
                case LAYER::TRIANGLE: s = static_cast<float>(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase); break;
                case LAYER::SAW: s = static_cast<float>(2 * phase - 1) - poly_blep(phase, dt); break;
                case LAYER::SQUARE: {
                    // The rising edge at phase 0 and the falling edge at 0.5 each get a
                    // correction. The falling edge is reached by shifting the phase half a cycle.
                    s = phase < 0.5 ? 1.0f : -1.0f;
                    s += poly_blep(phase, dt);
                    double shifted = phase + 0.5;
                    shifted -= std::floor(shifted);
                    s -= poly_blep(shifted, dt);
                    break;
                }
                case LAYER::NOISE_WAVE: s = noise.next(); break;
            }
            if (l.lowpass_start > 0) {
                // The low-pass and band-pass cutoffs are scaled by the jitter factor so they track
                // each repeat's pitch. The high-pass is not scaled.
                float cut = l.lowpass_end > 0 ? l.lowpass_start * std::pow(l.lowpass_end / l.lowpass_start, u) : l.lowpass_start;
                s = low.process(s, cut * pitch, l.q, SVF::LOW);
            }
            if (l.bandpass > 0) s = band.process(s, l.bandpass * pitch, l.q, SVF::BAND);
            if (l.highpass > 0) s = high.process(s, l.highpass, 0.707f, SVF::HIGH);
            // Dividing by tanh(1+drive) keeps full scale at full scale. With drive=1, an input of
            // 1.0 stays 1.0 and 0.5 becomes about 0.79.
            if (l.drive > 0) s = std::tanh(s * (1 + l.drive)) / std::tanh(1 + l.drive);
            float env = 1;
            // The attack is linear. The decay is exponential with time constant decay, measured
            // from the end of the attack, and decay 0 holds the level at 1. The release then ramps
            // linearly to 0 over the last release seconds.
            if (l.attack > 0 && t < l.attack) env = t / l.attack;
            else if (l.decay > 0) env = std::exp(-(t - l.attack) / l.decay);
            float left = l.duration - t;
            if (l.release > 0 && left < l.release) env *= std::max(0.0f, left / l.release);
            // AM dips the level by up to am_depth at am_rate Hz, starting from full level at t=0.
            if (l.am_rate > 0) env *= 1 - l.am_depth * 0.5f * (1 - static_cast<float>(std::cos(2 * kPi * l.am_rate * t)));
            out[first + i] += s * env * gain;
        }
    }
}

SIGNAL effect_render(const EFFECT_RECIPE& r) {
    NOISE noise = NOISE::from_name(r.name);
    SIGNAL s;
    for (const LAYER& l : r.layers) layer_render(l, noise, s);
    remove_dc(s);
    if (r.loop) {
        // A loop with no length set folds to 1 s. The crossfade is limited to half the loop, so
        // xf=0.8 on a 1 s loop becomes 0.5 s.
        size_t length = static_cast<size_t>(std::lrint((r.length > 0 ? r.length : 1.0f) * kRate));
        size_t xf = std::min(static_cast<size_t>(std::lrint(r.crossfade * kRate)), length / 2);
        fold_loop(s, length, xf);
    } else {
        // A one-shot with a length is cut or padded with silence to that length. The second fade
        // length is at most 220 samples and never more than a quarter of the signal.
        if (r.length > 0) s.resize(static_cast<size_t>(std::lrint(r.length * kRate)), 0.0f);
        fade_edges(s, 0, static_cast<int>(std::min<size_t>(s.size() / 4, 220)));
    }
    // Normalising comes last, so the fold, trim and fades cannot change the final peak.
    normalise(s, r.peak_db);
    return s;
}

}  // namespace soundgen
