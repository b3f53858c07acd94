#pragma once
// The game's arrays: one abstract interface, one contiguous implementation, and the owning arrays
// of pointers that delete or release their objects.
#include <cassert>
#include <climits>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/platform/CCCommon.h"

// Nothing in the game compares two arrays; the base only marks that.
template <typename D>
class NOT_EQUAL_COMPARABLE {};

template <typename T>
class PACKED_ARRAY : public NOT_EQUAL_COMPARABLE<PACKED_ARRAY<T>> {
public:
    // What searches answer when nothing matches; every game search uses INT_MAX for that.
    int not_found_index;

    PACKED_ARRAY() : not_found_index(INT_MAX) {}
    PACKED_ARRAY(const PACKED_ARRAY& other) : not_found_index(other.not_found_index) {}

    virtual ~PACKED_ARRAY() = default;
    virtual void push_front(const T& value) { insert(value, 0); }
    virtual void push_back(const T& value) { insert(value, size()); }
    virtual int size() const = 0;
    // Inserts a copy before the element at the index; the index size() appends.
    virtual void insert(const T& value, int index) = 0;
    virtual void erase(int index) = 0;
    virtual void clear() = 0;
    virtual T* at(int index) = 0;
    // Null when the array is empty.
    virtual T* data() = 0;
    // One past the last element; null when the array is empty.
    virtual T* end() = 0;

    const T* at(int index) const { return const_cast<PACKED_ARRAY*>(this)->at(index); }
    const T* data() const { return const_cast<PACKED_ARRAY*>(this)->data(); }
    const T* end() const { return const_cast<PACKED_ARRAY*>(this)->end(); }
    // With end() these make the array walkable by a range for.
    T* begin() { return data(); }
    const T* begin() const { return data(); }
    bool empty() const { return size() == 0; }

    // Index of the first element equal to the value, not_found_index when none is.
    int find(const T& value) const {
        const int count = size();
        for (int i = 0; i < count; ++i) {
            if (*at(i) == value) return i;
        }
        return not_found_index;
    }

protected:
    // Only whole arrays are assigned (see DYNAMIC_ARRAY); the marker itself never changes.
    PACKED_ARRAY& operator=(const PACKED_ARRAY&) { return *this; }
};

template <typename T>
class DYNAMIC_ARRAY : public PACKED_ARRAY<T> {
    // std::vector<bool> packs bits and has no element pointers.
    static_assert(!std::is_same_v<T, bool>, "DYNAMIC_ARRAY<bool> has no contiguous elements");

public:
    DYNAMIC_ARRAY() = default;
    DYNAMIC_ARRAY(const T* values, int count) {
        if (count <= 0) return;
        if (!values) {
            q2d::CCLog("DYNAMIC_ARRAY: no values given for %d elements; the array stays empty", count);
            return;
        }
        elements.reserve(static_cast<std::size_t>(count));
        elements.assign(values, values + count);
    }
    DYNAMIC_ARRAY(const DYNAMIC_ARRAY& other) : PACKED_ARRAY<T>(other), elements(other.elements) {}

    DYNAMIC_ARRAY& operator=(const PACKED_ARRAY<T>& source) {
        if (&source == this) return *this;
        clear();
        const int count = source.size();
        for (int i = 0; i < count; ++i) push_back(*source.at(i));
        return *this;
    }
    DYNAMIC_ARRAY& operator=(const DYNAMIC_ARRAY& source) {
        return *this = static_cast<const PACKED_ARRAY<T>&>(source);
    }

    ~DYNAMIC_ARRAY() override = default;

    using PACKED_ARRAY<T>::at;
    using PACKED_ARRAY<T>::data;
    using PACKED_ARRAY<T>::end;

    void push_back(const T& value) override {
        if (elements.size() == elements.capacity()) {
            // The value may be one of our own elements: copy it before the storage moves.
            T copy(value);
            grow_for(elements.size() + 1);
            elements.push_back(std::move(copy));
        } else {
            elements.push_back(value);
        }
    }

    int size() const override { return static_cast<int>(elements.size()); }

