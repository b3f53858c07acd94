/*
 * The base visitor forwards every typed visit to visitObject, so a subclass overrides only the
 * types it cares about. CCPrettyPrinter builds text: scalars append their value, other objects
 * their address, and containers emit an opening tag, one line per child and a closing tag. Each
 * child is rendered by a fresh printer at the current indent level and its result is appended, so
 * every level of nesting adds one tab.
 */
#include "engine/base/CCDataVisitor.h"

#include <cstdio>

#include "engine/base/CCArray.h"
#include "engine/base/CCBool.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCDouble.h"
#include "engine/base/CCFloat.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCSet.h"
#include "engine/base/CCString.h"

namespace q2d {

void CCDataVisitor::visit(const CCSet* p) { visitObject(p); }
void CCDataVisitor::visit(const CCDictionary* p) { visitObject(p); }
void CCDataVisitor::visit(const CCArray* p) { visitObject(p); }
void CCDataVisitor::visit(const CCString* p) { visitObject(p); }
void CCDataVisitor::visit(const CCDouble* p) { visitObject(p); }
void CCDataVisitor::visit(const CCFloat* p) { visitObject(p); }
void CCDataVisitor::visit(const CCInteger* p) { visitObject(p); }
void CCDataVisitor::visit(const CCBool* p) { visitObject(p); }

// The level is zeroed first, then setIndentLevel builds the matching tab string; a negative level
// gives no tabs.
CCPrettyPrinter::CCPrettyPrinter(int indentLevel) : m_nIndentLevel(0) { setIndentLevel(indentLevel); }

void CCPrettyPrinter::clear() { m_sResult.clear(); }

std::string CCPrettyPrinter::getResult() { return m_sResult; }

void CCPrettyPrinter::setIndentLevel(int indentLevel) {
    m_nIndentLevel = indentLevel;
    m_sIndentStr.assign(indentLevel > 0 ? static_cast<size_t>(indentLevel) : 0u, '\t');
}

void CCPrettyPrinter::appendItem(const std::string& prefix, CCObject* item) {
    m_sResult += prefix;
    CCPrettyPrinter inner(m_nIndentLevel);
    item->acceptVisitor(inner);
    m_sResult += inner.getResult();
}

void CCPrettyPrinter::visitObject(const CCObject* p) {
    char buf[50];
    std::snprintf(buf, sizeof(buf), "%p", static_cast<const void*>(p));
    m_sResult += buf;
}

void CCPrettyPrinter::visit(const CCBool* p) { m_sResult += p->getValue() ? "true" : "false"; }

void CCPrettyPrinter::visit(const CCInteger* p) {
    char buf[50];
    std::snprintf(buf, sizeof(buf), "%d", p->getValue());
    m_sResult += buf;
}

void CCPrettyPrinter::visit(const CCFloat* p) {
    // %f of a large float runs to dozens of digits: size the text, do not guess.
    int n = std::snprintf(nullptr, 0, "%f", static_cast<double>(p->getValue()));
    // One extra byte for the terminator snprintf writes, trimmed off afterwards; a negative count
    // from an encoding error leaves an empty text.
    std::string text(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%f", static_cast<double>(p->getValue()));
    text.resize(text.size() - 1);
    m_sResult += text;
}

void CCPrettyPrinter::visit(const CCDouble* p) {
    // Same two-pass sizing as the float case; %lf formats a double just as %f does.
    int n = std::snprintf(nullptr, 0, "%lf", p->getValue());
    std::string text(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%lf", p->getValue());
    text.resize(text.size() - 1);
    m_sResult += text;
}

void CCPrettyPrinter::visit(const CCString* p) { m_sResult += p->getString(); }

void CCPrettyPrinter::visit(const CCArray* p) {
    m_sResult += "\n" + m_sIndentStr + "<array>\n";
    // Children render one level deeper; the level is restored before the closing tag so it lines
    // up with the opening one.
    setIndentLevel(m_nIndentLevel + 1);
    const ccArray* data = p->m_pData;
    // Stops at the first null slot, so items after a null entry are not printed.
    for (unsigned int i = 0; i < data->count && data->items[i] != nullptr; ++i) {
        if (i > 0) {
            m_sResult += "\n";
        }
        char buf[50];
        // Indexes print with at least two digits: item 3 shows as "03: ", item 12 as "12: ".
        std::snprintf(buf, sizeof(buf), "%02u: ", i);
        appendItem(m_sIndentStr + buf, data->items[i]);
    }
    setIndentLevel(m_nIndentLevel - 1);
    m_sResult += "\n" + m_sIndentStr + "</array>";
}

void CCPrettyPrinter::visit(const CCDictionary* p) {
    m_sResult += "\n" + m_sIndentStr + "<dict>\n";
    setIndentLevel(m_nIndentLevel + 1);
    bool first = true;
    for (const CCDictElement* element = p->m_pElementList; element != nullptr; element = element->getNext()) {
        if (!first) {
            m_sResult += "\n";
        }
        first = false;
        // Integer keys print as an empty name.
        std::string key = p->m_eKeyType == kCCDictStr ? element->getStrKeyString() : std::string();
        appendItem(m_sIndentStr + key + ": ", element->getObject());
    }
    setIndentLevel(m_nIndentLevel - 1);
    m_sResult += "\n" + m_sIndentStr + "</dict>";
}

void CCPrettyPrinter::visit(const CCSet* p) {
    m_sResult += "\n" + m_sIndentStr + "<set>\n";
    setIndentLevel(m_nIndentLevel + 1);
    bool first = true;
    // Stops at the end or at the first null entry; unlike arrays, no index prefix is printed.
    for (CCSetIterator it = p->begin(); it != p->end() && *it != nullptr; ++it) {
        if (!first) {
            m_sResult += "\n";
        }
        first = false;
        appendItem(m_sIndentStr, *it);
    }
    setIndentLevel(m_nIndentLevel - 1);
    // The set's closing tag ends with a newline, which the array and dictionary closing tags do
    // not.
    m_sResult += "\n" + m_sIndentStr + "</set>\n";
}

}  // namespace q2d
