#pragma once
// Objects that write their id into a shared list when destroyed, so tests see what was
// destroyed, how often and in which order.
#include <vector>

#include "engine/base/CCObject.h"

namespace templates_test {

struct TRACKED {
    TRACKED(int id, std::vector<int>* destroyed) : id(id), destroyed(destroyed) {}
    virtual ~TRACKED() { destroyed->push_back(id); }
    int id;
    std::vector<int>* destroyed;
};

// Destruction through a base pointer must reach this destructor.
struct TRACKED_DERIVED : TRACKED {
    TRACKED_DERIVED(int id, std::vector<int>* destroyed, std::vector<int>* derived_destroyed)
        : TRACKED(id, destroyed), derived_destroyed(derived_destroyed) {}
    ~TRACKED_DERIVED() override { derived_destroyed->push_back(id); }
    std::vector<int>* derived_destroyed;
};

class TRACKED_ENGINE_OBJECT : public q2d::CCObject {
public:
    TRACKED_ENGINE_OBJECT(int id, std::vector<int>* destroyed) : id(id), destroyed(destroyed) {}
    ~TRACKED_ENGINE_OBJECT() override { destroyed->push_back(id); }
    int id;
    std::vector<int>* destroyed;
};

}  // namespace templates_test
