#pragma once
// The settings file's own small XML reader and writer. Keys are element names, and the game's
// keys may begin with a digit or '-', which general XML libraries refuse; this reader accepts
// names made of ASCII letters and digits, bytes of 0x80 and above, '_', ':', '-' and '.' in any
// position, and the writer prints nothing it could not read back.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace q2d {

class CCUserDefaultXml {
public:
    struct Node {
        enum Kind { kElement, kText, kComment, kRaw };
        Kind kind = kElement;
        // The element's name, or the text, comment or raw markup (a document-type line).
        std::string name;
        std::string value;
        std::vector<std::pair<std::string, std::string>> attributes;
        std::vector<Node> children;
    };

    // Error numbers, as the settings store logs them.
    enum Error {
        XML_NO_ERROR = 0,
        XML_ERROR_PARSING_ELEMENT = 7,
        XML_ERROR_PARSING_ATTRIBUTE = 8,
        XML_ERROR_IDENTIFYING_TAG = 9,
        XML_ERROR_PARSING_TEXT = 10,
        XML_ERROR_PARSING_CDATA = 11,
        XML_ERROR_PARSING_COMMENT = 12,
        XML_ERROR_PARSING_DECLARATION = 13,
        XML_ERROR_PARSING_UNKNOWN = 14,
        XML_ERROR_EMPTY_DOCUMENT = 15,
        XML_ERROR_MISMATCHED_ELEMENT = 16,
        XML_ERROR_PARSING = 17,
    };

    // Replaces the document; answers XML_NO_ERROR or the first error met (the document is then
    // empty). A document without an element is an error.
    int parse(const char* data, size_t size);
    // An XML declaration and an empty root element of that name.
    void reset(const std::string& rootName);
    // The first top-level element, or null.
    Node* root();
    // Indented, four blanks per level; elements holding text are printed on one line as they are.
    std::string print() const;

    // Whether a key can be an element name in this file.
    static bool isValidName(const std::string& name);
    // Whether XML 1.0 can carry the text: well-formed UTF-8 without NUL, other control characters
    // than tab, line feed and carriage return, surrogates or the non-characters U+FFFE and U+FFFF.
    // Without requireUtf8 only the control characters count (bytes from 0x80 up pass as they are,
    // which this reader has always read back).
    static bool isCarriableText(const std::string& text, bool requireUtf8 = true);
    static const char* errorName(int code);

    // The first child element of that name, or null.
    static Node* findChild(Node& parent, const std::string& name);
    // The element's text: its first child when that is text.
    static bool getText(const Node& element, std::string* text);
    // Replaces the first child when it is text, or puts a text child first.
    static void setText(Node& element, const std::string& text);

private:
    std::vector<Node> m_nodes;
};

}  // namespace q2d
