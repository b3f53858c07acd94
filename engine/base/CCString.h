#pragma once
// An engine object holding a byte string (UTF-8 where it holds text), with numeric conversions
// and printf-style formatting.
#include <cstdarg>
#include <string>

#include "engine/base/CCObject.h"

namespace q2d {

class CCString : public CCObject {
public:
    CCString();
    CCString(const char* text);
    CCString(const std::string& text);
    CCString(const CCString& other);
    ~CCString() override;

    // Copies the text only.
    CCString& operator=(const CCString& other);

    static CCString* create(const std::string& text);
    // The bytes up to the first zero byte; null for null bytes.
    static CCString* createWithData(const unsigned char* data, unsigned long length);
    // Defined with the file utilities (link q2d_files to use it).
    static CCString* createWithContentsOfFile(const char* fileName);
    static CCString* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Replaces the text; text beyond 102,399 characters is cut.
    bool initWithFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const char* getCString() const { return m_sText.c_str(); }
    const std::string& getString() const { return m_sText; }
    unsigned int length() const { return static_cast<unsigned int>(m_sText.length()); }

    // Leading digits as atoi reads them, 0 for an empty text; out-of-range values saturate.
    int intValue() const;
    unsigned int uintValue() const;
    float floatValue() const;
    double doubleValue() const;
    // False for an empty text, "0" and "false"; true for anything else.
    bool boolValue() const;

    // -1, 0 or 1, comparing bytes as unsigned characters.
    int compare(const char* text) const;

    CCObject* copyWithZone(CCZone* zone) override;
    bool isEqual(const CCObject* object) override;
    void acceptVisitor(CCDataVisitor& visitor) override;

    std::string m_sText;

private:
    bool initWithFormatAndValist(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
};

}  // namespace q2d
