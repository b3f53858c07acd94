/*
 * Parses XML with tinyxml2 into a complete tree and then walks it. Each element start, element end
 * and text node is turned into a call on the static CCSAXParser forwarders, which pass it to the
 * delegator set with setDelegator. The parser itself is the context pointer every event carries.
 * Input that is empty, element-less or malformed makes parse return false before any walk, so the
 * delegator sees no events from it.
 */
#include "engine/files/CCSAXParser.h"

#include <climits>
#include <cstring>
#include <tinyxml2.h>
#include <vector>

#include "engine/files/CCFileUtils.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

// Bridges the XML library's document walk to the parser's events.
class XmlSaxHander : public tinyxml2::XMLVisitor {
public:
    // The parser is not owned; it must outlive the walk, which happens inside its own parse.
    explicit XmlSaxHander(CCSAXParser* parser) : m_ccsaxParserImp(parser) {}

    // Returning true makes the walk descend into this element's children, so the events arrive in
    // document order.
    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* firstAttribute) override {
        // The attributes are flattened to name, value, name, value, and so on: two attributes give
        // five pointers, the last one null.
        std::vector<const char*> attributes;
        for (const tinyxml2::XMLAttribute* attribute = firstAttribute; attribute; attribute = attribute->Next()) {
            attributes.push_back(attribute->Name());
            attributes.push_back(attribute->Value());
        }
        attributes.push_back(nullptr);
        // The pointers point into the document that parse holds, so a delegator must copy any
        // string it keeps beyond this call.
        CCSAXParser::startElement(m_ccsaxParserImp, element.Value(), attributes.data());
        return true;
    }

    bool VisitExit(const tinyxml2::XMLElement& element) override {
        CCSAXParser::endElement(m_ccsaxParserImp, element.Value());
        return true;
    }

    bool Visit(const tinyxml2::XMLText& text) override {
        const char* value = text.Value();
        // The length is measured with strlen, so text is reported up to its first NUL.
        CCSAXParser::textHandler(m_ccsaxParserImp, value, static_cast<int>(std::strlen(value)));
        return true;
    }

private:
    CCSAXParser* m_ccsaxParserImp;
};

CCSAXParser::CCSAXParser() : m_pDelegator(nullptr) {}

CCSAXParser::~CCSAXParser() = default;

// Returns true for any argument; the encoding plays no part in parsing.
bool CCSAXParser::init(const char* pszEncoding) { return true; }

bool CCSAXParser::parse(const char* pszXmlData, unsigned int uDataLength) {
    if (pszXmlData == nullptr || uDataLength == 0) {
        CCLog("CCSAXParser: no XML to parse");
        return false;
    }
    tinyxml2::XMLDocument document;
    // Callers rely on a refusal here: a half-kept tree of a malformed file is never walked.
    tinyxml2::XMLError error = document.Parse(pszXmlData, uDataLength);
    // Both an input with no content and one that parses but has no root element are refused before
    // any walk.
    if (error == tinyxml2::XML_ERROR_EMPTY_DOCUMENT || (error == tinyxml2::XML_SUCCESS && !document.RootElement())) {
        CCLog("CCSAXParser: the XML holds no element");
        return false;
    }
    if (error != tinyxml2::XML_SUCCESS) {
        CCLog("CCSAXParser: malformed XML (%s at line %d)", document.ErrorName(), document.ErrorLineNum());
        return false;
    }
    XmlSaxHander handler(this);
    // The result is the walk's own; with these handlers, which all return true, no element stops
    // it early.
    return document.Accept(&handler);
}

bool CCSAXParser::parse(const char* pszFile) {
    unsigned long size = 0;
    // The file is read whole in "rt" mode; the returned buffer belongs to this method.
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(pszFile, "rt", &size);
    bool result = false;
    if (data != nullptr && size == 0) CCLog("CCSAXParser: %s is empty", pszFile ? pszFile : "");
    // Sizes above UINT_MAX are not passed on, since the length parameter is unsigned int; such a
    // file yields false.
    if (data != nullptr && size > 0 && size <= UINT_MAX) result = parse(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    // Runs on every path; deleting a null pointer does nothing.
    delete[] data;
    return result;
}

void CCSAXParser::setDelegator(CCSAXDelegator* pDelegator) { m_pDelegator = pDelegator; }

void CCSAXParser::startElement(void* ctx, const char* name, const char** atts) {
    auto* parser = static_cast<CCSAXParser*>(ctx);
    // With no delegator set, or a null context, the event is dropped.
    if (parser && parser->m_pDelegator) parser->m_pDelegator->startElement(ctx, name, atts);
}

void CCSAXParser::endElement(void* ctx, const char* name) {
    auto* parser = static_cast<CCSAXParser*>(ctx);
    if (parser && parser->m_pDelegator) parser->m_pDelegator->endElement(ctx, name);
}

void CCSAXParser::textHandler(void* ctx, const char* name, int len) {
    auto* parser = static_cast<CCSAXParser*>(ctx);
    if (parser && parser->m_pDelegator) parser->m_pDelegator->textHandler(ctx, name, len);
}

}  // namespace q2d
