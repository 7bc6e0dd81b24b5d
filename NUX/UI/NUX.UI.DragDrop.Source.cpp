#include "NUX/UI/NUX.UI.DragDrop.Source.h"

#include <algorithm>
#include <cstring>

#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Utils.Clipboard.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "platform/vcl/Controls.h"
#include "platform/win/Input.h"
#include "platform/win/Windows.h"

IMPLEMENT_CLASS(TNUXDropSourceData, [](TClassBuilder<TNUXDropSourceData>& c) { c.Implements<INUXDropSourceData>(); })
IMPLEMENT_CLASS(TNUXDropSourceDataFiles, [](TClassBuilder<TNUXDropSourceDataFiles>& c) {
    c.Implements<INUXDropSourceData>();
    c.Implements<INUXDropSourceDataFiles>();
})
IMPLEMENT_CLASS(TNUXDragDropDataProvider)
IMPLEMENT_CLASS(TNUXDragDropDataProviderConfig)
IMPLEMENT_CLASS(TNUXDragDropDataProviderFiles)
IMPLEMENT_CLASS(TNUXDragDropDataProviderFileURIs)
IMPLEMENT_CLASS(TNUXDragDropDataProviderFileStreamDescriptor)
IMPLEMENT_CLASS(TNUXDragDropDataProviderFileStream)
IMPLEMENT_CLASS(TNUXDropFormatEtcList, [](TClassBuilder<TNUXDropFormatEtcList>& c) { c.Implements<IEnumFORMATETC>(); })
IMPLEMENT_CLASS(TNUXDropSourceOwnerProxy)
IMPLEMENT_CLASS(TNUXDropSource, [](TClassBuilder<TNUXDropSource>& c) {
    c.Implements<IDataObject>();
    c.Implements<IDropSource>();
})
IMPLEMENT_CLASS(TNUXDropSourceThread)

Word CF_FILEURIS = 0;
std::atomic<Integer> DropSourceActiveCount{0};

namespace {
void InitializeDragDropSource() { CF_FILEURIS = Word(RegisterClipboardFormat(u"NUX.FileURIs")); }

Word RegisteredFormat(const char16_t* AName)
{
    return Word(RegisterClipboardFormat(AName));
}

FORMATETC StreamFormatEtc(Word AFormat, LONG AIndex)
{
    FORMATETC result = MakeFormatEtc(AFormat);
    result.lindex = AIndex;
    result.tymed = TYMED_ISTREAM;
    return result;
}

// Layout of one entry of a Unicode file group descriptor.
constexpr size_t DescriptorSize = 592;
constexpr size_t DescriptorSizeHigh = 64;
constexpr size_t DescriptorName = 72;
constexpr size_t DescriptorNameChars = 259;

void PutU32(Byte* AAt, Cardinal AValue) { std::memcpy(AAt, &AValue, 4); }
} // namespace

const TUnit NUXUIDragDropSourceUnit{"NUX.UI.DragDrop.Source", &InitializeDragDropSource, nullptr};

// --- Data --------------------------------------------------------------------------

TNUXDropSourceData::TNUXDropSourceData() : FConfig(New<TNUXIniFile>()) {}

TNUXDropSourceData::~TNUXDropSourceData() { Free(FConfig); }

bool TNUXDropSourceData::CheckTargetConfig(TNUXIniFile* ATargetConfig)
{
    const bool equal = ATargetConfig ? FConfig->Equals(ATargetConfig) : FConfig->SectionCount() == 0;
    if (!equal) {
        FConfig->Assign(ATargetConfig);
        FDataFetched = false;
    }
    return equal;
}

void TNUXDropSourceData::EnsureFetched()
{
    if (FDataFetched)
        return;
    FDataFetched = true;
    FetchData();
}

TNUXDropSourceDataFiles::TNUXDropSourceDataFiles() : FList(New<TNUXStringList>()) {}

TNUXDropSourceDataFiles::TNUXDropSourceDataFiles(const UnicodeString& AFileName) : TNUXDropSourceDataFiles()
{
    FList->Add(AFileName);
}

