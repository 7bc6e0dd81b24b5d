#pragma once
// System drags of the program's own data: file lists, the private
// "NUX.FileURIs" list, virtual files with contents, and the "NUX.CFG"
// settings block. A TNUXDropSource is data object and drop source of one
// drag; ordered providers render its formats, and the owner hears of the
// drag's course through INUXDropSourceOperation. Drags run in a thread of
// their own; the owner's begin and end run on the main thread, its drop
// decision does not. The program's drop targets write their settings back
// into the data object, and providers see them when they render.
#include <atomic>

#include "Common/Common.DropTargets.h"
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.Threading.h"
#include "platform/classes/Units.h"
#include "platform/ole/DragDrop.h"
#include "platform/vcl/VclTypes.h"

// Registers "NUX.FileURIs".
extern const TUnit NUXUIDragDropSourceUnit;

// "NUX.FileURIs": a file list in the CF_HDROP layout (0 before start-up).
extern Word CF_FILEURIS;

// Version 3 declares these identifiers with other slots (its DropSourceEnd takes the effect).
struct INUXDropSourceOperation : virtual IUnknown {
    DECLARE_INTERFACE(INUXDropSourceOperation, IUnknown, "{F8DF8282-CEEA-45A4-BD28-6036B3747D5F}")
    virtual void DropSourceBegin() = 0;
    // In the drag thread; clearing AAllowDrop cancels the drop.
    virtual void DropSourceDrop(bool& AAllowDrop) = 0;
    virtual void DropSourceEnd(TNUXDropSourceActions AActions, TShiftState AShiftState) = 0;
};

struct INUXDropSourceData : virtual IUnknown {
    DECLARE_INTERFACE(INUXDropSourceData, IUnknown, "{D7CD9F0E-5726-438B-B200-150D524FE842}")
    // Whether the data was made for these target settings; when not, it is
    // fetched again on its next use.
    virtual bool CheckTargetConfig(TNUXIniFile* ATargetConfig) = 0;
};

struct INUXDropSourceDataFiles : virtual INUXDropSourceData {
    DECLARE_INTERFACE(INUXDropSourceDataFiles, INUXDropSourceData, "{A39F822A-3659-4B6E-95BD-545DC3A68B8B}")
    virtual Integer GetCount() = 0;
    virtual UnicodeString GetFileName(Integer AIndex) = 0;
    // Owned by the data; never nil for a valid index.
    virtual TStream* GetFileStream(Integer AIndex) = 0;
};

struct INUXDropSourceDataProviderFiles : virtual IUnknown {
    DECLARE_INTERFACE(INUXDropSourceDataProviderFiles, IUnknown, "{7EA0E947-D689-432B-B82A-1626D7BA24B4}")
    virtual void GetFiles(TNUXIniFile* AConfig, TNUXStringList* AFiles) = 0;
};

struct INUXDropSourceDataProviderFileStreams : virtual IUnknown {
    DECLARE_INTERFACE(INUXDropSourceDataProviderFileStreams, IUnknown, "{76453619-F799-43D4-AA93-D106CD4BD563}")
    // A new stream the caller owns, or nil.
    virtual TStream* GetFileStream(Integer AIndex, const UnicodeString& AFileName) = 0;
};

class TNUXDropSourceData : public TNUXInterfacedObject, public virtual INUXDropSourceData {
    DECLARE_CLASS(TNUXDropSourceData, TNUXInterfacedObject)
public:
    TNUXDropSourceData();
    ~TNUXDropSourceData() override;

    bool CheckTargetConfig(TNUXIniFile* ATargetConfig) override;
    TNUXIniFile* Config() const { return FConfig; }

protected:
    void EnsureFetched();
    virtual void FetchData() = 0;

    TNUXIniFile* FConfig;
    bool FDataFetched = false;
};

class TNUXDropSourceDataFiles : public TNUXDropSourceData, public virtual INUXDropSourceDataFiles {
    DECLARE_CLASS(TNUXDropSourceDataFiles, TNUXDropSourceData)
public:
    TNUXDropSourceDataFiles();
    explicit TNUXDropSourceDataFiles(const UnicodeString& AFileName);
    explicit TNUXDropSourceDataFiles(TNUXStringList* AFiles);
    explicit TNUXDropSourceDataFiles(INUXDropSourceDataProviderFiles* AProvider);
    ~TNUXDropSourceDataFiles() override;

