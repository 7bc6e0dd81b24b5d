#include <gtest/gtest.h>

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

TEST(ObjectTest, MetaclassKnowsNameParentAndAncestry)
{
    TClass cls = TSquare::StaticClass();
    EXPECT_EQ(cls->ClassName(), u"TSquare");
    EXPECT_EQ(cls->Parent, TShape::StaticClass());
    EXPECT_TRUE(cls->InheritsFrom(TObject::StaticClass()));
    EXPECT_FALSE(TShape::StaticClass()->InheritsFrom(cls));
    EXPECT_EQ(TShape::StaticClass()->Construct, nullptr);
}

TEST(ObjectTest, CreationByNameRunsTheConstructionHooks)
{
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
    EXPECT_THROW(FindClass(u"TCircle"), EClassNotFound);
    EXPECT_THROW(CreateObject(TShape::StaticClass()), EInvalidOperation);
    UnRegisterClass(TSquare::StaticClass());
    EXPECT_EQ(GetClass(u"TSquare"), nullptr);
}

TEST(UnitsTest, ShutdownRunsInReverseOrder)
{
    static std::string log;
    log.clear();
    static const TUnit a{"A", [] { log += "+A"; }, [] { log += "-A"; }};
    static const TUnit b{"B", [] { log += "+B"; }, [] { log += "-B"; }};
    StartUnits({&a, &b, &a});
    StopUnits();
    EXPECT_EQ(log, "+A+B-B-A");
}
