#pragma once
// A point compared component by component.
#include <gtest/gtest.h>

#include "game/app/maths/maths.h"

namespace maths_test {

inline void expectNear(const VECTOR3D& actual, const VECTOR3D& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace maths_test
