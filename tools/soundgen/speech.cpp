/*
 * Turns a callout list into shaped speech. speech_parse reads one callout per line;
 * speech_find_synthesiser locates espeak-ng on PATH. speech_speak runs that program in a child
 * process that writes a WAV file to a temporary path, then reads it back as floats at kRate and
 * deletes the file. speech_process then trims, band-limits, rings, compresses and levels the
 * signal in place. Callers find the synthesiser once and pass its path to each speak call.
 */
#include "tools/soundgen/speech.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tools/soundgen/wav_file.h"

namespace soundgen {

bool speech_parse(const std::string& text, std::vector<SPEECH_LINE>* out, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int line_number = 0;
    while (std::getline(in, line)) {
        ++line_number;
        // Only the part before the first quote is split into words, so the spoken text may hold
        // '#' or words that look like options.
        size_t quote = line.find('"');
        std::string head = line.substr(0, quote);
        size_t hash = head.find('#');
        // A '#' ahead of the quote turns the rest of the line into comment, quoted text included.
        // Clearing quote makes such a line fail at the quote check below whenever an id is left
        // before the '#'.
        if (hash != std::string::npos) {
            head.resize(hash);
            quote = std::string::npos;
        }
        std::istringstream words(head);
        SPEECH_LINE s;
        std::string id;
        // Blank and comment-only lines have no first word and are skipped without error.
        if (!(words >> id)) continue;
        auto fail = [&](const std::string& why) {
            *error = "line " + std::to_string(line_number) + ": " + why;
            return false;
        };
        // The id is read with atoi, so a non-numeric id becomes 0 rather than an error.
        s.id = std::atoi(id.c_str());
        if (!(words >> s.name)) return fail("expected a name");
        std::string w;
        while (words >> w) {
            // Options are matched by prefix, and any other word before the quote is rejected, so
            // the text itself must be quoted.
            if (w.rfind("voice=", 0) == 0) s.voice = w.substr(6);
            else if (w.rfind("speed=", 0) == 0) s.speed = std::atoi(w.c_str() + 6);
            else if (w.rfind("pitch=", 0) == 0) s.pitch = std::atoi(w.c_str() + 6);
            else return fail("unknown option '" + w + "'");
        }
        // The text runs from the first quote to the next one, and anything after the closing quote
        // is ignored.
        size_t end = quote == std::string::npos ? std::string::npos : line.find('"', quote + 1);
        if (end == std::string::npos) return fail(s.name + ": expected a quoted line");
        s.text = line.substr(quote + 1, end - quote - 1);
        if (s.text.empty()) return fail(s.name + ": empty line");
        out->push_back(s);
    }
    return true;
}

// Tries PATH entries in order and returns the first executable espeak-ng. An empty entry means the
// current directory, and an unset PATH falls back to /usr/bin and then /bin.
std::string speech_find_synthesiser(std::string* error) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string candidate = (dir.empty() ? "." : dir) + "/espeak-ng";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    *error = "espeak-ng, the speech synthesiser, is not installed: run scripts/setup (Debian package espeak-ng)";
    return {};
}

bool speech_speak(const std::string& synthesiser, const SPEECH_LINE& line, const std::string& temp_path,
                  SIGNAL* out, std::string* error) {
    std::string speed = std::to_string(line.speed), pitch = std::to_string(line.pitch);
    // The argument vector goes to execv with no shell, so shell characters in the text reach the
    // synthesiser unchanged. The '--' ends the options, so text starting with '-' is still spoken.
    std::vector<const char*> argv = {synthesiser.c_str(), "-v", line.voice.c_str(), "-s", speed.c_str(),
                                     "-p", pitch.c_str(), "-w", temp_path.c_str(), "--", line.text.c_str(), nullptr};
    pid_t pid = fork();
    if (pid < 0) {
        *error = "cannot start espeak-ng";
        return false;
    }
    if (pid == 0) {
        execv(argv[0], const_cast<char* const*>(argv.data()));
        // Status 127 reports a failed exec, which the parent sees as a nonzero exit. _exit keeps
        // the child from running the parent's exit handlers or flushing its copied stdio buffers.
        _exit(127);
    }
    int status = 0;
    // Anything but a normal exit with status 0 counts as failure, and the partial output file is
    // removed.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = "espeak-ng failed on " + line.name;
        std::remove(temp_path.c_str());
        return false;
    }
    WAV_DATA wav;
    bool ok = wav_read(temp_path, &wav, error);
    std::remove(temp_path.c_str());
    if (!ok) return false;
    // Only mono at 22,050 Hz or at kRate is accepted, and 22,050 Hz output is doubled by
    // upsample_2x.
    if (wav.channels != 1 || (wav.sample_rate != 22050 && wav.sample_rate != kRate)) {
        *error = "espeak-ng wrote an unexpected format for " + line.name;
        return false;
    }
    SIGNAL s(wav.samples.size());
    // 16-bit samples are scaled by 1/32768 into the range -1 up to just under 1.
    for (size_t i = 0; i < s.size(); ++i) s[i] = wav.samples[i] / 32768.0f;
    *out = wav.sample_rate == kRate ? s : upsample_2x(s);
    return true;
}

