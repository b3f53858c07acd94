#pragma once
// The loop every standalone fuzz driver shares (where libFuzzer is not at hand, the gcc build):
// read the inputs named on the command line (files or folders), fall back to the driver's own
// seeds, run them all, then mutations of them for the time or count asked. Some mutants join the
// corpus, so mutations compound. The input type is any contiguous byte container.
//
//   NAME [-seconds=N] [-runs=N] [-seed=N] [FILE|DIRECTORY ...]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

template <class INPUT>
struct FUZZ_DRIVER {
    // The driver's own seeds, for a run given no inputs.
    std::function<std::vector<INPUT>(std::mt19937&)> seeds;
    std::function<INPUT(const std::vector<INPUT>&, std::mt19937&)> mutate;
    size_t max_corpus = 512;
    // Where the target's own log lines go (the summary goes to stderr).
    bool quiet_stdout = false;
};

template <class INPUT>
int fuzz_driver_main(int argc, char** argv, const FUZZ_DRIVER<INPUT>& driver) {
    double seconds = 0;
    uint64_t max_runs = 0;  // mutations to run, when no time is given
    uint32_t seed = 1;
    std::vector<INPUT> corpus;
    auto add_file = [&corpus](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        if (in) corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-seconds=", 0) == 0) {
            seconds = std::atof(arg.c_str() + 9);
        } else if (arg.rfind("-runs=", 0) == 0) {
            max_runs = std::strtoull(arg.c_str() + 6, nullptr, 0);
        } else if (arg.rfind("-seed=", 0) == 0) {
            seed = static_cast<uint32_t>(std::strtoul(arg.c_str() + 6, nullptr, 0));
        } else if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file()) add_file(entry.path());
        } else if (std::filesystem::is_regular_file(arg)) {
            add_file(arg);
        } else {
            std::fprintf(stderr, "usage: %s [-seconds=N] [-runs=N] [-seed=N] [FILE|DIRECTORY ...]\n", argv[0]);
            return 2;
        }
    }
    if (driver.quiet_stdout && std::freopen("/dev/null", "w", stdout) == nullptr) return 2;
    std::mt19937 random(seed);
    if (corpus.empty() && driver.seeds) corpus = driver.seeds(random);
    if (corpus.empty()) {
        std::fprintf(stderr, "%s: no inputs\n", argv[0]);
        return 2;
    }
    auto run = [](const INPUT& input) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    };
    for (const INPUT& input : corpus) run(input);

    uint64_t runs = corpus.size();
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    uint64_t mutations = 0;
    while (seconds > 0 ? elapsed() < seconds : mutations < max_runs) {
        ++mutations;
        INPUT input = driver.mutate(corpus, random);
        run(input);
        ++runs;
        if (random() % 64 == 0 && corpus.size() < driver.max_corpus) corpus.push_back(std::move(input));
    }
    std::fprintf(stderr, "%s: %llu inputs in %.0f s, no fault\n", argv[0], static_cast<unsigned long long>(runs),
                 elapsed());
    return 0;
}
