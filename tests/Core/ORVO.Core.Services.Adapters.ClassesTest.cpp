/*
 * Checks how native objects are wrapped in adapters that expose them through interfaces, and how
 * values, objects and string lists pass between the two sides. TNative publishes properties by
 * name, and TNativeAdapter ties them to the numbers that callers use. SetUp registers what makes
 * an adapter for TNative and TStranger, and the tests then ask TORVOCoreAdaptersMap for adapters,
 * often through AdapterOf. Several tests turn on lifetime: an object may go before its adapter, or
 * be owned by it and go with it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "Core/ORVO.Core.Services.Adapters.Classes.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "tests/Core/ORVO.Core.Services.AdaptersTestSupport.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestOwned.h"

namespace {

// A component with an integer, a string and an object property, one for each kind of mapping
// tested.
class TNative : public TNUXComponent {
    DECLARE_CLASS(TNative, TNUXComponent)
public:
    explicit TNative(TComponent* AOwner) : TNUXComponent(AOwner) {}
    ~TNative() override
    {
        // Tells a test that the object is gone. The pointer is optional, and its target has to
        // outlive the object.
        if (FFreed)
            *FFreed = true;
    }
    Integer FCount = 0;
    UnicodeString FCaption;
    // Not owned: the destructor leaves the child alone.
    TNative* FChild = nullptr;
    bool* FFreed = nullptr;
};
// MapProperty finds the fields by these names, so a name changed here must change in
// TNativeAdapter too.
IMPLEMENT_CLASS(TNative, [](TClassBuilder<TNative>& c) {
    c.Property(u"Count", &TNative::FCount);
    c.Property(u"Caption", &TNative::FCaption);
    c.Property(u"Child", &TNative::FChild);
})

// Registered nowhere: its adapter comes from TNative's.
class TNativeChild : public TNative {
    DECLARE_CLASS(TNativeChild, TNative)
public:
    using TNative::TNative;
};
IMPLEMENT_CLASS(TNativeChild)

class TNativeAdapter : public TORVOMappedObjectAdapter {
    DECLARE_CLASS(TNativeAdapter, TORVOMappedObjectAdapter)
public:
    TNativeAdapter(TObject* AObject, TStreamOwnership AOwnership) : TORVOMappedObjectAdapter(AObject, AOwnership)
    {
        // The cast is unchecked. It relies on this adapter being registered for TNative, which
        // also covers its descendants.
        auto* native = static_cast<TNative*>(AObject);
        MapProperty(1, u"Count", native);
        MapProperty(2, u"Caption", native);
        MapProperty(3, u"Child", native);
        // With strict mapping off, the constructor goes on and number 4 stays unmapped; with it
        // on, this call raises.
        MapProperty(4, u"Missing", native);
    }
    // Opens the inherited flag to the thread test, which needs the same adapter before and after
    // the change.
    void SetThreadSafe() { FIsThreadSafe = true; }
};
IMPLEMENT_CLASS(TNativeAdapter)

// A class whose registered procedure makes no class adapter.
class TStranger : public TNUXComponent {
    DECLARE_CLASS(TStranger, TNUXComponent)
public:
    using TNUXComponent::TNUXComponent;
};
IMPLEMENT_CLASS(TStranger)

class TORVOAdaptersMapTest : public TWithStringCore {
protected:
    void SetUp() override
    {
        // Strict mapping is a setting shared by the whole class, so the old value is kept and put
        // back in TearDown.
        TWithStringCore::SetUp();
        // TNativeAdapter maps "Missing" on purpose.
        FStrict = TORVOMappedObjectAdapter::StrictMapping();
        TORVOMappedObjectAdapter::SetStrictMapping(false);
        // The units start before the registrations, which are made in the map they set up.
        StartUnits({&NUXObjectLinksUnit, &ORVOCoreServicesAdaptersClassesUnit});
        TORVOCoreAdaptersMap::Register<TNativeAdapter>(TNative::StaticClass());
        // Returns a plain property list, which is a valid interface but does not lead back to the
        // object. The map therefore reports the adapter as not identified.
        TORVOCoreAdaptersMap::Register(TStranger::StaticClass(), [](TObject*, TStreamOwnership) {
            return TComPtr<IUnknown>(static_cast<IORVOPropertyList*>(New<TORVOPropertyList>()));
        });
    }
    void TearDown() override
    {
        // The registrations must end here: SetUp makes the same ones for the next test, and a
        // duplicate raises.
        StopUnits();
        TORVOMappedObjectAdapter::SetStrictMapping(FStrict);
        TWithStringCore::TearDown();
    }
    bool FStrict = false;

    static TComPtr<IORVOPropertyList2> AdapterOf(TObject* AObject)
    {
        // GetAdapter hands back a reference through p, and TakeRef takes it over.
        void* p = nullptr;
        EXPECT_EQ(TORVOCoreAdaptersMap::GetAdapter(AObject, IORVOPropertyList2::IID, &p), S_OK);
        return TakeRef<IORVOPropertyList2>(p);
    }
};

TEST_F(TORVOAdaptersMapTest, MappedPropertiesByIdAndType)
{
    TOwned<TNative> native(New<TNative>(nullptr));
    auto adapter = AdapterOf(native.get());
    Integer i = 0;
    EXPECT_EQ(adapter->SetValueAsInt32(1, 7), S_OK);
    EXPECT_EQ(native->FCount, 7);
    // The text "12" is converted for the integer property, and the read as a string below converts
    // it back.
    EXPECT_EQ(adapter->SetValueAsObject(1, ORVOString(u"12").Get()), S_OK);
    EXPECT_EQ(adapter->GetValueAsInt32(1, &i), S_OK);
    EXPECT_EQ(i, 12);
    void* p = nullptr;
    ASSERT_EQ(adapter->GetValueAsObject(1, IORVOString::IID, &p), S_OK);
    EXPECT_EQ(IORVOStringToString(TakeRef<IORVOString>(p).Get()), u"12");

    EXPECT_EQ(adapter->SetValueAsObject(2, ORVOString(u"Title").Get()), S_OK);
    EXPECT_EQ(native->FCaption, u"Title");
    EXPECT_EQ(adapter->SetValueAsObject(2, adapter.Get()), E_INVALIDARG); // not a string
    // Nil is accepted for a string property and empties it.
    EXPECT_EQ(adapter->SetValueAsObject(2, nullptr), S_OK);
    EXPECT_EQ(native->FCaption, u"");

    // Starts with a value, so that the check for empty shows the failed read cleared it.
    Variant v = 1;
    EXPECT_EQ(adapter->GetValueAsVariant(4, &v), E_INVALIDARG); // "Missing" was never mapped
    EXPECT_TRUE(VarIsEmpty(v));
    EXPECT_EQ(adapter->GetValueAsObject(4, IORVOString::IID, &p), E_INVALIDARG);
    EXPECT_EQ(adapter->SetValueAsInt32(4, 1), E_INVALIDARG);
}

TEST_F(TORVOAdaptersMapTest, StrictMappingRaisesForAMissingName)
{
    TOwned<TNative> native(New<TNative>(nullptr));
    // Set before the adapter is requested, because the mapping happens in the adapter's
    // constructor.
    TORVOMappedObjectAdapter::SetStrictMapping(true);
    try {
        TComPtr<IUnknown> adapter = TORVOCoreAdaptersMap::GetAdapter(native.get(), soReference);
        // Reached when nothing was raised, which is the failure this test looks for.
        ADD_FAILURE() << "mapped a name TNative lacks";
    } catch (const EPropertyError& e) {
        EXPECT_EQ(e.Message(), u"The TNative.Missing was not found");
    }
}

TEST_F(TORVOAdaptersMapTest, ObjectPropertiesCrossAsAdapters)
{
    TOwned<TNative> native(New<TNative>(nullptr)), child(New<TNativeChild>(nullptr));
    auto adapter = AdapterOf(native.get());
    auto childAdapter = AdapterOf(child.get());
    void* p = nullptr;
    // An empty object property is reported as an error, not as a success with a nil result.
    EXPECT_EQ(adapter->GetValueAsObject(3, IORVOPropertyList::IID, &p), E_INVALIDARG); // nil child

    // The setter looks behind the adapter and stores the native object itself.
    EXPECT_EQ(adapter->SetValueAsObject(3, childAdapter.Get()), S_OK);
    EXPECT_EQ(native->FChild, child.get());
    ASSERT_EQ(adapter->GetValueAsObject(3, IORVOPropertyList2::IID, &p), S_OK);
    EXPECT_EQ(TakeRef<IORVOPropertyList2>(p).Get(), childAdapter.Get()); // the one attached

    // A string has no native object behind it, so it is refused and the old child stays.
    EXPECT_EQ(adapter->SetValueAsObject(3, ORVOString(u"x").Get()), E_UNEXPECTED);
    EXPECT_EQ(native->FChild, child.get());
    EXPECT_EQ(adapter->SetValueAsObject(3, nullptr), S_OK);
    EXPECT_EQ(native->FChild, nullptr);
}

TEST_F(TORVOAdaptersMapTest, OneAdapterPerLivingObject)
{
    TOwned<TNative> native(New<TNativeChild>(nullptr));
    auto first = AdapterOf(native.get());
    EXPECT_EQ(AdapterOf(native.get()).Get(), first.Get());
    // This drops the last reference, so the next request has to make a new adapter. The new one
    // could land at the same address, so the test checks the object behind it and does not compare
    // pointers.
    first.Reset();
    auto second = AdapterOf(native.get());
    ASSERT_TRUE(second);
    TComPtr<IObject> behind;
    ASSERT_TRUE(Supports(second.Get(), behind));
    EXPECT_EQ(behind->GetObject(), native.get());
}

TEST_F(TORVOAdaptersMapTest, UnknownAndUnidentifiedClasses)
{
    // There are two different failures: no registration fits the class, or one does but its result
    // cannot be tied to the object.
    TOwned<TNUXComponent> unknown(New<TNUXComponent>(nullptr));
    TOwned<TStranger> stranger(New<TStranger>(nullptr));
    EXPECT_EQ(ErrorOf<Exception>([&] { TORVOCoreAdaptersMap::GetAdapter(unknown.get(), soReference); }),
              u"Adapter for TNUXComponent was not found");
    EXPECT_EQ(ErrorOf<Exception>([&] { TORVOCoreAdaptersMap::GetAdapter(stranger.get(), soReference); }),
              u"Adapter for TStranger is not identified");
    EXPECT_EQ(ErrorOf<EListError>([] { TORVOCoreAdaptersMap::Register<TNativeAdapter>(TNative::StaticClass()); }),
              u"Duplicates not allowed");
    EXPECT_FALSE(TORVOCoreAdaptersMap::GetAdapter(nullptr, soReference));
    // Starts as a non-nil value to show that the failing call resets it.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(TORVOCoreAdaptersMap::GetAdapter(nullptr, IORVOObjectList::IID, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
}

TEST_F(TORVOAdaptersMapTest, GoneObjectsAndOtherThreads)
{
    // A bare pointer, since the test itself frees the object halfway through.
    auto* native = New<TNative>(nullptr);
    auto adapter = AdapterOf(native);
    Integer i = 0;
    HRESULT fromWorker = S_OK;
    // An adapter answers on other threads only after it is marked thread-safe. Joining at once
    // ends the worker before the result is read.
    std::thread([&] { fromWorker = adapter->GetValueAsInt32(1, &i); }).join();
    EXPECT_EQ(fromWorker, E_ACCESSDENIED);
    static_cast<TNativeAdapter*>(dynamic_cast<TORVOPropertyList*>(adapter.Get()))->SetThreadSafe();
    std::thread([&] { fromWorker = adapter->GetValueAsInt32(1, &i); }).join();
    EXPECT_EQ(fromWorker, S_OK);

    // The adapter outlives its object here. It must notice this and answer E_HANDLE, even for a
    // nil string that was accepted before.
    Free(native);
    EXPECT_EQ(adapter->GetValueAsInt32(1, &i), E_HANDLE);
    EXPECT_EQ(adapter->SetValueAsObject(2, nullptr), E_HANDLE);
    TComPtr<IObject> behind;
    ASSERT_TRUE(Supports(adapter.Get(), behind));
    EXPECT_EQ(behind->GetObject(), nullptr);
}

TEST_F(TORVOAdaptersMapTest, OwnedObjectsGoWithTheirAdapter)
{
    bool freed = false;
    auto* native = New<TNative>(nullptr);
    native->FFreed = &freed;
    // With soOwned the adapter frees the object on its last release, so the test must not free it
    // as well.
    TComPtr<IUnknown> adapter = TORVOCoreAdaptersMap::GetAdapter(native, soOwned);
    EXPECT_FALSE(freed);
    adapter.Reset();
    EXPECT_TRUE(freed);
}

TEST_F(TORVOAdaptersMapTest, ExtractObject)
{
    TOwned<TNative> native(New<TNative>(nullptr));
    auto adapter = AdapterOf(native.get());
    auto text = ORVOString(u"x");
    // Nil passes only where it is allowed. The string has no object behind it, the string list
    // class does not fit a TNative, and an ancestor such as TComponent does.
    struct {
        IUnknown* Interface;
        TClass Class;
        bool NilAllowed;
        HRESULT Result;
    } cases[] = {
        {nullptr, TObject::StaticClass(), true, S_OK},
        {nullptr, TObject::StaticClass(), false, E_INVALIDARG},
        {text.Get(), TObject::StaticClass(), true, E_INVALIDARG},
        {adapter.Get(), TNUXStringList::StaticClass(), true, E_INVALIDARG},
        {adapter.Get(), TComponent::StaticClass(), true, S_OK},
    };
    for (auto& c : cases) {
        // Both outputs start with values that no case expects, so each call has to set them.
        TObject* object = reinterpret_cast<TObject*>(1);
        HRESULT result = S_FALSE;
        EXPECT_EQ(ExtractObject(c.Interface, c.Class, object, c.NilAllowed, result), Succeeded(c.Result));
        EXPECT_EQ(result, c.Result);
        // An allowed nil succeeds and still gives a nil object.
        EXPECT_EQ(object, c.Result == S_OK && c.Interface ? native.get() : nullptr);
    }
    // The raising form names the wanted class in its message.
    EXPECT_EQ(ErrorOf<EInvalidCast>([&] { ExtractObjectOrRaise(text.Get(), TComponent::StaticClass()); }),
              u"TComponent");
    // The class would still fit, but the object is gone, so the code is E_HANDLE and not
    // E_INVALIDARG.
    native.reset();
    TObject* object = nullptr;
    HRESULT result = S_OK;
    EXPECT_FALSE(ExtractObject(adapter.Get(), TObject::StaticClass(), object, true, result));
    EXPECT_EQ(result, E_HANDLE);
}

TEST_F(TORVOAdaptersMapTest, StringListView)
{
    auto* native = New<TNUXStringList>();
    native->AddEx(u"one");
    void* p = nullptr;
    ASSERT_EQ(TORVOCoreAdaptersMap::GetAdapter(native, IORVOObjectList::IID, &p), S_OK);
    auto view = TakeRef<IORVOObjectList>(p);
    ASSERT_EQ(TORVOCoreAdaptersMap::GetAdapter(native, IORVOObjectList::IID, &p), S_OK);
    // A component keeps its one adapter, but a string list gets a new view for each request. The
    // first view is still held, so the two addresses can be compared.
    EXPECT_NE(TakeRef<IORVOObjectList>(p).Get(), view.Get()); // made anew each time

    void *a = nullptr, *b = nullptr;
    ASSERT_EQ(view->GetObject(0, IORVOString::IID, &a), S_OK);
    ASSERT_EQ(view->GetObject(0, IORVOString::IID, &b), S_OK);
    // Both strings are held at once, so different addresses prove that each read makes its own.
    auto sa = TakeRef<IORVOString>(a), sb = TakeRef<IORVOString>(b);
    EXPECT_NE(sa.Get(), sb.Get());
    EXPECT_EQ(IORVOStringToString(sb.Get()), u"one");

    EXPECT_EQ(view->Add(view.Get()), E_INVALIDARG);
    // Index 1 equals the count of one line, so inserting there appends. After that, index 2 equals
    // the count and is refused by SetObject and Delete.
    EXPECT_EQ(view->Insert(1, ORVOString(u"two").Get()), S_OK);
    EXPECT_EQ(view->SetObject(0, ORVOString(u"zero").Get()), S_OK);
    EXPECT_EQ(view->SetObject(2, ORVOString(u"x").Get()), E_INVALIDARG);
    EXPECT_EQ(view->Delete(2), E_INVALIDARG);
    EXPECT_EQ(native->Text(), u"zero\r\ntwo\r\n");

    // The result is a separate list that belongs to the caller.
    TOwned<TNUXStringList> copy(ObjectListToStringList(view.Get()));
    EXPECT_EQ(copy->Text(), u"zero\r\ntwo\r\n");
    // The view goes first, as it refers to the list without owning it.
    view.Reset();
    Free(native); // the view held a reference only
}

TEST_F(TORVOAdaptersMapTest, ObjectListsBecomeStringLists)
{
    TComPtr<IORVOObjectList> list(New<TORVOObjectListAdapter>());
    list->Add(ORVOString(u"a").Get());
    // Nil and an item that is not a string are skipped in the conversion, so four items become the
    // two lines a and b.
    list->Add(nullptr);
    list->Add(list.Get());
    list->Add(ORVOString(u"b").Get());
    TOwned<TNUXStringList> lines(ObjectListToStringList(list.Get()));
    EXPECT_EQ(lines->Text(), u"a\r\nb\r\n");
    list->Clear(); // it held itself
}

} // namespace
