#pragma once
// A per-class identifier computed from the class's readable run-time type name.
#include <cstdint>
#include <string>
#include <typeinfo>

namespace q2d {

class TypeInfo {
public:
    virtual ~TypeInfo() = default;
    virtual long getClassTypeInfo() = 0;

    // From 0, for each character: hash * 16777619, exclusive-or the character's upper-case form.
    static uint32_t getHashCodeByString(const char* key);

    // "class " and the demangled, qualified name ("class q2d::CCFileUtils").
    static std::string readableTypeName(const std::type_info& type);
};

}  // namespace q2d
