// soundgen: writes the table's sound effects, callouts and music as 16-bit PCM WAV files at
// 44,100 Hz from the readable sources in content/sound/, and the listening page that plays every
// effect after its spoken name.
//
//   soundgen effects --in effects.txt --out DIR [--only NAME]
//   soundgen speech  --in speech.txt  --out DIR [--only NAME] [--jobs N]
//   soundgen music   --in music.txt   --out DIR [--only NAME]
//   soundgen listen  --effects effects.txt --speech speech.txt --sfx DIR --out FILE [--jobs N]

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tools/soundgen/dsp.h"
#include "tools/soundgen/sequencer.h"
#include "tools/soundgen/speech.h"
#include "tools/soundgen/synth.h"
#include "tools/soundgen/wav_file.h"

namespace {

using namespace soundgen;

// Filled from the command line; mode is the first argument, and jobs, when given, is kept at 1 or
// more.
struct OPTIONS {
    std::string mode, in, out, only, effects, speech, sfx;
    int jobs = 2;
};

// Reads the whole file as raw bytes and prints its own message on failure, so callers only need to
// return.
bool read_text(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "soundgen: cannot read %s\n", path.c_str());
        return false;
    }
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Writes mono 16-bit at kRate; every sound the tool produces leaves through here, after the
// clamping in to_pcm.
bool write_sound(const std::string& path, const SIGNAL& s) {
    std::string error;
    if (!wav_write(path, to_pcm(s), kRate, 1, &error)) {
        std::fprintf(stderr, "soundgen: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Runs work(i) for i in 0..count-1 on `jobs` threads; false when any call failed.
template <typename WORK>
bool parallel_for(size_t count, int jobs, WORK work) {
    // Each thread claims the next index from the shared counter, so every item runs at most once;
    // after a failure no new index is claimed, though calls already running finish.
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> threads;
    for (int j = 0; j < std::max(1, jobs); ++j)
        threads.emplace_back([&] {
            for (size_t i; ok && (i = next++) < count;)
                if (!work(i)) ok = false;
        });
    for (std::thread& t : threads) t.join();
    // A count of zero starts the threads, runs nothing and returns true.
    return ok;
}

// Names and ids are checked separately; the first repeat of either stops with a message naming it.
template <typename T>
bool unique_names(const std::vector<T>& items, const char* what) {
    std::set<std::string> names;
    std::set<int> ids;
    for (const T& item : items) {
        if (!names.insert(item.name).second) {
            std::fprintf(stderr, "soundgen: %s %s is listed twice\n", what, item.name.c_str());
            return false;
        }
        if (!ids.insert(item.id).second) {
            std::fprintf(stderr, "soundgen: %s id %d is listed twice\n", what, item.id);
            return false;
        }
    }
    return true;
}

int run_effects(const OPTIONS& o) {
    std::string text, error;
    std::vector<EFFECT_RECIPE> recipes;
    if (!read_text(o.in, &text)) return 1;
    if (!effects_parse(text, &recipes, &error)) {
        std::fprintf(stderr, "soundgen: %s: %s\n", o.in.c_str(), error.c_str());
        return 1;
    }
    if (!unique_names(recipes, "effect")) return 1;
    bool ok = parallel_for(recipes.size(), o.jobs, [&](size_t i) {
        const EFFECT_RECIPE& r = recipes[i];
        // With --only, every other recipe counts as done, so the whole file is still parsed and
        // checked, and a name that matches nothing succeeds while writing nothing.
        if (!o.only.empty() && r.name != o.only) return true;
        return write_sound(o.out + "/" + r.name + ".wav", effect_render(r));
    });
    return ok ? 0 : 1;
}

int run_speech(const OPTIONS& o) {
    std::string text, error;
    std::vector<SPEECH_LINE> lines;
    if (!read_text(o.in, &text)) return 1;
    if (!speech_parse(text, &lines, &error)) {
        std::fprintf(stderr, "soundgen: %s: %s\n", o.in.c_str(), error.c_str());
        return 1;
    }
    if (!unique_names(lines, "callout")) return 1;
    // Looked up once before any work starts; an empty path means none was found, and error says
    // why.
    std::string synthesiser = speech_find_synthesiser(&error);
    if (synthesiser.empty()) {
        std::fprintf(stderr, "soundgen: %s\n", error.c_str());
        return 1;
    }
    // Serialises failure messages from the worker threads.
    std::mutex log;
    bool ok = parallel_for(lines.size(), o.jobs, [&](size_t i) {
        const SPEECH_LINE& line = lines[i];
        if (!o.only.empty() && line.name != o.only) return true;
        SIGNAL s;
        std::string why;
        // The synthesiser's raw output goes to a hidden per-line file in the output directory, and
        // names are unique, so parallel lines never share a path; the result is then processed and
        // written under the line's own name.
        if (!speech_speak(synthesiser, line, o.out + "/." + line.name + ".espeak.wav", &s, &why)) {
            std::lock_guard<std::mutex> lock(log);
            std::fprintf(stderr, "soundgen: %s\n", why.c_str());
            return false;
        }
        speech_process(s);
        return write_sound(o.out + "/" + line.name + ".wav", s);
    });
    return ok ? 0 : 1;
}

int run_music(const OPTIONS& o) {
    std::string text, error;
    MUSIC music;
    if (!read_text(o.in, &text)) return 1;
    if (!music_parse(text, &music, &error)) {
        std::fprintf(stderr, "soundgen: %s: %s\n", o.in.c_str(), error.c_str());
        return 1;
    }
    std::vector<TRACK>& tracks = music.tracks;
    std::set<std::string> names;
    // Tracks carry an index rather than an id, so only names are checked for repeats.
    for (const TRACK& t : tracks)
        if (!names.insert(t.name).second) {
            std::fprintf(stderr, "soundgen: track %s is listed twice\n", t.name.c_str());
            return 1;
        }
    bool ok = parallel_for(tracks.size(), o.jobs, [&](size_t i) {
        if (!o.only.empty() && tracks[i].name != o.only) return true;
        return write_sound(o.out + "/" + tracks[i].name + ".wav", track_render(music, tracks[i]));
    });
    return ok ? 0 : 1;
}

// "sfx_id_drain1" -> "drain 1", "sid_m2boom1" -> "m 2 boom 1": something a listener can match
// against the file list.
std::string spoken_name(const std::string& name) {
    // Prefixes are stripped in order; then a space goes in wherever the text switches between
    // digits and other characters, unless the previous character was an underscore, which itself
    // becomes a space.
    std::string s = name;
    for (const char* prefix : {"sfx_id_", "sid_"})
        if (s.rfind(prefix, 0) == 0) s = s.substr(std::string(prefix).size());
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        bool digit = c >= '0' && c <= '9';
        if (c == '_') c = ' ';
        if (i > 0 && digit != (s[i - 1] >= '0' && s[i - 1] <= '9') && s[i - 1] != '_') out += ' ';
        out += c;
    }
    return out;
}

int run_listen(const OPTIONS& o) {
    std::string text, error;
    std::vector<EFFECT_RECIPE> recipes;
    std::vector<SPEECH_LINE> lines;
    if (!read_text(o.effects, &text) || !effects_parse(text, &recipes, &error)) {
        std::fprintf(stderr, "soundgen: %s: %s\n", o.effects.c_str(), error.c_str());
        return 1;
    }
    if (!read_text(o.speech, &text) || !speech_parse(text, &lines, &error)) {
        std::fprintf(stderr, "soundgen: %s: %s\n", o.speech.c_str(), error.c_str());
        return 1;
    }
    // Keyed by id, so the page plays in ascending id order; callouts are added after the effects,
    // so a callout sharing an effect's id replaces it.
    std::map<int, std::pair<std::string, bool>> entries;  // id -> name, loops
    for (const EFFECT_RECIPE& r : recipes) entries[r.id] = {r.name, r.loop};
    for (const SPEECH_LINE& l : lines) entries[l.id] = {l.name, false};
    std::string synthesiser = speech_find_synthesiser(&error);
    if (synthesiser.empty()) {
        std::fprintf(stderr, "soundgen: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::pair<int, std::pair<std::string, bool>>> list(entries.begin(), entries.end());
    std::vector<SIGNAL> parts(list.size());
    std::mutex log;
    bool ok = parallel_for(list.size(), o.jobs, [&](size_t i) {
        const auto& [id, entry] = list[i];
        SPEECH_LINE announce;
        announce.id = id;
        announce.name = entry.first;
        announce.voice = "en-gb";
        announce.speed = 170;
        announce.pitch = 50;
        // Announced as the id, then the readable name, e.g. "12. drain 1.".
        announce.text = std::to_string(id) + ". " + spoken_name(entry.first) + ".";
        SIGNAL voice;
        std::string why;
        WAV_DATA effect;
        char temp[64];
        // The temporary name carries the process id and the entry id, so parallel workers and
        // concurrent runs in the same directory write to different paths.
        std::snprintf(temp, sizeof temp, ".listen_%d_%d.wav", static_cast<int>(getpid()), id);
        if (!speech_speak(synthesiser, announce, o.sfx + "/" + temp, &voice, &why) ||
            !wav_read(o.sfx + "/" + entry.first + ".wav", &effect, &why)) {
            std::lock_guard<std::mutex> lock(log);
            std::fprintf(stderr, "soundgen: %s\n", why.c_str());
            return false;
        }
        // Each part is the announcement peaking at -6 dBFS, a quarter second of silence (11,025
        // samples), the effect, then 0.6 s (26,460 samples) before the next part.
        normalise(voice, -6);
        SIGNAL& part = parts[i];
        part = voice;
        part.resize(part.size() + kRate / 4, 0.0f);
        // A loop plays twice, so its seam can be heard.
        for (int pass = 0; pass < (entry.second ? 2 : 1); ++pass)
            for (int16_t v : effect.samples) part.push_back(v / 32768.0f);
        part.resize(part.size() + kRate * 6 / 10, 0.0f);
        return true;
    });
    // Parts are joined only after every worker has finished, in list order, so the page order does
    // not depend on which thread ran first.
    if (!ok) return 1;
    SIGNAL page;
    for (const SIGNAL& p : parts) page.insert(page.end(), p.begin(), p.end());
    if (!write_sound(o.out, page)) return 1;
    // The count is of all entries, callouts included, and the length is the page's samples over
    // kRate.
    std::printf("soundgen: listening page %s: %zu effects, %.0f s\n", o.out.c_str(), list.size(),
                static_cast<double>(page.size()) / kRate);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    OPTIONS o;
    if (argc < 2) {
        std::fprintf(stderr, "usage: soundgen effects|speech|music|listen ...\n");
        return 2;
    }
    o.mode = argv[1];
    // Options are read as key-value pairs; a final key with no value after it is not read, and a
    // repeated key keeps its last value.
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string key = argv[i], value = argv[i + 1];
        if (key == "--in") o.in = value;
        else if (key == "--out") o.out = value;
        else if (key == "--only") o.only = value;
        else if (key == "--effects") o.effects = value;
        else if (key == "--speech") o.speech = value;
        else if (key == "--sfx") o.sfx = value;
        else if (key == "--jobs") o.jobs = std::max(1, std::atoi(value.c_str()));
        else {
            std::fprintf(stderr, "soundgen: unknown option %s\n", key.c_str());
            return 2;
        }
    }
    // Usage errors exit with 2; otherwise the exit code is what the mode returns, 0 on success and
    // 1 on failure.
    if (o.mode == "effects") return run_effects(o);
    if (o.mode == "speech") return run_speech(o);
    if (o.mode == "music") return run_music(o);
    if (o.mode == "listen") return run_listen(o);
    std::fprintf(stderr, "soundgen: unknown mode %s\n", o.mode.c_str());
    return 2;
}
