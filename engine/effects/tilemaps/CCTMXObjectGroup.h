#pragma once
// A TMX object group: its offset, its properties and its objects, each a dictionary of texts.
#include <string>

#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"

namespace q2d {

class CCArray;
class CCDictionary;
class CCString;

class CCTMXObjectGroup : public CCObject {
public:
    CCTMXObjectGroup();
    ~CCTMXObjectGroup() override;

    const char* getGroupName() const { return m_sGroupName.c_str(); }
    void setGroupName(const char* name) { m_sGroupName = name != nullptr ? name : ""; }
    // The group's property, or null.
    CCString* propertyNamed(const char* propertyName);
    // The first object whose "name" is the name, or null.
    CCDictionary* objectNamed(const char* objectName);

    virtual const CCPoint& getPositionOffset() { return m_tPositionOffset; }
    virtual void setPositionOffset(const CCPoint& offset) { m_tPositionOffset = offset; }
    virtual CCDictionary* getProperties() { return m_pProperties; }
    virtual void setProperties(CCDictionary* properties);
    virtual CCArray* getObjects() { return m_pObjects; }
    virtual void setObjects(CCArray* objects);

protected:
    CCPoint m_tPositionOffset;
    CCDictionary* m_pProperties;
    CCArray* m_pObjects;
    std::string m_sGroupName;
};

}  // namespace q2d
