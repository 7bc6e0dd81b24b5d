/*
 * Checks the adapters that carry streams and property lists across the plug-in interfaces in both
 * directions. File streams of this generation are wrapped as IORVOFileStream, plug-in streams are
 * turned back into native ones, and a set of property slots is put behind a property list object.
 * The core unit has to be started before an adapter is used, and the fixture does that and also
 * writes a ten-byte file whose digits equal their offsets. Results are mostly compared as HRESULT
 * codes, because exceptions must not cross these interfaces.
 */
#include "version3/Bridge/Bridge.Core.Adapters.h"

#include <gtest/gtest.h>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestFolder.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.FileUtils.h"

namespace v3 {
namespace {

class V3BridgeAdaptersTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&ORVOCoreUnit});
        // A local object, so the file is closed again when SetUp returns and the tests can open it
        // in their own modes.
        TNUXFileStream file(FFolder.Path("data.bin"), fmCreate);
        file.WriteBuffer("0123456789", 10);
    }
    void TearDown() override { StopUnits(); }

    UnicodeString FileName() const { return FFolder.Path("data.bin"); }

private:
    TTestFolder FFolder;
};

// Asks the object for the file stream interface. It uses EXPECT because the ASSERT macros work
// only in functions returning void.
TComPtr<::IORVOFileStream> FileStreamOf(const TComPtr<IUnknown>& AObject)
{
    TComPtr<::IORVOFileStream> stream;
    EXPECT_TRUE(Supports(AObject, stream));
    return stream;
}

TEST_F(V3BridgeAdaptersTest, FileStreamsOfThisGeneration)
{
    TComPtr<::IORVOFileStream> stream = FileStreamOf(CoreFileStreamAdapter(FileName(), fmOpenRead | fmShareDenyNone));
    EXPECT_EQ(stream->GetSize(), 10);
    // Zero-filled and one byte longer than the read, so the text is terminated.
    char bytes[4] = {};
    EXPECT_EQ(stream->Read(bytes, 3), 3);
    EXPECT_EQ(std::string(bytes), "012");
    Integer written = -1;
    EXPECT_EQ(stream->Write("x", 1, &written), E_NOTIMPL) << "opened for reading";
    EXPECT_EQ(stream->SetSize(0), E_NOTIMPL);
    Int64 offset = -1, size = -1;
    EXPECT_EQ(stream->GetClipRange(&offset, &size), E_FAIL) << "the whole file";
    ::IORVOString* raw = nullptr;
    ASSERT_EQ(stream->GetFileName(&raw), S_OK);
    TComPtr<::IORVOString> name;
    // GetFileName hands over a reference, and Attach takes it without adding another.
    name.Attach(raw);
    EXPECT_EQ(IORVOStringToString(name.Get()), FileName());

    TComPtr<::IORVOFileStream> window =
        FileStreamOf(CoreFileStreamAdapter(new TNUXClippedFileStream(FileName(), 4, 3), true));
    EXPECT_EQ(window->GetClipRange(&offset, &size), S_OK);
    EXPECT_EQ(offset, 4);
    EXPECT_EQ(size, 3);
    // Four bytes are asked for, but the window covers offsets 4 to 6 and ends after three.
    EXPECT_EQ(window->Read(bytes, 4), 3);
    EXPECT_EQ(std::string(bytes, 3), "456");

    TComPtr<::IORVOFileStream> writable = FileStreamOf(CoreFileStreamAdapter(FileName(), fmOpenReadWrite));
    // Origin 2 is the end of the file, so the position becomes 10, not the requested 0, and the
    // call reports failure. The pointer has moved all the same: the write appends, giving 10 + 2 =
    // 12 bytes.
    EXPECT_EQ(writable->Seek(0, 2), E_FAIL) << "the end is not offset 0";
    EXPECT_EQ(writable->Write("ab", 2, &written), S_OK);
    EXPECT_EQ(writable->GetSize(), 12);
}

TEST_F(V3BridgeAdaptersTest, AFileThatDidNotOpenIsRefused)
{
    try {
        CoreFileStreamAdapter(new TNUXFileStream(FileName() + u".missing", fmOpenRead), true);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Incorrect FileStream");
    }
    EXPECT_THROW(CoreFileStreamAdapter(FileName() + u".missing", fmOpenRead), Exception);
}

