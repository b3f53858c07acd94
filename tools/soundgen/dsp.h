// Small signal-processing pieces shared by the effects, the speech and the music. Everything is
// plain float arithmetic in a fixed order with our own generator, so two builds write the same
// bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using SIGNAL = std::vector<float>;

// xorshift32, seeded from a name so each sound has its own fixed noise.
class NOISE {
public:
    explicit NOISE(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    static NOISE from_name(const std::string& name);
    float next();  // -1..1
private:
    uint32_t state_;
};

// State-variable filter (trapezoidal); the cutoff may change every sample.
class SVF {
public:
    enum MODE { LOW, HIGH, BAND };
    float process(float x, float cutoff_hz, float q, MODE mode);
private:
    float ic1_ = 0, ic2_ = 0;
};

// Peak level of a signal.
float peak_of(const SIGNAL& s);
// Scales so the peak sits at the given level in dBFS (a silent signal stays silent).
void normalise(SIGNAL& s, float peak_db);
// Takes out any offset from zero (a one-pole high-pass near 20 Hz).
void remove_dc(SIGNAL& s);
// Short fades at both ends, so no sound starts or stops with a step.
void fade_edges(SIGNAL& s, int in_samples, int out_samples);
// Folds the part past `length` back over the start with a crossfade, so the result loops without
// a step at the seam.
void fold_loop(SIGNAL& s, size_t length, size_t crossfade);
// Adds everything past `length` onto the start (a periodic piece whose notes ring past its end).
void wrap_tail(SIGNAL& s, size_t length);
// Feed-forward compressor on a smoothed level. A circular one starts from the level its end
// leaves, so a loop keeps one gain across its seam.
void compress(SIGNAL& s, float threshold_db, float ratio, float attack_s, float release_s,
              bool circular = false);
// Doubles the rate (22,050 to 44,100) through a windowed-sinc half-band filter.
SIGNAL upsample_2x(const SIGNAL& s);
// Rounds to 16-bit; values are expected inside -1..1 already.
std::vector<int16_t> to_pcm(const SIGNAL& s);

float db_to_gain(float db);
float note_frequency(int midi_note);

}  // namespace soundgen
