// Start-up cost of the settings store with a large settings file: the file is parsed once, and
// the first read of each key must not parse it again.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/files/CCFileUtils.h"
#include "engine/files/CCFileUtilsLinux.h"
#include "engine/files/CCUserDefault.h"

using namespace q2d;

namespace {

// A private data folder holding a settings file of `count` keys (about 40 bytes each).
std::string prepareSettings(int count) {
    std::string base = (std::filesystem::temp_directory_path() / "quorvex-bench-XXXXXX").string();
    if (::mkdtemp(base.data()) == nullptr) return {};
    ::setenv("XDG_DATA_HOME", base.c_str(), 1);
    CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
    std::filesystem::create_directories(base + "/Quorvex");
    std::ofstream out(base + "/Quorvex/UserDefault.xml", std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>\n";
    for (int i = 0; i < count; ++i) out << "    <setting_" << i << ">value number " << i << "</setting_" << i << ">\n";
    out << "</userDefaultRoot>\n";
    return base;
}

}  // namespace

// One start: the store reads the file, then the game reads 200 of its settings.
static void BM_SettingsStartUpLargeFile(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::string base = prepareSettings(count);
    if (base.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    state.counters["file_bytes"] =
        static_cast<double>(std::filesystem::file_size(base + "/Quorvex/UserDefault.xml"));
    for (auto _ : state) {
        CCUserDefault* store = CCUserDefault::sharedUserDefault();
        for (int i = 0; i < 200; ++i) {
            benchmark::DoNotOptimize(store->getIntegerForKey("setting_" + std::to_string(i * (count / 200))));
        }
        CCUserDefault::purgeSharedUserDefault();
    }
    CCFileUtils::purgeFileUtils();
    std::filesystem::remove_all(base);
}
BENCHMARK(BM_SettingsStartUpLargeFile)->Arg(1000)->Arg(130000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
