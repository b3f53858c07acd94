#pragma once
// Pointer holders: the type of the member says who owns the object.
//   SAFE_POINTER         never owns;
//   AUTO_POINTER         owns a plain object and deletes it;
//   ENGINE_AUTO_POINTER  holds one reference to an engine object and releases it.
// All three start null without run-time initialisation, so file-scope holders are safe to use
// from any static constructor.
#include <cassert>
#include <type_traits>

#include "engine/base/CCObject.h"
#include "engine/platform/CCCommon.h"

template <typename T>
class SAFE_POINTER {
public:
    constexpr SAFE_POINTER() : pointer(nullptr) {}
    constexpr SAFE_POINTER(T* object) : pointer(object) {}
    SAFE_POINTER(const SAFE_POINTER& other) : pointer(other.pointer) {}
    SAFE_POINTER& operator=(const SAFE_POINTER& other) {
        pointer = other.pointer;
        return *this;
    }

    virtual ~SAFE_POINTER() { pointer = nullptr; }
    // A plain store: whatever was held before is left alone.
    virtual void set(T* object) { pointer = object; }
    virtual void reset() { pointer = nullptr; }
    // Through the virtual table, so an owning holder disposes of the old object first.
    virtual void replace(T* object) {
        reset();
        set(object);
    }

    T* get() const { return pointer; }

protected:
    T* pointer;
};

template <typename T>
class AUTO_POINTER : public SAFE_POINTER<T> {
public:
    constexpr AUTO_POINTER() = default;
    constexpr explicit AUTO_POINTER(T* object) : SAFE_POINTER<T>(object) {}

    // Two owners would delete the object twice; ownership can only move.
    AUTO_POINTER(const AUTO_POINTER&) = delete;
    AUTO_POINTER& operator=(const AUTO_POINTER&) = delete;
    AUTO_POINTER(AUTO_POINTER&& other) noexcept : SAFE_POINTER<T>(other.pointer) { other.pointer = nullptr; }
    AUTO_POINTER& operator=(AUTO_POINTER&& other) noexcept {
        if (&other != this) {
            reset();
            this->pointer = other.pointer;
            other.pointer = nullptr;
        }
        return *this;
    }

    ~AUTO_POINTER() override { dispose(); }

    // Only for an empty holder: the old object would be lost. Use replace otherwise.
    void set(T* object) override {
        if (this->pointer && this->pointer != object) {
            q2d::CCLog("AUTO_POINTER: set on a holder that still owns an object; use replace");
            assert(!"AUTO_POINTER::set on a non-empty holder");
        }
        this->pointer = object;
    }

    void reset() override { dispose(); }

private:
    void dispose() {
        static_assert(sizeof(T) > 0, "deleting an incomplete type");
        T* object = this->pointer;
        this->pointer = nullptr;
        delete object;
    }
};

template <typename T>
class ENGINE_AUTO_POINTER : public SAFE_POINTER<T> {
public:
    constexpr ENGINE_AUTO_POINTER() = default;
    // Takes over one reference the caller owns; nothing is retained.
    constexpr explicit ENGINE_AUTO_POINTER(T* object) : SAFE_POINTER<T>(object) {}

    // A copy would give the one reference back twice; ownership can only move.
    ENGINE_AUTO_POINTER(const ENGINE_AUTO_POINTER&) = delete;
    ENGINE_AUTO_POINTER& operator=(const ENGINE_AUTO_POINTER&) = delete;
    ENGINE_AUTO_POINTER(ENGINE_AUTO_POINTER&& other) noexcept : SAFE_POINTER<T>(other.pointer) {
        other.pointer = nullptr;
    }
    ENGINE_AUTO_POINTER& operator=(ENGINE_AUTO_POINTER&& other) noexcept {
        if (&other != this) {
            reset();
            this->pointer = other.pointer;
            other.pointer = nullptr;
        }
        return *this;
    }

    ~ENGINE_AUTO_POINTER() override { give_back(); }

    // Takes over a reference without retaining; an object from a create factory is retained by
    // the caller through get() right after. Only for an empty holder.
    void set(T* object) override {
        if (this->pointer && this->pointer != object) {
            q2d::CCLog("ENGINE_AUTO_POINTER: set on a holder that still holds an object; use replace");
            assert(!"ENGINE_AUTO_POINTER::set on a non-empty holder");
        }
        this->pointer = object;
    }

    void reset() override { give_back(); }

    // Gives up the pointer without releasing it; the reference goes with the returned pointer.
    T* release() {
        T* object = this->pointer;
        this->pointer = nullptr;
        return object;
    }

private:
    void give_back() {
        static_assert(std::is_base_of_v<q2d::CCObject, T>, "ENGINE_AUTO_POINTER holds engine objects");
        T* object = this->pointer;
        this->pointer = nullptr;
        if (object) object->release();
    }
};