void speech_process(SIGNAL& s) {
    // Trim the synthesiser's silence, keeping a breath at each end.
    const float floor = db_to_gain(-45) * peak_of(s);
    // Samples quieter than 45 dB below the peak are trimmed from both ends. For silent input the
    // floor is 0, no sample is below it, and nothing is trimmed.
    size_t first = 0, last = s.size();
    while (first < s.size() && std::fabs(s[first]) < floor) ++first;
    while (last > first && std::fabs(s[last - 1]) < floor) --last;
    // kRate/50 samples is 20 ms of margin, clamped at both ends of the signal.
    const size_t margin = kRate / 50;
    first = first > margin ? first - margin : 0;
    last = std::min(s.size(), last + margin);
    SIGNAL v(s.begin() + static_cast<long>(first), s.begin() + static_cast<long>(last));

    // Cabinet speaker band: 160 Hz to 6 kHz, two stages each.
    SVF h1, h2, l1, l2;
    for (float& x : v) {
        x = h2.process(h1.process(x, 160, 0.707f, SVF::HIGH), 160, 0.707f, SVF::HIGH);
        x = l2.process(l1.process(x, 6000, 0.707f, SVF::LOW), 6000, 0.707f, SVF::LOW);
    }
    // A short resonant comb gives the voice a faint metallic ring.
    const size_t delay = kRate * 45 / 10000;  // 4.5 ms
    // The comb output runs delay*8 samples past the voice so the ring can decay, to 0.4^8 (about
    // 0.07%), instead of being cut off.
    SIGNAL ring(v.size() + delay * 8, 0.0f);
    for (size_t i = 0; i < ring.size(); ++i) {
        float in = i < v.size() ? v[i] : 0.0f;
        ring[i] = in + (i >= delay ? 0.4f * ring[i - delay] : 0.0f);
    }
    v.resize(ring.size(), 0.0f);
    // ring minus v is the echo alone. The result mixes 75% dry with 25% echo, and the zero padding
    // of v keeps the tail.
    for (size_t i = 0; i < v.size(); ++i) v[i] = 0.75f * v[i] + 0.25f * (ring[i] - v[i]);

    normalise(v, -6);
    compress(v, -26, 5, 0.003f, 0.12f);
    // Every callout at about one loudness, its peaks kept below -1.5 dBFS.
    double energy = 0;
    for (float x : v) energy += static_cast<double>(x) * x;
    float rms = static_cast<float>(std::sqrt(energy / static_cast<double>(std::max<size_t>(v.size(), 1))));
    float peak = peak_of(v);
    if (peak > 0 && rms > 0) {
        // The gain is the smaller of the gain that puts the peak at -1.5 dB and the gain that puts
        // the RMS at -17 dB. For example, a peak at -6 dB and an RMS at -20 dB need +4.5 dB and +3
        // dB, so +3 dB is applied.
        float gain = std::min(db_to_gain(-1.5f) / peak, db_to_gain(-17) / rms);
        for (float& x : v) x *= gain;
    }
    fade_edges(v, kRate / 200, kRate / 100);
    // The caller's signal receives the processed buffer, whose length now differs from the
    // input's.
    s.swap(v);
}

}  // namespace soundgen
