/*
 * Holds one object group's data with reference-counted ownership. The constructor makes an empty
 * properties dictionary and object array, the setters retain the new value before releasing the
 * old, and the destructor releases whatever is still held. The lookups cast each stored value and
 * return null where the cast fails.
 */
#include "engine/effects/tilemaps/CCTMXObjectGroup.h"

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"

namespace q2d {

CCTMXObjectGroup::CCTMXObjectGroup()
    : m_tPositionOffset(0, 0), m_pProperties(new CCDictionary()), m_pObjects(new CCArray()) {
    m_pObjects->init();
}

CCTMXObjectGroup::~CCTMXObjectGroup() {
    if (m_pProperties != nullptr) m_pProperties->release();
    if (m_pObjects != nullptr) m_pObjects->release();
}

CCString* CCTMXObjectGroup::propertyNamed(const char* propertyName) {
    if (propertyName == nullptr || m_pProperties == nullptr) return nullptr;
    // A property stored as anything but a CCString reads as null.
    return dynamic_cast<CCString*>(m_pProperties->objectForKey(propertyName));
}

CCDictionary* CCTMXObjectGroup::objectNamed(const char* objectName) {
    if (objectName == nullptr || m_pObjects == nullptr) return nullptr;
    for (unsigned int i = 0; i < m_pObjects->count(); ++i) {
        auto* object = dynamic_cast<CCDictionary*>(m_pObjects->objectAtIndex(i));
        if (object == nullptr) continue;
        auto* name = dynamic_cast<CCString*>(object->objectForKey("name"));
        // Names are compared as text, so the first match in array order wins and an object without
        // a name is passed over.
        if (name != nullptr && name->getString() == objectName) return object;
    }
    return nullptr;
}

void CCTMXObjectGroup::setProperties(CCDictionary* properties) {
    if (properties != nullptr) properties->retain();
    if (m_pProperties != nullptr) m_pProperties->release();
    m_pProperties = properties;
}

void CCTMXObjectGroup::setObjects(CCArray* objects) {
    if (objects != nullptr) objects->retain();
    if (m_pObjects != nullptr) m_pObjects->release();
    m_pObjects = objects;
}

}  // namespace q2d
