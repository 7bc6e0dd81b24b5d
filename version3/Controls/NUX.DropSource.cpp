/*
 * Drags files out to OLE drop targets on a separate thread. StartDragDrop gives a drop source to a
 * self-freeing thread, which enters DoDragDrop with that object as both data object and drop
 * source; OLE then calls back into QueryContinueDrag and the data methods. The starting control is
 * reached through optional interfaces queried from FOwner, and its begin, drop and end calls are
 * run on the main thread. The file names are given at the start or fetched from the owner when a
 * target requests the data.
 */
#include "version3/Controls/NUX.DropSource.h"

#include "platform/ole/Clipboard.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.DropTarget.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXDropFormatEtcList)
IMPLEMENT_CLASS(TNUXDropSource, [](TClassBuilder<TNUXDropSource>& c) {
    c.Implements<IDataObject>();
    c.Implements<IDropSource>();
})
IMPLEMENT_CLASS(TNUXDropSourceThread)

namespace {

// The one format a drag offers.
FORMATETC DropFilesFormat()
{
    FORMATETC format;
    format.cfFormat = CF_HDROP;
    return format;
}

bool IsDropFilesRequest(const FORMATETC* AFormat)
{
    // The medium is a set of bits, so a request for TYMED_HGLOBAL | TYMED_ISTREAM (1 | 4 = 5) is
    // accepted too.
    return AFormat && AFormat->cfFormat == CF_HDROP && AFormat->dwAspect == DVASPECT_CONTENT &&
           (AFormat->tymed & TYMED_HGLOBAL);
}

} // namespace

// --- TNUXDropSource ----------------------------------------------------------------------------

TNUXDropSource::TNUXDropSource(const TNUXStringList* AFiles, IUnknown* AOwner, TNUXDropSourceActions AActions)
    : FOwner(AOwner), FActions(AActions), FFiles(New<TNUXStringList>())
{
    // The names go into the source's own list because the drag goes on after StartDragDrop has
    // returned.
    if (AFiles)
        FFiles->AddStrings(AFiles);
}

TNUXDropSource::~TNUXDropSource()
{
    Free(FFiles);
}

