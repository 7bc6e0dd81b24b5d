#pragma once
// The track record as the plug-in file-info object: property ids 1 to 44
// served from a TKUBCustomFileInfo it references or owns.
#include "Core/ORVO.Core.Services.Adapters.Classes.h"
#include "Media/KUB.FileInfo.h"
#include "Media/ORVO.FileManager.Types.h"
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

    // Ids 40 to 44: asked of the file manager once until the record changes.
    bool ReadStatistics();
    void ForgetStatistics() { FStatisticsChecked = false; }

private:
    TORVOFileStatistics FStatistics;
    bool FStatisticsChecked = false;
    bool FStatisticsPresents = false;
    Integer FFileIndex = 0;
};

class TQEMTag;

struct IORVOFileTag : virtual IORVOFileInfo {
    DECLARE_INTERFACE(IORVOFileTag, IORVOFileInfo, "{4F52564F-4669-6C65-5461-670000000000}")
};

// One tag of a file, by reference, on the main thread only. Id 101 is the
// tag kind (read-only), 102 whether the tag is deleted when saving.
class TORVOFileTagAdapter : public TORVOFileInfoAdapter, public virtual IORVOFileTag {
    DECLARE_CLASS(TORVOFileTagAdapter, TORVOFileInfoAdapter)
public:
    explicit TORVOFileTagAdapter(TQEMTag* ATag);
    // 0 unknown, 1 APE, 2 ID3v1, 3 ID3v2, 4 M4A, 5 Vorbis, 6 WMA.
    static Integer TagID(const TQEMTag* ATag);

protected:
    void DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult) override;
    void DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult) override;

private:
    TQEMTag* Tag() const;
};

// S_OK with the adapter's record assigned from ASource; E_INVALIDARG when
// AInfo is no adapter of this program.
HRESULT AssignFileInfo(IORVOFileInfo* AInfo, const TKUBCustomFileInfo* ASource);
// "%album%", "%artist%", "%title%" and "%filename%" of the record, each made
// a valid file name ("Unknown" for an empty value); the mask unchanged for
// other info objects.
UnicodeString FormatFileNameMask(const UnicodeString& AMask, IORVOFileInfo* AInfo);
// Milliseconds of a duration in seconds, rounded half to even and clamped
// to the 32-bit field (NaN gives 0).
Cardinal DurationSecondsToMilliseconds(Double ASeconds);
