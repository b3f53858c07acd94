/*
 * Parses the text music format into instruments, named patterns and tracks, then renders one track
 * at a time into a float buffer. Parsing is a single pass: an instrument or pattern must appear
 * before a voice uses it, and each voice line belongs to the latest track line. Patterns live only
 * during parsing and are copied into each voice's step list, transposed as asked. Rendering places
 * every layer of the instrument for every note of every step into the mix, then wraps or fades the
 * tail, adds echo and sets the level with normalise, compress and normalise again.
 */
#include "tools/soundgen/sequencer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace soundgen {
namespace {

bool starts_with(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// Splits "a | b | c".
std::vector<std::string> split_bars(const std::string& line) {
    // "a | b" gives "a " and " b"; a line without a bar gives itself, and a trailing bar gives an
    // empty last part.
    std::vector<std::string> parts;
    size_t begin = 0;
    for (;;) {
        size_t bar = line.find('|', begin);
        parts.push_back(line.substr(begin, bar == std::string::npos ? std::string::npos : bar - begin));
        if (bar == std::string::npos) return parts;
        begin = bar + 1;
    }
}

std::string transpose_token(const std::string& token, int semitones) {
    // Rests, holds and hits pass through; each note of a chord moves and is respelled with sharps,
    // so "C4+E4" up 2 is "D4+F#4" (60+2 = 62, D, octave 62/12-1 = 4). An unreadable note returns
    // the token unchanged for the voice check to reject.
    if (semitones == 0 || token == "-" || token == "." || token == "x") return token;
    std::string out;
    std::istringstream chord(token);
    std::string note;
    while (std::getline(chord, note, '+')) {
        int n = note_parse(note);
        if (n < 0) return token;
        n += semitones;
        static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        if (!out.empty()) out += '+';
        out += names[n % 12] + std::to_string(n / 12 - 1);
    }
    return out;
}

}  // namespace

// MIDI numbering with C4 = 60 and A4 = 69: "F#3" is F (5) plus 1, so (3+1)*12+6 = 54. Returns -1
// for fewer than two characters, a letter outside A..G, no octave, or anything after the octave
// digits.
int note_parse(const std::string& t) {
    if (t.size() < 2) return -1;
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    char letter = t[0];
    if (letter < 'A' || letter > 'G') return -1;
    int n = base[letter - 'A'];
    size_t i = 1;
    if (t[i] == '#') n += 1, ++i;
    else if (t[i] == 'b') n -= 1, ++i;
    if (i >= t.size()) return -1;
    char* end = nullptr;
    long octave = std::strtol(t.c_str() + i, &end, 10);
    if (*end != '\0') return -1;
    return static_cast<int>((octave + 1) * 12 + n);
}

// One step is a sixteenth note: at 120 bpm, 60/120/4 = 0.125 s.
float track_step_seconds(const TRACK& t) { return 60.0f / t.bpm / 4.0f; }

bool music_parse(const std::string& text, MUSIC* out, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int line_number = 0;
    // Patterns are kept by name only while parsing; redefining one replaces it for later voices,
    // while voices already read keep the steps they copied.
    std::map<std::string, std::vector<std::string>> patterns;
    TRACK* track = nullptr;
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(line_number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++line_number;
        // A comment starts at a '#' that begins a word (F#3 is a note).
        for (size_t hash = line.find('#'); hash != std::string::npos; hash = line.find('#', hash + 1))
            if (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t') {
                line.resize(hash);
                break;
            }
        std::vector<std::string> words = split_words(line);
        if (words.empty()) continue;
        const std::string& kind = words[0];
        if (kind == "inst") {
            // Bars split the line into the head (inst, the name and options) and one layer per
            // later part.
            std::vector<std::string> parts = split_bars(line);
            std::vector<std::string> head = split_words(parts[0]);
            if (head.size() < 2) return fail("inst without a name");
            INSTRUMENT inst;
            for (size_t i = 2; i < head.size(); ++i) {
                if (head[i] == "hold") inst.hold = true;
                else if (starts_with(head[i], "note=") && note_parse(head[i].substr(5)) >= 0)
                    inst.base_note = note_parse(head[i].substr(5));
                else return fail("unknown instrument option '" + head[i] + "'");
            }
            for (size_t p = 1; p < parts.size(); ++p) {
                LAYER layer;
                // Layer frequencies start at 1 so they act as multiples of each note's frequency
                // when track_render scales them.
                layer.freq_start = 1;
                std::string layer_error;
                if (!layer_parse(split_words(parts[p]), &layer, &layer_error)) return fail(head[1] + ": " + layer_error);
                inst.layers.push_back(layer);
            }
            if (inst.layers.empty()) return fail(head[1] + " has no layers");
            out->instruments[head[1]] = inst;
        } else if (kind == "pat") {
            if (words.size() < 3) return fail("empty pattern");
            std::vector<std::string>& pattern = patterns[words[1]];
            pattern.clear();
            for (size_t i = 2; i < words.size(); ++i) {
                size_t star = words[i].find('*');
                // "C4*4" adds four C4 steps; a word without a star counts once, and a repeat below
                // 1 is refused.
                int times = star == std::string::npos ? 1 : std::atoi(words[i].c_str() + star + 1);
                if (times < 1) return fail("bad repeat '" + words[i] + "'");
                for (int k = 0; k < times; ++k) pattern.push_back(words[i].substr(0, star));
            }
        } else if (kind == "track") {
            if (words.size() < 3) return fail("track needs an index and a name");
            out->tracks.emplace_back();
            // Voice lines that follow are added to this track until the next track line.
            track = &out->tracks.back();
            track->index = std::atoi(words[1].c_str());
            track->name = words[2];
            for (size_t i = 3; i < words.size(); ++i) {
                const std::string& w = words[i];
                // "once" turns looping off, so rendering fades the end out instead of wrapping it
                // onto the start.
                if (w == "once") track->loop = false;
                else if (starts_with(w, "bpm=")) track->bpm = std::strtof(w.c_str() + 4, nullptr);
                else if (starts_with(w, "steps=")) track->steps = std::atoi(w.c_str() + 6);
                else if (starts_with(w, "swing=")) track->swing = std::strtof(w.c_str() + 6, nullptr);
                else if (starts_with(w, "peak=")) track->peak_db = std::strtof(w.c_str() + 5, nullptr);
                else if (starts_with(w, "echo=")) {
                    if (std::sscanf(w.c_str() + 5, "%f:%f:%f", &track->echo_time, &track->echo_feedback, &track->echo_mix) != 3 ||
                        !(track->echo_time > 0 && track->echo_time <= 2 && track->echo_feedback >= 0 &&
                          track->echo_feedback <= 0.95f && track->echo_mix >= 0 && track->echo_mix <= 1))
                        return fail("echo=time:feedback:mix with time in 0..2 s, feedback 0..0.95, mix 0..1");
                } else return fail("unknown track option '" + w + "'");
            }
            if (!(track->bpm >= 20 && track->bpm <= 400) || track->steps <= 0 || track->steps > 4096)
                return fail(track->name + ": tempo outside 20..400 or length outside 1..4096 steps");
        } else {
            // A voice: "<instrument> [v=...] tokens"
            if (!track) return fail("voice outside a track");
            if (!out->instruments.count(kind)) return fail("unknown instrument '" + kind + "'");
            VOICE v;
            v.instrument = kind;
            for (size_t i = 1; i < words.size(); ++i) {
                const std::string& w = words[i];
                if (starts_with(w, "v=")) {
                    v.volume = std::strtof(w.c_str() + 2, nullptr);
                } else if (w[0] == '@') {
                    // @NAME, @NAME^n (n semitones up, negative down), optionally *k repeats
                    std::string name = w.substr(1);
                    int shift = 0, times = 1;
                    // The repeat is cut off before the shift is read, so "@riff^-2*3" is riff two
                    // semitones down, three times over.
                    size_t star = name.find('*');
                    if (star != std::string::npos) {
                        times = std::atoi(name.c_str() + star + 1);
                        name.resize(star);
                    }
                    size_t up = name.find('^');
                    if (up != std::string::npos) shift = std::atoi(name.c_str() + up + 1), name.resize(up);
                    auto it = patterns.find(name);
                    if (it == patterns.end()) return fail("unknown pattern '" + name + "'");
                    for (int k = 0; k < times; ++k)
                        for (const std::string& t : it->second) v.steps.push_back(transpose_token(t, shift));
                } else if (size_t star = w.find('*'); star != std::string::npos) {
                    // "X*n": n steps of X
                    int times = std::atoi(w.c_str() + star + 1);
                    if (times < 1) return fail("bad repeat '" + w + "'");
                    for (int k = 0; k < times; ++k) v.steps.push_back(w.substr(0, star));
                } else {
                    v.steps.push_back(w);
                }
            }
            // Every note of every chord is checked here, including those copied from patterns,
            // since patterns are not checked when defined.
            for (const std::string& t : v.steps) {
                if (t == "-" || t == "." || t == "x") continue;
                std::istringstream chord(t);
                std::string note;
                while (std::getline(chord, note, '+'))
                    if (note_parse(note) < 0) return fail("not a note: '" + note + "'");
            }
            if (v.steps.empty()) return fail("voice without steps");
            track->voices.push_back(v);
        }
    }
    return true;
}

SIGNAL track_render(const MUSIC& music, const TRACK& track) {
    const float step = track_step_seconds(track);
    // At 120 bpm and 64 steps: 0.125 * 64 * 44,100 = 352,800 samples.
    const size_t length = static_cast<size_t>(std::lrint(step * static_cast<float>(track.steps) * kRate));
    SIGNAL mix(length, 0.0f);
    for (size_t vi = 0; vi < track.voices.size(); ++vi) {
        const VOICE& voice = track.voices[vi];
        const INSTRUMENT& inst = music.instruments.at(voice.instrument);
        // Noise is seeded from the track name and the voice index, so a render repeats exactly.
        NOISE noise = NOISE::from_name(track.name + "/" + std::to_string(vi));
        const size_t n = voice.steps.size();
        for (int s = 0; s < track.steps; ++s) {
            // Steps cycle with the voice's length, so a short voice repeats to fill the track.
            const std::string& token = voice.steps[static_cast<size_t>(s) % n];
            if (token == "-" || token == ".") continue;
            int held = 1;
            while (s + held < track.steps && voice.steps[static_cast<size_t>(s + held) % n] == "-") ++held;
            std::vector<int> notes;
            if (token == "x") notes.push_back(inst.base_note);
            else {
                std::istringstream chord(token);
                std::string note;
                while (std::getline(chord, note, '+')) notes.push_back(note_parse(note));
            }
            float start = step * static_cast<float>(s);
            // Swing delays every odd step by that fraction of a step.
            if (s % 2 == 1) start += track.swing * step;
            for (int note : notes) {
                float f = note_frequency(note);
                // Copied by value, so each note's offsets and scaling leave the instrument
                // untouched.
                for (LAYER l : inst.layers) {
                    l.start += start;
                    l.freq_start *= f;
                    if (l.freq_end > 0) l.freq_end *= f;
                    // A hold instrument lasts the held steps plus its release: 3 steps of 0.125 s
                    // with a 0.1 s release gives 0.475 s.
                    if (inst.hold) l.duration = step * static_cast<float>(held) + l.release;
                    l.volume *= voice.volume;
                    layer_render(l, noise, mix);
                }
            }
        }
    }
    if (track.loop) {
        // A loop gets what rang past its end added onto its start; a one-shot fades out over its
        // last 2,205 samples (1/20 s).
        wrap_tail(mix, length);
    } else {
        fade_edges(mix, 0, kRate / 20);
    }
    const size_t d = static_cast<size_t>(std::lrint(track.echo_time * kRate));
    if (track.echo_time > 0 && d > 0 && d < mix.size()) {
        const SIGNAL dry = mix;
        // A one-shot's buffer grows by six delays so the echo tail has room; a loop keeps its
        // length.
        SIGNAL wet(mix.size() + (track.loop ? 0 : d * 6), 0.0f);
        // A loop's echo is circular: passes over the buffer until the feedback has settled.
        const int passes = track.loop ? 8 : 1;
        for (int p = 0; p < passes; ++p)
            for (size_t i = 0; i < wet.size(); ++i) {
                float in = i < dry.size() ? dry[i] : 0.0f;
                float back = 0;
                if (i >= d) back = wet[i - d];
                else if (track.loop) back = wet[wet.size() - d + i];
                wet[i] = in + track.echo_feedback * back;
            }
        mix.resize(wet.size(), 0.0f);
        // Blends dry and wet linearly: a mix of 0 keeps the dry signal and 1 the wet one, which
        // already contains the dry input.
        for (size_t i = 0; i < mix.size(); ++i) mix[i] = mix[i] + track.echo_mix * (wet[i] - mix[i]);
        if (!track.loop) fade_edges(mix, 0, kRate / 20);
    }
    // Normalising first gives the compressor the same input level for every track; the last step
    // then sets the peak to the track's own level.
    normalise(mix, -6);
    compress(mix, -14, 2.5f, 0.005f, 0.2f, track.loop);
    normalise(mix, track.peak_db);
    return mix;
}

}  // namespace soundgen
