/*
 * Parses the settings file into a tree of Node values and prints such a tree back as text. Parser
 * moves a cursor through the bytes once, building elements recursively and keeping top-level
 * comments, processing instructions and document-type lines so that print can write them back.
 * escapeInto and printNode then turn the tree into text that this parser reads back to the same
 * values. The static helpers on CCUserDefaultXml let the settings store check keys and values
 * before writing, find a key's element, and get or replace its text. A failed parse leaves the
 * document empty.
 */
#include "engine/files/CCUserDefaultXml.h"

#include <cstdint>
#include <cstring>

namespace q2d {

namespace {

// Nesting beyond this is refused rather than risking the stack on a hostile file.
constexpr int kMaxDepth = 256;

// Accepts a byte for a name in any position, so keys such as "9lives" or "-x" parse. Every byte
// from 0x80 up passes, so multi-byte UTF-8 names go through byte by byte without their encoding
// being checked.
bool isNameByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80 || c == '_' ||
           c == ':' || c == '-' || c == '.';
}

// Only these four count as white space; every other control byte is text.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Encodes a code point as one to four UTF-8 bytes, and its only caller passes values up to
// 0x10FFFF. For example, 0xE9 becomes 0xC3 (0xC0 | 0xE9 >> 6, which is 0xC0 | 3) and then 0xA9
// (0x80 | 0x29).
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Cursor-based reader. p_ only moves forward, and every read is checked against end_. Each
// construct method (instruction, comment, document-type line, element) starts at its '<' and
// leaves p_ just past the construct.
class Parser {
public:
    Parser(const char* data, size_t size) : p_(data), end_(data + size) {}

    // At top level, blanks between constructs are skipped, any other text is an error, and at
    // least one element must appear. More than one top-level element is accepted, and all are kept
    // in order.
    int parseDocument(std::vector<CCUserDefaultXml::Node>& nodes) {
        // A leading UTF-8 byte-order mark is skipped.
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
        bool haveElement = false;
        for (;;) {
            skipBlanks();
            if (p_ >= end_) break;
            if (*p_ != '<') return CCUserDefaultXml::XML_ERROR_PARSING_TEXT;
            int error = CCUserDefaultXml::XML_NO_ERROR;
            if (startsWith("<?")) {
                error = parseInstruction(nodes);
            } else if (startsWith("<!--")) {
                error = parseComment(nodes);
            } else if (startsWith("<!")) {
                error = parseDoctype(nodes);
            } else {
                CCUserDefaultXml::Node element;
                error = parseElement(element, 0);
                if (error == CCUserDefaultXml::XML_NO_ERROR) {
                    nodes.push_back(std::move(element));
                    haveElement = true;
                }
            }
            // The first error ends the parse. nodes may still hold partial results, and parse
            // clears them.
            if (error != CCUserDefaultXml::XML_NO_ERROR) return error;
        }
        return haveElement ? CCUserDefaultXml::XML_NO_ERROR : CCUserDefaultXml::XML_ERROR_EMPTY_DOCUMENT;
    }

private:
    // Bounded compare: it answers false when fewer than strlen(text) bytes remain, so a prefix
    // test near the end never reads past end_.
    bool startsWith(const char* text) const {
        size_t n = std::strlen(text);
        return static_cast<size_t>(end_ - p_) >= n && std::memcmp(p_, text, n) == 0;
    }

    void skipBlanks() {
        while (p_ < end_ && isBlank(*p_)) ++p_;
    }

    // Moves past the terminator; false when the data ends first.
    bool skipPast(const char* terminator, std::string* skipped) {
        size_t n = std::strlen(terminator);
        // Finds the first occurrence from p_. skipped receives the bytes between p_ and the
        // terminator, without the terminator. On failure p_ does not move.
        for (const char* q = p_; static_cast<size_t>(end_ - q) >= n; ++q) {
            if (std::memcmp(q, terminator, n) == 0) {
                if (skipped) skipped->assign(p_, q);
                p_ = q + n;
                return true;
            }
        }
        return false;
    }

