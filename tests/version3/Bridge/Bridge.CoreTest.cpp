/*
 * Checks the core's object factories, service registration and folder lookup. The fixture starts
 * the core unit before a test and stops it afterwards. Objects are created by identifier through
 * registered factories and handed out as referenced interface pointers, which the caller releases.
 */
#include "version3/Bridge/Bridge.Core.h"

#include <gtest/gtest.h>

#include "platform/classes/Object.h"

namespace v3 {
namespace {

class TPlainObject : public TInterfacedObject {
    DECLARE_CLASS(TPlainObject, TInterfacedObject)
};
IMPLEMENT_CLASS(TPlainObject)

// Not registered, as the core answers it.
constexpr HRESULT EHandle = HRESULT(0x80070006);
constexpr TGUID TestObjectIID = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

class V3BridgeCoreTest : public testing::Test {
protected:
    void SetUp() override { StartUnits({&ORVOCoreUnit}); }
    void TearDown() override { StopUnits(); }
};

TEST_F(V3BridgeCoreTest, ObjectsAndServicesCrossAsUnknowns)
{
    void* object = nullptr;
    EXPECT_EQ(CoreCreateObject(TestObjectIID, &object), E_NOINTERFACE);
    // Registering a factory is not enough: the plain object does not implement TestObjectIID, so
    // creation still fails.
    CoreRegisterObject(TestObjectIID, [] { return TComPtr<IUnknown>(New<TPlainObject>()); });
    // The factory's object must answer the identifier itself.
    EXPECT_EQ(CoreCreateObject(TestObjectIID, &object), E_NOINTERFACE);
    EXPECT_EQ(CoreCreateObject(IUnknown::IID, &object), E_NOINTERFACE);
    CoreRegisterObject(IUnknown::IID, [] { return TComPtr<IUnknown>(New<TPlainObject>()); });
    ASSERT_EQ(CoreCreateObject(IUnknown::IID, &object), S_OK);
    static_cast<IUnknown*>(object)->_Release();

    TComPtr<IUnknown> service(New<TPlainObject>());
    EXPECT_EQ(CoreRegisterService(service.Get()), S_OK);
    EXPECT_EQ(CoreUnregisterService(service.Get()), S_OK);
    // A second removal finds nothing registered and reports the invalid handle code.
    EXPECT_EQ(CoreUnregisterService(service.Get()), EHandle);
}

TEST_F(V3BridgeCoreTest, GetPathAnswersTheInstalledFolders)
{
    // The fixture has already started the unit, so it is stopped while the folder function is
    // installed and then started again.
    StopUnits();
    // The kind becomes one digit, so kind 3 gives "/folder/3/". This works for 0 to 9.
    CoreInstallGeneration(nullptr, [](Integer AKind) { return UnicodeString(u"/folder/") + char16_t(u'0' + AKind) + u"/"; });
    StartUnits({&ORVOCoreUnit});
    UnicodeString folder;
    EXPECT_EQ(CoreGetFolder(3, folder), S_OK);
    EXPECT_EQ(folder, u"/folder/3/");
    EXPECT_EQ(CoreDispatcher(), nullptr) << "none installed";
}

} // namespace
} // namespace v3