// Empty without an owner or when the owner lacks the interface, so callers test the result before
// using it.
template <class T>
TComPtr<T> TNUXDropSource::OwnerAs()
{
    TComPtr<T> result;
    if (FOwner)
        Supports(FOwner.Get(), result);
    return result;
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

bool TNUXDropSource::Execute()
{
    const auto notifyEnd = [this] {
        RunInMainThread(
            [this] {
                // A drop in another program is never asked about here: the
                // keys held then are those held now.
                if (!FDropAsked)
                    FShift = KeyboardStateToShiftState();
                if (auto operation = OwnerAs<INUXDropSourceOperation>())
                    operation->DropSourceEnd(FDropEffect, FShift);
                // The owner may be gone once it heard the end: the thread
                // that frees this source must not release it then.
                FOwner = nullptr;
            },
            true);
    };
    try {
        RunInMainThread(
            [this] {
                if (auto operation = OwnerAs<INUXDropSourceOperation>())
                    operation->DropSourceBegin();
            },
            true);
        FInput.Attach(WindowFromCursor);
        // OLE has to be initialized on the thread that calls DoDragDrop, and each successful call
        // needs its OleUninitialize.
        const bool ole = Succeeded(OleInitialize(nullptr));
        DWORD effect = DROPEFFECT_NONE;
        // A cancelled drag also returns a success code, DRAGDROP_S_CANCEL; the effect is what
        // tells it from a drop.
        if (Succeeded(DoDragDrop(this, this, DropSourceActionsToDropEffect(FActions), &effect)))
            FDropEffect = effect;
        if (ole)
            OleUninitialize();
        // QueryContinueDrag detaches when the button is released; this call covers drags that end
        // otherwise, such as by Esc.
        FInput.Detach();
    } catch (...) {
        FInput.Detach();
        notifyEnd();
        throw;
    }
    // Stands outside the try block, so an exception from the owner's end handler does not announce
    // the end twice.
    notifyEnd();
    return FDropEffect != DROPEFFECT_NONE;
}

bool TNUXDropSource::HasData()
{
    // An owner that can supply files counts as data without being asked for them yet.
    return FFiles->Count() != 0 || OwnerAs<INUXDropSourceData>();
}

HRESULT TNUXDropSource::QueryGetData(FORMATETC* AFormat)
{
    return HasData() && IsDropFilesRequest(AFormat) ? S_OK : DV_E_FORMATETC;
}

HRESULT TNUXDropSource::GetData(FORMATETC* AFormat, STGMEDIUM* AMedium)
{
    if (!AMedium)
        return E_INVALIDARG;
    *AMedium = STGMEDIUM();
    if (QueryGetData(AFormat) != S_OK)
        return DV_E_FORMATETC;
    // Unlike the drag notifications, this call is not moved to the main thread: the owner answers
    // on the thread GetData runs on. Clearing first keeps repeated requests from piling up
    // duplicate names.
    if (auto data = OwnerAs<INUXDropSourceData>()) {
        FFiles->Clear();
        data->DropSourceGetFiles(FFiles);
    }
    AMedium->tymed = TYMED_HGLOBAL;
    AMedium->hGlobal = FilesToDropFiles(FFiles);
    return S_OK;
}

HRESULT TNUXDropSource::SetData(FORMATETC* AFormat, STGMEDIUM* AMedium, BOOL ARelease)
{
    HRESULT result = E_NOTIMPL;
    if (AFormat && AMedium && AFormat->tymed == TYMED_HGLOBAL && AMedium->tymed == TYMED_HGLOBAL)
        if (auto receiver = OwnerAs<INUXDropSourceDataReceiver>())
            if (receiver->DropSourceSetData(GetClipboardFormatNameText(AFormat->cfFormat), AMedium->hGlobal))
                result = S_OK;
    if (ARelease && AMedium)
        ReleaseStgMedium(AMedium);
    return result;
}

HRESULT TNUXDropSource::EnumFormatEtc(DWORD ADirection, IEnumFORMATETC** AEnumerator)
{
    if (!AEnumerator)
        return E_INVALIDARG;
    *AEnumerator = nullptr;
    // The format can only be read, so there is no enumerator for DATADIR_SET.
    if (ADirection != DATADIR_GET || !HasData())
        return E_NOTIMPL;
    *AEnumerator = TComPtr<IEnumFORMATETC>(New<TNUXDropFormatEtcList>(std::vector{DropFilesFormat()})).Detach();
    return S_OK;
}

HRESULT TNUXDropSource::QueryContinueDrag(BOOL AEscapePressed, DWORD AKeyState)
{
    if (AEscapePressed)
        return DRAGDROP_S_CANCEL;
    // Only the left button keeps the drag going; releasing it leads to the drop below.
    if (AKeyState & MK_LBUTTON)
        return S_OK;
    FInput.Detach();
    // Records the keys at the moment of release; FDropAsked keeps the end notification from
    // overwriting them.
    FShift = KeyboardStateToShiftState();
    FDropAsked = true;
    // Stays true when the owner has no INUXDropSourceOperation, so the drop goes ahead. The lambda
    // writes to this local, so it must have finished before the return reads it.
    bool allow = true;
    RunInMainThread(
        [this, &allow] {
            if (auto operation = OwnerAs<INUXDropSourceOperation>())
                operation->DropSourceDrop(allow);
        },
        true);
    return allow ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
}

// --- TNUXDropSourceThread ------------------------------------------------------------------

TNUXDropSourceThread::TNUXDropSourceThread(TNUXDropSource* ADropSource) : FDropSource(ADropSource)
{
    // The thread deletes itself when done, so no pointer to it may be kept.
    SetFreeOnTerminate(true);
}

TNUXDropSourceThread::~TNUXDropSourceThread()
{
    Free(FDropSource);
}

void TNUXDropSourceThread::Execute()
{
    try {
        FDropSource->Execute();
    } catch (...) {
        // A failed drag ends the thread quietly; the owner heard its end.
    }
}

void StartDragDrop(const TNUXStringList* AFiles, IUnknown* AOwner, TNUXDropSourceActions AActions)
{
    if (AActions.Empty())
        return;
    New<TNUXDropSourceThread>(New<TNUXDropSource>(AFiles, AOwner, AActions));
}

void StartDragDrop(IUnknown* AOwner)
{
    // With no list given, an owner lacking INUXDropSourceData leaves the drag without data, and
    // QueryGetData refuses every format.
    StartDragDrop(nullptr, AOwner, {dsaCopy, dsaLink});
}

} // namespace v3
