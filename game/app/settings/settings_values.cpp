/*
 * Reads and writes typed settings as text in the shared user-default store. The writers format a
 * bool, int or float to text, and the readers parse it back. A reader answers nothing for an
 * absent, empty or unreadable key, so the caller falls back to its default. Parsing trims blanks
 * and uses a C locale made once. Unreadable text is logged once per key, tracked in a process-wide
 * set. Every write bumps a counter that readers compare to notice changes.
 */
#include "game/app/settings/settings_values.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <set>

#include "engine/files/CCUserDefault.h"
#include "engine/platform/CCCommon.h"

namespace settings_values {

namespace {

// Numbers are read in the C locale, whatever the process's locale is.
locale_t c_locale() {
    // Made on the first call and kept for the process, so every parse passes the same C locale to
    // strtol_l and strtod_l.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

std::set<std::string>& reported_keys() {
    static std::set<std::string> keys;
    return keys;
}

}  // namespace

// Getters run every frame: one line per key is enough.
void report_unreadable(const std::string& key, const std::string& text, const char* type) {
    // insert answers false in .second when the key is already in the set, so only the first bad
    // read of a key is logged until reset_reports.
    if (!reported_keys().insert(key).second) return;
    // At most 40 characters are shown, with control bytes replaced by '?', so a long or binary
    // value stays on one log line.
    std::string shown = text.substr(0, 40);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    q2d::CCLog("Settings: \"%s\" holds \"%s\", which is not a %s; its default is used", key.c_str(), shown.c_str(),
               type);
}

namespace {

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    const std::size_t last = text.find_last_not_of(blanks);
    // For "  12 \n": first is 2, last is 3, and the result is the 2 characters "12".
    return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<std::string> read_text(const std::string& key) {
    std::string text = q2d::CCUserDefault::sharedUserDefault()->getStringForKey(key, std::string());
    if (text.empty()) return std::nullopt;
    return text;
}

namespace {
unsigned s_write_count = 0;
}  // namespace

void write_text(const std::string& key, const std::string& text) {
    q2d::CCUserDefault::sharedUserDefault()->setStringForKey(key, text);
    ++s_write_count;
}

unsigned write_count() { return s_write_count; }

std::optional<int> parse_int(const std::string& text) {
    const std::string number = trimmed(text);
    if (number.empty()) return std::nullopt;
    // strtol_l only sets errno on failure, so a leftover ERANGE from an earlier call would reject
    // a good number.
    errno = 0;
    char* end = nullptr;
    const long value = strtol_l(number.c_str(), &end, 10, c_locale());
    // All of the text must be used: in "12abc" the end stops at index 2, so it is refused. The int
    // range check matters where long is 64 bits: "3000000000" parses without ERANGE but is above
    // INT_MAX.
    if (end != number.c_str() + number.size() || errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<float> parse_float(const std::string& text) {
    const std::string number = trimmed(text);
    if (number.empty()) return std::nullopt;
    char* end = nullptr;
    // Too large a number reads as an infinity, which the read rules clamp.
    const double value = strtod_l(number.c_str(), &end, c_locale());
    // Only leftover characters are refused, so "nan" and "inf" parse and are returned as they are.
    if (end != number.c_str() + number.size()) return std::nullopt;
    return static_cast<float>(value);
}

std::string format_float(float value) {
    char buffer[64];
    // Without a format, to_chars gives the shortest text that reads back as the same float: 0.1f
    // becomes "0.1".
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}

std::optional<bool> read_bool(const std::string& key) {
    const std::optional<std::string> text = read_text(key);
    if (!text) return std::nullopt;
    const std::string word = trimmed(*text);
    // Only these exact lowercase words count after trimming, so "1" or "True" is logged and read
    // as absent.
    if (word == "true") return true;
    if (word == "false") return false;
    report_unreadable(key, *text, "truth value");
    return std::nullopt;
}

std::optional<int> read_int(const std::string& key) {
    const std::optional<std::string> text = read_text(key);
    if (!text) return std::nullopt;
    const std::optional<int> value = parse_int(*text);
    if (!value) report_unreadable(key, *text, "whole number");
    return value;
}

std::optional<float> read_float(const std::string& key) {
    const std::optional<std::string> text = read_text(key);
    if (!text) return std::nullopt;
    const std::optional<float> value = parse_float(*text);
    if (!value) report_unreadable(key, *text, "number");
    return value;
}

void write_bool(const std::string& key, bool value) { write_text(key, value ? "true" : "false"); }

void write_int(const std::string& key, int value) { write_text(key, std::to_string(value)); }

void write_float(const std::string& key, float value) { write_text(key, format_float(value)); }

void reset_reports() { reported_keys().clear(); }

}  // namespace settings_values
