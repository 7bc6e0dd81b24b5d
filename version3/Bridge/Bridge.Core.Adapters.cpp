/*
 * Puts this generation's streams, property lists and file infos behind the core's COM interfaces,
 * and gives core streams back as TStream. The property list and file info frames derive from the
 * core's own classes and pass the virtual Do calls on to a slots object, which holds the values.
 * The factory functions hand out IUnknown, so callers need none of the core's types. Results cross
 * the border as HRESULTs in the interface methods, while the factories for file streams and frames
 * throw on bad input.
 */
#include "version3/Bridge/Bridge.Core.Adapters.h"

#include "Core/ORVO.Core.Services.Adapters.h"
#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.FileUtils.h"

namespace v3 {

namespace {

// The core's file stream adapter over this generation's file streams, which
// may be windows on a part of a file.
class TORVOFileStreamAdapterEx : public ::TORVOFileStreamAdapter {
    DECLARE_CLASS(TORVOFileStreamAdapterEx, ::TORVOFileStreamAdapter)
public:
    TORVOFileStreamAdapterEx(TNUXFileStream* AStream, bool AReadOnly) : ::TORVOFileStreamAdapter(AStream, AReadOnly) {}

    HRESULT GetClipRange(Int64* AOffset, Int64* ASize) override
    {
        // Both pointers are tested before either is written. A stream that is no clipped one fails
        // with offset and size already set to 0.
        if (!AOffset || !ASize)
            return E_POINTER;
        *AOffset = 0;
        *ASize = 0;
        auto* clipped = dynamic_cast<TNUXClippedFileStream*>(FSource);
        if (!clipped)
            return E_FAIL;
        *AOffset = clipped->Offset();
        *ASize = clipped->GetSize();
        return S_OK;
    }

protected:
    bool IsStreamClassSupported(TClass AClass) override { return AClass->InheritsFrom(TNUXFileStream::StaticClass()); }
    // The cast is unchecked and relies on the constructor taking nothing but a TNUXFileStream.
    UnicodeString StreamFileName() override { return static_cast<TNUXFileStream*>(FSource)->FileName(); }
};

// Only a mode that creates or asks for write access may write.
bool IsReadOnlyMode(Word AMode) { return AMode != fmCreate && (AMode & 3) == fmOpenRead; }

// The core's property list whose slots are this generation's; the frame
// around them is the core's.
class TORVOCustomPropertyListAdapter : public ::TORVOPropertyList, public virtual IObject {
    DECLARE_CLASS(TORVOCustomPropertyListAdapter, ::TORVOPropertyList)
public:
    explicit TORVOCustomPropertyListAdapter(IORVOPropertyListSlots* ASlots) : FSlots(ASlots) {}

    // The frame answers first and the slots object is asked only for what the frame lacks. An
    // interface found that way belongs to the slots object, not to the frame.
    HRESULT QueryInterface(const TGUID& iid, void** obj) override
    {
        const HRESULT own = inherited::QueryInterface(iid, obj);
        return own == S_OK ? own : FSlots->QueryInterface(iid, obj);
    }
    // Gives the object behind the slots rather than this frame, or null when the slots are not
    // implemented by a TObject.
    TObject* GetObject() override { return dynamic_cast<TObject*>(FSlots.Get()); }

protected:
    bool CheckCall(HRESULT& AResult) override { return FSlots->CheckCall(AResult); }
    void DoBeginUpdate() override { FSlots->DoBeginUpdate(); }
    void DoEndUpdate() override { FSlots->DoEndUpdate(); }
    HRESULT DoReset() override { return FSlots->DoReset(); }
    void DoGetValueAsFloat(Integer AID, Double& AValue, HRESULT& AResult) override
    {
        FSlots->DoGetValueAsFloat(AID, AValue, AResult);
    }
    void DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult) override
    {
        FSlots->DoGetValueAsInt32(AID, AValue, AResult);
    }
    void DoGetValueAsInt64(Integer AID, Int64& AValue, HRESULT& AResult) override
    {
        FSlots->DoGetValueAsInt64(AID, AValue, AResult);
    }
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override
    {
        // ID 0 stays with the core's list and never reaches the slots. DoSetValueAsObject makes
        // the same split, and the two must agree or a value set under 0 could not be read back.
        return AID == 0 ? inherited::DoGetValueAsObject(AID) : FSlots->DoGetValueAsObject(AID);
    }
    void DoSetValueAsFloat(Integer AID, Double AValue, HRESULT& AResult) override
    {
        FSlots->DoSetValueAsFloat(AID, AValue, AResult);
    }
    void DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult) override
    {
        FSlots->DoSetValueAsInt32(AID, AValue, AResult);
    }
    void DoSetValueAsInt64(Integer AID, Int64 AValue, HRESULT& AResult) override
    {
        FSlots->DoSetValueAsInt64(AID, AValue, AResult);
    }
    void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) override
    {
        if (AID == 0)
            inherited::DoSetValueAsObject(AID, AValue, AResult);
        else
            FSlots->DoSetValueAsObject(AID, AValue, AResult);
    }

