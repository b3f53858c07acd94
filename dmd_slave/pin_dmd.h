#pragma once
// A PinDMD USB dot-matrix display, driven over the libusb-0.1 interface: opened once at start and
// sent one packet of four bit planes per display frame.
#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::uint16_t PIN_DMD_VENDOR_ID = 0x0314;
constexpr std::uint16_t PIN_DMD_PRODUCT_ID = 0xE457;
constexpr std::size_t PIN_DMD_PACKET_SIZE = 2052;
constexpr int PIN_DMD_ENDPOINT = 1;
constexpr int PIN_DMD_WRITE_TIMEOUT_MS = 5000;

// Frame level 0..15 -> the value the display shows.
extern const std::array<std::uint8_t, 16> pin_dmd_brightness_map;

// The packet for a frame of 128 by 32 levels, rows from the top. Levels above 15 are sent as 15.
std::array<std::uint8_t, PIN_DMD_PACKET_SIZE> pin_dmd_packet(const std::uint8_t* frame);

class PIN_DMD {
public:
    // Finds, opens, configures and claims the display, saying each step on standard output; on any
    // failure it stays not ready and frames are dropped.
    PIN_DMD();
    PIN_DMD(const PIN_DMD&) = delete;
    PIN_DMD& operator=(const PIN_DMD&) = delete;

    bool is_ready() const { return ready; }
    // A frame of DOT_MATRIX_DISPLAY_FRAME_SIZE levels. A failed or timed-out write loses that frame.
    void send_frame(const std::uint8_t* frame);

private:
    bool ready = false;
};
