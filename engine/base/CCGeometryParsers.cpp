/*
 * Parses the brace notation of points, sizes and rectangles. splitBracePair reads one {a,b} group.
 * CCRectFromString cuts its text into two such groups at the comma after the first closing brace.
 * Any failure yields the zero value, never a partial result.
 */
#include "engine/base/CCGeometryParsers.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace q2d {

namespace {

// One group of the form {a,b}; text around the braces is ignored.
bool splitBracePair(std::string_view text, float* first, float* second) {
    if (text.empty()) return false;
    const size_t open = text.find('{');
    const size_t close = text.find('}');
    // Uses the first '{' and the first '}'. In "{{1,2}" the inner text "{1,2" passes this check,
    // and the nested-brace check below rejects it.
    if (open == std::string_view::npos || close == std::string_view::npos || open > close) return false;

    const std::string_view inner = text.substr(open + 1, close - open - 1);
    if (inner.empty() || inner.find('{') != std::string_view::npos) return false;

    const size_t comma = inner.find(',');
    if (comma == std::string_view::npos) return false;
    const std::string_view a = inner.substr(0, comma);
    const std::string_view b = inner.substr(comma + 1);
    // Exactly one comma with text on both sides: "{1,2,3}" fails on the second comma, and "{,2}"
    // fails on the empty first part.
    if (a.empty() || b.empty() || b.find(',') != std::string_view::npos) return false;

    // atof semantics: leading blanks skipped, trailing garbage ignored, no number gives 0.
    *first = static_cast<float>(std::strtod(std::string(a).c_str(), nullptr));
    *second = static_cast<float>(std::strtod(std::string(b).c_str(), nullptr));
    return true;
}

}  // namespace

CCPoint CCPointFromString(const char* pszContent) {
    float x = 0.0f;
    float y = 0.0f;
    if (pszContent == nullptr || !splitBracePair(pszContent, &x, &y)) return CCPointZero;
    return CCPoint(x, y);
}

CCSize CCSizeFromString(const char* pszContent) {
    float width = 0.0f;
    float height = 0.0f;
    if (pszContent == nullptr || !splitBracePair(pszContent, &width, &height)) return CCSizeZero;
    return CCSize(width, height);
}

CCRect CCRectFromString(const char* pszContent) {
    if (pszContent == nullptr) return CCRectZero;
    const std::string_view text(pszContent);

    const size_t open = text.find('{');
    size_t close = text.find('}');
    // Moves on to the third '}', the one that closes the whole rectangle; for "{{1,2},{3,4}}" that
    // is the last character.
    for (int i = 0; i < 2 && close != std::string_view::npos; i++) close = text.find('}', close + 1);
    if (open == std::string_view::npos || close == std::string_view::npos || open > close) return CCRectZero;

    const std::string_view content = text.substr(open + 1, close - open - 1);
    // For content "{1,2},{3,4}", the first '}' ends the origin and the comma after it splits
    // origin from size, giving x 1, y 2, width 3 and height 4.
    const size_t pointEnd = content.find('}');
    if (pointEnd == std::string_view::npos) return CCRectZero;
    const size_t comma = content.find(',', pointEnd);
    if (comma == std::string_view::npos) return CCRectZero;

    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    if (!splitBracePair(content.substr(0, comma), &x, &y)) return CCRectZero;
    if (!splitBracePair(content.substr(comma + 1), &width, &height)) return CCRectZero;
    return CCRect(x, y, width, height);
}

}  // namespace q2d
