/*
 * Checks the registry that ties variables, receivers and attached data to an object's lifetime,
 * and then the byte buffers. Link tests bind something to an object, free the object, and look at
 * what became nil, who was told and which references were let go. Freed objects are still compared
 * by address afterwards but not dereferenced. The buffer tests stand apart and follow the used
 * count through resizing, clamping and removal from the front.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "NUX/Base/NUX.Classes.ByteBuffer.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.ObjectLinks.h"

namespace {

// Has no methods of its own. It gives GetData an interface to ask for, and the tests compare the
// pointer that comes back.
struct IMarker : virtual IUnknown {
    DECLARE_INTERFACE(IMarker, IUnknown, "{8E1D9A52-6C3B-4B7A-A0F4-1D2C3B4A5E60}")
};

// Tells a shared trace that an object is going.
class TReceiver : public TNUXInterfacedObject, public INUXObjectRemoveNotify, public IMarker {
    DECLARE_CLASS(TReceiver, TNUXInterfacedObject)
public:
    TReceiver(char16_t name, UnicodeString* trace) : FName(name), FTrace(trace) {}
    void Removing(TObject* object) override
    {
        *FTrace += FName;
        Removed = object;
    }
    // The object is going when this is set, so later it may only be compared as an address.
    TObject* Removed = nullptr;

private:
    char16_t FName;
    // Not owned. The tests declare the string before the receivers, so it is destroyed after them.
    UnicodeString* FTrace;
};
IMPLEMENT_CLASS(TReceiver,
                [](TClassBuilder<TReceiver>& c) { c.Implements<INUXObjectRemoveNotify, IMarker>(); })

class TMarkedObject : public TNUXUnknownObject, public IMarker {
    DECLARE_CLASS(TMarkedObject, TNUXUnknownObject)
};
IMPLEMENT_CLASS(TMarkedObject, [](TClassBuilder<TMarkedObject>& c) { c.Implements<IMarker>(); })

class TNUXObjectLinksTest : public testing::Test {
protected:
    // Starts the links unit before each link test. The byte buffer tests use plain TEST and do
    // without it.
    void SetUp() override { StartUnits({&NUXObjectLinksUnit}); }
};

TEST_F(TNUXObjectLinksTest, BoundVariablesBecomeNilWhenTheObjectGoes)
{
    auto* component = New<TNUXComponent>(nullptr);
    TComponent* a = nullptr;
    TNUXComponent* b = nullptr;
    TNUXObjectLinks::Bind(component, a);
    TNUXObjectLinks::Bind(component, b);
    EXPECT_EQ(a, component);
    // Unbinding also sets the variable to nil. It is filled again below to show that freeing the
    // component no longer reaches it.
    TNUXObjectLinks::Unbind(b);
    EXPECT_EQ(b, nullptr);
    b = component; // no longer registered: left alone
    Free(component);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, component);
}

TEST_F(TNUXObjectLinksTest, OnlySupportingObjectsAndComponentsBind)
{
    TObject plain;
    TObject* ref = nullptr;
    try {
        TNUXObjectLinks::Bind(&plain, ref);
        // Reached only if Bind did not throw. The check after the handler then makes sure the
        // refused variable was left at nil.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Object must implement the INUXObjectLinksSupport interface");
    }
    EXPECT_EQ(ref, nullptr);

    // A plain component is released through its free notification.
    auto* component = New<TComponent>(nullptr);
    TComponent* cref = nullptr;
    TNUXObjectLinks::Bind(component, cref);
    Free(component);
    EXPECT_EQ(cref, nullptr);

    auto* collection = New<TNUXCollection>(TNUXCollectionItem::StaticClass());
    TCollectionItem* iref = nullptr;
    // The item belongs to the collection, so Delete is what destroys it, and that must clear the
    // variable too.
    TNUXObjectLinks::Bind(collection->Add(), iref);
    collection->Delete(0);
    EXPECT_EQ(iref, nullptr);
    Free(collection);
}

TEST_F(TNUXObjectLinksTest, ReceiversHearOfRemovalLastBoundFirst)
{
    UnicodeString trace;
    TComPtr<TReceiver> first(New<TReceiver>(u'1', &trace));
    TComPtr<TReceiver> second(New<TReceiver>(u'2', &trace));
    TComPtr<TReceiver> dropped(New<TReceiver>(u'x', &trace));
    auto* component = New<TNUXComponent>(nullptr);
    TNUXObjectLinks::BindFreeNotify(component, first.Get());
    // Bound between the other two and unbound again, so the expected trace "21" also shows that
    // taking out a middle entry keeps the order of the rest.
    TNUXObjectLinks::BindFreeNotify(component, dropped.Get());
    TNUXObjectLinks::BindFreeNotify(component, second.Get());
    TNUXObjectLinks::UnbindFreeNotify(dropped.Get());
    // One reference belongs to the smart pointer and one to the registry.
    EXPECT_EQ(first->RefCount(), 2) << "the registry holds a reference";
    Free(component);
    EXPECT_EQ(trace, u"21");
    EXPECT_EQ(first->Removed, component);
    EXPECT_EQ(first->RefCount(), 1) << "and lets it go";
    TNUXObjectLinks::Release(component); // not registered any more: nothing
}

TEST_F(TNUXObjectLinksTest, DataPrefersAttachedInterfaces)
{
    UnicodeString trace;
    TComPtr<TReceiver> receiver(New<TReceiver>(u'r', &trace));
    TMarkedObject marked;
    auto* component = New<TNUXComponent>(nullptr);
    // Passing nullptr for the variable attaches data alone. The cast to TObject chooses the
    // overload for plain objects, which are searched for the interface when GetData asks.
    TNUXObjectLinks::Bind(component, nullptr, static_cast<TObject*>(&marked));
    TComPtr<IMarker> found;
    EXPECT_TRUE(TNUXObjectLinks::GetData(component, found));
    EXPECT_EQ(found.Get(), static_cast<IMarker*>(&marked));
    // The cast to IUnknown chooses the overload for interfaces. UnbindData below is given the same
    // pointer.
    TNUXObjectLinks::Bind(component, nullptr, static_cast<IUnknown*>(static_cast<IMarker*>(receiver.Get())));
    EXPECT_TRUE(TNUXObjectLinks::GetData(component, found));
    EXPECT_EQ(found.Get(), static_cast<IMarker*>(receiver.Get())) << "interfaces come before objects";
    TComPtr<INUXUpdateLock> none;
    // Neither attached item implements this interface, so the lookup fails although the component
    // has data.
    EXPECT_FALSE(TNUXObjectLinks::GetData(component, none));
    TNUXObjectLinks::UnbindData(static_cast<IUnknown*>(static_cast<IMarker*>(receiver.Get())));
    TNUXObjectLinks::UnbindData(static_cast<TObject*>(&marked));
    EXPECT_FALSE(TNUXObjectLinks::GetData(component, found));
    found.Reset();
    Free(component);
    EXPECT_FALSE(TNUXObjectLinks::GetData(component, found)) << "released";
    EXPECT_EQ(trace, u"") << "unbound receivers are not told";
}

// --- Byte buffers ------------------------------------------------------------

TEST(NUXByteBufferTest, ResizingKeepsTheUsedBytes)
{
    try {
        TNUXByteBuffer buffer(-1);
        // Reached only if the negative size was accepted.
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidArgument& e) {
        EXPECT_EQ(e.Message(), u"TNUXByteBuffer");
    }
    TNUXByteBuffer buffer(10);
    for (Integer i = 0; i < 10; ++i)
        buffer.DataArr()[i] = Byte(i + 1);
    buffer.SetUsed(10);
    // Shrinking below the used count cuts it to the new size, so bytes 5 to 10 are gone.
    buffer.SetSize(4);
    EXPECT_EQ(buffer.Used(), 4);
    EXPECT_EQ(std::memcmp(buffer.Data(), "\1\2\3\4", 4), 0);
    buffer.SetSize(8);
    // Growing back fills the new space with zeros rather than the old values 5 to 8, and the used
    // count stays at 4.
    EXPECT_EQ(std::memcmp(buffer.Data(), "\1\2\3\4\0\0\0\0", 8), 0);
    EXPECT_EQ(buffer.Unused(), 4);
    buffer.SetSize(-3);
    EXPECT_EQ(buffer.Size(), 8) << "negative sizes are ignored";
    // The used count is held between 0 and the size: 20 becomes 8, and -1 becomes 0.
    buffer.SetUsed(20);
    EXPECT_EQ(buffer.Used(), 8);
    buffer.SetUsed(-1);
    EXPECT_EQ(buffer.Used(), 0);
    buffer.SetUsed(3);
    // Passing true also clears the contents, as the first byte was 1 until now.
    buffer.Flush(true);
    EXPECT_EQ(buffer.Used(), 0);
    EXPECT_EQ(buffer.DataArr()[0], 0);
    buffer.SetSize(0);
    EXPECT_EQ(buffer.Size(), 0);
}

TEST(NUXByteBufferTest, RemovableBufferDropsFromTheFront)
{
    TNUXRemovableByteBuffer buffer(8);
    std::memcpy(buffer.Data(), "abcde", 5);
    buffer.SetUsed(5);
    char target[3];
    // MoveTo copies out three bytes and closes the gap, so "de" moves to the start of the buffer.
    EXPECT_EQ(buffer.MoveTo(target, 3), 3);
    EXPECT_EQ(std::memcmp(target, "abc", 3), 0);
    EXPECT_EQ(buffer.Used(), 2);
    EXPECT_EQ(std::memcmp(buffer.Data(), "de", 2), 0);
    buffer.Remove(1);
    EXPECT_EQ(buffer.DataArr()[0], 'e');
    // A negative count changes nothing, and a count above what is held, like the 10 below, empties
    // the buffer.
    buffer.Remove(-4);
    EXPECT_EQ(buffer.Used(), 1);
    buffer.Remove(10);
    EXPECT_EQ(buffer.Used(), 0);
    // With nothing left, no bytes are copied, and the result tells how many were.
    EXPECT_EQ(buffer.MoveTo(target, 3), 0);
}

} // namespace