    int parseInstruction(std::vector<CCUserDefaultXml::Node>& nodes) {
        // Only "<?xml" followed by a blank or '?' is the declaration. "<?xml-stylesheet ...?>" is
        // an ordinary instruction and is kept.
        bool declaration = startsWith("<?xml") && end_ - p_ > 5 && (isBlank(p_[5]) || p_[5] == '?');
        p_ += 2;
        std::string body;
        if (!skipPast("?>", &body)) {
            return declaration ? CCUserDefaultXml::XML_ERROR_PARSING_DECLARATION
                               : CCUserDefaultXml::XML_ERROR_PARSING_UNKNOWN;
        }
        // The writer puts its own declaration first; other instructions are kept.
        if (!declaration) {
            CCUserDefaultXml::Node raw;
            raw.kind = CCUserDefaultXml::Node::kRaw;
            // Stored with its delimiters, so print writes it back unchanged.
            raw.value = "<?" + body + "?>";
            nodes.push_back(std::move(raw));
        }
        return CCUserDefaultXml::XML_NO_ERROR;
    }

    int parseComment(std::vector<CCUserDefaultXml::Node>& nodes) {
        // Steps past "<!--". The comment is everything up to the first "-->", so a "--" inside it
        // is accepted.
        p_ += 4;
        CCUserDefaultXml::Node comment;
        comment.kind = CCUserDefaultXml::Node::kComment;
        if (!skipPast("-->", &comment.value)) return CCUserDefaultXml::XML_ERROR_PARSING_COMMENT;
        nodes.push_back(std::move(comment));
        return CCUserDefaultXml::XML_NO_ERROR;
    }

    // A document-type line (with an internal subset in brackets) is kept as it stands.
    int parseDoctype(std::vector<CCUserDefaultXml::Node>& nodes) {
        const char* start = p_;
        p_ += 2;
        // brackets counts the depth of '[' ... ']' and quote holds the open quote character, so a
        // '>' inside either does not end the line. In "<!DOCTYPE r [<!ENTITY e 'a>b'>]>" only the
        // last '>' does.
        int brackets = 0;
        char quote = 0;
        for (; p_ < end_; ++p_) {
            char c = *p_;
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                ++p_;
                CCUserDefaultXml::Node raw;
                raw.kind = CCUserDefaultXml::Node::kRaw;
                raw.value.assign(start, p_);
                nodes.push_back(std::move(raw));
                return CCUserDefaultXml::XML_NO_ERROR;
            }
        }
        // The data ended before the closing '>'.
        return CCUserDefaultXml::XML_ERROR_PARSING_UNKNOWN;
    }

    // Takes the longest run of name bytes. An empty run is a failure and leaves p_ where it was.
    bool parseName(std::string* name) {
        const char* start = p_;
        while (p_ < end_ && isNameByte(static_cast<unsigned char>(*p_))) ++p_;
        name->assign(start, p_);
        return !name->empty();
    }

