/*
 * Turns 128-by-32 frames of brightness levels into the PinDMD's packet of four bit planes and
 * writes it to the device over libusb-0.1. The constructor finds, configures and claims the device
 * once and keeps its handle in a process-wide variable. send_frame then builds one packet per
 * frame with pin_dmd_packet and sends it in a single bulk write, or does nothing when the
 * constructor stopped early.
 */
#include "dmd_slave/pin_dmd.h"

#include <cstdio>
#include <usb.h>

#include "game/presentation/slave_protocol/slave_protocol.h"

namespace {

constexpr std::uint8_t kPacketHeader[4] = {0x81, 0xC3, 0xE7, 0x00};
constexpr std::size_t kPlaneSize = 512;
// Eight pixels share one plane byte, so a 128-pixel row takes 16 bytes and a plane takes 16 × 32 =
// 512. With the 4-byte header, four planes make the 2052-byte packet.
constexpr int kBytesPerRow = DOT_MATRIX_DISPLAY_FRAME_WIDTH / 8;

// Kept for the life of the process: the device is released when the process ends.
usb_dev_handle* pin_dmd_handle = nullptr;

// The first device matching both ids is taken; a match that usb_open cannot open also gives null.
usb_dev_handle* find_pin_dmd_device() {
    for (usb_bus* bus = usb_get_busses(); bus != nullptr; bus = bus->next) {
        for (struct usb_device* device = bus->devices; device != nullptr; device = device->next) {
            if (device->descriptor.idVendor == PIN_DMD_VENDOR_ID && device->descriptor.idProduct == PIN_DMD_PRODUCT_ID) {
                return usb_open(device);
            }
        }
    }
    return nullptr;
}

}  // namespace

const std::array<std::uint8_t, 16> pin_dmd_brightness_map = {0, 1, 1, 1, 2, 2, 2, 4, 4, 4, 8, 9, 10, 11, 12, 15};

std::array<std::uint8_t, PIN_DMD_PACKET_SIZE> pin_dmd_packet(const std::uint8_t* frame) {
    std::array<std::uint8_t, PIN_DMD_PACKET_SIZE> packet{};
    for (int i = 0; i < 4; ++i) packet[i] = kPacketHeader[i];
    for (int row = 0; row < DOT_MATRIX_DISPLAY_FRAME_HEIGHT; ++row) {
        for (int byte = 0; byte < kBytesPerRow; ++byte) {
            std::uint8_t planes[4] = {0, 0, 0, 0};
            // Pixel x = byte·8 + bit goes to that bit, so the leftmost of each eight pixels is bit
            // 0. A shown value with bits 0 and 2 set lights this pixel in planes 0 and 2 only.
            for (int bit = 0; bit < 8; ++bit) {
                std::uint8_t level = frame[row * DOT_MATRIX_DISPLAY_FRAME_WIDTH + byte * 8 + bit];
                // The map has no entry past the brightest level.
                if (level > DOT_MATRIX_DISPLAY_MAX_LEVEL) level = DOT_MATRIX_DISPLAY_MAX_LEVEL;
                const std::uint8_t shown = pin_dmd_brightness_map[level];
                for (int plane = 0; plane < 4; ++plane) {
                    if (shown & (1u << plane)) planes[plane] |= static_cast<std::uint8_t>(1u << bit);
                }
            }
            for (int plane = 0; plane < 4; ++plane) {
                // Planes follow the header in order: for example, row 1, byte 1, plane 2 lands at
                // 4 + 1024 + 16 + 1 = 1045.
                packet[4 + kPlaneSize * plane + static_cast<std::size_t>(kBytesPerRow * row + byte)] = planes[plane];
            }
        }
    }
    return packet;
}

PIN_DMD::PIN_DMD() {
    // These three calls must come first, or the bus walk in find_pin_dmd_device sees no devices.
    usb_init();
    usb_find_busses();
    usb_find_devices();
    usb_dev_handle* handle = find_pin_dmd_device();
    if (handle == nullptr) {
        std::printf("Failed to open pindmd device\n");
        return;
    }
    std::printf("Opened pindmd device\n");
    // On a failed configure or claim the handle is closed and ready stays false.
    if (usb_set_configuration(handle, 1) < 0) {
        std::printf("Error setting pindmd configuration\n");
        usb_close(handle);
        return;
    }
    std::printf("pindmd configuration set\n");
    if (usb_claim_interface(handle, 0) < 0) {
        std::printf("Error claiming pindmd interface\n");
        usb_close(handle);
        return;
    }
    std::printf("pindmd interface claimed\n");
    pin_dmd_handle = handle;
    ready = true;
}

void PIN_DMD::send_frame(const std::uint8_t* frame) {
    if (!ready) return;
    std::array<std::uint8_t, PIN_DMD_PACKET_SIZE> packet = pin_dmd_packet(frame);
    usb_bulk_write(pin_dmd_handle, PIN_DMD_ENDPOINT, reinterpret_cast<char*>(packet.data()),
                   static_cast<int>(packet.size()), PIN_DMD_WRITE_TIMEOUT_MS);
}
