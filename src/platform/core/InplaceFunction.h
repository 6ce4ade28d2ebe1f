/*
 * Stores a callable of any fitting type in a byte buffer and reaches it through a static table of
 * functions generated for that type. A null table pointer means empty, so construction, moves,
 * copies and Reset must keep buffer and pointer in step. Assignments destroy the old callable
 * before taking the new one.
 */
#pragma once
// A move-only callable with its storage inside the object: no heap, ever. A callable that does not fit
// fails to compile, so raise the capacity at the declaration rather than capture by value large things.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace platform {

template <class Signature, std::size_t Capacity = 48> class InplaceFunction;

template <class R, class... Args, std::size_t Capacity> class InplaceFunction<R(Args...), Capacity> {
public:
    InplaceFunction() = default;
    InplaceFunction(std::nullptr_t) {}

    // The first condition keeps this template from taking a non-const InplaceFunction lvalue,
    // which would otherwise match better than the copy constructor.
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, InplaceFunction> &&
                                       std::is_invocable_r_v<R, D&, Args...>>>
    InplaceFunction(F&& f)
    {
        // With the default capacity of 48, a 56-byte callable is rejected here.
        static_assert(sizeof(D) <= Capacity,
                      "callable too large for this InplaceFunction: raise its capacity");
        static_assert(alignof(D) <= alignof(std::max_align_t), "callable over-aligned");
        new (_storage) D(std::forward<F>(f));
        _ops = &OpsFor<D>::table;
    }

    InplaceFunction(InplaceFunction&& o) noexcept { MoveFrom(o); }
    InplaceFunction& operator=(InplaceFunction&& o) noexcept
    {
        if (this != &o) {
            Reset();
            MoveFrom(o);
        }
        return *this;
    }
    InplaceFunction(const InplaceFunction& o) { CopyFrom(o); }
    InplaceFunction& operator=(const InplaceFunction& o)
    {
        if (this != &o) {
            Reset();
            CopyFrom(o);
        }
        return *this;
    }
    ~InplaceFunction() { Reset(); }

    explicit operator bool() const { return _ops != nullptr; }
    R operator()(Args... args) const
    {
        // The function must not be empty when called, as _ops is followed unchecked. The
        // const_cast lets a const wrapper run a callable that changes its own state, such as a
        // mutable lambda.
        return _ops->invoke(const_cast<unsigned char*>(_storage), std::forward<Args>(args)...);
    }
    void Reset()
    {
        if (_ops) {
            _ops->destroy(_storage);
            _ops = nullptr;
        }
    }

private:
    struct Ops {
        R (*invoke)(void*, Args&&...);
        void (*move)(void* dst, void* src);
        void (*copy)(void* dst, const void* src);
        void (*destroy)(void*);
    };
    template <class D> struct OpsFor {
        static R Invoke(void* p, Args&&... a) { return (*static_cast<D*>(p))(std::forward<Args>(a)...); }
        static void Move(void* dst, void* src) { new (dst) D(std::move(*static_cast<D*>(src))); }
        static void Copy(void* dst, const void* src)
        {
            if constexpr (std::is_copy_constructible_v<D>)
                new (dst) D(*static_cast<const D*>(src));
        }
        static void Destroy(void* p) { static_cast<D*>(p)->~D(); }
        static constexpr Ops table{&Invoke, &Move, &Copy, &Destroy};
    };
    // Expects this object to be empty, as nothing here destroys a callable already in the buffer.
    // The source ends up empty too, its moved-from callable destroyed by Reset.
    void MoveFrom(InplaceFunction& o)
    {
        if (o._ops) {
            o._ops->move(_storage, o._storage);
            _ops = o._ops;
            o.Reset();
        }
    }
    void CopyFrom(const InplaceFunction& o)
    {
        if (o._ops) {
            o._ops->copy(_storage, o._storage);
            _ops = o._ops;
        }
    }

    // Raw bytes, holding a live object only while _ops is set.
    alignas(std::max_align_t) unsigned char _storage[Capacity];
    const Ops* _ops = nullptr;
};

} // namespace platform