TEST_F(V3BridgeAdaptersTest, PlugInStreamsBecomeNativeStreams)
{
    // The adapter's temporary pointer ends with this statement, so the wrapper must hold its own
    // reference for the reads below.
    std::unique_ptr<TStream> native = CoreStreamWrapper(CoreFileStreamAdapter(FileName(), fmOpenRead).Get());
    ASSERT_TRUE(native);
    EXPECT_EQ(native->Size(), 10);
    native->SetPosition(8);
    char bytes[2];
    native->ReadBuffer(bytes, 2);
    EXPECT_EQ(std::string(bytes, 2), "89");
    EXPECT_FALSE(CoreStreamWrapper(nullptr));
    TMemoryStream memory;
    TComPtr<IUnknown> adapter = CoreStreamAdapter(&memory);
    // The bytes pass through the wrapper and the adapter into memory, which stays usable after the
    // temporary wrapper is gone.
    CoreStreamWrapper(adapter.Get())->WriteBuffer("abc", 3);
    EXPECT_EQ(memory.Size(), 3) << "the caller's stream";
}

// Slots that refuse calls while asked to, raise for id 13 and keep one
// integer.
class TTestSlots : public TORVOPropertyListSlots {
    DECLARE_CLASS(TTestSlots, TORVOPropertyListSlots)
public:
    // Gates the calls: returning false stops the call, and AResult is then what the caller
    // receives.
    bool CheckCall(HRESULT& AResult) override
    {
        AResult = Refuse ? E_ACCESSDENIED : S_OK;
        return !Refuse;
    }
    // For id 1 AResult is left as it came in, which the test sees as S_OK. Ids other than 1 and 13
    // are refused as invalid.
    void DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult) override
    {
        if (AID == 13)
            throw Exception(u"inside");
        if (AID == 1)
            AValue = Value;
        else
            AResult = E_INVALIDARG;
    }
    void DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT&) override
    {
        if (AID == 1)
            Value = AValue;
    }
    HRESULT DoReset() override
    {
        Value = 0;
        return S_OK;
    }

    bool Refuse = false;
    Integer Value = 0;
};
IMPLEMENT_CLASS(TTestSlots)

TEST_F(V3BridgeAdaptersTest, PropertyListSlotsBehindTheCoresFrame)
{
    TComPtr<TTestSlots> slots(New<TTestSlots>());
    TComPtr<IUnknown> object = CoreCustomPropertyListAdapter(slots.Get());
    TComPtr<::IORVOPropertyList> list;
    ASSERT_TRUE(Supports(object, list));

    EXPECT_EQ(list->SetValueAsInt32(1, 42), S_OK);
    Integer value = -1;
    EXPECT_EQ(list->GetValueAsInt32(1, &value), S_OK);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(list->GetValueAsInt32(2, &value), E_INVALIDARG);
    EXPECT_EQ(list->GetValueAsInt32(13, &value), E_UNEXPECTED) << "an exception inside";
    // The slots do not override the float getter, so the inherited answer comes back.
    Double real = 0;
    EXPECT_EQ(list->GetValueAsFloat(1, &real), E_NOTIMPL);
    void* out = nullptr;
    EXPECT_EQ(list->GetValueAsObject(5, IUnknown::IID, &out), E_INVALIDARG) << "no object";

    // Object 0 stays the frame's own.
    EXPECT_EQ(list->SetValueAsObject(0, object.Get()), S_OK);
    ASSERT_EQ(list->GetValueAsObject(0, ::IORVOPropertyList::IID, &out), S_OK);
    // The returned pointer carries a reference, which is given back at once.
    static_cast<::IORVOPropertyList*>(out)->_Release();
    EXPECT_EQ(list->SetValueAsObject(0, nullptr), S_OK);

    slots->Refuse = true;
    EXPECT_EQ(list->SetValueAsInt32(1, 7), E_ACCESSDENIED);
    EXPECT_EQ(list->GetValueAsInt32(1, &value), E_ACCESSDENIED);
    // The value was 42 from the earlier read, so the 0 shows that the output is cleared even for a
    // refused call.
    EXPECT_EQ(value, 0) << "cleared before the check";
    EXPECT_EQ(list->Reset(), E_ACCESSDENIED);
    slots->Refuse = false;
    EXPECT_EQ(slots->Value, 42) << "a refused call changes nothing";
    EXPECT_EQ(list->Reset(), S_OK);
    EXPECT_EQ(slots->Value, 0);

    TComPtr<IObject> native;
    ASSERT_TRUE(Supports(object, native));
    // Asking the frame for IObject leads to the slots object behind it.
    EXPECT_EQ(native->GetObject(), static_cast<TObject*>(slots.Get()));
    TComPtr<IORVOPropertyListSlots> back;
    EXPECT_TRUE(Supports(object, back)) << "the slots' own interfaces";
    EXPECT_EQ(CorePropertyListGetObject(slots.Get(), 1, IUnknown::IID, &out), E_INVALIDARG) << "no property list";
}

} // namespace
} // namespace v3
