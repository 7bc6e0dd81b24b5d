/*
 * Lets this generation's file manager use the shared folder and shortcut expanders, and wraps the
 * core's file-info, property-list, stream and virtual-file objects in plain functions. An Expand
 * call wraps the caller's receiver in a TBridgedFilesReceiver and runs the shared expander with
 * it. What the expander finds arrives at AddToBridgedFileManager, which unwraps the receiver and
 * calls the adding proc given when the expander was made. That return path exists only while
 * ORVOFileManagerBridgeUnit is started. The object functions go through CallAs, which turns a
 * wrong kind of object or an exception into an HRESULT.
 */
#include "version3/Bridge/Bridge.FileManager.h"

#include "Media/ORVO.FileManager.Expanders.h"
#include "Media/ORVO.FileManager.FileURI.h"
#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.Formats.h"
#include "Media/ORVO.FileManager.h"

namespace v3 {

// Holds the shared module's class of the same name, told apart by the leading ::, so that the
// header needs no shared include.
struct TORVOFileManagerExpandAttributes::TNative {
    ::TORVOFileManagerExpandAttributes Values;
};

TORVOFileManagerExpandAttributes::TORVOFileManagerExpandAttributes() : FNative(std::make_unique<TNative>()) {}

// Must stand after TNative's definition, since unique_ptr deletes a complete type only.
TORVOFileManagerExpandAttributes::~TORVOFileManagerExpandAttributes() = default;

void TORVOFileManagerExpandAttributes::Add(const UnicodeString& AName, const Variant& AValue)
{
    FNative->Values.Add(AName, AValue);
}

void TORVOFileManagerExpandAttributes::Assign(const TORVOFileManagerExpandAttributes& AOther)
{
    FNative->Values.Assign(&AOther.FNative->Values);
}

bool TORVOFileManagerExpandAttributes::GetAsBool(const UnicodeString& AName, bool ADefault) const
{
    return FNative->Values.GetAsBool(AName, ADefault);
}

namespace {

// This generation's receiver as the shared module's, carrying what the
// adding proc needs to reach this generation's file manager.
class TBridgedFilesReceiver : public TInterfacedObjectEx,
                              public virtual ::IORVOFileManagerFilesReceiver,
                              public virtual ::IORVOFileManagerPathReceiver {
    DECLARE_CLASS(TBridgedFilesReceiver, TInterfacedObjectEx)
public:
    TBridgedFilesReceiver(v3::IORVOFileManagerFilesReceiver* AReceiver, TORVOFileManagerExpandAttributes* AAttributes,
                          const TFileManagerAddObjectProc& AAddObject)
        : FReceiver(AReceiver), FAttributes(AAttributes), FAddObject(AAddObject)
    {
        // FPathReceiver stays empty when AReceiver takes files only; QueryInterface below decides
        // by that.
        Supports(AReceiver, FPathReceiver);
    }

    // The path receiver only when this generation's receiver is one.
    HRESULT QueryInterface(const TGUID& iid, void** obj) override
    {
        // The class declares both interfaces, but ReceivePath uses FPathReceiver without a check.
        // Refusing the interface here keeps a caller that asks for it from reaching an empty
        // pointer.
        if (iid == ::IORVOFileManagerPathReceiver::IID && !FPathReceiver) {
            *obj = nullptr;
            return E_NOINTERFACE;
        }
        return inherited::QueryInterface(iid, obj);
    }

    void ReceiveFile(const UnicodeString& AFileName, IUnknown* AFileInfo, bool& ATerminated) override
    {
        FReceiver->Add(AFileName, AFileInfo, ATerminated);
    }

    void ReceivePath(const UnicodeString& APath, bool& ASkip, bool& ATerminated) override
    {
        FPathReceiver->Add(APath, ASkip, ATerminated);
    }

    void AddObject(const UnicodeString& AFileName, std::optional<Integer> AFileAttrs, bool& ATerminated)
    {
        // Passes on the caller's own receiver, not this wrapper, so a nested Expand wraps it
        // afresh instead of wrapping a wrapper.
        FAddObject(AFileName, AFileAttrs, ATerminated, FAttributes, FReceiver);
    }

private:
    // Borrowed from the running Expand call and not counted, like FAttributes.
    v3::IORVOFileManagerFilesReceiver* FReceiver;
    TComPtr<v3::IORVOFileManagerPathReceiver> FPathReceiver;
    TORVOFileManagerExpandAttributes* FAttributes;
    // Refers to the function stored in the expander that made this object, so it must not be used
    // after that expander is gone.
    const TFileManagerAddObjectProc& FAddObject;
};

class TBridgedObjectExpander : public TInterfacedObjectEx, public virtual IORVOFileManagerObjectExpander {
    DECLARE_CLASS(TBridgedObjectExpander, TInterfacedObjectEx)
public:
    TBridgedObjectExpander(::IORVOFileManagerObjectExpander* AExpander, TFileManagerAddObjectProc AAddObject)
        : FExpander(AExpander), FAddObject(std::move(AAddObject))
    {
    }

