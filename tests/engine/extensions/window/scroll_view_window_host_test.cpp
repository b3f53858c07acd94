// The scroll view's window entries: without a GL view they keep to the direct GL answers and a
// scale of 1; the density is the display's.
#include <gtest/gtest.h>

#include "engine/extensions/CCScrollView.h"
#include "engine/extensions/window/CCScrollViewWindowHost.h"
#include "engine/platform/window/CCDevice.h"

namespace {

using namespace q2d::extension;

TEST(ScrollViewWindowHost, WithoutAViewTheScaleIsOneAndTheDensityTheDisplays) {
    ccInstallScrollViewWindowHost();
    CCScrollViewHost& host = ccScrollViewHost();
    EXPECT_EQ(host.viewScaleX(), 1.0f);
    EXPECT_EQ(host.viewScaleY(), 1.0f);
    EXPECT_EQ(host.dotsPerInch(), q2d::CCDevice::getDPI());
    ccResetScrollViewHost();
    EXPECT_EQ(ccScrollViewHost().dotsPerInch(), 160);
}

}  // namespace
