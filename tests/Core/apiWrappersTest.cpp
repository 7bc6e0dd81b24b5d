/*
 * Checks the wrappers that turn plug-in results into exceptions, texts and numbers. The first test
 * runs without a core, where creating an object throws and a service lookup fails. The other reads
 * and writes one property list whose ids answer differently, so a nil object, a number, a stored
 * text and a refusal all pass through the same calls.
 */
#include <gtest/gtest.h>

#include "tests/Core/ORVO.Core.Services.AdaptersTestSupport.h"
#include "tests/support/TestErrors.h"

namespace {

TEST(TORVOAPIWrappersTest, WithoutACoreNothingIsMade)
{
    // S_FALSE is 1, a success code, so it is returned and the message is not used.
    EXPECT_EQ(CheckResult(S_FALSE, u"%d"), S_FALSE);
    // E_FAIL is 0x80004005, which "%d" shows as a signed 32-bit number.
    EXPECT_EQ(ErrorOf<Exception>([] { CheckResult(E_FAIL, u"Failed: %d"); }), u"Failed: -2147467259");
    EXPECT_EQ(ErrorOf<Exception>([] { CoreCreateObject<IORVOString>(); }), u"Cannot create object (-2147418113)");
    // Starting from a non-null pointer shows that a failed lookup clears it.
    void* service = reinterpret_cast<void*>(1);
    EXPECT_FALSE(CoreGetService(IORVOString::IID, &service));
    EXPECT_EQ(service, nullptr);
}

class TORVOPropertyListWrappersTest : public TWithStringCore {};

// Id 1 holds a nil object, id 2 a number, id 3 takes texts.
class TFixedList : public TORVOPropertyList {
public:
    HRESULT GetValueAsObject(Integer AID, const TGUID& IID, void** AValue) override
    {
        if (AID != 1)
            return TORVOPropertyList::GetValueAsObject(AID, IID, AValue);
        *AValue = nullptr;
        return S_OK;
    }

    UnicodeString Stored;

protected:
    void DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult) override
    {
        if (AID == 2)
            AValue = 2.5;
        else
            AResult = E_NOTIMPL;
    }
    void DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult) override
    {
        if (AID == 3)
            Stored = AValue.AsString();
        else
            AResult = E_NOTIMPL;
    }
};

TEST_F(TORVOPropertyListWrappersTest, StringsAndFloats)
{
    auto* impl = New<TFixedList>();
    TComPtr<IORVOPropertyList> list(impl);
    UnicodeString text = u"x";
    EXPECT_TRUE(PropertyListGetString(list.Get(), 1, text));
    // A nil object counts as an empty text that was found, so the old "x" is overwritten.
    EXPECT_EQ(text, u"");
    EXPECT_TRUE(PropertyListGetString(list.Get(), 2, text));
    EXPECT_EQ(text, u"2.5");
    EXPECT_FALSE(PropertyListGetString(list.Get(), 4, text));
    EXPECT_EQ(PropertyListGetFloat(list.Get(), 2, 0), 2.5);
    // Id 4 is refused by the list, so the caller's default comes back.
    EXPECT_EQ(PropertyListGetFloat(list.Get(), 4, -1), -1);

    PropertyListSetString(list.Get(), 3, u"stored");
    EXPECT_EQ(impl->Stored, u"stored");
    EXPECT_EQ(ErrorOf<Exception>([&] { PropertyListSetString(list.Get(), 4, u"no"); }), u"-2147467263");
}

} // namespace
