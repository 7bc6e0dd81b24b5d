/*
 * Lets a window control take files dragged in from other programs and scrolls it while they hover
 * near its edges. SetTarget registers the control's window with OLE, which then calls DragEnter,
 * DragOver and finally DragLeave or Drop. DragEnter keeps the data object when it offers file
 * names, and the later calls take a null FDataObject as a refused drag. Drop reads the names into
 * FFiles for OnDrop and clears them afterwards. DragOver records the pointer and starts the timer,
 * whose ticks run AutoScroll until the drag ends. StartOle has to succeed before a window can be
 * registered.
 */
#include "version2/Toolkit/ORVODropTarget.h"

#include "Common/Common.DropTargets.h"
#include "platform/ole/Clipboard.h"
#include "platform/ole/GlobalMemory.h"
#include "platform/win/ClipboardFormats.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Messages.h"

namespace v2 {

IMPLEMENT_CLASS(TORVODropTarget, [](TClassBuilder<TORVODropTarget>& c) {
    using S = TORVODropTarget;
    c.Implements<IDropTarget>();
    c.Property(u"OnDragOver", &S::OnDragOver);
    c.Property(u"OnDrop", &S::OnDrop);
    c.Property(u"OnEnter", &S::OnEnter);
    c.Property(u"OnLeave", &S::OnLeave);
    c.Property(u"OnListScroll", &S::OnListScroll);
    c.Property(u"OnScroll", &S::OnScroll);
})

namespace {

// Shared by GetEffect and ScrollKindAt, so the scroll effect shown to the user matches the zone
// that really scrolls.
constexpr Integer ScrollBand = 16;
constexpr Integer FastScrollBand = 8;
// At one step per 50 ms this makes about 100 lines a second in the outer 8 pixels, against 20 in
// the rest of the band.
constexpr Integer FastScrollLines = 5;
constexpr Cardinal ScrollInterval = 50;

FORMATETC FileDropFormat()
{
    FORMATETC format;
    format.cfFormat = CF_HDROP;
    format.ptd = nullptr;
    format.dwAspect = DVASPECT_CONTENT;
    format.lindex = -1;
    format.tymed = TYMED_HGLOBAL;
    return format;
}

bool OleStarted = false;

// OleInitialize answers S_FALSE, a positive value, when the thread had OLE already; that call must
// be balanced too, hence the test for >= 0.
void StartOle() { OleStarted = OleInitialize(nullptr) >= 0; }

void StopOle()
{
    if (OleStarted)
        OleUninitialize();
    OleStarted = false;
}

} // namespace

const TUnit ORVODropTargetUnit = {"ORVODropTarget", StartOle, StopOle};

TORVODropTarget::TORVODropTarget(TComponent* AOwner) : TComponent(AOwner), FFiles(New<TORVOStringListW>())
{
    FTimer = New<TTimer>(this);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(ScrollInterval);
    FTimer->SetOnTimer(TNotifyEvent(this, &TORVODropTarget::TimerTick));
}

TORVODropTarget::~TORVODropTarget()
{
    // OLE must stop calling this object before the data object and the list go away.
    ReleaseTarget();
    DropData();
    Free(FFiles);
}

void TORVODropTarget::ReleaseTarget()
{
    if (!FTarget)
        return;
    // The window registered, even when it is already gone: a target freed
    // before us has lost its handle by the time we hear of it.
    RevokeDragDrop(FRegisteredWindow);
    FRegisteredWindow = 0;
    FTarget->RemoveFreeNotification(this);
    FTarget = nullptr;
}

void TORVODropTarget::SetTarget(TWinControl* AControl)
{
    ReleaseTarget();
    FTarget = AControl;
    if (!FTarget)
        return;
    // Makes the control report its destruction to Notification, which would otherwise leave
    // FTarget dangling.
    FTarget->FreeNotification(this);
    FRegisteredWindow = FTarget->Handle();
    RegisterDragDrop(FRegisteredWindow, this);
}

void TORVODropTarget::Notification(TComponent* AComponent, TOperation AOperation)
{
    TComponent::Notification(AComponent, AOperation);
    if (AOperation == opRemove && AComponent == FTarget)
        ReleaseTarget();
}

void TORVODropTarget::DropData()
{
    // Gives back the reference taken in DragEnter; without a kept object nothing happens.
    if (FDataObject)
        FDataObject->_Release();
    FDataObject = nullptr;
}

TPoint TORVODropTarget::ClientPoint(POINTL APoint) const
{
    // OLE reports screen coordinates; with no target they are passed on unconverted.
    const TPoint p{Integer(APoint.x), Integer(APoint.y)};
    return FTarget ? FTarget->ScreenToClient(p) : p;
}

Integer TORVODropTarget::GetEffect(TShiftState, const TPoint& Point, Integer)
{
    // With a client height of 200, Y = 15 and Y = 185 add the scroll effect, while 16 and 184 do
    // not.
    if (FTarget && (Point.Y < ScrollBand || Point.Y > FTarget->ClientHeight() - ScrollBand))
        return Integer(DROPEFFECT_COPY | DROPEFFECT_SCROLL);
    return Integer(DROPEFFECT_COPY);
}

// The result tells how the data came, not whether names were found: a block that cannot be parsed
// gives true and an empty list.
bool TORVODropTarget::ReadFiles()
{
    FFiles->Clear();
    if (!FDataObject)
        return false;
    FORMATETC format = FileDropFormat();
    STGMEDIUM medium;
    if (FDataObject->GetData(&format, &medium) < 0)
        return false;
    const bool global = medium.tymed == TYMED_HGLOBAL;
    if (global) {
        // The block is read through the bounded walk: a damaged one gives
        // no names rather than a read past its end.
        const SIZE_T size = GlobalSize(medium.hGlobal);
        if (const auto* bytes = static_cast<const Byte*>(GlobalLock(medium.hGlobal))) {
            const TBytes block(bytes, bytes + size);
            GlobalUnlock(medium.hGlobal);
            std::vector<UnicodeString> names;
            if (ParseDropFiles(block, names))
                for (const UnicodeString& name : names)
                    FFiles->Add(name);
        }
    }
    // Needed after each successful GetData whatever the medium, so it stands outside the global
    // memory branch.
    ReleaseStgMedium(&medium);
    return global;
}

HRESULT TORVODropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect)
{
    FFiles->Clear();
    DropData();
    *effect = DROPEFFECT_NONE;
    FORMATETC format = FileDropFormat();
    // Refusal is told through the effect, not the result; FDataObject stays null and so DragOver
    // and Drop refuse as well.
    if (!data || data->QueryGetData(&format) != S_OK)
        return S_OK;
    FDataObject = data;
    FDataObject->_AddRef();
    const TShiftState shift = DragKeysToShiftState(keyState);
    const TPoint p = ClientPoint(point);
    Integer result = GetEffect(shift, p, Integer(*effect));
    if (OnEnter)
        OnEnter(this, shift, p, result);
    *effect = DWORD(result);
    FLastPoint = p;
    return S_OK;
}