    // After '&'; appends the character and moves past ';'.
    bool parseEntity(std::string& out) {
        // The entity must end with ';' within 12 bytes, so "&amp" with no ';' nearby is an error
        // rather than literal text.
        const char* semicolon = static_cast<const char*>(std::memchr(p_, ';', static_cast<size_t>(end_ - p_)));
        if (semicolon == nullptr || semicolon - p_ > 12) return false;
        std::string entity(p_, semicolon);
        p_ = semicolon + 1;
        if (entity == "lt") out += '<';
        else if (entity == "gt") out += '>';
        else if (entity == "amp") out += '&';
        else if (entity == "quot") out += '"';
        else if (entity == "apos") out += '\'';
        else if (entity.size() >= 2 && entity[0] == '#') {
            // Numeric reference: "#65" is decimal and "#x41" is hex, and both give 'A'. Only a
            // lowercase 'x' marks hex.
            bool hex = entity[1] == 'x';
            size_t first = hex ? 2 : 1;
            if (first >= entity.size()) return false;
            uint32_t cp = 0;
            for (size_t i = first; i < entity.size(); ++i) {
                char c = entity[i];
                uint32_t digit;
                if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
                else if (hex && c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
                else if (hex && c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
                else return false;
                cp = cp * (hex ? 16 : 10) + digit;
                // Checked after each digit, so cp never exceeds 0x10FFFF * 16 + 15 and cannot
                // overflow 32 bits.
                if (cp > 0x10FFFF) return false;
            }
            // NUL and surrogate halves are refused. Any other value up to 0x10FFFF is appended as
            // UTF-8.
            if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
            appendUtf8(out, cp);
        } else {
            return false;
        }
        return true;
    }

    // Reads name="value" pairs until '>' or '/', which it leaves for parseElement. Values may use
    // either quote kind, may not hold '<', and have their entities resolved. Duplicate names are
    // all kept, in order.
    int parseAttributes(CCUserDefaultXml::Node& element) {
        for (;;) {
            skipBlanks();
            if (p_ >= end_) return CCUserDefaultXml::XML_ERROR_PARSING_ELEMENT;
            if (*p_ == '>' || *p_ == '/') return CCUserDefaultXml::XML_NO_ERROR;
            std::string name;
            if (!parseName(&name)) return CCUserDefaultXml::XML_ERROR_PARSING_ATTRIBUTE;
            skipBlanks();
            if (p_ >= end_ || *p_ != '=') return CCUserDefaultXml::XML_ERROR_PARSING_ATTRIBUTE;
            ++p_;
            skipBlanks();
            if (p_ >= end_ || (*p_ != '"' && *p_ != '\'')) return CCUserDefaultXml::XML_ERROR_PARSING_ATTRIBUTE;
            char quote = *p_++;
            std::string value;
            for (;;) {
                if (p_ >= end_ || *p_ == '<') return CCUserDefaultXml::XML_ERROR_PARSING_ATTRIBUTE;
                char c = *p_;
                if (c == quote) {
                    ++p_;
                    break;
                }
                if (c == '&') {
                    ++p_;
                    if (!parseEntity(value)) return CCUserDefaultXml::XML_ERROR_PARSING_ATTRIBUTE;
                } else {
                    value += c;
                    ++p_;
                }
            }
            element.attributes.emplace_back(std::move(name), std::move(value));
        }
    }

    // Text up to the next '<'. Runs of nothing but literal blanks are layout and are dropped.
    struct TextRun {
        std::string text;
        // A run is kept once it meets a non-blank byte, an entity or a CDATA section.
        bool significant = false;
    };

    // Appends to a directly preceding text child instead of adding a second one. So "a<?pi?>b",
    // where the instruction is dropped, yields one child "ab", while a comment in between leaves
    // two text children. The run is reset either way.
    void flushText(TextRun& run, CCUserDefaultXml::Node& parent) {
        if (run.significant) {
            if (!parent.children.empty() && parent.children.back().kind == CCUserDefaultXml::Node::kText) {
                parent.children.back().value += run.text;
            } else {
                CCUserDefaultXml::Node text;
                text.kind = CCUserDefaultXml::Node::kText;
                text.value = std::move(run.text);
                parent.children.push_back(std::move(text));
            }
        }
        run = TextRun();
    }

    // Recursive, with depth counting the open elements, so nesting 256 deep is refused with
    // XML_ERROR_PARSING before the stack grows further. It starts at '<', reads the name and
    // attributes, then reads content up to the matching end tag.
    int parseElement(CCUserDefaultXml::Node& element, int depth) {
        if (depth >= kMaxDepth) return CCUserDefaultXml::XML_ERROR_PARSING;
        ++p_;  // '<'
        if (!parseName(&element.name)) return CCUserDefaultXml::XML_ERROR_IDENTIFYING_TAG;
        int error = parseAttributes(element);
        if (error != CCUserDefaultXml::XML_NO_ERROR) return error;
        // parseAttributes succeeded, so p_ is in range and sits on '/' or '>'.
        if (*p_ == '/') {
            ++p_;
            if (p_ >= end_ || *p_ != '>') return CCUserDefaultXml::XML_ERROR_PARSING_ELEMENT;
            ++p_;
            return CCUserDefaultXml::XML_NO_ERROR;
        }
        ++p_;  // '>'

        TextRun run;
        for (;;) {
            if (p_ >= end_) return CCUserDefaultXml::XML_ERROR_PARSING_ELEMENT;
            char c = *p_;
            if (c == '<') {
                // CDATA joins the current run, so text, then CDATA, then more text form one text
                // child.
                if (startsWith("<![CDATA[")) {
                    p_ += 9;
                    std::string data;
                    if (!skipPast("]]>", &data)) return CCUserDefaultXml::XML_ERROR_PARSING_CDATA;
                    run.text += data;
                    run.significant = true;
                    continue;
                }
                // Any other markup ends the current run.
                flushText(run, element);
                if (startsWith("</")) {
                    p_ += 2;
                    std::string name;
                    parseName(&name);
                    skipBlanks();
                    // The end tag must repeat the element's name. Blanks before its '>' are
                    // allowed, as in "</k >".
                    if (name != element.name || p_ >= end_ || *p_ != '>') {
                        return CCUserDefaultXml::XML_ERROR_MISMATCHED_ELEMENT;
                    }
                    ++p_;
                    return CCUserDefaultXml::XML_NO_ERROR;
                }
                if (startsWith("<!--")) {
                    error = parseComment(element.children);
                } else if (startsWith("<?")) {
                    // Instructions inside elements are checked for well-formedness and then
                    // dropped, so print never writes them back.
                    std::vector<CCUserDefaultXml::Node> ignored;
                    error = parseInstruction(ignored);
                } else if (startsWith("<!")) {
                    // Document-type lines are accepted only at top level.
                    error = CCUserDefaultXml::XML_ERROR_PARSING_UNKNOWN;
                } else {
                    CCUserDefaultXml::Node child;
                    error = parseElement(child, depth + 1);
                    if (error == CCUserDefaultXml::XML_NO_ERROR) element.children.push_back(std::move(child));
                }
                if (error != CCUserDefaultXml::XML_NO_ERROR) return error;
            } else if (c == '&') {
                ++p_;
                if (!parseEntity(run.text)) return CCUserDefaultXml::XML_ERROR_PARSING_TEXT;
                run.significant = true;
            } else if (c == '\r') {
                // Line ends are normalised as XML asks.
                ++p_;
                // Both "\r\n" and a lone "\r" become one "\n". This does not change whether the
                // run is significant.
                if (p_ < end_ && *p_ == '\n') ++p_;
                run.text += '\n';
            } else {
                if (!isBlank(c)) run.significant = true;
                run.text += c;
                ++p_;
            }
        }
    }

    const char* p_;
    const char* end_;
};

// Escapes text so that parsing the output gives the same string back. allBlank is true only for
// non-empty text made of blanks, which the parser would drop as layout. In such text, control
// bytes become numeric references and spaces become "&#32;", so " \t" is written as "&#32;&#9;".
void escapeInto(std::string& out, const std::string& text, bool attribute) {
    bool allBlank = !text.empty();
    for (char c : text) {
        if (!isBlank(c)) {
            allBlank = false;
            break;
        }
    }
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        // Attributes are always printed in double quotes, so '"' is escaped there but '\'' is not.
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (attribute && c == '"') out += "&quot;";
        // Blanks alone would read back as layout, and a carriage return as a line end.
        else if (byte < 0x20 && (allBlank || c == '\r' || attribute || (c != '\t' && c != '\n'))) {
            // In other text, a tab or line feed stays literal while a carriage return becomes
            // "&#13;", because the parser would turn a literal one into "\n". In attributes every
            // control byte is written as a reference.
            out += "&#" + std::to_string(byte) + ";";
        } else if (allBlank && c == ' ') {
            out += "&#32;";
        } else {
            out += c;
        }
    }
}

// Appends one node. depth sets the indent at four blanks per level, and inlineMode drops all
// indents and line ends beneath an element that holds text.
void printNode(std::string& out, const CCUserDefaultXml::Node& node, int depth, bool inlineMode) {
    std::string indent = inlineMode ? std::string() : std::string(static_cast<size_t>(depth) * 4, ' ');
    const char* lineEnd = inlineMode ? "" : "\n";
    switch (node.kind) {
        // Text only appears as a child, and it is written with no indent or line end.
        case CCUserDefaultXml::Node::kText:
            escapeInto(out, node.value, false);
            return;
        case CCUserDefaultXml::Node::kComment:
            out += indent + "<!--" + node.value + "-->" + lineEnd;
            return;
        case CCUserDefaultXml::Node::kRaw:
            out += indent + node.value + lineEnd;
            return;
        case CCUserDefaultXml::Node::kElement:
            break;
    }
    out += indent + "<" + node.name;
    for (const auto& [name, value] : node.attributes) {
        out += " " + name + "=\"";
        escapeInto(out, value, true);
        out += "\"";
    }
    // A childless element is written self-closed, for example "<k/>".
    if (node.children.empty()) {
        out += std::string("/>") + lineEnd;
        return;
    }
    bool holdsText = false;
    for (const auto& child : node.children) holdsText = holdsText || child.kind == CCUserDefaultXml::Node::kText;
    out += ">";
    // With any text child, the whole content goes on one line, as in "<k>5</k>", and elements
    // nested inside it inherit inlineMode.
    if (holdsText || inlineMode) {
        // Layout added here would become part of the text.
        for (const auto& child : node.children) printNode(out, child, 0, true);
        out += "</" + node.name + ">" + lineEnd;
        return;
    }
    // Element-only content: one child per line, indented one level deeper, with the end tag at
    // this element's own indent.
    out += "\n";
    for (const auto& child : node.children) printNode(out, child, depth + 1, false);
    out += indent + "</" + node.name + ">\n";
}

}  // namespace

