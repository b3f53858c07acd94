// The text field's editing driven through the text-input dispatcher: typed text, return, UTF-8
// backspace, placeholder, password bullets, focus and the delegate's vetoes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/effects/textfield/CCTextFieldEditor.h"
#include "engine/input/CCIMEDispatcher.h"

namespace {

// A field whose display records what it would show.
class RecordingField : public q2d::CCTextFieldEditor {
public:
    // Every text handed to showText, in call order.
    std::vector<std::string> shown;
    // When true, hasCursor reports a cursor label, and the field then shows its text without the
    // trailing _ mark.
    bool withCursor = false;
    // The visibility from the latest showCursor call.
    bool cursorVisible = false;

protected:
    void showText(const std::string& text) override { shown.push_back(text); }
    bool hasCursor() override { return withCursor; }
    void showCursor(bool visible, float) override { cursorVisible = visible; }
};

// Delegate whose answers the test flips: true lets text, return or backspace through, false
// refuses it.
class Vetoes : public q2d::CCTextFieldDelegate {
public:
    bool insert = true;
    bool remove = true;
    bool detach = true;
    std::vector<std::string> inserted;
    bool onTextFieldInsertText(q2d::CCTextFieldEditor*, const char* text, int length) override {
        // Records each piece offered; a return arrives as a piece of its own, so inserted.back()
        // can be the newline alone.
        inserted.emplace_back(text, size_t(length));
        // A newline is answered with detach, so false keeps the field focused after return.
        return text[0] == '\n' ? detach : insert;
    }
    bool onTextFieldDeleteBackward(q2d::CCTextFieldEditor*, const char*, int) override { return remove; }
};

// One dispatcher is shared by all tests, so each test ends with its field detached, by return or
// by detachWithIME.
q2d::CCIMEDispatcher* ime() { return q2d::CCIMEDispatcher::sharedDispatcher(); }

TEST(TextFieldEditor, TypedTextArrivesThroughTheDispatcherAndReturnDetaches) {
    RecordingField field;
    field.setPlaceHolder("Name");
    ASSERT_TRUE(field.attachWithIME());
    EXPECT_TRUE(field.getHasFocus());
    // Insertion stops at the newline: ab is kept, the return detaches the field, and cd never
    // reaches it.
    ime()->dispatchInsertText("ab\ncd", 5);
    EXPECT_STREQ(field.getContentText(), "ab");
    EXPECT_EQ(field.getCharCount(), 2);
    EXPECT_FALSE(field.getHasFocus());
    EXPECT_FALSE(ime()->delegateIsAttached());
    EXPECT_EQ(field.getShownText(), "ab");
}

TEST(TextFieldEditor, AnEmptyFieldShowsItsPlaceholderWithTheCursorMarkWhenFocused) {
    RecordingField field;
    field.setPlaceHolder("Name");
    EXPECT_EQ(field.getShownText(), "Name");
    EXPECT_TRUE(field.drawsPlaceHolder());
    field.attachWithIME();
    // Focused and empty: the placeholder followed by the _ mark.
    EXPECT_EQ(field.getShownText(), "Name_");
    ime()->dispatchInsertText("x", 1);
    EXPECT_EQ(field.getShownText(), "x_");
    EXPECT_FALSE(field.drawsPlaceHolder());
    ime()->dispatchDeleteBackward();
    EXPECT_EQ(field.getShownText(), "Name_");
    field.detachWithIME();
    EXPECT_EQ(field.getShownText(), "Name");
}

TEST(TextFieldEditor, BackspaceRemovesAWholeUtf8Character) {
    RecordingField field;
    field.attachWithIME();
    // Three bytes that the field counts as two characters; the backspace below removes both bytes
    // of the second.
    ime()->dispatchInsertText("a\xc3\xa9", 3);
    EXPECT_EQ(field.getCharCount(), 2);
    ime()->dispatchDeleteBackward();
    EXPECT_STREQ(field.getContentText(), "a");
    EXPECT_EQ(field.getCharCount(), 1);
    ime()->dispatchDeleteBackward();
    EXPECT_STREQ(field.getContentText(), "");
    EXPECT_EQ(field.getCharCount(), 0);
    // Nothing left: another backspace changes nothing.
    ime()->dispatchDeleteBackward();
    EXPECT_EQ(field.getCharCount(), 0);
    field.detachWithIME();
}

TEST(TextFieldEditor, PasswordShowsOneBulletPerCharacter) {
    RecordingField field;
    field.setIsPassword(true);
    field.setInputString("abc");
    // One three-byte sequence per input character, so abc is shown as nine bytes.
    EXPECT_EQ(field.getShownText(), "\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2");
    field.attachWithIME();
    EXPECT_EQ(field.getShownText(), "\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2_");
    field.detachWithIME();
}

TEST(TextFieldEditor, ACursorLabelReplacesTheMarkAndHidesWithoutFocus) {
    RecordingField field;
    field.withCursor = true;
    field.attachWithIME();
    EXPECT_TRUE(field.cursorVisible);
    // With a cursor label no mark is appended, and an empty field with no placeholder shows
    // nothing.
    EXPECT_EQ(field.getShownText(), "");
    field.detachWithIME();
    EXPECT_FALSE(field.cursorVisible);
}

TEST(TextFieldEditor, TheDelegateCanRefuseTextBackspaceAndReturn) {
    RecordingField field;
    Vetoes vetoes;
    field.setDelegate(&vetoes);
    field.attachWithIME();
    vetoes.insert = false;
    // The refused insert leaves the content empty.
    ime()->dispatchInsertText("zz", 2);
    EXPECT_STREQ(field.getContentText(), "");
    vetoes.insert = true;
    vetoes.detach = false;
    ime()->dispatchInsertText("ok\n", 3);
    EXPECT_STREQ(field.getContentText(), "ok");
    EXPECT_TRUE(field.getHasFocus()) << "the delegate kept the field open";
    EXPECT_EQ(vetoes.inserted.back(), "\n");
    vetoes.remove = false;
    ime()->dispatchDeleteBackward();
    EXPECT_STREQ(field.getContentText(), "ok");
    // The delegate is cleared first, so the local Vetoes has no say in the detach.
    field.setDelegate(nullptr);
    field.detachWithIME();
}

}  // namespace