TNUXDropSourceDataFiles::TNUXDropSourceDataFiles(TNUXStringList* AFiles) : TNUXDropSourceDataFiles()
{
    for (Integer i = 0; AFiles && i < AFiles->Count(); ++i)
        FList->Add(AFiles->Strings(i));
}

TNUXDropSourceDataFiles::TNUXDropSourceDataFiles(INUXDropSourceDataProviderFiles* AProvider)
    : TNUXDropSourceDataFiles()
{
    FProvider = AProvider;
}

TNUXDropSourceDataFiles::~TNUXDropSourceDataFiles()
{
    FreeStreams();
    Free(FList);
}

void TNUXDropSourceDataFiles::FreeStreams()
{
    for (Integer i = 0; i < FList->Count(); ++i) {
        Free(FList->Objects(i));
        FList->SetObject(i, nullptr);
    }
}

void TNUXDropSourceDataFiles::FetchData()
{
    FreeStreams();
    if (FProvider) {
        FList->Clear();
        FProvider->GetFiles(FConfig, FList);
    }
}

Integer TNUXDropSourceDataFiles::GetCount()
{
    EnsureFetched();
    return FList->Count();
}

UnicodeString TNUXDropSourceDataFiles::GetFileName(Integer AIndex)
{
    EnsureFetched();
    return FList->Strings(AIndex);
}

TStream* TNUXDropSourceDataFiles::GetFileStream(Integer AIndex)
{
    EnsureFetched();
    if (!FList->IsValid(AIndex))
        return nullptr;
    auto* stream = static_cast<TStream*>(FList->Objects(AIndex));
    if (!stream) {
        stream = CreateFileStream(AIndex);
        if (!stream)
            stream = New<TMemoryStream>();
        FList->SetObject(AIndex, stream);
    }
    return stream;
}

TStream* TNUXDropSourceDataFiles::CreateFileStream(Integer AIndex)
{
    TComPtr<INUXDropSourceDataProviderFileStreams> streams;
    if (FProvider && Supports(FProvider.Get(), streams))
        return streams->GetFileStream(AIndex, FList->Strings(AIndex));
    return nullptr;
}

// --- Providers ---------------------------------------------------------------------

bool TNUXDragDropDataProvider::IsSupported(const FORMATETC& AFormat)
{
    const FORMATETC own = GetFormat();
    return AFormat.cfFormat == own.cfFormat && (AFormat.tymed & own.tymed) == own.tymed;
}

TNUXDragDropDataProviderConfig::TNUXDragDropDataProviderConfig(TNUXIniFile* ASource) : FConfig(New<TNUXIniFile>())
{
    if (ASource)
        FConfig->Assign(ASource);
}

TNUXDragDropDataProviderConfig::~TNUXDragDropDataProviderConfig() { Free(FConfig); }

FORMATETC TNUXDragDropDataProviderConfig::GetFormat() { return MakeFormatEtc(CF_CONFIG); }

bool TNUXDragDropDataProviderConfig::Store(STGMEDIUM& AMedium, const FORMATETC&, TNUXIniFile*)
{
    AMedium.tymed = TYMED_HGLOBAL;
    AMedium.hGlobal = SaveConfigToHGlobal(FConfig);
    return AMedium.hGlobal != 0;
}

FORMATETC TNUXDragDropDataProviderFiles::GetFormat() { return MakeFormatEtc(CF_HDROP); }

bool TNUXDragDropDataProviderFiles::Store(STGMEDIUM& AMedium, const FORMATETC&, TNUXIniFile* ATargetConfig)
{
    FData->CheckTargetConfig(ATargetConfig);
    TNUXStringList files;
    for (Integer i = 0, n = FData->GetCount(); i < n; ++i)
        files.Add(FData->GetFileName(i));
    AMedium.tymed = TYMED_HGLOBAL;
    AMedium.hGlobal = MakeHDROP(&files);
    return AMedium.hGlobal != 0;
}

