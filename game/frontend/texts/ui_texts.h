#pragma once
// The texts the menus, popups and in-game interface show, by row id, in the player's language
// column. Every column holds the English texts; only the number separators (rows 134 and 135)
// differ between columns.
#include <array>
#include <string>

constexpr int UI_TEXT_ROWS = 277;
constexpr int UI_TEXT_COLUMNS = 6;

// Row r, column c is element r * UI_TEXT_COLUMNS + c.
extern const std::array<const char*, UI_TEXT_ROWS * UI_TEXT_COLUMNS> ui_text_table;

// The column of the engine's current language: English 0, French 1, German 2, Italian 3,
// Spanish 4; any other language is logged and reads English. Asked afresh on every lookup.
int ui_text_column();
// The column for an engine language number (without the log line).
int ui_text_column_for_language(int language, bool* handled = nullptr);

// The row's text in the current column: the table's own text. An id outside the table reads "".
const char* ui_text(int id);
// The row's text with its first "{0}" replaced.
std::string ui_text_format(int id, const std::string& text0);
// First "{0}" replaced, then the first "{1}" of that result.
std::string ui_text_format2(int id, const std::string& text0, const std::string& text1);
// The row's text with the ASCII letters upper-cased; every other byte (UTF-8 included) kept,
// whatever the process's locale.
std::string ui_text_upper(int id);
// Any text upper-cased the same way (titles, which all show in capitals).
std::string ui_upper(const char* text);
