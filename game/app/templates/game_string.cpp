/*
 * Builds STRING's number-to-text constructors, its in-place edits and comparisons, and free
 * helpers for joining texts, prefix tests and splitting a count of seconds. The constructors go
 * through std::to_string, and the edits work on the inherited std::string. begins_with passes its
 * work to string_begins_with, so both use one loop that reads null as empty text.
 */
#include "game/app/templates/game_string.h"

#include <cstdlib>
#include <cstring>

namespace {
char fold_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

STRING::STRING(int value) : std::string(std::to_string(value)) {}

// STRING(4294967295u) gives "---" and STRING(42u) gives "42".
STRING::STRING(unsigned int value) : std::string(value == 0xFFFFFFFFu ? std::string("---") : std::to_string(value)) {}

STRING::STRING(unsigned long long value) : std::string(std::to_string(value)) {}

void STRING::append_zero_padded(std::uint32_t value, unsigned int width) {
    const STRING digits(static_cast<unsigned int>(value));
    // Example: value 42 with width 5 appends "000" then "42". A width at or below the digit count
    // adds no zeros and never cuts digits.
    if (digits.size() < width) append(width - digits.size(), '0');
    append(digits);
}

void STRING::insert(std::size_t position, const char* text) {
    if (!text || position >= size()) return;
    std::string::insert(position, text);
}

void STRING::insert_thousands_separators(const char* separator) {
    if (!separator || !*separator) return;
    // Right to left, so the positions still to come are not moved by the ones inserted.
    for (std::ptrdiff_t p = static_cast<std::ptrdiff_t>(size()) - 3; p > 0; p -= 3) {
        std::string::insert(static_cast<std::size_t>(p), separator);
    }
}

bool STRING::equals_ignore_case(const STRING& other) const {
    if (size() != other.size()) return false;
    for (std::size_t i = 0; i < size(); ++i) {
        if (fold_ascii((*this)[i]) != fold_ascii(other[i])) return false;
    }
    return true;
}

bool STRING::begins_with(const STRING& prefix) const { return string_begins_with(c_str(), prefix.c_str()); }

std::uint64_t STRING::to_uint64() const { return std::strtoull(c_str(), nullptr, 10); }

STRING operator+(const STRING& left, const STRING& right) {
    STRING result(left);
    result.append(right);
    return result;
}

STRING operator+(const STRING& left, const char* right) {
    STRING result(left);
    if (right) result.append(right);
    return result;
}

STRING operator+(const char* left, const STRING& right) {
    STRING result(left);
    result.append(right);
    return result;
}

bool string_begins_with(const char* text, const char* prefix) {
    if (!text) text = "";
    if (!prefix) prefix = "";
    for (;; ++text, ++prefix) {
        // The prefix's end is tested first, so an empty prefix matches any text, even an empty
        // one.
        if (*prefix == '\0') return true;
        if (*text == '\0' || *text != *prefix) return false;
    }
}

void split_seconds(std::int64_t total_seconds, std::int64_t& days, std::int64_t& hours, std::int64_t& minutes,
                   std::int64_t& seconds) {
    // Example: 90061 gives 1 day, 1 hour, 1 minute and 1 second, because 90061 = 86400 + 3600 + 60
    // + 1.
    days = total_seconds / 86400;
    std::int64_t rest = total_seconds - days * 86400;
    hours = rest / 3600;
    rest -= hours * 3600;
    minutes = rest / 60;
    seconds = rest - minutes * 60;
}
