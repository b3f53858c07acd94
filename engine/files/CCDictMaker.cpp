/*
 * Reads a property list into CCDictionary, CCArray and CCString objects through SAX callbacks, and
 * writes a dictionary back out as property-list XML with tinyxml2. parseFile resets all state and
 * drives the parser, which calls startElement, textHandler and endElement in document order. Open
 * containers sit on typed stacks, and a parallel state stack records which kind is innermost, so
 * each closing leaf lands in the right parent. The maker keeps its own references to the root, the
 * current containers and every stacked container. clear drops all of them, so the public readers
 * retain their result before clearing. The writer recurses through elementForObject.
 */
#include "engine/files/CCDictMaker.h"

#include <cstring>
#include <string>
#include <tinyxml2.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/files/CCFileUtils.h"
#include "engine/files/ccFileWriting.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

CCDictMaker::CCDictMaker()
    : m_eResultType(SAX_RESULT_NONE),
      m_pRootArray(nullptr),
      m_pRootDict(nullptr),
      m_pCurDict(nullptr),
      m_pArray(nullptr),
      m_tState(SAX_NONE) {}

CCDictMaker::~CCDictMaker() { clear(); }

// Drops every reference the maker holds and resets the walk. It runs before each parse, after each
// read and in the destructor, so one maker can be reused.
void CCDictMaker::clear() {
    while (!m_tDictStack.empty()) {
        m_tDictStack.top()->release();
        m_tDictStack.pop();
    }
    while (!m_tArrayStack.empty()) {
        m_tArrayStack.top()->release();
        m_tArrayStack.pop();
    }
    while (!m_tStateStack.empty()) m_tStateStack.pop();
    // Passing null releases the held current container, if any.
    setCurrentDict(nullptr);
    setCurrentArray(nullptr);
    if (m_pRootDict) m_pRootDict->release();
    if (m_pRootArray) m_pRootArray->release();
    m_pRootDict = nullptr;
    m_pRootArray = nullptr;
    m_sCurKey.clear();
    m_sCurValue.clear();
    m_tState = SAX_NONE;
}

// Retaining before releasing means setting the container already held cannot drop its last
// reference in between.
void CCDictMaker::setCurrentDict(CCDictionary* dict) {
    if (dict) dict->retain();
    if (m_pCurDict) m_pCurDict->release();
    m_pCurDict = dict;
}

void CCDictMaker::setCurrentArray(CCArray* array) {
    if (array) array->retain();
    if (m_pArray) m_pArray->release();
    m_pArray = array;
}

bool CCDictMaker::parseFile(const char* pFileName, CCSAXResult type) {
    clear();
    m_eResultType = type;
    CCSAXParser parser;
    if (!parser.init("UTF-8")) return false;
    parser.setDelegator(this);
    if (parser.parse(pFileName)) return true;
    // A null name is printed as an empty string.
    CCLog("CCDictMaker: property list %s is unreadable or malformed", pFileName ? pFileName : "");
    return false;
}

CCDictionary* CCDictMaker::dictionaryWithContentsOfFile(const char* pFileName) {
    if (!parseFile(pFileName, SAX_RESULT_DICT)) {
        // Frees whatever partial tree the failed parse built.
        clear();
        return nullptr;
    }
    CCDictionary* result = m_pRootDict;
    // The caller's reference is taken before clear releases the maker's reference to the root.
    if (result) result->retain();
    clear();
    return result;
}

CCArray* CCDictMaker::arrayWithContentsOfFile(const char* pFileName) {
    if (!parseFile(pFileName, SAX_RESULT_ARRAY)) {
        clear();
        return nullptr;
    }
    CCArray* result = m_pArray;
    if (result) result->retain();
    clear();
    return result;
}

// When no container of that kind is open, the object is dropped. A dictionary parent stores it
// under the last key read.
void CCDictMaker::addToParent(CCObject* object, CCSAXState parentKind) {
    if (parentKind == SAX_ARRAY) {
        if (m_pArray) m_pArray->addObject(object);
    } else if (parentKind == SAX_DICT) {
        if (m_pCurDict) m_pCurDict->setObject(object, m_sCurKey);
    }
}