    Integer GetCount() override;
    UnicodeString GetFileName(Integer AIndex) override;
    TStream* GetFileStream(Integer AIndex) override;

    TNUXStringList* List() const { return FList; }
    INUXDropSourceDataProviderFiles* Provider() const { return FProvider.Get(); }

protected:
    void FetchData() override;
    // A new stream for the file, or nil (an empty one is used then).
    virtual TStream* CreateFileStream(Integer AIndex);

private:
    void FreeStreams();

    TNUXStringList* FList;
    TComPtr<INUXDropSourceDataProviderFiles> FProvider;
};

class TNUXDragDropDataProvider : public TObject {
    DECLARE_CLASS(TNUXDragDropDataProvider, TObject)
public:
    virtual FORMATETC GetFormat() = 0;
    virtual bool HasData() { return true; }
    // The request names the format and accepts all of its media.
    virtual bool IsSupported(const FORMATETC& AFormat);
    virtual bool Store(STGMEDIUM& AMedium, const FORMATETC& AFormat, TNUXIniFile* ATargetConfig) = 0;
};

class TNUXDragDropDataProviderConfig : public TNUXDragDropDataProvider {
    DECLARE_CLASS(TNUXDragDropDataProviderConfig, TNUXDragDropDataProvider)
public:
    // Empty, or a copy of the source.
    explicit TNUXDragDropDataProviderConfig(TNUXIniFile* ASource = nullptr);
    ~TNUXDragDropDataProviderConfig() override;

    FORMATETC GetFormat() override;
    bool Store(STGMEDIUM& AMedium, const FORMATETC& AFormat, TNUXIniFile* ATargetConfig) override;
    TNUXIniFile* Config() const { return FConfig; }

private:
    TNUXIniFile* FConfig;
};

class TNUXDragDropDataProviderFiles : public TNUXDragDropDataProvider {
    DECLARE_CLASS(TNUXDragDropDataProviderFiles, TNUXDragDropDataProvider)
public:
    explicit TNUXDragDropDataProviderFiles(INUXDropSourceDataFiles* AData) : FData(AData) {}

    FORMATETC GetFormat() override;
    bool Store(STGMEDIUM& AMedium, const FORMATETC& AFormat, TNUXIniFile* ATargetConfig) override;
    INUXDropSourceDataFiles* Data() const { return FData.Get(); }

protected:
    TComPtr<INUXDropSourceDataFiles> FData;
};

class TNUXDragDropDataProviderFileURIs : public TNUXDragDropDataProviderFiles {
    DECLARE_CLASS(TNUXDragDropDataProviderFileURIs, TNUXDragDropDataProviderFiles)
public:
    using TNUXDragDropDataProviderFiles::TNUXDragDropDataProviderFiles;
    FORMATETC GetFormat() override;
};

class TNUXDragDropDataProviderFileStreamDescriptor : public TNUXDragDropDataProviderFiles {
    DECLARE_CLASS(TNUXDragDropDataProviderFileStreamDescriptor, TNUXDragDropDataProviderFiles)
public:
    using TNUXDragDropDataProviderFiles::TNUXDragDropDataProviderFiles;
    FORMATETC GetFormat() override;
    bool Store(STGMEDIUM& AMedium, const FORMATETC& AFormat, TNUXIniFile* ATargetConfig) override;
};

class TNUXDragDropDataProviderFileStream : public TNUXDragDropDataProviderFiles {
    DECLARE_CLASS(TNUXDragDropDataProviderFileStream, TNUXDragDropDataProviderFiles)
public:
    TNUXDragDropDataProviderFileStream(INUXDropSourceDataFiles* AData, Integer AIndex)
        : TNUXDragDropDataProviderFiles(AData), FIndex(AIndex)
    {
    }

    FORMATETC GetFormat() override;
    bool IsSupported(const FORMATETC& AFormat) override;
    bool Store(STGMEDIUM& AMedium, const FORMATETC& AFormat, TNUXIniFile* ATargetConfig) override;
    Integer Index() const { return FIndex; }

private:
    Integer FIndex;
};

