/*
 * Gives a case-insensitive 32-bit hash of a string and a readable type name, demangled through the
 * C++ ABI, that falls back to the raw name when demangling fails.
 */
#include "engine/files/CCTypeInfo.h"

#include <cctype>
#include <cstdlib>
#include <cxxabi.h>

namespace q2d {

uint32_t TypeInfo::getHashCodeByString(const char* key) {
    uint32_t hash = 0;
    if (key == nullptr) return hash;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p != 0; ++p) {
        // Upper-casing makes "a" and "A" both hash to 65.
        hash = (hash * 16777619u) ^ static_cast<uint32_t>(std::toupper(*p));
    }
    return hash;
}

std::string TypeInfo::readableTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = "class ";
    if (status == 0 && demangled != nullptr) {
        name += demangled;
    } else {
        name += type.name();
    }
    std::free(demangled);
    return name;
}

}  // namespace q2d
