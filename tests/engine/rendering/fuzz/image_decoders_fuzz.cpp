// Feeds arbitrary bytes to every image decoder. The first byte picks the format (as the engine's
// format numbers, wrapping), the rest is the file; raw data takes its size from two more bytes.
#include <cstddef>
#include <cstdint>

#include "engine/rendering/CCImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 24)) return 0;
    const int format = data[0] % 6;
    const uint8_t* body = data + 1;
    const int length = static_cast<int>(size - 1);
    q2d::CCImage* image = new q2d::CCImage();
    if (format == q2d::CCImage::kFmtRawData) {
        if (length >= 2) image->initWithImageData(body + 2, length - 2, q2d::CCImage::kFmtRawData, body[0], body[1]);
    } else {
        image->initWithImageData(body, length, static_cast<q2d::CCImage::EImageFormat>(format));
    }
    // Touch every pixel the image claims, so a short buffer shows up under the sanitizer.
    if (const unsigned char* pixels = image->getData()) {
        const size_t bytes = static_cast<size_t>(image->getWidth()) * image->getHeight() * (image->hasAlpha() ? 4 : 3);
        volatile unsigned sum = 0;
        for (size_t i = 0; i < bytes; i += 61) sum = sum + pixels[i];
        if (bytes) sum = sum + pixels[bytes - 1];
    }
    image->release();
    return 0;
}
