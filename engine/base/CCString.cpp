/*
 * Stores text in a std::string, built from raw bytes, from printf formats or from other strings.
 * Formatting goes through initWithFormatAndValist, which prints into a heap buffer of fixed size
 * and then copies the result. The numeric getters parse with the C library and map an empty text
 * to zero or false.
 */
#include "engine/base/CCString.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "engine/base/CCDataVisitor.h"

namespace q2d {

namespace {
// This size includes the terminating zero, so formatted text keeps at most 102,399 characters.
constexpr size_t kMaxStringLength = 100 * 1024;
}  // namespace

CCString::CCString() = default;

CCString::CCString(const char* text) : m_sText(text != nullptr ? text : "") {}

CCString::CCString(const std::string& text) : m_sText(text) {}

CCString::CCString(const CCString& other) : CCObject(), m_sText(other.m_sText) {}

CCString::~CCString() { m_sText.clear(); }

CCString& CCString::operator=(const CCString& other) {
    if (this != &other) {
        m_sText = other.m_sText;
    }
    return *this;
}

CCString* CCString::create(const std::string& text) {
    CCString* string = new CCString(text);
    string->autorelease();
    return string;
}

CCString* CCString::createWithData(const unsigned char* data, unsigned long length) {
    if (data == nullptr) {
        return nullptr;
    }
    // Only the text up to the first zero byte counts.
    const void* zero = std::memchr(data, 0, length);
    // Example: the bytes "ab", a zero, then "cd", with length 5, give a text of length 2.
    size_t textLength = zero != nullptr ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - data) : length;
    return create(std::string(reinterpret_cast<const char*>(data), textLength));
}

CCString* CCString::createWithFormat(const char* format, ...) {
    CCString* string = create("");
    va_list args;
    va_start(args, format);
    bool ok = string->initWithFormatAndValist(format, args);
    va_end(args);
    // On failure the autoreleased string is left to its pool, and the caller gets null.
    return ok ? string : nullptr;
}

bool CCString::initWithFormat(const char* format, ...) {
    m_sText.clear();
    va_list args;
    va_start(args, format);
    bool ok = initWithFormatAndValist(format, args);
    va_end(args);
    return ok;
}

bool CCString::initWithFormatAndValist(const char* format, va_list args) {
    if (format == nullptr) {
        m_sText.clear();
        return true;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kMaxStringLength]);
    if (!buffer) {
        // An allocation failure leaves the text as it was and reports false.
        return false;
    }
    int written = std::vsnprintf(buffer.get(), kMaxStringLength, format, args);
    if (written < 0) {
        // vsnprintf returns a negative value on an encoding error, so the text is set to empty
        // instead of relying on the buffer.
        buffer[0] = '\0';
    }
    m_sText = buffer.get();
    return true;
}

int CCString::intValue() const {
    if (m_sText.empty()) {
        return 0;
    }
    // strtol reads what atoi reads, but saturates instead of overflowing.
    long value = std::strtol(m_sText.c_str(), nullptr, 10);
    // Example: "3000000000" gives INT_MAX, "12abc" gives 12, and "abc" gives 0.
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// A negative text wraps around: "-1" gives UINT_MAX.
unsigned int CCString::uintValue() const { return static_cast<unsigned int>(intValue()); }

float CCString::floatValue() const {
    if (m_sText.empty()) {
        return 0.0f;
    }
    double value = doubleValue();
    // Narrowing an out-of-range double is undefined: saturate to infinity.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
        return value > 0 ? HUGE_VALF : -HUGE_VALF;
    }
    return static_cast<float>(value);
}

double CCString::doubleValue() const {
    if (m_sText.empty()) {
        return 0.0;
    }
    return std::strtod(m_sText.c_str(), nullptr);
}

bool CCString::boolValue() const {
    if (m_sText.empty()) {
        return false;
    }
    // The comparison is exact and case-sensitive, so "False", "0.0" and " 0" all count as true.
    return !(m_sText == "0" || m_sText == "false");
}

int CCString::compare(const char* text) const {
    int result = std::strcmp(m_sText.c_str(), text != nullptr ? text : "");
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// The zone is ignored: the copy is always a new string with count 1.
CCObject* CCString::copyWithZone(CCZone* zone) { return new CCString(m_sText); }

bool CCString::isEqual(const CCObject* object) {
    const CCString* other = dynamic_cast<const CCString*>(object);
    return other != nullptr && other->m_sText == m_sText;
}

void CCString::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

}  // namespace q2d
