#pragma once
// STRING: the game's text type, the standard byte string (UTF-8 where it holds text) with the
// number formats and tests the game's texts need.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

class STRING : public std::string {
public:
    STRING() = default;
    STRING(const std::string& text) : std::string(text) {}
    STRING(std::string&& text) : std::string(std::move(text)) {}
    // A null pointer gives the empty text.
    STRING(const char* text) : std::string(text ? text : "") {}
    explicit STRING(char character) : std::string(1, character) {}
    explicit STRING(int value);
    // 0xFFFFFFFF (the game's "no value") shows as "---".
    explicit STRING(unsigned int value);
    explicit STRING(unsigned long long value);

    // Appends the text of STRING(value), with leading zeros up to the width.
    void append_zero_padded(std::uint32_t value, unsigned int width);
    // Inserts before the character at the position; a position at or past the end changes nothing.
    void insert(std::size_t position, const char* text);
    // Groups of three counted from the right, on the text as it was: "1234567" -> "1,234,567".
    void insert_thousands_separators(const char* separator);
    // ASCII case folding only, whatever the locale.
    bool equals_ignore_case(const STRING& other) const;
    bool begins_with(const STRING& prefix) const;
    // strtoull in base 10: no digits give 0, too large gives the largest value, "-" wraps.
    std::uint64_t to_uint64() const;
};

STRING operator+(const STRING& left, const STRING& right);
STRING operator+(const STRING& left, const char* right);
STRING operator+(const char* left, const STRING& right);

// Either pointer may be null and then reads as the empty text.
bool string_begins_with(const char* text, const char* prefix);

// Whole days, hours, minutes and seconds; division truncates, so a negative count gives
// negative parts.
void split_seconds(std::int64_t total_seconds, std::int64_t& days, std::int64_t& hours, std::int64_t& minutes,
                   std::int64_t& seconds);
