/*
 * Implements the shared signal pieces as plain loops over float vectors that either edit a signal
 * in place or return a new one. Only NOISE and SVF keep state, carried from one next() or
 * process() call to the next, so each object serves a single stream of samples.
 */
#include "tools/soundgen/dsp.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

NOISE NOISE::from_name(const std::string& name) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return NOISE(h);
}

// One xorshift32 step: from a nonzero seed the state never reaches zero, so it stays in 1..2^32-1,
// and dividing by 2^31 maps it to just above -1 up to just below 1 (2^31 gives 0).
float NOISE::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(static_cast<double>(state_) / 2147483648.0 - 1.0);
}

// The cutoff is clamped to 10..19,845 Hz (0.45 of the rate) so the tan prewarp stays finite, and q
// is floored at 0.05, so the damping k is at most 20; at 11,025 Hz, g = tan(pi/4) = 1.
float SVF::process(float x, float cutoff_hz, float q, MODE mode) {
    float fc = std::clamp(cutoff_hz, 10.0f, 0.45f * kRate);
    float g = static_cast<float>(std::tan(kPi * fc / kRate));
    float k = 1.0f / std::max(q, 0.05f);
    float a1 = 1.0f / (1.0f + g * (g + k));
    float a2 = g * a1;
    float a3 = g * a2;
    float v3 = x - ic2_;
    float v1 = a1 * ic1_ + a2 * v3;
    float v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    switch (mode) {
        case LOW: return v2;
        case BAND: return v1;
        case HIGH: return x - k * v1 - v2;
    }
    return v2;
}

float peak_of(const SIGNAL& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

float db_to_gain(float db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

float note_frequency(int midi_note) {
    return static_cast<float>(440.0 * std::pow(2.0, (midi_note - 69) / 12.0));
}

void normalise(SIGNAL& s, float peak_db) {
    float p = peak_of(s);
    // A silent signal has no peak to scale from, so it is left as it is rather than divided by
    // zero.
    if (p <= 0) return;
    float g = db_to_gain(peak_db) / p;
    for (float& v : s) v *= g;
}

void remove_dc(SIGNAL& s) {
    // The pole r is about 0.99715, which puts the corner near 20 Hz; each output is x - x_prev + r
    // * y_prev.
    const float r = 1.0f - static_cast<float>(2 * kPi * 20.0 / kRate);
    float x1 = 0, y1 = 0;
    for (float& v : s) {
        float y = v - x1 + r * y1;
        x1 = v;
        y1 = y;
        v = y;
    }
}

// Both ramps are linear from a gain of zero, so with a nonzero ramp the first or last sample
// becomes exactly 0; a ramp longer than the signal stops at its end.
void fade_edges(SIGNAL& s, int in_samples, int out_samples) {
    size_t n = s.size();
    for (int i = 0; i < in_samples && static_cast<size_t>(i) < n; ++i)
        s[static_cast<size_t>(i)] *= static_cast<float>(i) / static_cast<float>(in_samples);
    for (int i = 0; i < out_samples && static_cast<size_t>(i) < n; ++i)
        s[n - 1 - static_cast<size_t>(i)] *= static_cast<float>(i) / static_cast<float>(out_samples);
}

void fold_loop(SIGNAL& s, size_t length, size_t crossfade) {
    if (s.size() < length + crossfade) s.resize(length + crossfade, 0.0f);
    // Equal-power crossfade from the continuation past the end into the start: the first sample
    // of the loop is the one that would follow its last.
    for (size_t i = 0; i < crossfade; ++i) {
        double t = static_cast<double>(i) / static_cast<double>(crossfade);
        float in = static_cast<float>(std::sin(0.5 * kPi * t));
        float out = static_cast<float>(std::cos(0.5 * kPi * t));
        s[i] = s[i] * in + s[length + i] * out;
    }
    s.resize(length);
}

void wrap_tail(SIGNAL& s, size_t length) {
    // A tail longer than one period wraps around again: with length 100, sample 250 lands on
    // sample 50.
    for (size_t i = length; i < s.size(); ++i) s[(i - length) % length] += s[i];
    s.resize(length);
}

void compress(SIGNAL& s, float threshold_db, float ratio, float attack_s, float release_s, bool circular) {
    float att = static_cast<float>(std::exp(-1.0 / (attack_s * kRate)));
    float rel = static_cast<float>(std::exp(-1.0 / (release_s * kRate)));
    float level = 0;
    // Two passes over the whole signal, changing nothing, bring the level to what the end leaves
    // before the real pass starts.
    if (circular)
        for (int pass = 0; pass < 2; ++pass)
            for (float v : s) {
                float x = std::fabs(v);
                level = x > level ? att * level + (1 - att) * x : rel * level + (1 - rel) * x;
            }
    for (float& v : s) {
        float x = std::fabs(v);
        level = x > level ? att * level + (1 - att) * x : rel * level + (1 - rel) * x;
        float level_db = 20.0f * std::log10(std::max(level, 1e-6f));
        if (level_db > threshold_db) {
            float over = level_db - threshold_db;
            // The cut is the excess minus its compressed excess: at a level of -4 dB, threshold
            // -14 and ratio 2.5, the excess is 10 dB and the cut 6 dB.
            v *= db_to_gain(-(over - over / ratio));
        }
    }
}

SIGNAL upsample_2x(const SIGNAL& s) {
    constexpr int kHalf = 16;
    float taps[2 * kHalf];
    // The in-between samples from a windowed sinc (Blackman); the others are the input itself.
    for (int k = 0; k < 2 * kHalf; ++k) {
        double x = (k - kHalf) + 0.5;
        double w = 0.42 + 0.5 * std::cos(kPi * x / (kHalf + 0.5)) + 0.08 * std::cos(2 * kPi * x / (kHalf + 0.5));
        taps[k] = static_cast<float>(std::sin(kPi * x) / (kPi * x) * w);
    }
    SIGNAL out(s.size() * 2);
    auto at = [&](long i) { return i < 0 || i >= static_cast<long>(s.size()) ? 0.0f : s[static_cast<size_t>(i)]; };
    for (size_t i = 0; i < s.size(); ++i) {
        out[2 * i] = s[i];
        float acc = 0;
        // Tap k reads input i+k-15, so taps 15 and 16 weigh inputs i and i+1 on either side of the
        // new sample; reads outside the signal count as zero.
        for (int k = 0; k < 2 * kHalf; ++k) acc += taps[k] * at(static_cast<long>(i) + k - kHalf + 1);
        out[2 * i + 1] = acc;
    }
    return out;
}

std::vector<int16_t> to_pcm(const SIGNAL& s) {
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Clamped first so values out of range saturate; 1.0 maps to 32767 and -1.0 to -32767.
        float v = std::clamp(s[i], -1.0f, 1.0f) * 32767.0f;
        out[i] = static_cast<int16_t>(std::lrint(v));
    }
    return out;
}

}  // namespace soundgen
