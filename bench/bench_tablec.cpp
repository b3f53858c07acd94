// What the table compiler costs on one long wall: a polyline and a solid polygon of 1,000 and
// 10,000 points. Painting looks up only the segments near each pixel, so the time follows the area
// the wall covers, not its point count times its box.
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <string>

#include "tools/tablec/tablec.h"

namespace {

// A serpentine rail over the playfield: `points` points about 3 pixels apart, rows 20 px apart.
std::string serpentine_layout(int points) {
    std::ostringstream text;
    text << "level 0\nwall metal polyline";
    double x = 20, y = 20, step = 3;
    for (int i = 0; i < points; ++i) {
        text << ' ' << x << ' ' << y;
        x += step;
        if (x > 300 || x < 20) {
            step = -step;
            x += step;
            y += 20;
            if (y > 630) y = 20;
        }
    }
    text << "\n";
    return text.str();
}

// A round solid wall of `points` corners, 120 px across.
std::string polygon_layout(int points) {
    std::ostringstream text;
    text << "level 0\nwall hard poly";
    for (int i = 0; i < points; ++i) {
        const double a = 2 * 3.14159265358979 * i / points;
        text << ' ' << 160 + 60 * std::cos(a) << ' ' << 320 + 60 * std::sin(a);
    }
    text << "\n";
    return text.str();
}

void compile(benchmark::State& state, const std::string& text) {
    tablec::Layout layout;
    std::string error;
    if (!tablec::parse_layout(text, "bench.layout", layout, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    tablec::Compiled compiled;
    for (auto _ : state) {
        if (!tablec::compile_layout(layout, compiled, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(compiled.maps[tablec::WALL][0].pixels.data());
    }
    state.counters["points"] = static_cast<double>(state.range(0));
}

void BM_TablecPolylineWall(benchmark::State& state) { compile(state, serpentine_layout(int(state.range(0)))); }
void BM_TablecPolygonWall(benchmark::State& state) { compile(state, polygon_layout(int(state.range(0)))); }

BENCHMARK(BM_TablecPolylineWall)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TablecPolygonWall)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
