// Fuzz target of the TMX reader: the map text is read, and when it is accepted a tiled map is
// built from it (headless GL) over a four-tile tileset image, and every cell is read, edited
// and cleared.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/effects/tilemaps/CCTMXTiledMap.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/rendering/CCImage.h"

namespace {

// A scratch directory holding "colours.png", a 16 by 16 tileset of four 8-pixel tiles.
const std::string& resources() {
    static const std::string dir = [] {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "quorvex_tmx_fuzz";
        std::filesystem::create_directories(path);
        std::vector<unsigned char> pixels(16 * 16 * 4, 255);
        for (size_t i = 0; i < 16 * 16; ++i) pixels[i * 4 + (i / 8) % 3] = 0;
        q2d::CCImage image;
        if (image.initWithImageData(pixels.data(), int(pixels.size()), q2d::CCImage::kFmtRawData, 16, 16, 8)) {
            image.saveToFile((path / "colours.png").string().c_str(), false);
        }
        return path.string();
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    q2d::CCPoolManager::sharedPoolManager()->push();
    if (q2d::CCTMXTiledMap* map = q2d::CCTMXTiledMap::createWithXML(text.c_str(), resources().c_str())) {
        q2d::CCArray* children = map->getChildren();
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            auto* layer = static_cast<q2d::CCTMXLayer*>(children->objectAtIndex(i));
            const q2d::CCSize size = layer->getLayerSize();
            // Small layers are edited cell by cell; one past each edge is refused.
            if (size.width * size.height > 4096) continue;
            for (float y = -1; y <= size.height; ++y) {
                for (float x = -1; x <= size.width; ++x) {
                    const q2d::CCPoint cell(x, y);
                    const unsigned int gid = layer->tileGIDAt(cell);
                    if (gid != 0 && static_cast<int>(x + y) % 3 == 0) layer->tileAt(cell);
                    layer->setTileGID(gid % 4 + 1, cell);
                    if (static_cast<int>(x) % 2 == 0) layer->removeTileAt(cell);
                }
            }
            layer->releaseMap();
            layer->setTileGID(1, q2d::CCPoint(0, 0));
        }
    }
    q2d::CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
