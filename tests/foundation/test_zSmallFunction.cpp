/*
 * Checks that a holder for callables owns what it holds: copying duplicates the callable, moving
 * hands it on, and assigning or resetting lets it go. A weak pointer to a counter inside a large
 * callable shows from outside how many copies are alive. Empty sources and the passing of
 * arguments are covered too.
 */
#include "foundation/zSmallFunction.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

namespace {

using TIntHook = TSmallFunction<int(int)>;

// A callable too big to be kept in place; the shared counter shows how many copies live.
struct TBigCallable
{
    std::shared_ptr<int> Alive = std::make_shared<int>(0);
    QString Prefix;
    int Offset = 0;
    int operator()(int Value) const { return Value + Offset + int(Prefix.size()); }
};

TEST(SmallFunction, KeepsSmallAndLargeCallablesThroughCopyMoveAndReset)
{
    int base = 10;
    const int* pointer = &base;
    TIntHook small = [pointer](int Value) { return Value + *pointer; };
    EXPECT_EQ(small(1), 11);

    TBigCallable big{std::make_shared<int>(0), QStringLiteral("abc"), 100};
    const std::weak_ptr<int> watch = big.Alive;
    TIntHook large = big;
    // Gives big a new counter, so the one being watched belongs only to the copy inside large.
    // That copy still adds 100 and the 3 letters of its prefix: 1 + 103 = 104.
    big = {};
    EXPECT_EQ(watch.use_count(), 1);
    EXPECT_EQ(large(1), 104);

    TIntHook copy = large; // a deep copy of the callable
    EXPECT_EQ(watch.use_count(), 2);
    TIntHook moved = std::move(large);
    EXPECT_FALSE(large);
    // The move made no further copy: the count is as before, and the source is empty.
    EXPECT_EQ(watch.use_count(), 2);
    EXPECT_EQ(moved(2), 105);

    copy = small; // the large callable it held goes
    EXPECT_EQ(watch.use_count(), 1);
    EXPECT_EQ(copy(2), 12);
    // The lambda holds a pointer, so its copy sees the new base as well: 2 + 20 = 22.
    base = 20;
    EXPECT_EQ(copy(2), 22);

    TIntHook taken = std::exchange(moved, nullptr);
    EXPECT_FALSE(moved);
    EXPECT_EQ(taken(0), 103);
    taken = nullptr;
    EXPECT_TRUE(watch.expired());
}

TEST(SmallFunction, EmptyCallablesMakeAnEmptyHolderThatThrowsWhenCalled)
{
    // An empty std::function and a null function pointer must leave the holder empty, not wrap
    // something that fails later.
    const std::function<int(int)> none;
    int (*noPointer)(int) = nullptr;
    for (const TIntHook& hook : {TIntHook(), TIntHook(nullptr), TIntHook(none), TIntHook(noPointer)}) {
        EXPECT_FALSE(hook);
        EXPECT_TRUE(hook == nullptr);
        EXPECT_THROW(hook(1), std::bad_function_call);
    }
    const std::function<int(int)> twice = [](int Value) { return 2 * Value; };
    const TIntHook wrapped = twice;
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped(4), 8);
    // And back: a std::function made of a holder calls through it.
    const std::function<int(int)> again = wrapped;
    EXPECT_EQ(again(5), 10);
}

TEST(SmallFunction, ArgumentsAreForwardedAsDeclared)
{
    // A unique_ptr cannot be copied, so this compiles only if the holder moves the argument on.
    TSmallFunction<void(QString&, std::unique_ptr<int>)> hook = [](QString& Out, std::unique_ptr<int> Value) {
        Out = QString::number(*Value);
    };
    QString out;
    hook(out, std::make_unique<int>(7));
    EXPECT_EQ(out, QStringLiteral("7"));
}

} // namespace