    bool Expand(const UnicodeString& AFileName, Integer AAttributes, bool& ATerminated,
                TORVOFileManagerExpandAttributes* AExpandAttributes, IORVOFileManagerFilesReceiver* AReceiver) override
    {
        // Without a receiver there is nobody to report to, so the object counts as not taken.
        if (!AReceiver)
            return false;
        TComPtr<::IORVOFileManagerFilesReceiver> receiver(
            static_cast<::IORVOFileManagerFilesReceiver*>(New<TBridgedFilesReceiver>(AReceiver, AExpandAttributes, FAddObject)));
        // The shared interface takes unsigned attributes, so -1 for a missing file travels as
        // 0xFFFFFFFF. Null attributes stay null, because Native() needs an object.
        return FExpander->Expand(AFileName, Cardinal(AAttributes), receiver.Get(),
                                 AExpandAttributes ? &AExpandAttributes->Native().Values : nullptr, ATerminated);
    }

private:
    TComPtr<::IORVOFileManagerObjectExpander> FExpander;
    TFileManagerAddObjectProc FAddObject;
};

// What the shared expanders found goes back to the file manager that asked
// them: this generation's, unwrapped from the receiver. A receiver of
// another kind is the default's.
void AddToBridgedFileManager(const UnicodeString& AFileName, std::optional<Cardinal> AFileAttrs,
                             ::IORVOFileManagerFilesReceiver* AReceiver,
                             ::TORVOFileManagerExpandAttributes* AAttributes, bool& ATerminated)
{
    // The adding proc is shared by every caller of the expanders, so the receiver's class tells
    // whose run this is.
    if (auto* bridged = dynamic_cast<TBridgedFilesReceiver*>(AReceiver)) {
        // The shared attributes as this generation's: a folder (the same
        // bit in both), missing, or 0.
        std::optional<Integer> attrs;
        // Only the kind of object survives. A folder that is also read-only gives the folder bit
        // alone, InvalidAttrs gives -1 and an ordinary file gives 0. With no attributes attrs
        // stays empty, which the file manager can tell from 0.
        if (AFileAttrs && ::TORVOFileManagerAttrsHelper::IsDirectory(*AFileAttrs))
            attrs = Integer(::TORVOFileManagerAttrsHelper::DirectoryAttr);
        else if (AFileAttrs)
            attrs = *AFileAttrs == ::TORVOFileManagerAttrsHelper::InvalidAttrs ? -1 : 0;
        bridged->AddObject(AFileName, attrs, ATerminated);
        return;
    }
    AddObjectToFileManager(AFileName, AFileAttrs, AReceiver, AAttributes, ATerminated);
}

// AFunc on AObject as I; E_NOINTERFACE when it is none.
template <class I, class F>
HRESULT CallAs(IUnknown* AObject, F&& AFunc)
{
    // Holds a reference for the length of the call, so AFunc may use the bare pointer it gets but
    // must not keep it.
    TComPtr<I> object;
    if (!AObject || !Supports(AObject, object))
        return E_NOINTERFACE;
    // The callers expect an HRESULT, so no exception from the object or from AFunc gets past this
    // point.
    try {
        return AFunc(object.Get());
    } catch (...) {
        return E_UNEXPECTED;
    }
}

} // namespace

IMPLEMENT_CLASS(TBridgedFilesReceiver, [](TClassBuilder<TBridgedFilesReceiver>& c) {
    c.Implements<::IORVOFileManagerFilesReceiver>();
    c.Implements<::IORVOFileManagerPathReceiver>();
})
IMPLEMENT_CLASS(TBridgedObjectExpander, [](TClassBuilder<TBridgedObjectExpander>& c) {
    c.Implements<IORVOFileManagerObjectExpander>();
})

TComPtr<IORVOFileManagerObjectExpander> FileManagerDirectoryExpander(TFileManagerAddObjectProc AAddObject)
{
    // Keeps the new expander alive until the bridged one below holds its own reference.
    TComPtr<::IORVOFileManagerObjectExpander> expander(
        static_cast<::IORVOFileManagerObjectExpander*>(New<TORVOFileManagerExpanderDirectory>()));
    return TComPtr<IORVOFileManagerObjectExpander>(
        static_cast<IORVOFileManagerObjectExpander*>(New<TBridgedObjectExpander>(expander.Get(), std::move(AAddObject))));
}

TComPtr<IORVOFileManagerObjectExpander> FileManagerShortcutExpander(TFileManagerAddObjectProc AAddObject)
{
    TComPtr<::IORVOFileManagerObjectExpander> expander(
        static_cast<::IORVOFileManagerObjectExpander*>(New<TORVOFileManagerExpanderShortcut>()));
    return TComPtr<IORVOFileManagerObjectExpander>(
        static_cast<IORVOFileManagerObjectExpander*>(New<TBridgedObjectExpander>(expander.Get(), std::move(AAddObject))));
}

HRESULT CoreFileInfoBeginUpdate(IUnknown* AInfo)
{
    return CallAs<::IORVOFileInfo>(AInfo, [](::IORVOFileInfo* AObject) {
        AObject->BeginUpdate();
        // BeginUpdate gives no result to pass on; S_OK says only that it ran without an exception.
        return S_OK;
    });
}

HRESULT CoreFileInfoEndUpdate(IUnknown* AInfo)
{
    return CallAs<::IORVOFileInfo>(AInfo, [](::IORVOFileInfo* AObject) {
        AObject->EndUpdate();
        return S_OK;
    });
}

HRESULT CoreFileInfoReset(IUnknown* AInfo)
{
    return CallAs<::IORVOFileInfo>(AInfo, [](::IORVOFileInfo* AObject) { return AObject->Reset(); });
}

HRESULT CoreFileInfoAssign(IUnknown* ATarget, IUnknown* ASource)
{
    // The source is checked first, so a wrong one leaves the target untouched.
    TComPtr<::IORVOFileInfo> source;
    if (!ASource || !Supports(ASource, source))
        return E_NOINTERFACE;
    return CallAs<::IORVOFileInfo>(ATarget, [&](::IORVOFileInfo* AObject) { return AObject->Assign(source.Get()); });
}

HRESULT CoreFileInfoClone(IUnknown* AInfo, TComPtr<IUnknown>& AClone)
{
    // Cleared before anything can fail, so the caller never sees an old object beside an error.
    AClone.Reset();
    return CallAs<::IORVOFileInfo>(AInfo, [&](::IORVOFileInfo* AObject) {
        ::IORVOFileInfo* clone = nullptr;
        const HRESULT result = AObject->Clone(&clone);
        TComPtr<::IORVOFileInfo> owned;
        // Clone hands over a reference; Attach takes it without adding another, so it is released
        // on every path.
        owned.Attach(clone);
        if (result == S_OK && owned)
            AClone = TComPtr<IUnknown>(owned.Get());
        // Success without an object becomes E_FAIL. So does a failure without one, whose own code
        // is lost: E_OUTOFMEMORY and a null clone answer E_FAIL.
        return owned ? result : E_FAIL;
    });
}

HRESULT CorePropertyListSetObject(IUnknown* AList, Integer AID, IUnknown* AValue)
{
    return CallAs<::IORVOPropertyList>(AList, [&](::IORVOPropertyList* AObject) {
        return AObject->SetValueAsObject(AID, AValue);
    });
}

UnicodeString CoreFileStreamFileName(IUnknown* AStream)
{
    UnicodeString name;
    // The HRESULT is dropped because the name carries the outcome: it stays empty for null,
    // another kind of object or an exception.
    CallAs<::IORVOFileStream>(AStream, [&](::IORVOFileStream* AObject) {
        ::IORVOString* raw = nullptr;
        const HRESULT result = AObject->GetFileName(&raw);
        TComPtr<::IORVOString> owned;
        owned.Attach(raw);
        name = ::IORVOStringToString(owned.Get());
        return result;
    });
    return name;
}

bool IsCoreVirtualFile(IUnknown* AObject)
{
    TComPtr<::IORVOVirtualFile> file;
    return AObject && Supports(AObject, file);
}

HRESULT CoreVirtualFileCreateStream(IUnknown* AFile, TComPtr<IUnknown>& AStream)
{
    AStream.Reset();
    return CallAs<::IORVOVirtualFile>(AFile, [&](::IORVOVirtualFile* AObject) {
        ::IORVOStream* stream = nullptr;
        const HRESULT result = AObject->OpenStream(&stream);
        TComPtr<::IORVOStream> owned;
        // The same ownership and result rules as in CoreFileInfoClone.
        owned.Attach(stream);
        if (result == S_OK && owned)
            AStream = TComPtr<IUnknown>(owned.Get());
        return owned ? result : E_FAIL;
    });
}

HRESULT CoreVirtualFileGetFileInfo(IUnknown* AFile, IUnknown* AInfo)
{
    TComPtr<::IORVOFileInfo> info;
    // AInfo is checked before the file, so the file is not asked to fill an object it cannot use.
    if (!AInfo || !Supports(AInfo, info))
        return E_NOINTERFACE;
    return CallAs<::IORVOVirtualFile>(AFile, [&](::IORVOVirtualFile* AObject) { return AObject->FillFileInfo(info.Get()); });
}

bool CoreVirtualFileIsExists(IUnknown* AFile)
{
    return CallAs<::IORVOVirtualFile>(AFile, [](::IORVOVirtualFile* AObject) {
               // S_FALSE stands for a file that is gone. Comparing with S_OK makes that, a wrong
               // object and an exception all answer false.
               return AObject->Exists() ? S_OK : S_FALSE;
           }) == S_OK;
}

HRESULT CoreVirtualFileSynchronize(IUnknown* AFile)
{
    // E_NOINTERFACE and E_UNEXPECTED are negative as well, so a negative answer alone does not
    // prove that the file changed.
    return CallAs<::IORVOVirtualFile>(AFile, [](::IORVOVirtualFile* AObject) { return AObject->Refresh(); });
}

UnicodeString FileManagerRelativeFileName(const UnicodeString& AFileName, const UnicodeString& ABasePath)
{
    return ::ExtractRelativeFileName(AFileName, ABasePath);
}

// The proc is one setting for the whole shared module, so this unit must start before the first
// Expand.
const TUnit ORVOFileManagerBridgeUnit = {
    "Bridge.FileManager",
    [] { SetORVOFileManagerAddObjectProc(AddToBridgedFileManager); },
    [] { SetORVOFileManagerAddObjectProc(nullptr); },
};

} // namespace v3