// Null data is reported as an empty document. Otherwise data must hold size bytes.
int CCUserDefaultXml::parse(const char* data, size_t size) {
    m_nodes.clear();
    if (data == nullptr) return XML_ERROR_EMPTY_DOCUMENT;
    Parser parser(data, size);
    int error = parser.parseDocument(m_nodes);
    // On any error, no partial tree is kept.
    if (error != XML_NO_ERROR) m_nodes.clear();
    return error;
}

void CCUserDefaultXml::reset(const std::string& rootName) {
    m_nodes.clear();
    Node root;
    root.name = rootName;
    // The declaration is not stored in the tree, because print always adds it.
    m_nodes.push_back(std::move(root));
}

// Skips leading comments and raw markup. When the file had several top-level elements, only the
// first is used.
CCUserDefaultXml::Node* CCUserDefaultXml::root() {
    for (Node& node : m_nodes) {
        if (node.kind == Node::kElement) return &node;
    }
    return nullptr;
}

// The declaration is written here and never from the tree, which is why parseInstruction drops the
// file's own.
std::string CCUserDefaultXml::print() const {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    for (const Node& node : m_nodes) printNode(out, node, 0, false);
    return out;
}

// Uses the same byte set as the parser's names, so any key that passes can be written and read
// back as an element name.
bool CCUserDefaultXml::isValidName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        if (!isNameByte(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Walks the bytes once and decodes each multi-byte sequence to check its code point. For example,
// C3 A9 decodes to 0xE9 and passes. C0 80 fails at the lead byte, since only C2 to F4 can start a
// sequence. E0 80 80 decodes to 0 and fails as overlong.
bool CCUserDefaultXml::isCarriableText(const std::string& text, bool requireUtf8) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
            ++p;
            continue;
        }
        if (!requireUtf8) {
            ++p;
            continue;
        }
        int length;
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails.
        if (end - p < length) return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates, the two non-characters and anything past Unicode.
        if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) return false;
        p += length;
    }
    return true;
}

