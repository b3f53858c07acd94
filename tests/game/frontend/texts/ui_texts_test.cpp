// The UI text table and the machine's key names, headless: the language's column, the number
// separators, the formatting and upper-casing rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/window/CCPlatformBackend.h"
#include "engine/platform/window/CCPlatformBackendHeadless.h"
#include "game/frontend/texts/legacy_texts.h"
#include "game/frontend/texts/ui_texts.h"
#include "game/machine/machine_sound.h"

namespace {

// Each test gets a fresh headless platform backend so it can pick the language through
// `backend->language`. TearDown removes the backend and puts the legacy text language back to 0,
// since one test changes it with `text_set_language(5)`.
class UiTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<q2d::CCPlatformBackendHeadless>();
        // The raw pointer is taken before ownership moves into `ccSetPlatformBackend`, so the
        // tests can still set the language afterwards.
        backend = owned.get();
        q2d::ccSetPlatformBackend(std::move(owned));
    }
    void TearDown() override {
        q2d::ccSetPlatformBackend(nullptr);
        text_set_language(0);
    }
    q2d::CCPlatformBackendHeadless* backend = nullptr;
};

// One expected outcome per language code: the decimal and thousands separators, and a fragment the
// lookup must print.
struct SEPARATOR_CASE {
    const char* language;
    const char* decimal;
    const char* thousands;
    const char* log;  // empty: nothing logged
};

TEST_F(UiTextsTest, SeparatorsFollowTheLanguageAndUnknownLanguagesReadEnglish) {
    // The English, French, German, Italian and Spanish codes read their own separators and log
    // nothing. "nl" and "ja" fall back to the English separators and print the fallback message
    // with the language's number.
    const SEPARATOR_CASE cases[] = {
        {"en", ".", ",", ""},
        {"fr", ",", ".", ""},
        {"de", ",", ".", ""},
        {"it", ",", ".", ""},
        {"es", ",", ".", ""},
        {"nl", ".", ",", "Unhandled language 6, defaulting to English"},
        {"ja", ".", ",", "Unhandled language 9, defaulting to English"},
    };
    for (const SEPARATOR_CASE& c : cases) {
        SCOPED_TRACE(c.language);
        backend->language = c.language;
        ::testing::internal::CaptureStdout();
        const std::string decimal = ui_text(134);
        const std::string thousands = ui_text(135);
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(decimal, c.decimal);
        EXPECT_EQ(thousands, c.thousands);
        // An empty expected log means no "Unhandled language" text may appear at all, not just
        // that some other message is absent.
        if (*c.log == '\0') {
            EXPECT_EQ(log.find("Unhandled language"), std::string::npos) << log;
        } else {
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
        }
        // Every other row reads the English text in every column.
        EXPECT_STREQ(ui_text(73), "Show {0}");
    }
}

// The table is stored row by row, with UI_TEXT_COLUMNS entries per row and English in column 0.
// For example, row 135, column 2 sits at index 135 * UI_TEXT_COLUMNS + 2. Every column must equal
// column 0, except the two separator rows in columns 1 to 4.
TEST_F(UiTextsTest, TheTableKeepsItsRowsAndOnlyTheSeparatorsDifferBetweenColumns) {
    for (int row = 0; row < UI_TEXT_ROWS; ++row) {
        for (int column = 1; column < UI_TEXT_COLUMNS; ++column) {
            const bool separator = row == 134 || row == 135;
            const bool continental = column <= 4;
            if (separator && continental) continue;
            EXPECT_STREQ(ui_text_table[size_t(row * UI_TEXT_COLUMNS + column)], ui_text_table[size_t(row * UI_TEXT_COLUMNS)])
                << "row " << row << " column " << column;
        }
    }
    backend->language = "en";
    EXPECT_STREQ(ui_text(0), "Quorvex: Vorlaskin!");
    EXPECT_STREQ(ui_text(14), "Operator's Menu");
    EXPECT_STREQ(ui_text(150), "Account - Terms of Use");
    EXPECT_STREQ(ui_text(161), "Vertical Resolution: {0}");
    EXPECT_STREQ(ui_text(198), "Graphical Detail");
    EXPECT_STREQ(ui_text(249), "Exit Application");
    EXPECT_STREQ(ui_text(262), "There was a problem communicating with the server.\nError code {0}");
    EXPECT_STREQ(ui_text(272), "<DO NOT USE>");
    // Row 96 holds an empty text. Asking for UI_TEXT_ROWS, one past the last row, also reads
    // empty.
    EXPECT_STREQ(ui_text(96), "");
    EXPECT_STREQ(ui_text(UI_TEXT_ROWS), "");
}

TEST_F(UiTextsTest, FormattingReplacesTheFirstPlaceholdersInOrder) {
    backend->language = "en";
    EXPECT_EQ(ui_text_format(73, "Scores"), "Show Scores");
    EXPECT_EQ(ui_text_format2(125, "My", "Score"), "My Score");
    // "{1}" is looked for after "{0}" was replaced, so a first text holding it is replaced in turn.
    EXPECT_EQ(ui_text_format2(125, "{1}", "x"), "x {1}");
    // A text with no placeholder comes back unchanged, and the argument is dropped.
    EXPECT_EQ(ui_text_format(74, "ignored"), "Play");
}

TEST_F(UiTextsTest, UpperCaseTouchesOnlyAsciiLetters) {
    backend->language = "en";
    // The multibyte UTF-8 sequence in this text passes through unchanged, while the ASCII letters
    // around it are raised.
    EXPECT_EQ(ui_text_upper(245), "OPERATOR\xE2\x80\x99S MENU NEXT");
    EXPECT_EQ(ui_text_upper(73), "SHOW {0}");
    // Braces, digits and the newline are left as they are; only a–z change.
    EXPECT_EQ(ui_text_upper(7), "MAGNO\nSAVE");
}

TEST_F(UiTextsTest, LegacyTextsNameTheKeysInEveryLanguage) {
    EXPECT_STREQ(legacy_text(LEGACY_TEXT_UNKNOWN), "Unknown");
    EXPECT_STREQ(legacy_text(184), "Keypad 0");
    EXPECT_STREQ(legacy_text(213), "Windows 'Menu'");
    // Indices at or past LEGACY_TEXT_COUNT, and negative ones, read empty instead of indexing
    // outside the table.
    EXPECT_STREQ(legacy_text(LEGACY_TEXT_COUNT), "");
    EXPECT_STREQ(legacy_text(-1), "");
    for (int language = 0; language <= 6; ++language) {
        // Row 168 reads "Unknown" in each of languages 0 to 6, while row 51 differs between
        // language 0 and language 5.
        EXPECT_STREQ(legacy_text_in(language, 168), "Unknown") << language;
    }
    EXPECT_STREQ(legacy_text_in(0, 51), "Colours");
    EXPECT_STREQ(legacy_text_in(5, 51), "Colors");
    // `legacy_text` follows the language chosen by `text_set_language`. TearDown sets it back to
    // 0.
    text_set_language(5);
    EXPECT_STREQ(legacy_text(229), "graphics resolution, the number of colors,");
}

}  // namespace
