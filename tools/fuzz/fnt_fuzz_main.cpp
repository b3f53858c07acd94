// A standalone driver for the ".fnt" parser's fuzz target where libFuzzer is not at hand (the gcc
// build): runs its own seed fonts (or the files given), then, for the time or count asked,
// mutations aimed at a text format: numbers swapped for values at and past the bounds, lines
// duplicated, cut, swapped and spliced, bytes flipped. The parser's log lines go to /dev/null.
//
//   fnt_parser_fuzz [-seconds=N] [-runs=N] [-seed=N] [FILE|DIRECTORY ...]
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tools/fuzz/fuzz_driver.h"

namespace {

const char* kSeeds[] = {
    "info face=\"Seed\" size=8 bold=0 italic=0 charset=\"\" unicode=1 padding=1,2,3,4 spacing=1,1\n"
    "common lineHeight=10 base=8 scaleW=64 scaleH=32 pages=1 packed=0\n"
    "page id=0 file=\"seed.png\"\n"
    "chars count=3\n"
    "char id=65 x=0 y=0 width=4 height=8 xoffset=0 yoffset=1 xadvance=5 page=0 chnl=15\n"
    "char id=86 x=4 y=0 width=4 height=8 xoffset=-1 yoffset=0 xadvance=5 page=0 chnl=15\n"
    "char id=32 x=8 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=3 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=86 amount=-2\n",
    "info face=\"W\" size=12\r\ncommon lineHeight=12 base=10 scaleW=16 scaleH=16 pages=1\r\n"
    "page id=0 file=\"pages/w.png\"\r\nchar id=119 x=1.5 y=2.5 width=10 height=10 xoffset=0 yoffset=0 xadvance=11\r\n",
    "char id=8364 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8\nkerning first=8364 second=8364 amount=1",
    "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC3 \xED\xA0\x80",
};

const char* kNumbers[] = {"0",     "1",     "-1",    "65535", "65536", "16383", "16384", "16385", "4096",
                          "4097",  "-4097", "32767", "32768", "-32769", "2147483647", "2147483648",
                          "-2147483649", "99999999999999999999", "nan", "inf", "-inf", "1e38", "1e39", "0.5",
                          "", "+", "-", "\"", "..", "/"};

using INPUT = std::string;

INPUT mutate(const std::vector<INPUT>& corpus, std::mt19937& random) {
    auto pick = [&random](size_t n) { return n ? static_cast<size_t>(random() % n) : 0; };
    INPUT input = corpus[pick(corpus.size())];
    const int count = 1 + static_cast<int>(random() % 6);
    for (int m = 0; m < count; ++m) {
        if (input.empty()) input = corpus[pick(corpus.size())];
        if (input.empty()) input = "x";
        const size_t at = pick(input.size());
        switch (random() % 8) {
        case 0: {  // a number (the digits after an '=' or ',') replaced
            size_t start = input.find_first_of("=,", at);
            if (start == INPUT::npos) start = input.find_first_of("=,");
            if (start == INPUT::npos) break;
            ++start;
            size_t end = start;
            while (end < input.size() && (std::isdigit(static_cast<unsigned char>(input[end])) || input[end] == '-' ||
                                          input[end] == '.')) {
                ++end;
            }
            input.replace(start, end - start, kNumbers[pick(sizeof kNumbers / sizeof kNumbers[0])]);
            break;
        }
        case 1: input[at] = static_cast<char>(input[at] ^ (1 << (random() % 8))); break;
        case 2: input[at] = "\n\r \"=,\t\0\xff\xc3"[pick(10)]; break;
        case 3: input.resize(at); break;
        case 4: {  // a line duplicated somewhere
            const size_t begin = input.rfind('\n', at) == INPUT::npos ? 0 : input.rfind('\n', at) + 1;
            const size_t end = std::min(input.size(), input.find('\n', at) == INPUT::npos ? input.size() : input.find('\n', at) + 1);
            input.insert(pick(input.size() + 1), input.substr(begin, end - begin));
            break;
        }
        case 5: {  // a chunk deleted
            input.erase(at, pick(32) + 1);
            break;
        }
        case 6: {  // a line of another input spliced in
            const INPUT& other = corpus[pick(corpus.size())];
            const size_t from = pick(other.size() + 1);
            input.insert(at, other.substr(from, pick(120) + 1));
            break;
        }
        default: {  // a key's value made huge or the line made long
            input.insert(at, std::string(pick(4) == 0 ? 5000 : pick(40), "9 x=\""[pick(5)]));
            break;
        }
        }
    }
    if (input.size() > 64 * 1024) input.resize(64 * 1024);
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    FUZZ_DRIVER<INPUT> driver;
    driver.seeds = [](std::mt19937&) { return std::vector<INPUT>(std::begin(kSeeds), std::end(kSeeds)); };
    driver.mutate = &mutate;
    driver.max_corpus = 256;
    // The parser logs every refusal; only the summary matters here.
    driver.quiet_stdout = true;
    return fuzz_driver_main(argc, argv, driver);
}
