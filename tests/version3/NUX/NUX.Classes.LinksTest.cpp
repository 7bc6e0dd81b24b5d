/*
 * Checks what keeps one object from being left with a pointer to a freed one. A listener list may
 * change while it is walked, references and links to a component are cleared, and a notificator
 * tells its listeners which component went. ObjectLinks() and RemoveNotificator() are reached
 * through global functions, so what one call registers is still there for the next. Each test
 * therefore undoes its registrations or frees the component they belong to.
 */
#include <gtest/gtest.h>

#include <vector>

#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Classes.h"

namespace v3 {
namespace {

// Lives on the stack in the tests, which works because its base does not count references and so
// never frees itself.
class TCountingListener : public TNUXUnknownObject, public virtual INUXRemoveNotificationListener {
    DECLARE_CLASS(TCountingListener, TNUXUnknownObject)
public:
    void RemoveNotification(TComponent* AComponent) override { Removed.push_back(AComponent); }
    // These components are being freed when they are recorded, so the pointers serve for comparing
    // addresses and must not be followed.
    std::vector<TComponent*> Removed;
};

} // namespace

IMPLEMENT_CLASS(TCountingListener, [](TClassBuilder<TCountingListener>& c) {
    c.Implements<INUXRemoveNotificationListener>();
})

namespace {

TEST(V3NUXLinksTest, ListenerRemovingItselfSkipsNoOne)
{
    TNUXListenerList list;
    TNUXUnknownObject a, b, c;
    for (TNUXUnknownObject* l : {&a, &b, &c})
        list.Add(l);
    std::vector<IUnknown*> called;
    list.Enum([&](IUnknown* listener) {
        called.push_back(listener);
        // The removal happens in the middle of the walk. If the outer walk used live indexes, c
        // would move from 2 to 1 and be skipped.
        if (listener == static_cast<IUnknown*>(&b)) {
            list.Remove(listener);
            // A nested walk sees the list as it is now.
            Integer inner = 0;
            list.Enum([&](IUnknown*) { ++inner; });
            EXPECT_EQ(inner, 2);
        }
    });
    EXPECT_EQ(called, (std::vector<IUnknown*>{&a, &b, &c}));
    EXPECT_EQ(list.Count(), 2);
}

TEST(V3NUXLinksTest, ComponentReferencesAndLinks)
{
    auto* owner = New<TComponent>(nullptr);
    auto* first = New<TComponent>(nullptr);
    TComponent* ref = nullptr;
    EXPECT_TRUE(UpdateComponentReference(ref, owner, first));
    // The result tells whether the reference changed, so setting the same component again gives
    // false.
    EXPECT_FALSE(UpdateComponentReference(ref, owner, first));
    TNUXObjectLink* link = ObjectLinks()->Add(first);
    EXPECT_EQ(link->Component(), first);
    // Release clears the link's component but keeps the link itself, which is why it can still be
    // read on the next line.
    ObjectLinks()->Release(first);
    EXPECT_EQ(link->Component(), nullptr);
    // Remove takes the pointer by reference and sets it to null.
    ObjectLinks()->Remove(link);
    EXPECT_EQ(link, nullptr);
    // The reference is dropped while both components still exist.
    EXPECT_TRUE(UpdateComponentReference(ref, owner, nullptr));
    Free(first);
    Free(owner);
}

TEST(V3NUXLinksTest, RemoveNotificatorCountsRegistrations)
{
    TCountingListener listener;
    auto* watched = New<TComponent>(nullptr);
    RemoveNotificator()->AddListener(watched, &listener);
    RemoveNotificator()->AddListener(watched, &listener);
    RemoveNotificator()->AddListener(nullptr, &listener);
    RemoveNotificator()->RemoveListener(watched, &listener);
    Free(watched); // one registration is left: the listener hears of it
    EXPECT_EQ(listener.Removed.size(), 1u);

    auto* other = New<TComponent>(nullptr);
    RemoveNotificator()->AddListener(other, &listener);
    RemoveNotificator()->RemoveListener(other, &listener);
    // One more removal than there were additions must do no harm.
    RemoveNotificator()->RemoveListener(other, &listener);
    Free(other); // no registration left
    EXPECT_EQ(listener.Removed.size(), 1u);
    RemoveNotificator()->RemoveListener(nullptr, &listener);
}

// A listener that lets its component go without removing itself is not
// held for it: once it is gone itself, later frees do not reach it.
TEST(V3NUXLinksTest, AFreedComponentsEntriesGoWithIt)
{
    TCountingListener staying;
    auto* first = New<TComponent>(nullptr);
    auto* second = New<TComponent>(nullptr);
    {
        TCountingListener leaving;
        RemoveNotificator()->AddListener(first, &leaving);
        RemoveNotificator()->AddListener(second, &staying);
        Free(first);
        EXPECT_EQ(leaving.Removed, std::vector<TComponent*>{first});
        // staying was registered for second only, yet it hears of first: a registration does not
        // filter which components are reported.
        EXPECT_EQ(staying.Removed, std::vector<TComponent*>{first}) << "every listener hears of it";
    }
    Free(second);
    EXPECT_EQ(staying.Removed, (std::vector<TComponent*>{first, second}));

    // A pair removed that was never added leaves the others alone.
    auto* third = New<TComponent>(nullptr);
    RemoveNotificator()->AddListener(third, &staying);
    TCountingListener other;
    RemoveNotificator()->RemoveListener(third, &other);
    Free(third);
    EXPECT_EQ(staying.Removed.size(), 3u);
}

} // namespace
} // namespace v3
