// Costs of the object model that every frame pays: autoreleased objects drained by the pool,
// dictionary look-ups by string key, array appends.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"

using namespace q2d;

// Each iteration creates range(0) autoreleased strings and then pops, which drains them, so the
// timing covers creation and release together; with Arg(10000) one iteration counts 10,000 items.
static void BM_AutoreleaseAndDrain(benchmark::State& state) {
    CCPoolManager::sharedPoolManager()->push();
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) CCString::create("frame object");
        CCPoolManager::sharedPoolManager()->pop();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    CCPoolManager::purgePoolManager();
}
BENCHMARK(BM_AutoreleaseAndDrain)->Arg(100)->Arg(10000);

// Setup runs before the timed loop: each value starts with one reference from new, setObject takes
// its own, and the release right after leaves the dictionary as the only owner, so dict->release
// frees them all.
static void BM_DictionaryLookup(benchmark::State& state) {
    CCDictionary* dict = new CCDictionary();
    std::vector<std::string> keys;
    for (int i = 0; i < state.range(0); ++i) {
        keys.push_back("graphics_setting_" + std::to_string(i));
        CCString* value = new CCString("value");
        dict->setObject(value, keys.back());
        value->release();
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dict->objectForKey(keys[i]));
        // Keys are visited in turn and wrap, so with 16 keys the seventeenth look-up is key 0
        // again.
        i = (i + 1) % keys.size();
    }
    dict->release();
}
BENCHMARK(BM_DictionaryLookup)->Arg(16)->Arg(4096);

// A fresh array per iteration means growth from empty and the final release are timed along with
// the appends; the one shared item is added range(0) times.
static void BM_ArrayAppend(benchmark::State& state) {
    CCString* item = new CCString("item");
    for (auto _ : state) {
        CCArray* array = new CCArray();
        for (int i = 0; i < state.range(0); ++i) array->addObject(item);
        array->release();
    }
    item->release();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArrayAppend)->Arg(1000);

BENCHMARK_MAIN();
