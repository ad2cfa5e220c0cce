/*
 * Stores a callable of any suitable type behind one word of storage and a pointer to a table of
 * functions made for that type. Construction picks the storage form and the table; calls, copies
 * and destruction then go through the table, which alone still knows the type. A null table
 * pointer is the only mark of an empty holder, so the storage is read only while that pointer is
 * set.
 */
#pragma once

#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

// A callable holder with the calling interface of std::function in two words instead of four:
// a callable of one word that copies as plain bytes (a lambda that captures one pointer) is kept
// in place, any other on the heap. Model objects carry several such hooks, most of them empty.
template <class Signature>
class TSmallFunction;

template <class R, class... Args>
class TSmallFunction<R(Args...)>
{
    // Nothing here records which member is in use; InPlace for the stored type decides it, at
    // construction and in the table functions alike.
    union TStorage
    {
        void* Heap;
        alignas(void*) unsigned char Local[sizeof(void*)];
    };

    struct TOps
    {
        R (*Call)(const TStorage&, Args&&...);
        void (*Copy)(const TStorage& From, TStorage& To);
        void (*Destroy)(TStorage&);
    };

    // A trivially copyable type also has a trivial destructor, so in-place targets need no
    // cleanup. With 8-byte pointers, a lambda capturing one pointer fits, and one capturing two
    // takes 16 bytes and goes to the heap.
    template <class F>
    static constexpr bool InPlace =
        sizeof(F) <= sizeof(void*) && alignof(F) <= alignof(void*) && std::is_trivially_copyable_v<F>;

    template <class F>
    static F& Target(const TStorage& S)
    {
        // The const_cast lets a const holder call a target that changes its own state.
        // std::launder is needed because the object was created inside a byte array.
        if constexpr (InPlace<F>)
            return *std::launder(reinterpret_cast<F*>(const_cast<unsigned char*>(S.Local)));
        else
            return *static_cast<F*>(S.Heap);
    }

    template <class F>
    static const TOps* OpsFor()
    {
        // One static table exists per stored type, so holders can share its address and never free
        // it.
        static const TOps ops{
            [](const TStorage& S, Args&&... A) -> R { return std::invoke(Target<F>(S), std::forward<Args>(A)...); },
            [](const TStorage& From, TStorage& To) {
                if constexpr (InPlace<F>)
                    std::memcpy(To.Local, From.Local, sizeof(To.Local));
                else
                    To.Heap = new F(Target<F>(From));
            },
            [](TStorage& S) {
                if constexpr (!InPlace<F>)
                    delete static_cast<F*>(S.Heap);
            }};
        return &ops;
    }

    template <class F>
    static bool IsEmptyCallable(const F& Callable)
    {
        // A null function pointer or an empty std::function makes an empty holder.
        if constexpr (requires { Callable == nullptr; })
            return Callable == nullptr;
        else
            return false;
    }

public:
    TSmallFunction() noexcept = default;
    TSmallFunction(std::nullptr_t) noexcept {}

    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, TSmallFunction> && std::is_invocable_r_v<R, D&, Args...>>>
    TSmallFunction(F&& Callable)
    {
        if (IsEmptyCallable(Callable))
            return;
        if constexpr (InPlace<D>)
            ::new (static_cast<void*>(m_Storage.Local)) D(std::forward<F>(Callable));
        else
            m_Storage.Heap = new D(std::forward<F>(Callable));
        // Set only once the target exists, so an allocation or copy that throws leaves nothing
        // marked as stored.
        m_Ops = OpsFor<D>();
    }

    TSmallFunction(const TSmallFunction& Other)
    {
        if (Other.m_Ops) {
            Other.m_Ops->Copy(Other.m_Storage, m_Storage);
            m_Ops = Other.m_Ops;
        }
    }

    // Copying the word is enough for both forms: it hands over the heap pointer or the plain
    // bytes. Clearing the source's table pointer keeps its destructor from deleting the same
    // target.
    TSmallFunction(TSmallFunction&& Other) noexcept : m_Storage(Other.m_Storage), m_Ops(Other.m_Ops)
    {
        Other.m_Ops = nullptr;
    }

    ~TSmallFunction() { Reset(); }

    TSmallFunction& operator=(const TSmallFunction& Other)
    {
        // The copy is made before the swap, so if it throws, this holder keeps its old target.
        if (this != &Other)
            TSmallFunction(Other).Swap(*this);
        return *this;
    }

    TSmallFunction& operator=(TSmallFunction&& Other) noexcept
    {
        // Without this test a self-move would destroy the target in Reset and then take over the
        // dead storage.
        if (this != &Other) {
            Reset();
            m_Storage = Other.m_Storage;
            m_Ops = std::exchange(Other.m_Ops, nullptr);
        }
        return *this;
    }

    TSmallFunction& operator=(std::nullptr_t) noexcept
    {
        Reset();
        return *this;
    }

    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, TSmallFunction> && std::is_invocable_r_v<R, D&, Args...>>>
    TSmallFunction& operator=(F&& Callable)
    {
        // The new holder is complete before the swap, and the old target is destroyed with the
        // temporary.
        TSmallFunction(std::forward<F>(Callable)).Swap(*this);
        return *this;
    }

    explicit operator bool() const noexcept { return m_Ops != nullptr; }
    friend bool operator==(const TSmallFunction& F, std::nullptr_t) noexcept { return !F; }

    R operator()(Args... A) const
    {
        if (!m_Ops)
            throw std::bad_function_call();
        return m_Ops->Call(m_Storage, std::forward<Args>(A)...);
    }

    void Swap(TSmallFunction& Other) noexcept
    {
        std::swap(m_Storage, Other.m_Storage);
        std::swap(m_Ops, Other.m_Ops);
    }

private:
    void Reset() noexcept
    {
        // Clearing the pointer after Destroy ensures that a target is destroyed only once.
        if (m_Ops) {
            m_Ops->Destroy(m_Storage);
            m_Ops = nullptr;
        }
    }

    TStorage m_Storage{};
    const TOps* m_Ops = nullptr;
};