// The format enumerator of a drag.
class TNUXDropFormatEtcList : public TNUXInterfacedObject, public virtual IEnumFORMATETC {
    DECLARE_CLASS(TNUXDropFormatEtcList, TNUXInterfacedObject)
public:
    void Add(const FORMATETC& AFormat) { FList.Add(AFormat); }
    void Assign(TNUXDropFormatEtcList* ASource);
    const FORMATETC& GetFormat(Integer Index) const { return FList[Index]; }
    Integer GetFormatCount() const { return FList.Count(); }
    Integer Cursor() const { return FCursor; }

    HRESULT Next(ULONG ACount, FORMATETC* AFormats, ULONG* AFetched) override;
    HRESULT Skip(ULONG ACount) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumFORMATETC** AEnumerator) override;

private:
    TNUXList<FORMATETC> FList;
    Integer FCursor = 0;
};

// Stands for the owner of a drag, which may be freed while the drag runs:
// the weak link becomes nil then.
class TNUXDropSourceOwnerProxy : public TNUXInterfacedObject {
    DECLARE_CLASS(TNUXDropSourceOwnerProxy, TNUXInterfacedObject)
public:
    // The owner must support object links (components do).
    explicit TNUXDropSourceOwnerProxy(TObject* AOwner);
    ~TNUXDropSourceOwnerProxy() override;

    // Its own interfaces, else the owner's.
    HRESULT QueryInterface(const TGUID& iid, void** obj) override;
    TObject* Owner() const { return FOwner; }

private:
    TObject* FOwner = nullptr;
};

class TNUXDropSource : public TNUXUnknownObject, public TDragSourceObject {
    DECLARE_CLASS(TNUXDropSource, TNUXUnknownObject)
public:
    explicit TNUXDropSource(IUnknown* AOwner);
    ~TNUXDropSource() override;

    // The whole drag in the calling thread; true when it ended with an effect.
    bool Execute();
    // Hands the drag to a thread of its own, which frees this object.
    void ExecuteInThread();

    HRESULT QueryInterface(const TGUID& iid, void** obj) override;

    HRESULT GetData(FORMATETC* AFormat, STGMEDIUM* AMedium) override;
    HRESULT QueryGetData(FORMATETC* AFormat) override;
    HRESULT SetData(FORMATETC* AFormat, STGMEDIUM* AMedium, BOOL ARelease) override;
    HRESULT EnumFormatEtc(DWORD ADirection, IEnumFORMATETC** AEnumerator) override;

    HRESULT QueryContinueDrag(BOOL AEscapePressed, DWORD AKeyState) override;

    IUnknown* Owner() const { return FOwner.Get(); }
    TNUXDropSourceActions AllowedActions() const { return FAllowedActions; }
    void SetAllowedActions(TNUXDropSourceActions AValue) { FAllowedActions = AValue; }
    // Owned; the order decides which provider answers a request.
    TNUXObjectList<TNUXDragDropDataProvider>* DataProviders() { return &FDataProviders; }
    // The drop target's settings while the drag runs, else nil.
    TNUXIniFile* TargetConfig() const { return FTargetConfig; }

private:
    TComPtr<INUXDropSourceOperation> Operation();
    void AttachInput();
    void DetachInput();
    void NotifyBegin();
    void NotifyDrop(bool& AAllow);
    void NotifyEnd();

    TComPtr<IUnknown> FOwner;
    TNUXDropSourceActions FAllowedActions{dsaCopy, dsaLink};
    TNUXObjectList<TNUXDragDropDataProvider> FDataProviders;
    TNUXIniFile* FTargetConfig = nullptr;
    DWORD FDropResult = DROPEFFECT_NONE;
    TShiftState FShiftStateAtDrop;
    TDragInputAttachment FInput;
};

class TNUXDropSourceThread : public TNUXThread {
    DECLARE_CLASS(TNUXDropSourceThread, TNUXThread)
public:
    // Owns the drag source; frees itself when done.
    explicit TNUXDropSourceThread(TNUXDropSource* ADropSource);
    ~TNUXDropSourceThread() override;

protected:
    void Execute() override;

private:
    TNUXDropSource* FDropSource;
};

// Running drag loops of the process.
extern std::atomic<Integer> DropSourceActiveCount;
inline bool IsDropSourceActive() { return DropSourceActiveCount.load() > 0; }
