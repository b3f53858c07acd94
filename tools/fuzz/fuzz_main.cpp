// The byte-level standalone driver (bit flips, interesting bytes, offsets, copies, cuts, splices).
// Without coverage feedback it is a blunter tool than libFuzzer, but with the sanitizers on it still
// finds reads and writes outside the buffers. Given no inputs it makes display-bank seeds with the
// bank writer (the readers of other formats are given their seed folders).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tools/dmdanim/dms_encoder.h"
#include "tools/fuzz/fuzz_driver.h"


namespace {

using INPUT = std::vector<uint8_t>;

// Builds four seeds, each a bank of eight animations keyed 0 to 7 and encoded to bytes by
// dms_write_bank. The dot pattern of a frame is chosen by (s + index + f) % 4, so neighbouring
// seeds, animations and frames cycle through all four patterns; for example s = 1, index = 2, f =
// 0 gives 3, the default case.
std::vector<INPUT> made_seeds(std::mt19937& random) {
    std::vector<INPUT> seeds;
    for (int s = 0; s < 4; ++s) {
        std::map<int, DMS_ANIMATION> bank;
        for (int index = 0; index < 8; ++index) {
            DMS_ANIMATION animation;
            // The frame is zeroed once and then kept between frames, so cases 2 and 3 derive each
            // frame from the one before. On a first frame, case 2 gives 15 - x % 16 and the
            // default case leaves mostly zeros.
            DMS_FRAME frame{};
            for (int f = 0; f < 1 + static_cast<int>(random() % 4); ++f) {
                for (int i = 0; i < DMS_FRAME_DOTS; ++i) {
                    const int x = i % 128;
                    const int y = i / 128;
                    switch ((s + index + f) % 4) {
                    case 0: frame[i] = static_cast<uint8_t>(random() % 16); break;
                    // Diagonal bands: x = 9, y = 3 gives (2 + 3) % 16 = 5.
                    case 1: frame[i] = static_cast<uint8_t>((x / 4 + y) % 16); break;
                    case 2: frame[i] = static_cast<uint8_t>(frame[i] > 0 ? frame[i] - 1 : 15 - x % 16); break;
                    // About one dot in thirty gets a new random level; the rest keep the previous
                    // frame's value.
                    default: frame[i] = static_cast<uint8_t>(random() % 30 == 0 ? random() % 16 : frame[i]); break;
                    }
                }
                animation.frames.push_back(frame);
            }
            bank[index] = animation;
        }
        seeds.push_back(dms_write_bank(bank));
    }
    return seeds;
}

// Copies a random corpus entry and applies one to eight random edits to it.
INPUT mutate(const std::vector<INPUT>& corpus, std::mt19937& random) {
    auto pick = [&random](size_t n) { return n ? static_cast<size_t>(random() % n) : 0; };
    INPUT input = corpus[pick(corpus.size())];
    static const uint8_t interesting[] = {0, 1, 2, 3, 4, 5, 0x7F, 0x80, 0x81, 0xE0, 0xFE, 0xFF};
    const int count = 1 + static_cast<int>(random() % 8);
    for (int m = 0; m < count; ++m) {
        // A cut or a delete can empty the input, so a zero byte is added to keep `at` a valid
        // index.
        if (input.empty()) input.push_back(0);
        const size_t at = pick(input.size());
        switch (random() % 8) {
        case 0: input[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
        case 1: input[at] = interesting[pick(sizeof interesting)]; break;
        case 2: input[at] = static_cast<uint8_t>(random()); break;
        case 3: {  // a table entry pointing somewhere interesting
            // One of the first eight 4-byte words, at offsets 0, 4, ..., 28, is overwritten least
            // significant byte first. For a 100-byte input and the target size - 1 the bytes are
            // 0x63, 0, 0, 0. Writing stops at the end of the input.
            const size_t entry = pick(8) * 4;
            const uint32_t targets[] = {0, 4, static_cast<uint32_t>(input.size()), static_cast<uint32_t>(input.size() - 1),
                                        static_cast<uint32_t>(input.size() - 4), static_cast<uint32_t>(random())};
            const uint32_t target = targets[pick(6)];
            for (size_t i = 0; i < 4 && entry + i < input.size(); ++i) input[entry + i] = static_cast<uint8_t>(target >> (8 * i));
            break;
        }
        // `at` is below the size, so at least one byte is always cut.
        case 4: input.resize(at); break;  // cut
        case 5: {                         // duplicate a chunk
            // A chunk of 1 to 64 bytes starting at `at`, clipped to the end, is inserted before a
            // randomly chosen byte.
            const size_t length = pick(64) + 1;
            const size_t end = std::min(input.size(), at + length);
            const INPUT chunk(input.begin() + static_cast<long>(at), input.begin() + static_cast<long>(end));
            input.insert(input.begin() + static_cast<long>(pick(input.size())), chunk.begin(), chunk.end());
            break;
        }
        case 6: {  // delete a chunk
            // Removes 1 to 64 bytes from `at`, clipped to the end.
            const size_t end = std::min(input.size(), at + pick(64) + 1);
            input.erase(input.begin() + static_cast<long>(at), input.begin() + static_cast<long>(end));
            break;
        }
        default: {  // splice with another input
            const INPUT& other = corpus[pick(corpus.size())];
            // When the other input is empty, this edit does nothing.
            if (other.empty()) break;
            const size_t from = pick(other.size());
            // Up to 256 bytes from the other input overwrite bytes starting at `at`. The input
            // never grows, and the copy stops at its end.
            const size_t length = std::min<size_t>(pick(256) + 1, other.size() - from);
            for (size_t i = 0; i < length && at + i < input.size(); ++i) input[at + i] = other[from + i];
            break;
        }
        }
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    FUZZ_DRIVER<INPUT> driver;
    // fuzz_driver_main handles the arguments and the run, calling these two hooks for seeds and
    // mutations.
    driver.seeds = &made_seeds;
    driver.mutate = &mutate;
    return fuzz_driver_main(argc, argv, driver);
}
