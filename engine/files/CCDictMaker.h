#pragma once
// Property lists: a reader that turns one into CCDictionary, CCArray and CCString objects, and a
// writer for a dictionary. Every leaf value becomes a CCString ("1" and "0" for true and false).
#include <stack>
#include <string>

#include "engine/files/CCSAXParser.h"

namespace q2d {

class CCArray;
class CCDictionary;
class CCObject;

enum CCSAXResult { SAX_RESULT_NONE = 0, SAX_RESULT_DICT = 1, SAX_RESULT_ARRAY = 2 };
enum CCSAXState {
    SAX_NONE = 0,
    SAX_KEY = 1,
    SAX_DICT = 2,
    SAX_INT = 3,
    SAX_REAL = 4,
    SAX_STRING = 5,
    SAX_ARRAY = 6
};

class CCDictMaker : public CCSAXDelegator {
public:
    CCDictMaker();
    ~CCDictMaker() override;

    // The root dictionary with one reference for the caller, or null.
    CCDictionary* dictionaryWithContentsOfFile(const char* pFileName);
    // The current array at the end of the walk with one reference for the caller, or null.
    CCArray* arrayWithContentsOfFile(const char* pFileName);

    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* ch, int len) override;

private:
    CCDictMaker(const CCDictMaker&) = delete;
    CCDictMaker& operator=(const CCDictMaker&) = delete;

    bool parseFile(const char* pFileName, CCSAXResult type);
    void setCurrentDict(CCDictionary* dict);
    void setCurrentArray(CCArray* array);
    // Puts a leaf or container into the open container of the given kind.
    void addToParent(CCObject* object, CCSAXState parentKind);
    void clear();

    CCSAXResult m_eResultType;
    CCArray* m_pRootArray;
    CCDictionary* m_pRootDict;
    // The maker holds a reference to every container it still points at, so none can vanish
    // while the walk goes on (a top-level container of the other kind has no owner otherwise).
    CCDictionary* m_pCurDict;
    CCArray* m_pArray;
    std::stack<CCDictionary*> m_tDictStack;
    std::stack<CCArray*> m_tArrayStack;
    std::stack<CCSAXState> m_tStateStack;
    std::string m_sCurKey;
    std::string m_sCurValue;
    CCSAXState m_tState;
};

}  // namespace q2d
