#pragma once

#include <memory>
#include <type_traits>
#include <utility>

// A member that is empty in most objects: one word in its owner, the value kept on the heap only
// while it is not empty. It reads as a const T (every conversion, comparison and call that takes
// a const T& takes it) and is written by assignment, clear() or Edit().
template <class T> class TRareValue
{
public:
    TRareValue() = default;
    TRareValue(const T& Value) { Store(Value); }
    TRareValue(T&& Value) { Store(std::move(Value)); }
    TRareValue(const TRareValue& Other) { Store(Other.Get()); }
    TRareValue(TRareValue&& Other) noexcept = default;
    TRareValue& operator=(const TRareValue& Other)
    {
        if (this != &Other)
            Store(Other.Get());
        return *this;
    }
    TRareValue& operator=(TRareValue&& Other) noexcept = default;
    TRareValue& operator=(const T& Value)
    {
        Store(Value);
        return *this;
    }
    TRareValue& operator=(T&& Value)
    {
        Store(std::move(Value));
        return *this;
    }

    const T& Get() const { return m_Value ? *m_Value : Empty(); }
    operator const T&() const { return Get(); }
    bool isEmpty() const { return !m_Value || IsEmptyValue(*m_Value); }
    void clear() { m_Value.reset(); }
    // The value to change in place; made (empty) when there is none. One left empty reads as
    // empty and is dropped by the next assignment or clear().
    T& Edit()
    {
        if (!m_Value)
            m_Value = std::make_unique<T>();
        return *m_Value;
    }

    auto begin() const { return Get().begin(); }
    auto end() const { return Get().end(); }
    auto size() const { return Get().size(); }

    friend bool operator==(const TRareValue& A, const TRareValue& B) { return A.Get() == B.Get(); }
    template <class U, std::enable_if_t<!std::is_same_v<U, TRareValue>, int> = 0>
    friend bool operator==(const TRareValue& A, const U& B)
    {
        return A.Get() == B;
    }

private:
    static const T& Empty()
    {
        static const T none;
        return none;
    }
    // A value without isEmpty (a handler) is empty when it tests false.
    template <class V> static bool IsEmptyValue(const V& Value)
    {
        if constexpr (requires { Value.isEmpty(); })
            return Value.isEmpty();
        else
            return !Value;
    }
    template <class V> void Store(V&& Value)
    {
        if (IsEmptyValue(Value))
            m_Value.reset();
        else if (m_Value)
            *m_Value = std::forward<V>(Value);
        else
            m_Value = std::make_unique<T>(std::forward<V>(Value));
    }

    std::unique_ptr<T> m_Value;
};
