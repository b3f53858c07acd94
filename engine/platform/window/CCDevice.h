#pragma once
// Facts about the device the program runs on.
namespace q2d {

class CCDevice {
public:
    // The screen's dots per inch, read once (96 when the host cannot tell).
    static int getDPI();
    // Reads it again on the next call (tests).
    static void resetDPI();
};

}  // namespace q2d
