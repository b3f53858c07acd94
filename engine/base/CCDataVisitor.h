#pragma once
// Double dispatch over the engine's value and collection objects, and a visitor that renders a
// tree of them as indented text.
#include <string>

namespace q2d {

class CCObject;
class CCBool;
class CCInteger;
class CCFloat;
class CCDouble;
class CCString;
class CCArray;
class CCDictionary;
class CCSet;

class CCDataVisitor {
public:
    virtual ~CCDataVisitor() = default;

    // Every object without a visit of its own ends here.
    virtual void visitObject(const CCObject* p) = 0;

    virtual void visit(const CCSet* p);
    virtual void visit(const CCDictionary* p);
    virtual void visit(const CCArray* p);
    virtual void visit(const CCString* p);
    virtual void visit(const CCDouble* p);
    virtual void visit(const CCFloat* p);
    virtual void visit(const CCInteger* p);
    virtual void visit(const CCBool* p);
};

class CCPrettyPrinter : public CCDataVisitor {
public:
    explicit CCPrettyPrinter(int indentLevel = 0);

    virtual void clear();
    virtual std::string getResult();

    void visitObject(const CCObject* p) override;
    void visit(const CCSet* p) override;
    void visit(const CCDictionary* p) override;
    void visit(const CCArray* p) override;
    void visit(const CCString* p) override;
    void visit(const CCDouble* p) override;
    void visit(const CCFloat* p) override;
    void visit(const CCInteger* p) override;
    void visit(const CCBool* p) override;

private:
    void setIndentLevel(int indentLevel);
    // Renders one item at the current level after its prefix.
    void appendItem(const std::string& prefix, CCObject* item);

    int m_nIndentLevel;
    std::string m_sIndentStr;
    std::string m_sResult;
};

}  // namespace q2d
