#pragma once
// Event-style XML reading: element starts, element ends and text go to a delegator.
namespace q2d {

class CCSAXDelegator {
public:
    virtual ~CCSAXDelegator() = default;
    // The attributes: names and values alternating, ended by a null pointer.
    virtual void startElement(void* ctx, const char* name, const char** atts) = 0;
    virtual void endElement(void* ctx, const char* name) = 0;
    virtual void textHandler(void* ctx, const char* s, int len) = 0;
};

class CCSAXParser {
public:
    CCSAXParser();
    ~CCSAXParser();

    // The encoding is not used; documents are UTF-8.
    bool init(const char* pszEncoding);
    // Reads the file whole through the file utilities; false when nothing could be read.
    bool parse(const char* pszFile);
    // A document with errors yields whatever the XML library kept of it.
    bool parse(const char* pszXmlData, unsigned int uDataLength);
    void setDelegator(CCSAXDelegator* pDelegator);

    // Forward an event to the delegator of the parser given as context.
    static void startElement(void* ctx, const char* name, const char** atts);
    static void endElement(void* ctx, const char* name);
    static void textHandler(void* ctx, const char* name, int len);

private:
    CCSAXDelegator* m_pDelegator;
};

}  // namespace q2d
