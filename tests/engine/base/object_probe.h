#pragma once
// A copyable test object that counts its own destruction.
#include <string>

#include "engine/base/CCArray.h"
#include "engine/base/CCObject.h"

namespace quorvex_test {

class Probe : public q2d::CCObject {
public:
    explicit Probe(char name = '?', int* destroyed = nullptr) : name(name), destroyed(destroyed) {}
    ~Probe() override {
        if (destroyed != nullptr) {
            ++*destroyed;
        }
    }
    q2d::CCObject* copyWithZone(q2d::CCZone*) override { return new Probe(name); }

    char name;
    int* destroyed;
};

// The names of an array's probes, first to last.
inline std::string namesOf(q2d::CCArray* array) {
    std::string names;
    for (unsigned int i = 0; i < array->count(); ++i) {
        names += static_cast<Probe*>(array->objectAtIndex(i))->name;
    }
    return names;
}

}  // namespace quorvex_test