void CCDictMaker::startElement(void* ctx, const char* name, const char** atts) {
    // A null name becomes "" and falls through to the final branch.
    std::string element = name ? name : "";
    if (element == "dict") {
        CCDictionary* dict = new CCDictionary();
        // Only the first dictionary becomes the root, and only when a dictionary was asked for.
        // Its extra reference is released in clear.
        if (m_eResultType == SAX_RESULT_DICT && m_pRootDict == nullptr) {
            m_pRootDict = dict;
            m_pRootDict->retain();
        }
        m_tState = SAX_DICT;
        // The top of the state stack is still the enclosing container, because this dictionary is
        // pushed only below.
        CCSAXState preState = m_tStateStack.empty() ? SAX_NONE : m_tStateStack.top();
        if (preState == SAX_ARRAY) {
            if (m_pArray) m_pArray->addObject(dict);
        } else if (preState == SAX_DICT && !m_tDictStack.empty()) {
            // A nested dictionary is stored under the most recent key, e.g. <key>a</key><dict/>
            // becomes entry "a".
            m_tDictStack.top()->setObject(dict, m_sCurKey);
        }
        // It becomes the current dictionary before being pushed, so keys and leaves inside it
        // target it.
        setCurrentDict(dict);
        m_tStateStack.push(m_tState);
        m_tDictStack.push(dict);  // takes over the creation reference
    } else if (element == "key") {
        m_tState = SAX_KEY;
    } else if (element == "integer") {
        m_tState = SAX_INT;
    } else if (element == "real") {
        m_tState = SAX_REAL;
    } else if (element == "string") {
        m_tState = SAX_STRING;
    } else if (element == "array") {
        m_tState = SAX_ARRAY;
        CCArray* array = new CCArray();
        array->init();
        // Same rule as for dictionaries: the first array becomes the root, and only for an array
        // read.
        if (m_eResultType == SAX_RESULT_ARRAY && m_pRootArray == nullptr) {
            m_pRootArray = array;
            m_pRootArray->retain();
        }
        CCSAXState preState = m_tStateStack.empty() ? SAX_NONE : m_tStateStack.top();
        if (preState == SAX_DICT) {
            if (m_pCurDict) m_pCurDict->setObject(array, m_sCurKey);
        } else if (preState == SAX_ARRAY && !m_tArrayStack.empty()) {
            m_tArrayStack.top()->addObject(array);
        }
        setCurrentArray(array);
        m_tStateStack.push(m_tState);
        m_tArrayStack.push(array);  // takes over the creation reference
    } else {
        // Any other element (plist, true, false, unknown names) clears the state, so its text is
        // ignored.
        m_tState = SAX_NONE;
    }
}

void CCDictMaker::endElement(void* ctx, const char* name) {
    // The kind is read before anything is popped, so for a leaf it names the enclosing container.
    // For <array><string>x</string></array>, the top is SAX_ARRAY and "x" is appended to m_pArray.
    // With an empty stack it defaults to SAX_DICT, which adds to m_pCurDict.
    CCSAXState parentKind = m_tStateStack.empty() ? SAX_DICT : m_tStateStack.top();
    std::string element = name ? name : "";
    if (element == "dict") {
        if (!m_tDictStack.empty()) {
            m_tStateStack.pop();
            // Drops the stack's creation reference. The current pointer or a parent container may
            // still keep the object alive.
            m_tDictStack.top()->release();
            m_tDictStack.pop();
            // When the outermost dictionary closes, the current pointer stays on it.
            if (!m_tDictStack.empty()) setCurrentDict(m_tDictStack.top());
        }
    } else if (element == "array") {
        if (!m_tArrayStack.empty()) {
            m_tStateStack.pop();
            m_tArrayStack.top()->release();
            m_tArrayStack.pop();
            if (!m_tArrayStack.empty()) setCurrentArray(m_tArrayStack.top());
        }
    } else if (element == "true" || element == "false") {
        // Booleans are stored as strings "1" and "0", like every other leaf.
        CCString* value = new CCString(element == "true" ? "1" : "0");
        addToParent(value, parentKind);
        value->release();
    } else if (element == "string" || element == "integer" || element == "real") {
        CCString* value = new CCString(m_sCurValue);
        addToParent(value, parentKind);
        value->release();
        // The value is cleared so the next leaf starts empty. The key is kept until the next <key>
        // replaces it.
        m_sCurValue.clear();
    }
    // Resetting the state makes whitespace between elements get ignored.
    m_tState = SAX_NONE;
}