// Indexed by error number. The table's 20 entries line up with the Error values (7 is
// XML_ERROR_PARSING_ELEMENT, 17 is XML_ERROR_PARSING) and also name numbers that the enum does not
// declare.
const char* CCUserDefaultXml::errorName(int code) {
    static const char* const kNames[] = {
        "XML_NO_ERROR",
        "XML_NO_ATTRIBUTE",
        "XML_WRONG_ATTRIBUTE_TYPE",
        "XML_ERROR_FILE_NOT_FOUND",
        "XML_ERROR_FILE_COULD_NOT_BE_OPENED",
        "XML_ERROR_FILE_READ_ERROR",
        "XML_ERROR_ELEMENT_MISMATCH",
        "XML_ERROR_PARSING_ELEMENT",
        "XML_ERROR_PARSING_ATTRIBUTE",
        "XML_ERROR_IDENTIFYING_TAG",
        "XML_ERROR_PARSING_TEXT",
        "XML_ERROR_PARSING_CDATA",
        "XML_ERROR_PARSING_COMMENT",
        "XML_ERROR_PARSING_DECLARATION",
        "XML_ERROR_PARSING_UNKNOWN",
        "XML_ERROR_EMPTY_DOCUMENT",
        "XML_ERROR_MISMATCHED_ELEMENT",
        "XML_ERROR_PARSING",
        "XML_CAN_NOT_CONVERT_TEXT",
        "XML_NO_TEXT_NODE",
    };
    if (code < 0 || code >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0]))) return "Unknown error code";
    return kNames[code];
}

// Finds only the first element with that name, so a later element with the same key is never found
// here.
CCUserDefaultXml::Node* CCUserDefaultXml::findChild(Node& parent, const std::string& name) {
    for (Node& child : parent.children) {
        if (child.kind == Node::kElement && child.name == name) return &child;
    }
    return nullptr;
}

// Only the first child counts. An element whose content starts with a comment or a child element
// has no text here, even if text follows.
bool CCUserDefaultXml::getText(const Node& element, std::string* text) {
    if (element.children.empty() || element.children.front().kind != Node::kText) return false;
    if (text) *text = element.children.front().value;
    return true;
}

// Other children are kept. Putting the text at the front is what lets getText find the value
// again.
void CCUserDefaultXml::setText(Node& element, const std::string& text) {
    if (!element.children.empty() && element.children.front().kind == Node::kText) {
        element.children.front().value = text;
        return;
    }
    Node child;
    child.kind = Node::kText;
    child.value = text;
    element.children.insert(element.children.begin(), std::move(child));
}

}  // namespace q2d