private:
    TComPtr<IORVOPropertyListSlots> FSlots;
};

// One frame serves both plain file infos and tags. It keeps the slots twice: the base's counted
// reference holds them alive, and FInfo gives the wider type without a cast.
class TORVOFileInfoFrame : public TORVOCustomPropertyListAdapter, public virtual ::IORVOFileTag {
    DECLARE_CLASS(TORVOFileInfoFrame, TORVOCustomPropertyListAdapter)
public:
    explicit TORVOFileInfoFrame(IORVOFileInfoSlots* ASlots) : TORVOCustomPropertyListAdapter(ASlots), FInfo(ASlots) {}

    // A tag only over a tag's slots.
    HRESULT QueryInterface(const TGUID& iid, void** obj) override
    {
        // The class itself implements IORVOFileTag, so the inherited lookup would grant it over
        // any slots. The slots are asked first, and the reference gained by asking is dropped on
        // return.
        TComPtr<IORVOFileTagSlots> tag;
        if (iid == ::IORVOFileTag::IID && !Supports(FInfo, tag)) {
            *obj = nullptr;
            return E_NOINTERFACE;
        }
        return inherited::QueryInterface(iid, obj);
    }

    HRESULT Assign(::IORVOFileInfo* ASource) override
    {
        // Callers of a COM method expect an HRESULT, so no C++ exception may leave it; Clone does
        // the same.
        try {
            return FInfo->DoAssign(ASource);
        } catch (...) {
            return E_UNEXPECTED;
        }
    }
    HRESULT Clone(::IORVOFileInfo** AInfo) override
    {
        if (!AInfo)
            return E_POINTER;
        *AInfo = nullptr;
        try {
            TComPtr<IUnknown> clone;
            // Any result but S_OK, S_FALSE included, is returned as it is, with *AInfo still null.
            const HRESULT result = FInfo->DoClone(clone);
            if (result != S_OK)
                return result;
            // QueryInterface adds the reference that the caller receives; the local one is
            // released on leaving the block.
            return clone->QueryInterface(::IORVOFileInfo::IID, reinterpret_cast<void**>(AInfo));
        } catch (...) {
            return E_UNEXPECTED;
        }
    }

private:
    IORVOFileInfoSlots* FInfo; // held by the frame's slots reference
};

} // namespace

IMPLEMENT_CLASS(TORVOFileStreamAdapterEx)
IMPLEMENT_CLASS(TORVOCustomPropertyListAdapter, [](TClassBuilder<TORVOCustomPropertyListAdapter>& c) {
    c.Implements<IObject>();
})
IMPLEMENT_CLASS(TORVOFileInfoFrame, [](TClassBuilder<TORVOFileInfoFrame>& c) {
    c.Implements<::IORVOFileInfo>();
    c.Implements<::IORVOFileTag>();
})
IMPLEMENT_CLASS(TORVOPropertyListSlots, [](TClassBuilder<TORVOPropertyListSlots>& c) {
    c.Implements<IORVOPropertyListSlots>();
})