HRESULT TORVODropTarget::DragOver(DWORD keyState, POINTL point, DWORD* effect)
{
    const TShiftState shift = DragKeysToShiftState(keyState);
    const TPoint p = ClientPoint(point);
    HRESULT answer = S_FALSE;
    if (!FDataObject)
        *effect = DROPEFFECT_NONE;
    else {
        Integer result = GetEffect(shift, p, Integer(*effect));
        if (OnDragOver)
            OnDragOver(this, shift, p, result);
        *effect = DWORD(result);
        if (result != Integer(DROPEFFECT_NONE)) {
            // Ticks outside the scroll bands find tskNone and send no scroll message, so the timer
            // may run over the whole control.
            FTimer->SetEnabled(true);
            answer = S_OK;
        }
    }
    FLastPoint = p;
    return answer;
}

HRESULT TORVODropTarget::DragLeave()
{
    FFiles->Clear();
    FTimer->SetEnabled(false);
    DropData();
    if (OnLeave)
        OnLeave(this);
    return S_OK;
}

// Works on the object kept by DragEnter and ignores the one passed here.
HRESULT TORVODropTarget::Drop(IDataObject*, DWORD keyState, POINTL point, DWORD* effect)
{
    if (!FDataObject) {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    // Stopped first, so that no tick scrolls the target while OnDrop runs.
    FTimer->SetEnabled(false);
    const TShiftState shift = DragKeysToShiftState(keyState);
    const TPoint p = ClientPoint(point);
    Integer result = GetEffect(shift, p, Integer(*effect));
    if (OnDrop && ReadFiles())
        OnDrop(this, shift, p, result);
    else
        result = Integer(DROPEFFECT_NONE);
    *effect = DWORD(result);
    // The names last only as long as OnDrop; a handler that needs them later must copy them.
    FFiles->Clear();
    DropData();
    return S_OK;
}

// With a height of 200, Y = 5 gives tskUp with 5 lines, 12 tskUp with 1, 190 tskDown with 1 and
// 195 tskDown with 5. The top is tested first, so it wins where the bands of a low control
// overlap.
void TORVODropTarget::ScrollKindAt(const TPoint& APoint, TORVODropTargetScrollKind& AKind, Integer& AAccel) const
{
    const Integer height = FTarget ? FTarget->ClientHeight() : 0;
    if (APoint.Y < ScrollBand) {
        AKind = tskUp;
        AAccel = APoint.Y < FastScrollBand ? FastScrollLines : 1;
    } else if (APoint.Y > height - ScrollBand) {
        AKind = tskDown;
        AAccel = APoint.Y > height - FastScrollBand ? FastScrollLines : 1;
    } else {
        AKind = tskNone;
        AAccel = 0;
    }
}

void TORVODropTarget::AutoScroll()
{
    TORVODropTargetScrollKind kind;
    Integer accel;
    ScrollKindAt(FLastPoint, kind, accel);
    if (ListScroll) {
        if (OnListScroll)
            OnListScroll(this, kind, accel);
        return;
    }
    if (FTarget && kind != tskNone)
        for (Integer i = 0; i < accel; ++i)
            SendMessage(FTarget->Handle(), WM_VSCROLL, kind == tskUp ? SB_LINEUP : SB_LINEDOWN, 0);
    // Runs on each tick without ListScroll, even when nothing was scrolled.
    if (OnScroll)
        OnScroll(this);
}

} // namespace v2