FORMATETC TNUXDragDropDataProviderFileURIs::GetFormat() { return MakeFormatEtc(CF_FILEURIS); }

FORMATETC TNUXDragDropDataProviderFileStreamDescriptor::GetFormat()
{
    return MakeFormatEtc(RegisteredFormat(CFSTR_FILEDESCRIPTORW));
}

bool TNUXDragDropDataProviderFileStreamDescriptor::Store(STGMEDIUM& AMedium, const FORMATETC&,
                                                         TNUXIniFile* ATargetConfig)
{
    FData->CheckTargetConfig(ATargetConfig);
    const Integer count = FData->GetCount();
    TBytes block(4 + DescriptorSize * size_t(count), 0);
    PutU32(block.data(), Cardinal(count));
    for (Integer i = 0; i < count; ++i) {
        Byte* entry = block.data() + 4 + DescriptorSize * size_t(i);
        PutU32(entry, FD_FILESIZE | FD_PROGRESSUI);
        const UInt64 size = UInt64(FData->GetFileStream(i)->Size());
        PutU32(entry + DescriptorSizeHigh, Cardinal(size >> 32));
        PutU32(entry + DescriptorSizeHigh + 4, Cardinal(size));
        const UnicodeString name = WideExtractFileName(FData->GetFileName(i));
        std::memcpy(entry + DescriptorName, name.data(), 2 * std::min(name.size(), DescriptorNameChars));
    }
    AMedium.tymed = TYMED_HGLOBAL;
    AMedium.hGlobal = GlobalAllocFromData(block.data(), block.size());
    return AMedium.hGlobal != 0;
}

FORMATETC TNUXDragDropDataProviderFileStream::GetFormat()
{
    return StreamFormatEtc(RegisteredFormat(CFSTR_FILECONTENTS), FIndex);
}

bool TNUXDragDropDataProviderFileStream::IsSupported(const FORMATETC& AFormat)
{
    return TNUXDragDropDataProviderFiles::IsSupported(AFormat) && (AFormat.tymed & TYMED_ISTREAM) &&
           AFormat.lindex == FIndex;
}

bool TNUXDragDropDataProviderFileStream::Store(STGMEDIUM& AMedium, const FORMATETC& AFormat, TNUXIniFile*)
{
    if (!(AFormat.tymed & TYMED_ISTREAM) || FIndex < 0 || FIndex >= FData->GetCount())
        return false;
    TStream* stream = FData->GetFileStream(FIndex);
    // Every request reads the file from its start.
    stream->SetPosition(0);
    TComPtr<IStream> adapter(New<TStreamAdapter>(stream, soReference));
    AMedium.tymed = TYMED_ISTREAM;
    AMedium.pstm = adapter.Detach();
    return true;
}

// --- Format enumerator -------------------------------------------------------------

void TNUXDropFormatEtcList::Assign(TNUXDropFormatEtcList* ASource)
{
    FList.Clear();
    FList.AddRange(ASource->FList);
    FCursor = ASource->FCursor;
}

HRESULT TNUXDropFormatEtcList::Next(ULONG ACount, FORMATETC* AFormats, ULONG* AFetched)
{
    ULONG copied = 0;
    if (AFormats)
        for (; copied < ACount && FCursor < FList.Count(); ++copied)
            AFormats[copied] = FList[FCursor++];
    if (AFetched)
        *AFetched = copied;
    return copied == ACount ? S_OK : S_FALSE;
}

HRESULT TNUXDropFormatEtcList::Skip(ULONG ACount)
{
    const Int64 wanted = Int64(FCursor) + ACount;
    FCursor = Integer(std::min<Int64>(FList.Count(), wanted));
    return wanted > FList.Count() ? S_FALSE : S_OK;
}

HRESULT TNUXDropFormatEtcList::Reset()
{
    FCursor = 0;
    return S_OK;
}

