/*
 * Covers the object model: metaclasses, creation by class name, construction hooks, interface
 * lookup, reference counting and interface properties, and then the order in which units start and
 * stop. The small classes at the top carry the cases: a chain of polygons whose interfaces are
 * spread over several class tables, and a series of interfaces whose IIDs differ in one byte. Live
 * objects are counted in static members, so a test that leaves one behind would upset later
 * checks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/classes/Units.h"

namespace {
class TShape : public TObject {
    DECLARE_CLASS(TShape, TObject)
public:
    virtual int Sides() const = 0;
};

class TSquare : public TShape {
    DECLARE_CLASS(TSquare, TShape)
public:
    static inline int Alive = 0;
    // Keeps the hooks' order as decimal digits: construction appends 1 and destruction 2, so one
    // full life reads 12.
    static inline int Log = 0;
    TSquare() { ++Alive; }
    ~TSquare() override { --Alive; }
    int Sides() const override { return 4; }
    void AfterConstruction() override { Log = Log * 10 + 1; }
    void BeforeDestruction() override { Log = Log * 10 + 2; }
};
} // namespace

IMPLEMENT_CLASS(TShape)
IMPLEMENT_CLASS(TSquare)

namespace {
// The virtual base gives all interfaces of one object a single IUnknown, so the counting of
// TInterfacedObject serves them without further overrides.
struct ICorners : virtual IUnknown {
    DECLARE_INTERFACE(ICorners, IUnknown, "{0B0D7C43-58E1-4A0F-9B7E-3C1D2E4F5A60}")
    virtual int Corners() = 0;
};

struct INamed : virtual IUnknown {
    DECLARE_INTERFACE(INamed, IUnknown, "{6F1E2D3C-4B5A-4968-8776-5A4B3C2D1E0F}")
    virtual UnicodeString Name() = 0;
};

struct IColored : virtual IUnknown {
    DECLARE_INTERFACE(IColored, IUnknown, "{A9B8C7D6-E5F4-4321-8765-4321ABCDEF01}")
};

class TPolygon : public TInterfacedObject, public ICorners {
    DECLARE_CLASS(TPolygon, TInterfacedObject)
public:
    static inline int Alive = 0;
    TPolygon() { ++Alive; }
    ~TPolygon() override { --Alive; }
    int Corners() override { return 5; }
};

class TNamedPolygon : public TPolygon, public INamed {
    DECLARE_CLASS(TNamedPolygon, TPolygon)
public:
    UnicodeString Name() override { return u"pentagon"; }
};

// Declares again an interface its ancestor declares.
class TNamedSquare : public TNamedPolygon {
    DECLARE_CLASS(TNamedSquare, TNamedPolygon)
public:
    int Corners() override { return 4; }
};

// IIDs that differ in their last byte only, as the program's own do.
template <int N>
struct ISeries : virtual IUnknown {
    using InterfaceParent = IUnknown;
    static constexpr const char16_t* InterfaceName() { return u"ISeries"; }
    static constexpr TGUID IID = [] {
        TGUID iid = TGUID::FromText("{4F52564F-0001-4A9E-8C3B-000000000000}");
        // Sets the last byte of the identifier, so ISeries<5> ends in 05. N must fit in a byte, or
        // two series could share an IID.
        iid.D4[7] = Byte(N);
        return iid;
    }();
};

class TSeries : public TInterfacedObject, public ISeries<1>, public ISeries<2>, public ISeries<3>, public ISeries<4> {
    DECLARE_CLASS(TSeries, TInterfacedObject)
};

class TLongerSeries : public TSeries, public ISeries<5>, public ISeries<6> {
    DECLARE_CLASS(TLongerSeries, TSeries)
};

class THolder : public TObject {
    DECLARE_CLASS(THolder, TObject)
public:
    TComPtr<ICorners> FShape;
};

// Hands itself out while it is being constructed.
class TEager : public TInterfacedObject {
    DECLARE_CLASS(TEager, TInterfacedObject)
public:
    // The pointer takes a reference and gives it back before the constructor ends. The count
    // returns to where it was, and that must not free an object New has yet to hand out.
    TEager() { TComPtr<IUnknown> self(this); }
};
} // namespace

// A class lists the interfaces it adds itself. Those of its ancestors are found through their own
// tables.
IMPLEMENT_CLASS(TPolygon, [](TClassBuilder<TPolygon>& c) { c.Implements<ICorners>(); })
IMPLEMENT_CLASS(TNamedPolygon, [](TClassBuilder<TNamedPolygon>& c) { c.Implements<INamed>(); })
IMPLEMENT_CLASS(TNamedSquare, [](TClassBuilder<TNamedSquare>& c) { c.Implements<ICorners>(); })
IMPLEMENT_CLASS(TEager)
IMPLEMENT_CLASS(TSeries, [](TClassBuilder<TSeries>& c) {
    // The order here is the order of Interfaces(), which the tests below index by position.
    c.Implements<ISeries<1>, ISeries<2>, ISeries<3>, ISeries<4>>();
})
IMPLEMENT_CLASS(TLongerSeries, [](TClassBuilder<TLongerSeries>& c) { c.Implements<ISeries<5>, ISeries<6>>(); })
// Its tables are first asked for by several threads at once.
class TRacedPolygon : public TNamedPolygon {
    DECLARE_CLASS(TRacedPolygon, TNamedPolygon)
};
IMPLEMENT_CLASS(TRacedPolygon)
IMPLEMENT_CLASS(THolder, [](TClassBuilder<THolder>& c) { c.Property(u"Shape", &THolder::FShape); })

TEST(ObjectTest, MetaclassKnowsNameParentAndAncestry)
{
    TClass cls = TSquare::StaticClass();
    EXPECT_EQ(cls->ClassName(), u"TSquare");
    EXPECT_EQ(cls->Parent, TShape::StaticClass());
    EXPECT_TRUE(cls->InheritsFrom(TObject::StaticClass()));
    EXPECT_FALSE(TShape::StaticClass()->InheritsFrom(cls));
    // An abstract class has no constructor to offer, and CreateObject raises EInvalidOperation for
    // it.
    EXPECT_EQ(TShape::StaticClass()->Construct, nullptr);
}

TEST(ObjectTest, CreationByNameRunsTheConstructionHooks)
{
    // Lookup by name needs the class registered. The registration outlives a test, so it is
    // withdrawn at the end.
    RegisterClass(TSquare::StaticClass());
    TSquare::Log = 0;
    TObject* obj = CreateObject(FindClass(u"TSquare"));
    EXPECT_EQ(obj->ClassName(), u"TSquare");
    EXPECT_EQ(dynamic_cast<TShape*>(obj)->Sides(), 4);
    FreeAndNil(obj);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(TSquare::Log, 12);
    EXPECT_EQ(TSquare::Alive, 0);
    Free(nullptr);
    // FindClass raises for an unknown name, whereas GetClass answers null.
    EXPECT_THROW(FindClass(u"TCircle"), EClassNotFound);
    EXPECT_THROW(CreateObject(TShape::StaticClass()), EInvalidOperation);
    UnRegisterClass(TSquare::StaticClass());
    EXPECT_EQ(GetClass(u"TSquare"), nullptr);
}

TEST(ObjectTest, QueryInterfaceWalksTheAncestorsTables)
{
    TComPtr<INamed> named(New<TNamedPolygon>());
    TComPtr<ICorners> corners;
    ASSERT_TRUE(Supports(named, corners)); // from TPolygon's table
    EXPECT_EQ(corners->Corners(), 5);
    // Starts out as something other than null, so the check below shows that a failed query clears
    // the result.
    void* raw = &raw;
    EXPECT_EQ(corners->QueryInterface(IColored::IID, &raw), E_NOINTERFACE);
    EXPECT_EQ(raw, nullptr);
    TComPtr<IUnknown> unknown;
    EXPECT_TRUE(Supports(corners, unknown)); // from TInterfacedObject's table
    EXPECT_TRUE(Supports(TNamedPolygon::StaticClass(), ICorners::IID));
    EXPECT_FALSE(Supports(TPolygon::StaticClass(), INamed::IID));
    EXPECT_EQ(TNamedPolygon::StaticClass()->Interfaces().size(), 1u);

    // The nearest class's entry answers; the others are still found.
    TClass square = TNamedSquare::StaticClass();
    // Entries are compared by address, because TPolygon's table holds an ICorners entry as well
    // and equal values would not tell which one answered.
    EXPECT_EQ(square->FindInterface(ICorners::IID), &square->Interfaces()[0]);
    EXPECT_EQ(square->FindInterface(INamed::IID), &TNamedPolygon::StaticClass()->Interfaces()[0]);
    EXPECT_NE(square->FindInterface(IUnknown::IID), nullptr);
    EXPECT_EQ(square->FindInterface(IColored::IID), nullptr);
}

TEST(ObjectTest, ThreadsAskingFirstForAClassTableEachFindItsInterfaces)
{
    // No other test should use this class, or its tables might already exist when the threads ask
    // for them.
    TClass raced = TRacedPolygon::StaticClass();
    std::atomic<bool> go{false};
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            // The threads wait here until all eight exist, so that their first lookups fall close
            // together.
            while (!go.load())
                std::this_thread::yield();
            // Adds 1 if both interfaces are found and the foreign one is not, so eight correct
            // threads make 8.
            found += raced->FindInterface(ICorners::IID) && raced->FindInterface(INamed::IID) &&
                     !raced->FindInterface(IColored::IID);
        });
    go = true;
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(found.load(), 8);
}

TEST(ObjectTest, InterfacesOfNearlyTheSameIIDAreEachFound)
{
    TClass longer = TLongerSeries::StaticClass();
    const TGUID own[] = {ISeries<5>::IID, ISeries<6>::IID};
    const TGUID inherited[] = {ISeries<1>::IID, ISeries<2>::IID, ISeries<3>::IID, ISeries<4>::IID};
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(longer->FindInterface(own[i]), &longer->Interfaces()[i]);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(longer->FindInterface(inherited[i]), &TSeries::StaticClass()->Interfaces()[i]);
        EXPECT_EQ(TSeries::StaticClass()->FindInterface(inherited[i]), &TSeries::StaticClass()->Interfaces()[i]);
    }
    // Lookup goes from a class to its ancestors, not to its descendants.
    EXPECT_EQ(TSeries::StaticClass()->FindInterface(ISeries<5>::IID), nullptr);
    // 7 and 0 lie just outside the series and differ from real entries in the last byte alone, so
    // a lookup comparing less than the whole IID would find something.
    EXPECT_EQ(longer->FindInterface(ISeries<7>::IID), nullptr);
    EXPECT_EQ(longer->FindInterface(ISeries<0>::IID), nullptr);
    // A class without interfaces of its own or inherited answers none.
    EXPECT_EQ(TSquare::StaticClass()->FindInterface(ISeries<1>::IID), nullptr);
    EXPECT_EQ(TSquare::StaticClass()->FindInterface(IUnknown::IID), nullptr);

    TComPtr<ISeries<6>> six(New<TLongerSeries>());
    TComPtr<ISeries<2>> two;
    EXPECT_TRUE(Supports(six, two));
}

TEST(ObjectTest, CountedObjectIsFreedOnTheLastRelease)
{
    auto* polygon = New<TNamedPolygon>();
    // New hands out an object nobody references yet. The two smart pointers below bring the count
    // to 2, and leaving the block returns it to zero, which frees the polygon.
    EXPECT_EQ(polygon->RefCount(), 0);
    {
        TComPtr<ICorners> a;
        ASSERT_TRUE(Supports(polygon, a));
        TComPtr<INamed> b(polygon);
        EXPECT_EQ(polygon->RefCount(), 2);
        EXPECT_EQ(b->Name(), u"pentagon");
        // Freeing it while it is referenced is refused.
        try {
            // With two references outstanding, Free raises and leaves the object alive, so the
            // pointers still release a valid object.
            Free(polygon);
            ADD_FAILURE();
        } catch (const EInvalidPointer& e) {
            EXPECT_EQ(e.Message(), u"Invalid Pointer");
        }
        EXPECT_EQ(TPolygon::Alive, 1);
    }
    EXPECT_EQ(TPolygon::Alive, 0);

    // A reference taken inside the constructor does not free the object.
    auto* eager = New<TEager>();
    EXPECT_EQ(eager->RefCount(), 0);
    // With the count at zero, an explicit Free is accepted.
    Free(eager);
}

TEST(ObjectTest, InterfacePropertiesTakeOnlyTheirInterface)
{
    const TTypeInfo* type = TypeInfo<TComPtr<ICorners>>();
    EXPECT_EQ(type->Kind, tkInterface);
    EXPECT_EQ(type->Name, u"ICorners");
    EXPECT_EQ(*type->Guid, ICorners::IID);
    EXPECT_EQ(type->IntfParent, TypeInfo<TComPtr<IUnknown>>());

    THolder holder;
    const TPropInfo* prop = GetPropInfo(&holder, u"Shape");
    TComPtr<IUnknown> polygon(static_cast<TInterfacedObject*>(New<TNamedPolygon>()));
    SetInterfaceProp(&holder, prop, polygon);
    EXPECT_EQ(holder.FShape->Corners(), 5);
    // One reference is held by the local variable and one by the property, so setting the property
    // leaves no extra one behind.
    EXPECT_EQ(static_cast<TInterfacedObject*>(dynamic_cast<TNamedPolygon*>(holder.FShape.Get()))->RefCount(), 2);
    TComPtr<IUnknown> eager(New<TEager>());
    // TEager lacks ICorners, so the assignment raises, and the next line shows that the property
    // still holds the polygon.
    EXPECT_THROW(SetInterfaceProp(&holder, prop, eager), EIntfCastError);
    EXPECT_EQ(GetVariantProp(&holder, prop).AsInterface(), polygon);
    // Both references must go before the check, since the holder itself lives until the end of the
    // test.
    holder.FShape.Reset();
    polygon.Reset();
    EXPECT_EQ(TPolygon::Alive, 0);
}

TEST(UnitsTest, ShutdownRunsInReverseOrder)
{
    // Static, so that the lambdas can use it without capturing. It keeps its text if the test runs
    // again in one process, hence the clear.
    static std::string log;
    log.clear();
    static const TUnit a{"A", [] { log += "+A"; }, [] { log += "-A"; }};
    static const TUnit b{"B", [] { log += "+B"; }, [] { log += "-B"; }};
    // The unit listed twice is started and stopped once.
    StartUnits({&a, &b, &a});
    StopUnits();
    EXPECT_EQ(log, "+A+B-B-A");
}