bool TORVOPropertyListSlots::CheckCall(HRESULT& AResult)
{
    // The default lets every call through with S_OK; a derived class overrides it to refuse calls
    // and set the reason.
    AResult = S_OK;
    return true;
}

// Takes AStream over: one that is not open is freed here before the throw, so the caller must not
// free it again. The overload below relies on this, as it passes a new stream and keeps no pointer
// to it.
TComPtr<IUnknown> CoreFileStreamAdapter(TNUXFileStream* AStream, bool AReadOnly)
{
    if (!AStream || !AStream->IsOpened()) {
        Free(AStream);
        throw Exception(SIncorrectFileStream);
    }
    return TComPtr<IUnknown>(static_cast<::IORVOFileStream*>(New<TORVOFileStreamAdapterEx>(AStream, AReadOnly)));
}

TComPtr<IUnknown> CoreFileStreamAdapter(const UnicodeString& AFileName, Word AMode)
{
    // The stream and the read-only flag come from the same mode, so the adapter cannot claim write
    // access that the file was not opened with.
    return CoreFileStreamAdapter(new TNUXFileStream(AFileName, AMode), IsReadOnlyMode(AMode));
}

TComPtr<IUnknown> CoreStreamAdapter(TStream* AStream)
{
    // soReference leaves the stream with the caller, who must keep it alive as long as the adapter
    // is in use.
    return TComPtr<IUnknown>(static_cast<::IORVOStream*>(New<TORVOStreamAdapter>(AStream, soReference)));
}

void CoreRegisterMemoryStreamObject()
{
    // The factory captures nothing and builds a new, separate memory stream each time it is
    // called.
    CoreRegisterObject(::IORVOMemoryStream::IID, [] { return TComPtr<IUnknown>(static_cast<::IORVOMemoryStream*>(New<TORVOMemoryStreamAdapter>())); });
}

std::unique_ptr<TStream> CoreStreamWrapper(IUnknown* AStream)
{
    TComPtr<::IORVOStream> stream;
    // Null, or an object that is no core stream, gives a null result and no exception, so the
    // caller must test it.
    if (!AStream || !Supports(AStream, stream))
        return nullptr;
    return std::make_unique<TORVOStreamWrapper>(stream.Get());
}

TComPtr<IUnknown> CoreCustomPropertyListAdapter(IORVOPropertyListSlots* ASlots)
{
    // Refused here because the frame calls through its slots without testing them.
    // CoreFileInfoAdapter does the same.
    if (!ASlots)
        throw Exception(u"TORVOCustomPropertyListAdapter");
    return TComPtr<IUnknown>(static_cast<::IORVOPropertyList*>(New<TORVOCustomPropertyListAdapter>(ASlots)));
}

TComPtr<IUnknown> CoreFileInfoAdapter(IORVOFileInfoSlots* ASlots)
{
    if (!ASlots)
        throw Exception(u"TORVOFileInfoAdapter");
    return TComPtr<IUnknown>(static_cast<::IORVOPropertyList*>(New<TORVOFileInfoFrame>(ASlots)));
}

// Clears *AValue before anything else can fail, so on E_INVALIDARG the caller finds null there.
// IID picks the interface wanted from the stored object.
HRESULT CorePropertyListGetObject(IUnknown* AList, Integer AID, const TGUID& IID, void** AValue)
{
    if (!AValue)
        return E_POINTER;
    *AValue = nullptr;
    TComPtr<::IORVOPropertyList> list;
    if (!AList || !Supports(AList, list))
        return E_INVALIDARG;
    return list->GetValueAsObject(AID, IID, AValue);
}

} // namespace v3