HRESULT TNUXDropFormatEtcList::Clone(IEnumFORMATETC** AEnumerator)
{
    if (!AEnumerator)
        return E_POINTER;
    TComPtr<TNUXDropFormatEtcList> clone(New<TNUXDropFormatEtcList>());
    clone->Assign(this);
    *AEnumerator = TComPtr<IEnumFORMATETC>(clone.Get()).Detach();
    return S_OK;
}

// --- Owner proxy -------------------------------------------------------------------

TNUXDropSourceOwnerProxy::TNUXDropSourceOwnerProxy(TObject* AOwner)
{
    if (AOwner)
        TNUXObjectLinks::Bind(AOwner, FOwner);
}

TNUXDropSourceOwnerProxy::~TNUXDropSourceOwnerProxy() { TNUXObjectLinks::Unbind(FOwner); }

HRESULT TNUXDropSourceOwnerProxy::QueryInterface(const TGUID& iid, void** obj)
{
    if (GetInterface(iid, obj))
        return S_OK;
    if (auto* owner = dynamic_cast<IUnknown*>(FOwner))
        return owner->QueryInterface(iid, obj);
    return E_NOINTERFACE;
}

// --- Drop source -------------------------------------------------------------------

TNUXDropSource::TNUXDropSource(IUnknown* AOwner) : FOwner(AOwner) {}

TNUXDropSource::~TNUXDropSource()
{
    FOwner.Reset();
    FreeAndNil(FTargetConfig);
}

HRESULT TNUXDropSource::QueryInterface(const TGUID& iid, void** obj)
{
    if (GetInterface(iid, obj))
        return S_OK;
    if (FOwner)
        return FOwner->QueryInterface(iid, obj);
    *obj = nullptr;
    return E_NOINTERFACE;
}

TComPtr<INUXDropSourceOperation> TNUXDropSource::Operation()
{
    TComPtr<INUXDropSourceOperation> operation;
    if (FOwner)
        Supports(FOwner.Get(), operation);
    return operation;
}

bool TNUXDropSource::Execute()
{
    ++DropSourceActiveCount;
    struct TActive {
        ~TActive() { --DropSourceActiveCount; }
    } active;
    auto onMainThread = [this](void (TNUXDropSource::*AMethod)()) {
        TNUXMainThread::Run(TNUXThreadProc([this, AMethod] { (this->*AMethod)(); }), true, nullptr);
    };
    onMainThread(&TNUXDropSource::NotifyBegin);
    try {
        AttachInput();
        const bool oleHere = Succeeded(OleInitialize(nullptr));
        struct TOle {
            bool Here;
            ~TOle()
            {
                if (Here)
                    OleUninitialize();
            }
        } ole{oleHere};
        DWORD effect = DROPEFFECT_NONE;
        const HRESULT hr = DoDragDrop(this, this, DropSourceActionsToDropEffect(FAllowedActions), &effect);
        FDropResult = Failed(hr) ? DROPEFFECT_NONE : effect;
    } catch (...) {
        DetachInput();
        onMainThread(&TNUXDropSource::NotifyEnd);
        throw;
    }
    DetachInput();
    onMainThread(&TNUXDropSource::NotifyEnd);
    return FDropResult != DROPEFFECT_NONE;
}

void TNUXDropSource::ExecuteInThread() { New<TNUXDropSourceThread>(this); }

void TNUXDropSource::NotifyBegin()
{
    FreeAndNil(FTargetConfig);
    FTargetConfig = New<TNUXIniFile>();
    if (TComPtr<INUXDropSourceOperation> operation = Operation())
        operation->DropSourceBegin();
}

void TNUXDropSource::NotifyDrop(bool& AAllow)
{
    FShiftStateAtDrop = KeyboardStateToShiftState();
    if (TComPtr<INUXDropSourceOperation> operation = Operation())
        operation->DropSourceDrop(AAllow);
}

void TNUXDropSource::NotifyEnd()
{
    struct TFreeConfig {
        TNUXIniFile*& Config;
        ~TFreeConfig() { FreeAndNil(Config); }
    } freeConfig{FTargetConfig};
    if (TComPtr<INUXDropSourceOperation> operation = Operation())
        operation->DropSourceEnd(DropEffectToDropSourceActions(FDropResult), FShiftStateAtDrop);
}

