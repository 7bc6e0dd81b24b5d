#pragma once
// The track record as the plug-in file-info object: property ids 1 to 44
// served from a TKUBCustomFileInfo it references or owns.
#include "Core/ORVO.Core.Services.Adapters.Classes.h"
#include "Media/KUB.FileInfo.h"
#include "platform/classes/Units.h"

// Start-up lets the core make new, empty file-info objects.
extern const TUnit ORVOFileManagerServicesAdaptersUnit;

struct IORVOFileInfo : virtual IORVOPropertyList {
    DECLARE_INTERFACE(IORVOFileInfo, IORVOPropertyList, "{4F52564F-4669-6C65-496E-666F00000000}")
    virtual HRESULT Assign(IORVOFileInfo* ASource) = 0;
    virtual HRESULT Clone(IORVOFileInfo** AInfo) = 0;
};

struct IORVOFileInfoAdapter : virtual IUnknown {
    DECLARE_INTERFACE(IORVOFileInfoAdapter, IUnknown, "{4B554246-696C-6549-6E66-6F4164617074}")
    virtual TKUBCustomFileInfo* GetData() = 0;
    virtual Integer GetFileIndex() = 0;
};

// Thread-safe: the file manager fills it on worker threads, each adapter in
// one thread at a time. Ids without a rule answer E_INVALIDARG.
class TORVOFileInfoAdapter : public TORVOCustomObjectAdapter,
                             public virtual IORVOFileInfo,
                             public virtual IORVOFileInfoAdapter,
                             public virtual IKUBFileInfo {
    DECLARE_CLASS(TORVOFileInfoAdapter, TORVOCustomObjectAdapter)
public:
    // Owns a new, empty TKUBFileInfo.
    TORVOFileInfoAdapter();
    TORVOFileInfoAdapter(TKUBCustomFileInfo* AData, Integer AFileIndex, TStreamOwnership AOwnership);
    ~TORVOFileInfoAdapter() override;

    // Interface calls reach the object through IObject's GetObject, the
    // record through this one.
    TObject* GetObject() override { return FObjectRef; }
    TKUBCustomFileInfo* GetData() override { return static_cast<TKUBCustomFileInfo*>(FObjectRef); }
    Integer GetFileIndex() override { return FFileIndex; }
    HRESULT Assign(IORVOFileInfo* ASource) override;
    HRESULT Clone(IORVOFileInfo** AInfo) override;

protected:
    // A plain reference: records take no part in object links, and the
    // creator of a referencing adapter outlives its use.
    void BindObject(TObject* AObject) override { FObjectRef = AObject; }
    void DoBeginUpdate() override { GetData()->BeginUpdate(); }
    void DoEndUpdate() override { GetData()->EndUpdate(); }
    HRESULT DoReset() override;
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override;
    void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) override;
    void DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult) override;
    void DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult) override;

private:
    Integer FFileIndex = 0;
};

// S_OK with the adapter's record assigned from ASource; E_INVALIDARG when
// AInfo is no adapter of this program.
HRESULT AssignFileInfo(IORVOFileInfo* AInfo, const TKUBCustomFileInfo* ASource);
// "%album%", "%artist%", "%title%" and "%filename%" of the record, "Unknown"
// for an empty value; the mask unchanged for other info objects.
UnicodeString FormatFileNameMask(const UnicodeString& AMask, IORVOFileInfo* AInfo);
// Milliseconds of a duration in seconds, rounded half to even and clamped
// to the 32-bit field (NaN gives 0).
Cardinal DurationSecondsToMilliseconds(Double ASeconds);
