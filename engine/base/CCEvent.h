#pragma once
// An empty object passed along with touch events.
#include "engine/base/CCObject.h"

namespace q2d {

class CCEvent : public CCObject {};

}  // namespace q2d