void CCDictMaker::textHandler(void* ctx, const char* ch, int len) {
    // Text can arrive in pieces, so values are appended while a key is replaced. For example, "1"
    // then "2" inside <integer> gives "12".
    if (m_tState == SAX_NONE || ch == nullptr || len < 0) return;
    std::string text(ch, static_cast<size_t>(len));
    switch (m_tState) {
        case SAX_KEY: m_sCurKey = text; break;
        case SAX_INT:
        case SAX_REAL:
        case SAX_STRING: m_sCurValue += text; break;
        default: break;
    }
}

// ---- CCFileUtils' property-list members -------------------------------------------------------

CCDictionary* CCFileUtils::createCCDictionaryWithContentsOfFile(const std::string& filename) {
    // Each call uses a fresh maker, so no parse state is shared between calls.
    std::string fullPath = fullPathForFilename(filename);
    CCDictMaker maker;
    return maker.dictionaryWithContentsOfFile(fullPath.c_str());
}

CCArray* CCFileUtils::createCCArrayWithContentsOfFile(const std::string& filename) {
    std::string fullPath = fullPathForFilename(filename);
    CCDictMaker maker;
    return maker.arrayWithContentsOfFile(fullPath.c_str());
}

namespace {

// Declared ahead because dictionaries and arrays recurse back into it for their values.
tinyxml2::XMLElement* elementForObject(CCObject* object, tinyxml2::XMLDocument* doc);

tinyxml2::XMLElement* elementForDictionary(CCDictionary* dict, tinyxml2::XMLDocument* doc) {
    tinyxml2::XMLElement* node = doc->NewElement("dict");
    // Entries are written in list order. Integer keys become decimal text, e.g. 42 gives
    // <key>42</key>.
    for (CCDictElement* entry = dict->m_pElementList; entry != nullptr; entry = entry->getNext()) {
        tinyxml2::XMLElement* key = doc->NewElement("key");
        std::string keyText =
            dict->m_eKeyType == kCCDictInt ? std::to_string(entry->getIntKey()) : entry->getStrKeyString();
        key->SetText(keyText.c_str());
        node->InsertEndChild(key);
        if (tinyxml2::XMLElement* value = elementForObject(entry->getObject(), doc)) node->InsertEndChild(value);
    }
    return node;
}

tinyxml2::XMLElement* elementForArray(CCArray* array, tinyxml2::XMLDocument* doc) {
    tinyxml2::XMLElement* node = doc->NewElement("array");
    for (unsigned int i = 0; i < array->count(); ++i) {
        CCObject* item = array->objectAtIndex(i);
        // Writing stops at the first null item, so items after it are not written.
        if (item == nullptr) break;
        if (tinyxml2::XMLElement* value = elementForObject(item, doc)) node->InsertEndChild(value);
    }
    return node;
}

tinyxml2::XMLElement* elementForObject(CCObject* object, tinyxml2::XMLDocument* doc) {
    // Strings are tested first. Every leaf the reader produces is a CCString, so numbers and
    // booleans come back as <string>.
    if (auto* text = dynamic_cast<CCString*>(object)) {
        tinyxml2::XMLElement* node = doc->NewElement("string");
        node->SetText(text->getCString());
        return node;
    }
    if (auto* dict = dynamic_cast<CCDictionary*>(object)) return elementForDictionary(dict, doc);
    if (auto* array = dynamic_cast<CCArray*>(object)) return elementForArray(array, doc);
    // Any other type is logged, and the null result makes the caller skip the value.
    CCLog("This type cannot appear in property list");
    return nullptr;
}

}  // namespace

bool CCFileUtils::writeToFile(CCDictionary* dict, const std::string& fullPath) {
    if (dict == nullptr || fullPath.empty()) return false;
    tinyxml2::XMLDocument doc;
    // The XML declaration and the plist DOCTYPE come before the root element, in that order.
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    doc.InsertEndChild(doc.NewUnknown(
        "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\""));
    tinyxml2::XMLElement* plist = doc.NewElement("plist");
    plist->SetAttribute("version", "1.0");
    // The top level is always a single dict element inside plist version 1.0.
    plist->InsertEndChild(elementForDictionary(dict, &doc));
    doc.InsertEndChild(plist);

    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating null, so it is left out. For example, 120 gives 119 bytes
    // written.
    size_t length = printer.CStrSize() > 0 ? static_cast<size_t>(printer.CStrSize() - 1) : 0;
    return ccWriteFileAtomically(fullPath, printer.CStr(), length, 0644);
}

}  // namespace q2d
