/*
 * Helpers that build TMX text in pieces (map, tileset, layer and its data element) and encode GIDs
 * as little-endian 32-bit words, optionally deflated by zlib into a gzip or zlib stream, then
 * Base64. TmxTest extends the render fixture by writing the 16 by 16 tileset image colours.png
 * into its temporary directory during SetUp; that is the file each tileset element names, so the
 * map text resolves once that directory is passed as the map's path. samePoint compares points
 * exactly and prints both on failure.
 */
#pragma once
// TMX maps written by the tests: a four-tile tileset image (red, green, blue, white tiles of
// 8 pixels) and map text with Base64 layers, plain, gzip or zlib.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/rendering/CCImage.h"
#include "tests/engine/nodes/render_fixture.h"
#include "tests/support/TempDir.h"

namespace tmx_test {

using render_test::Pixel;
using render_test::kBlue;
using render_test::kGreen;
using render_test::kRed;
using render_test::kWhite;
// The colour of GIDs 1 to 4 (first GID 1).
const Pixel kTileColour[] = {kRed, kGreen, kBlue, kWhite};

// Exact comparison: the parallax positions are expected as exact values.
inline ::testing::AssertionResult samePoint(const q2d::CCPoint& got, const q2d::CCPoint& wanted) {
    if (got.x == wanted.x && got.y == wanted.y) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") is not (" << wanted.x << ", "
                                         << wanted.y << ")";
}

inline std::string base64(const std::vector<unsigned char>& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each group of three bytes becomes four characters from the 24-bit value v; a short final
    // group is padded with =, so the four bytes of one GID give 8 characters ending in ==.
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned v = unsigned(bytes[i]) << 16 | (i + 1 < bytes.size() ? unsigned(bytes[i + 1]) << 8 : 0u) |
                           (i + 2 < bytes.size() ? unsigned(bytes[i + 2]) : 0u);
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += i + 1 < bytes.size() ? alphabet[v >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[v & 63] : '=';
    }
    return out;
}

enum class Compression { kNone, kGzip, kZlib };

inline std::vector<unsigned char> compressed(const std::vector<unsigned char>& bytes, Compression how) {
    if (how == Compression::kNone) return bytes;
    z_stream stream{};
    // Window bits 31 (15 plus 16) ask zlib for a gzip wrapper and 15 for a zlib one, at best
    // compression and memory level 8.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, how == Compression::kGzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound plus slack lets one Z_FINISH call write the whole stream; total_out then trims
    // the buffer.
    std::vector<unsigned char> out(deflateBound(&stream, uLong(bytes.size())) + 32);
    stream.next_in = const_cast<unsigned char*>(bytes.data());
    stream.avail_in = uInt(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The layer's <data> element for GIDs given top row first.
inline std::string data(const std::vector<uint32_t>& gids, Compression how) {
    std::vector<unsigned char> bytes;
    for (uint32_t gid : gids) {
        // Little-endian: byte i holds bits 8i to 8i + 7, so GID 2 becomes 02 00 00 00.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(gid >> (8 * i)));
    }
    // Plain Base64 carries no compression attribute.
    const char* compression = how == Compression::kGzip ? " compression=\"gzip\"" : how == Compression::kZlib ? " compression=\"zlib\"" : "";
    return std::string("<data encoding=\"base64\"") + compression + ">\n   " + base64(compressed(bytes, how)) +
           "\n  </data>";
}

inline std::string map(const std::string& orientation, int width, int height, int tileWidth, int tileHeight,
                       const std::string& body) {
    // The body is inserted as given, so callers may leave out tilesets or pass broken layers.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" orientation=\"" + orientation +
           "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" tilewidth=\"" +
           std::to_string(tileWidth) + "\" tileheight=\"" + std::to_string(tileHeight) + "\">\n" + body + "</map>\n";
}

inline std::string tileset(int tileWidth = 8, int tileHeight = 8) {
    // firstgid 1 with a 16 by 16 image of 8-pixel tiles gives GIDs 1 to 4 in kTileColour order;
    // the image size is written whatever tile size is asked for.
    return "<tileset firstgid=\"1\" name=\"colours\" tilewidth=\"" + std::to_string(tileWidth) + "\" tileheight=\"" +
           std::to_string(tileHeight) + "\"><image source=\"colours.png\" width=\"16\" height=\"16\"/></tileset>\n";
}

inline std::string layer(const std::string& name, int width, int height, const std::string& dataElement,
                         const std::string& extra = "") {
    // extra is raw attribute text placed after height, so it must start with a space.
    return "<layer name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\"" + extra + ">\n  " + dataElement + "\n</layer>\n";
}

class TmxTest : public render_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // When the base fixture skips, no image is written and the test body does not run.
        if (IsSkipped()) return;
        // 16 by 16: red and green tiles on the top row, blue and white below.
        std::vector<unsigned char> pixels;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Tile index is (y / 8) * 2 + x / 8: pixel (12, 3) gets index 1, green, and (3,
                // 12) index 2, blue.
                const Pixel& p = kTileColour[(y / 8) * 2 + x / 8];
                pixels.insert(pixels.end(), p.begin(), p.end());
            }
        }
        q2d::CCImage image;
        // Raw pixels, 16 by 16 at 8 bits per component, saved under the name tileset() refers to.
        ASSERT_TRUE(image.initWithImageData(pixels.data(), int(pixels.size()), q2d::CCImage::kFmtRawData, 16, 16, 8));
        ASSERT_TRUE(image.saveToFile(dir.file("colours.png").c_str(), false));
    }

    // Each test gets its own directory, and formatWithXML calls pass its path so tileset images
    // resolve there.
    quorvex_test::TempDir dir;
};

}  // namespace tmx_test
