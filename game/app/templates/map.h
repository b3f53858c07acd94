#pragma once
// The game's ordered map; owners use the tree in `entries` directly for walks and removal.
#include <map>

#include "engine/platform/CCCommon.h"

template <typename K, typename V>
class MAP {
public:
    std::map<K, V> entries;

    virtual ~MAP() = default;

    bool contains(const K& key) const { return entries.find(key) != entries.end(); }

    // Callers test contains first; an absent key is logged and answered with null.
    V* find_value(const K& key) {
        auto found = entries.find(key);
        if (found == entries.end()) {
            q2d::CCLog("MAP: find_value of a key that is not present");
            return nullptr;
        }
        return &found->second;
    }
    const V* find_value(const K& key) const { return const_cast<MAP*>(this)->find_value(key); }

    // Inserts a default value when the key is absent.
    V& operator[](const K& key) { return entries[key]; }
};
