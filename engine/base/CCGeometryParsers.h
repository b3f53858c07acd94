#pragma once
// Points, sizes and rectangles from their property-list text: {x,y}, {w,h} and {{x,y},{w,h}}.
// Malformed text gives the zero value.
#include "engine/base/CCGeometry.h"

namespace q2d {

CCPoint CCPointFromString(const char* pszContent);
CCSize CCSizeFromString(const char* pszContent);
CCRect CCRectFromString(const char* pszContent);

}  // namespace q2d
