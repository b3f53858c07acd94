// Particles updated per second: full quad systems stepped at 60 frames a second, in gravity and
// radius mode, each particle moved and written as a quad. GL is the headless table (no context),
// so the figure is the CPU side of the update.
#include <benchmark/benchmark.h>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/ccRandom.h"
#include "engine/effects/particles/CCParticleSystemQuad.h"

namespace {

q2d::CCParticleSystemQuad* fullSystem(unsigned int total, int mode) {
    q2d::ccRandomSeed(5);
    q2d::CCParticleSystemQuad* system = q2d::CCParticleSystemQuad::createWithTotalParticles(total);
    system->retain();
    system->setEmitterMode(mode);
    system->setDuration(q2d::kCCParticleDurationInfinity);
    system->setLife(1000);
    system->setEmissionRate(1e9f);
    system->setSpeed(50);
    system->setSpeedVar(20);
    system->setAngleVar(180);
    system->setGravity(q2d::CCPoint(0, -10));
    system->setRadialAccel(-5);
    system->setTangentialAccel(5);
    system->setStartRadius(40);
    system->setEndRadius(10);
    system->setRotatePerSecond(90);
    system->setStartSize(8);
    system->setEndSize(2);
    system->setEndSpin(180);
    system->update(1.0f);
    return system;
}

void BM_ParticleUpdate(benchmark::State& state) {
    q2d::CCPoolManager::sharedPoolManager()->push();
    q2d::CCParticleSystemQuad* system =
        fullSystem(static_cast<unsigned int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        system->update(1.0f / 60);
        benchmark::DoNotOptimize(system->getQuads());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * system->getParticleCount());
    state.counters["particles"] = system->getParticleCount();
    system->release();
    q2d::CCPoolManager::sharedPoolManager()->pop();
}

// Arguments: particles, emitter mode (0 gravity, 1 radius).
BENCHMARK(BM_ParticleUpdate)->Args({1000, 0})->Args({16384, 0})->Args({16384, 1});

}  // namespace

BENCHMARK_MAIN();
