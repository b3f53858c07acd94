// Fuzz target of the particle property-list reader: the bytes are written to a scratch file,
// loaded as a quad particle system (headless GL) and, when accepted, stepped a few frames.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/effects/particles/CCParticleSystemQuad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quorvex_plist_fuzz";
        std::filesystem::create_directories(dir);
        return (dir / "input.plist").string();
    }();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    q2d::CCPoolManager::sharedPoolManager()->push();
    if (q2d::CCParticleSystemQuad* system = q2d::CCParticleSystemQuad::create(path.c_str())) {
        for (int frame = 0; frame < 8; ++frame) system->update(0.25f);
        system->setTotalParticles(system->getTotalParticles() / 2);
        system->update(0.25f);
    }
    q2d::CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