    void insert(const T& value, int index) override {
        if (index < 0 || index > size()) {
            q2d::CCLog("DYNAMIC_ARRAY: insert at %d outside 0..%d ignored", index, size());
            return;
        }
        if (elements.size() == elements.capacity()) {
            T copy(value);
            grow_for(elements.size() + 1);
            elements.insert(elements.begin() + index, std::move(copy));
        } else {
            // Without reallocation the vector itself copes with a value that lies inside it.
            elements.insert(elements.begin() + index, value);
        }
    }

    void erase(int index) override {
        if (index < 0 || index >= size()) {
            q2d::CCLog("DYNAMIC_ARRAY: erase at %d outside 0..%d ignored", index, size() - 1);
            return;
        }
        elements.erase(elements.begin() + index);
    }

    // Keeps the storage, so a list that is refilled does not reallocate.
    void clear() override { elements.clear(); }

    T* at(int index) override {
        assert(index >= 0 && index < size());
        return elements.data() + index;
    }

    T* data() override { return elements.empty() ? nullptr : elements.data(); }

    T* end() override {
        T* first = data();
        return first ? first + elements.size() : nullptr;
    }

    int capacity() const { return static_cast<int>(elements.capacity()); }

protected:
    std::vector<T> elements;

private:
    // Grows by half (the standard vector would double), or to the need when that is larger.
    void grow_for(std::size_t needed) {
        const std::size_t old_capacity = elements.capacity();
        if (needed <= old_capacity) return;
        const std::size_t grown = old_capacity + old_capacity / 2;
        elements.reserve(grown > needed ? grown : needed);
    }
};

// An array of pointers that owns the objects; the flavour decides how one is given up.
template <typename T>
class DYNAMIC_PTR_ARRAY_BASE {
public:
    using ELEMENT_DELETER = void (*)(T** slot);

    DYNAMIC_ARRAY<T*> pointers;
    // Disposes of the object in the slot and nulls the slot.
    ELEMENT_DELETER element_deleter;

    // Two owners of one object would dispose of it twice.
    DYNAMIC_PTR_ARRAY_BASE(const DYNAMIC_PTR_ARRAY_BASE&) = delete;
    DYNAMIC_PTR_ARRAY_BASE& operator=(const DYNAMIC_PTR_ARRAY_BASE&) = delete;

    virtual ~DYNAMIC_PTR_ARRAY_BASE() {
        delete_all();
        element_deleter = nullptr;
    }

    // Last to first, so later objects (which may refer to earlier ones) go first.
    void delete_all() {
        for (int i = pointers.size() - 1; i >= 0; --i) {
            if (element_deleter) element_deleter(pointers.at(i));
            pointers.erase(i);
        }
    }

    // The object is disposed of even when the array does not hold it.
    void remove(T* object) {
        const int index = pointers.find(object);
        if (index != pointers.not_found_index) pointers.erase(index);
        T* local = object;
        if (element_deleter) element_deleter(&local);
    }

protected:
    explicit DYNAMIC_PTR_ARRAY_BASE(ELEMENT_DELETER deleter) : element_deleter(deleter) {}
};

// Owns plain objects and deletes them.
template <typename T>
class DYNAMIC_PTR_ARRAY : public DYNAMIC_PTR_ARRAY_BASE<T> {
public:
    DYNAMIC_PTR_ARRAY() : DYNAMIC_PTR_ARRAY_BASE<T>(&DYNAMIC_PTR_ARRAY::delete_element) {}
    ~DYNAMIC_PTR_ARRAY() override = default;

    static void delete_element(T** slot) {
        static_assert(sizeof(T) > 0, "deleting an incomplete type");
        delete *slot;
        *slot = nullptr;
    }
};

// Holds one reference to each engine object and gives it back with release.
template <typename T>
class DYNAMIC_ENGINE_PTR_ARRAY : public DYNAMIC_PTR_ARRAY_BASE<T> {
public:
    DYNAMIC_ENGINE_PTR_ARRAY() : DYNAMIC_PTR_ARRAY_BASE<T>(&DYNAMIC_ENGINE_PTR_ARRAY::release_element) {}
    ~DYNAMIC_ENGINE_PTR_ARRAY() override = default;

    static void release_element(T** slot) {
        if (!*slot) return;
        (*slot)->release();
        *slot = nullptr;
    }
};
