#pragma once
// Typed values over the user-default store's text. The settings store keeps every value as text
// and reads it back itself, so that a value written by hand that is not a number (or a NaN) can be
// told from a real one and read as the key's default instead of as 0.
#include <optional>
#include <string>

namespace settings_values {

// The key's text, or nothing when it is absent or empty.
std::optional<std::string> read_text(const std::string& key);
void write_text(const std::string& key, const std::string& text);
// Goes up with every write, so a reader can keep values until the settings change.
unsigned write_count();

// Nothing when absent or not readable as that type (logged once per key).
std::optional<bool> read_bool(const std::string& key);
std::optional<int> read_int(const std::string& key);
// Infinities and NaN are kept: each read rule says what they give.
std::optional<float> read_float(const std::string& key);

void write_bool(const std::string& key, bool value);
void write_int(const std::string& key, int value);
// Shortest text that reads back as the same float.
void write_float(const std::string& key, float value);

// The text a bool, int or float is written as; the parse the readers use.
std::string format_float(float value);
std::optional<int> parse_int(const std::string& text);
std::optional<float> parse_float(const std::string& text);

// Logs, once per key, that its text is not a value of that type.
void report_unreadable(const std::string& key, const std::string& text, const char* type);
// Forgets which keys were reported as unreadable (tests).
void reset_reports();

}  // namespace settings_values
