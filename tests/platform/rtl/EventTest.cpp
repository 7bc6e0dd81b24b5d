/*
 * Checks events that pair an object with one of its member functions: when two of them are equal
 * and where a call ends up. THandler sums what it receives so that calls leave a trace, and
 * TDoubler overrides a virtual method to show which class answers.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Event.h"

namespace {
class THandler {
public:
    int Sum = 0;
    void Add(int value) { Sum += value; }
    void AddTwice(int value) { Sum += 2 * value; }
    virtual int Scale(int value) { return value; }
    virtual ~THandler() = default;
};

class TDoubler : public THandler {
public:
    int Scale(int value) override { return 2 * value; }
};

using TIntEvent = TEvent<void(int)>;
} // namespace

TEST(EventTest, EqualWhenObjectAndMethodAreTheSame)
{
    THandler a, b;
    TIntEvent addA(&a, &THandler::Add);
    EXPECT_EQ(addA, TIntEvent(&a, &THandler::Add));
    EXPECT_NE(addA, TIntEvent(&b, &THandler::Add));
    EXPECT_NE(addA, TIntEvent(&a, &THandler::AddTwice));
    EXPECT_NE(addA, nullptr);
    EXPECT_EQ(TIntEvent(), nullptr);
    // Without an object the event counts as unassigned, even though a method is given.
    EXPECT_EQ(TIntEvent(static_cast<THandler*>(nullptr), &THandler::Add), nullptr);

    // The untyped form of property storage comes back as the same event.
    TMethod m = addA.Method();
    EXPECT_EQ(m.Data, &a);
    EXPECT_EQ(TIntEvent(m), addA);
}

TEST(EventTest, CallsReachTheObjectAndOnlyWhenAssigned)
{
    THandler a;
    TIntEvent add(&a, &THandler::Add);
    add(3);
    TIntEvent(&a, &THandler::AddTwice)(5);
    // Add contributes 3 and AddTwice contributes 10.
    EXPECT_EQ(a.Sum, 13);
    TIntEvent none;
    none(7); // does nothing
    EXPECT_FALSE(none);

    // Virtual methods dispatch on the object's class.
    TDoubler d;
    TEvent<int(int)> scale(static_cast<THandler*>(&d), &THandler::Scale);
    EXPECT_EQ(scale(21), 42);
    // An unassigned event with a result returns zero.
    EXPECT_EQ(TEvent<int(int)>()(1), 0);
}
