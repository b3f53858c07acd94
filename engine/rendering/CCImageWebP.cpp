// WebP decoding with libwebp, straight into the image's own buffer.
#include <webp/decode.h>

#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCImage.h"

namespace q2d {

// Null or empty input returns false and leaves the current pixels alone; from freeData onwards,
// any failure leaves the image with no pixels.
bool CCImage::_initWithWebpData(const void* pData, int nDataLen) {
    if (pData == nullptr || nDataLen <= 0) return false;
    freeData();
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return false;
    const auto* bytes = static_cast<const uint8_t*>(pData);
    const size_t length = static_cast<size_t>(nDataLen);
    // Reads only the header, filling in width and height so the buffer can be sized before
    // decoding.
    VP8StatusCode status = WebPGetFeatures(bytes, length, &config.input);
    if (status != VP8_STATUS_OK) {
        CCLog("q2d: Can't decode WebP data: status %d", static_cast<int>(status));
        return false;
    }
    if (!allocateData(static_cast<unsigned long>(config.input.width), static_cast<unsigned long>(config.input.height),
                      4, "WebP")) {
        return false;
    }
    // libwebp writes RGBA straight into m_pData, four bytes a pixel in rows of width * 4 bytes,
    // matching allocateData above; a 100 x 50 image fills 20000 bytes.
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = m_pData;
    config.output.u.RGBA.stride = config.input.width * 4;
    config.output.u.RGBA.size = static_cast<size_t>(config.input.width) * config.input.height * 4;
    status = WebPDecode(bytes, length, &config);
    // With external memory, libwebp frees only what it allocated itself, so m_pData survives this
    // call.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        CCLog("q2d: Can't decode WebP data: status %d", static_cast<int>(status));
        freeData();
        return false;
    }
    // Output is always straight RGBA, so alpha is reported even for opaque images.
    m_bHasAlpha = true;
    m_bPreMulti = false;
    return true;
}

}  // namespace q2d