void TNUXDropSource::AttachInput() { FInput.Attach(WindowFromCursor); }

void TNUXDropSource::DetachInput() { FInput.Detach(); }

HRESULT TNUXDropSource::GetData(FORMATETC* AFormat, STGMEDIUM* AMedium)
{
    if (!AFormat || !AMedium)
        return E_INVALIDARG;
    *AMedium = STGMEDIUM();
    for (TNUXDragDropDataProvider* provider : FDataProviders)
        if (provider->IsSupported(*AFormat) && provider->HasData()) {
            if (provider->Store(*AMedium, *AFormat, FTargetConfig))
                return S_OK;
            ReleaseStgMedium(AMedium);
        }
    return DV_E_FORMATETC;
}

HRESULT TNUXDropSource::QueryGetData(FORMATETC* AFormat)
{
    if (!AFormat || AFormat->dwAspect != DVASPECT_CONTENT)
        return DV_E_FORMATETC;
    for (TNUXDragDropDataProvider* provider : FDataProviders)
        if (provider->IsSupported(*AFormat) && provider->HasData())
            return S_OK;
    return DV_E_FORMATETC;
}

HRESULT TNUXDropSource::SetData(FORMATETC* AFormat, STGMEDIUM* AMedium, BOOL ARelease)
{
    HRESULT result = E_NOTIMPL;
    if (AFormat && AMedium && AFormat->tymed == TYMED_HGLOBAL && CF_CONFIG && AFormat->cfFormat == CF_CONFIG) {
        result = S_OK;
        if (FTargetConfig) {
            try {
                LoadConfigFromHGlobal(AMedium->tymed == TYMED_HGLOBAL ? AMedium->hGlobal : 0, FTargetConfig);
            } catch (const Exception&) {
                // Settings too large to be a target's: none are taken.
                FTargetConfig->Clear();
                result = E_INVALIDARG;
            }
        }
    }
    if (ARelease && AMedium)
        ReleaseStgMedium(AMedium);
    return result;
}

HRESULT TNUXDropSource::EnumFormatEtc(DWORD ADirection, IEnumFORMATETC** AEnumerator)
{
    if (!AEnumerator)
        return E_INVALIDARG;
    *AEnumerator = nullptr;
    if (ADirection != DATADIR_GET)
        return E_NOTIMPL;
    TComPtr<TNUXDropFormatEtcList> list(New<TNUXDropFormatEtcList>());
    for (TNUXDragDropDataProvider* provider : FDataProviders)
        if (provider->HasData())
            list->Add(provider->GetFormat());
    if (list->GetFormatCount() == 0)
        return E_NOTIMPL;
    *AEnumerator = TComPtr<IEnumFORMATETC>(list.Get()).Detach();
    return S_OK;
}

HRESULT TNUXDropSource::QueryContinueDrag(BOOL AEscapePressed, DWORD AKeyState)
{
    if (AEscapePressed)
        return DRAGDROP_S_CANCEL;
    if (auto* proxy = dynamic_cast<TNUXDropSourceOwnerProxy*>(FOwner.Get()); proxy && !proxy->Owner())
        return DRAGDROP_S_CANCEL;
    if (AKeyState & (MK_LBUTTON | MK_RBUTTON))
        return S_OK;
    DetachInput();
    // The owner hears of the drop where it hears of everything else.
    bool allow = true;
    TNUXMainThread::RunImmediately(TNUXThreadProc([this, &allow] { NotifyDrop(allow); }));
    return allow ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
}

// --- Thread ------------------------------------------------------------------------

TNUXDropSourceThread::TNUXDropSourceThread(TNUXDropSource* ADropSource) : FDropSource(ADropSource)
{
    SetFreeOnTerminate(true);
}

TNUXDropSourceThread::~TNUXDropSourceThread() { Free(FDropSource); }

void TNUXDropSourceThread::Execute()
{
    try {
        FDropSource->Execute();
    } catch (...) {
    }
}
