/*
 * Gives the skin preview's elements their common behaviour: loading a picture, taking their place,
 * hit testing, painting, mirroring into clones and sharing timers. A load reads the picture first
 * and then calls PlaceFromSkin, which fits the saved bounds to the present width of the parent. A
 * source pushes its state to the clones in the virtual objects list through TellClones, and
 * ForgetClone takes a clone off that list. Windowed elements paint from WMPaint through PaintTo,
 * and a container composes itself and its child elements in one off-screen picture. The timers,
 * options and hit-test flag are shared by all elements until StopElements resets them.
 */
#include "version2/SkinEditor/ORVO2SkinElements.h"

#include <algorithm>

#include "platform/gfx/Gdi.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/Painting.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOTimeManager)
IMPLEMENT_CLASS(TORVOSharedOptions)
IMPLEMENT_CLASS(TORVOCustomDragControl, [](TClassBuilder<TORVOCustomDragControl>& c) {
    c.Property(u"DragOwner", &TORVOCustomDragControl::DragOwner, &TORVOCustomDragControl::SetDragOwner)
        .Default(true);
})
IMPLEMENT_CLASS(TORVO2SkinCustomObject, [](TClassBuilder<TORVO2SkinCustomObject>& c) {
    c.Implements<IORVO2SkinAdapter>();
    c.Implements<IORVOSkinAlignment>();
    // The picture gives the height; forms never store it.
    c.Property(u"Height", &TControl::Height, &TControl::SetHeight).Stored(false);
})
IMPLEMENT_CLASS(TORVO2SkinCustomControl, [](TClassBuilder<TORVO2SkinCustomControl>& c) {
    c.Implements<IORVO2SkinAdapter>();
    c.Implements<IORVOSkinAlignment>();
})
IMPLEMENT_CLASS(TORVO2SkinCustomContainer)

namespace {

// Text and effects have a manager each, so either timer can stop once its own clients are gone.
TUnitGlobal<TORVOTimeManager> TextTimerGlobal;
TUnitGlobal<TORVOTimeManager> EffectsTimerGlobal;
TUnitGlobal<TORVOSharedOptions> SharedOptionsGlobal;
bool AlphaHitTestOn = true;

void StopElements()
{
    TextTimerGlobal.Free();
    EffectsTimerGlobal.Free();
    SharedOptionsGlobal.Free();
    // A plain variable is not reset by freeing the globals, so it gets its initial value back
    // here.
    AlphaHitTestOn = true;
}

// An off-screen picture of a control's size.
class TPaintBuffer {
public:
    TPaintBuffer(Integer AWidth, Integer AHeight) : FWidth(AWidth), FHeight(AHeight)
    {
        // The bitmap is made for the screen's context because a fresh memory context holds a
        // monochrome one, and a bitmap compatible with that would be monochrome too. A size of 0
        // is raised to 1 so that there is something to select.
        HDC screen = GetDC(0);
        FBitmap = CreateCompatibleBitmap(screen, std::max(AWidth, 1), std::max(AHeight, 1));
        ReleaseDC(0, screen);
        FDC = CreateCompatibleDC(0);
        FOld = SelectObject(FDC, FBitmap);
    }
    ~TPaintBuffer()
    {
        // A bitmap must not be deleted while a context has it selected, so the old one goes back
        // first.
        SelectObject(FDC, FOld);
        DeleteDC(FDC);
        DeleteObject(FBitmap);
    }
    // A copy would release the same handles a second time.
    TPaintBuffer(const TPaintBuffer&) = delete;
    TPaintBuffer& operator=(const TPaintBuffer&) = delete;

    HDC DC() const { return FDC; }
    void CopyTo(HDC ADest) const { BitBlt(ADest, 0, 0, FWidth, FHeight, FDC, 0, 0, SRCCOPY); }

private:
    Integer FWidth, FHeight;
    HBITMAP FBitmap;
    HDC FDC;
    HGDIOBJ FOld;
};

// Paints into the message's device context, or between begin-paint and
// end-paint when it carries none.
template <class TPaint>
void PaintWithDC(HWND AWindow, HDC ADC, TPaint APaint)
{
    if (ADC) {
        APaint(ADC);
        return;
    }
    PAINTSTRUCT ps;
    // BeginPaint also validates the window's update region; without it Windows would keep sending
    // WM_PAINT.
    HDC dc = BeginPaint(AWindow, &ps);
    try {
        APaint(dc);
    } catch (...) {
        // BeginPaint needs its EndPaint on the way out of a failure as well.
        EndPaint(AWindow, &ps);
        throw;
    }
    EndPaint(AWindow, &ps);
}

} // namespace

const TUnit ORVO2SkinElementsUnit = {"ORVO2SkinElements", nullptr, StopElements};

TORVOTimeManager* TextTimer() { return TextTimerGlobal.Get(); }
TORVOTimeManager* EffectsTimer() { return EffectsTimerGlobal.Get(); }
TORVOSharedOptions* SharedOptions() { return SharedOptionsGlobal.Get(); }
bool AlphaHitTest() { return AlphaHitTestOn; }
void SetAlphaHitTest(bool AValue) { AlphaHitTestOn = AValue; }

void DrawDesignPlaceholder(HDC DC, const TRect& R)
{
    FillRectWithColor(DC, R, TColor(0x9D9D9D));
    // One pixel smaller on each side, so the grey below remains as a thin frame.
    FillRectWithColor(DC, RectInflate(R, -1, -1), clWhite);
}

// A saved 2 asks for stretching and falls back to centring for an element that cannot stretch.
// Values other than 1 to 3 leave the element at its saved place.
Byte AlignCodeOf(Integer ASavedAlign, bool ACanStretch)
{
    switch (ASavedAlign) {
    case 1:
        return sacRight;
    case 2:
        return ACanStretch ? sacStretched : sacCentred;
    case 3:
        return sacCentred;
    default:
        return sacNone;
    }
}

// Only the horizontal position or width changes, by the difference d between the parent's width
// now and when saved. With a parent grown from 300 to 360, an element at columns 100 to 150 lands
// at 160 to 210 on the right, 130 to 180 centred and 100 to 210 stretched. A narrower parent gives
// a negative d and moves or shrinks it the other way.
TRect PlacedBounds(const TORVOAlignInfo& AInfo, Byte ACode, const TRect& AParentBounds)
{
    const Integer d = AParentBounds.Width() - AInfo.ParentBounds.Width();
    TRect r = AInfo.Bounds;
    switch (ACode) {
    case sacRight:
        return RectOffset(r, d, 0);
    case sacCentred:
        return RectOffset(r, d / 2, 0);
    case sacStretched:
        r.Right += d;
        return r;
    default:
        return r;
    }
}

void TORVOSkinAlignedElement::PlaceFromSkin(TControl* AElement, IORVOSkinPackageInfo* ASettings, bool ACanStretch)
{
    TORVOAlignInfo info;
    ASettings->ReadAlignInfo(AElement->Name(), info);
    FAlignCode = AlignCodeOf(info.Align, ACanStretch);
    // Without a parent, or without a saved parent size, there is no difference to apply and the
    // saved bounds are used as they are. An element therefore needs its parent before loading for
    // the alignment to move it.
    if (AElement->Parent() && !IsEmptyRect(info.ParentBounds))
        AElement->SetBoundsRect(PlacedBounds(info, FAlignCode, AElement->Parent()->BoundsRect()));
    else
        AElement->SetBoundsRect(info.Bounds);
}

// --- Clones ----------------------------------------------------------------------------

void TellClones(TControl* ASource)
{
    // A clone passes nothing on, so syncing a clone cannot start another round of syncing.
    if (auto* self = dynamic_cast<IORVO2SkinClone*>(ASource); self && self->IsClone())
        return;
    TORVOSkinVirtualObjectsList* objects = VirtualObjects();
    // Walks backwards so that an object leaving the list during its own sync does not make the
    // walk skip another.
    for (Integer i = objects->Count() - 1; i >= 0; --i)
        if (auto* clone = dynamic_cast<IORVO2SkinClone*>(objects->Items(i));
            clone && clone->IsClone() && clone->GetSource() == ASource)
            clone->SyncFromSource(ASource);
}

void CopyElementBasics(TControl* ASource, TControl* ATarget)
{
    ATarget->SetEnabled(ASource->Enabled());
    ATarget->SetOnClick(ASource->OnClick());
    ATarget->SetOnDblClick(ASource->OnDblClick());
    ATarget->SetOnMouseDown(ASource->OnMouseDown());
    ATarget->SetOnMouseMove(ASource->OnMouseMove());
    ATarget->SetOnMouseUp(ASource->OnMouseUp());
    ATarget->SetPopupMenu(ASource->PopupMenu());
    ATarget->SetCursor(ASource->Cursor());
    ATarget->SetTag(ASource->Tag());
    // Comes last because in the VCL assigning an action also sets linked properties such as
    // Enabled and OnClick, and the action's values should win over the copied ones.
    ATarget->SetAction(ASource->Action());
}

// SetName throws when the owner already has a component of that name or the name is not a valid
// identifier. The component is freed in that case, so a caller must not use its pointer after the
// exception.
void NameOrFree(TComponent* AComponent, const UnicodeString& AName)
{
    try {
        AComponent->SetName(AName);
    } catch (...) {
        // Not left nameless among its owner's components.
        Free(AComponent);
        throw;
    }
}

// Built through the class reference, so the clone's real type is AClass, which has to descend from
// TControl for the cast to hold. The clone belongs to the source's owner, where its name must be
// unique.
TControl* NewClone(TControl* ASource, TClass AClass, const UnicodeString& AName)
{
    auto* clone = static_cast<TControl*>(AClass->Construct(ASource->Owner()));
    NameOrFree(clone, AName);
    return clone;
}

// Undoes both registrations of a clone. Left with its owner it could be freed twice, and left in
// the virtual objects it would still be visited by TellClones.
void ForgetClone(TComponent* AClone)
{
    if (AClone->Owner())
        AClone->Owner()->RemoveComponent(AClone);
    VirtualObjects()->Extract(AClone);
}

// --- Time managers --------------------------------------------------------------------

TORVOTimeManager::TORVOTimeManager() : TTimer(nullptr)
{
    // Starts switched off and runs only while there are clients. An interval of 50 ms makes up to
    // 20 ticks a second.
    SetEnabled(false);
    SetInterval(50);
    SetOnTimer(TNotifyEvent(this, &TORVOTimeManager::TimerEvent));
}

void TORVOTimeManager::Register(IORVOTimerClient* AClient)
{
    // Makes TimerEvent drop a tick that arrives while the list is being changed.
    FBusy = true;
    if (FClients.empty())
        SetEnabled(true);
    if (!IsRegistered(AClient))
        FClients.push_back(AClient);
    FBusy = false;
}

void TORVOTimeManager::Unregister(IORVOTimerClient* AClient)
{
    FBusy = true;
    // Erasing a client that is not in the list does nothing, which TORVORunStr::Restart relies on.
    std::erase(FClients, AClient);
    if (FClients.empty())
        SetEnabled(false);
    FBusy = false;
}

bool TORVOTimeManager::IsRegistered(IORVOTimerClient* AClient) const
{
    return std::find(FClients.begin(), FClients.end(), AClient) != FClients.end();
}

void TORVOTimeManager::TimerEvent(TObject*)
{
    if (FBusy)
        return;
    // The size is read again each round, so a client that joins during a tick is still reached in
    // this walk. With clients A, B and C, a B that unregisters itself and answers false leaves i
    // at 1, where C now stands; if it answered true, C would miss this tick. After its tick the
    // pointer is only compared, so the client may have destroyed itself by then.
    for (size_t i = 0; i < FClients.size();) {
        IORVOTimerClient* client = FClients[i];
        // A client that left during its tick answers false and the next one
        // moved to its index; one that answered false but stayed is passed,
        // or the walk would never end.
        if (client->Tick() || (i < FClients.size() && FClients[i] == client))
            ++i;
    }
}

// --- Drag control -------------------------------------------------------------------------

void TORVOCustomDragControl::Loaded()
{
    TCustomControl::Loaded();
    // Remembers the cursor that came from the form, so that CMMouseLeave can put it back after it
    // was changed while the mouse was over the control.
    FLoadedCursor = Cursor();
}

void TORVOCustomDragControl::CMMouseLeave(TMessage& Message)
{
    TCustomControl::CMMouseLeave(Message);
    SetCursor(FLoadedCursor);
}

// --- Windowless element -------------------------------------------------------------------

TORVO2SkinCustomObject::TORVO2SkinCustomObject(TComponent* AOwner)
    : TDrelvoCustomControl(AOwner), FImage(New<TORVOSkinBmp32>())
{
    FImage->OnChange = TDrelvoBitmap32Event(this, &TORVO2SkinCustomObject::ImageChange);
    TControlStyle style = ControlStyle();
    // A control that is not opaque has what lies behind it painted first, which the see-through
    // parts of the picture need.
    style.Exclude(csOpaque);
    SetControlStyle(style);
}

TORVO2SkinCustomObject::~TORVO2SkinCustomObject() { Free(FImage); }

void TORVO2SkinCustomObject::AdjustSizeToImage()
{
    // The image can hold several frames, so the size comes from frame 0 and not from the whole
    // image.
    const TRect frame = FImage->GetFrameRect(0);
    SetBounds(Left(), Top(), frame.Width(), frame.Height());
}

void TORVO2SkinCustomObject::ImageChanged()
{
    if (FAutoSizeToImage)
        AdjustSizeToImage();
}

void TORVO2SkinCustomObject::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    ASettings->LoadTexture(FImage, Name(), true);
    // Follows the picture so that the saved bounds have the last word over a size taken from it.
    PlaceFromSkin(this, ASettings, CanStretch());
}

void TORVO2SkinCustomObject::AttachParent(TWinControl* AParent)
{
    // A null parent is ignored and the present one stays.
    if (AParent)
        SetParent(AParent);
}

void TORVO2SkinCustomObject::GetHintText(UnicodeString& AText)
{
    AText = Hint();
    // The element's own hint goes first; an empty one is replaced by the hint of the linked
    // action, if there is one.
    if (AText.empty())
        if (auto* action = dynamic_cast<TCustomAction*>(Action()))
            AText = action->Hint();
}

bool TORVO2SkinCustomObject::IsMouseAtControl()
{
    if (!TDrelvoCustomControl::IsMouseAtControl())
        return false;
    const TPoint p = ScreenToClient(GetMousePos());
    // Being inside the bounds is not enough: the point is sent through CMHitTest, so a see-through
    // spot of the picture does not count as the element.
    return Perform(CM_HITTEST, 0, MAKELPARAM(WORD(p.X), WORD(p.Y))) != 0;
}

void TORVO2SkinCustomObject::CMHitTest(TMessage& Message)
{
    if (!IsDesigning() && AlphaHitTestOn) {
        // The coordinates are packed as 16-bit words, and the cast to SmallInt brings back the
        // sign of negative ones.
        const Integer x = SmallInt(LOWORD(Message.LParam)), y = SmallInt(HIWORD(Message.LParam));
        // The image answers 1 for a miss and 2 for a hit; other answers go to the inherited test,
        // as does everything in design state or with the alpha test off.
        switch (FImage->HitTest(x, y)) {
        case 1:
            Message.Result = 0;
            return;
        case 2:
            Message.Result = HTCLIENT;
            return;
        default:
            break;
        }
    }
    TDrelvoCustomControl::CMHitTest(Message);
}

// --- Windowed element ---------------------------------------------------------------------

TORVO2SkinCustomControl::TORVO2SkinCustomControl(TComponent* AOwner)
    : TORVOCustomDragControl(AOwner), FTexture(New<TORVOTexture>())
{
    FTexture->OnChange = TNotifyEvent(this, &TORVO2SkinCustomControl::TextureChange);
}

TORVO2SkinCustomControl::~TORVO2SkinCustomControl() { Free(FTexture); }

void TORVO2SkinCustomControl::PaintTo(HDC DC)
{
    // Calls the paint handler directly with the context in the message. Sending WM_PAINT instead
    // would come back here through WMPaint without end.
    TMessage paint{WM_PAINT, WPARAM(DC), 0, 0};
    PaintHandler(paint);
}

void TORVO2SkinCustomControl::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    ASettings->LoadTexture(FTexture, Name(), true);
    // Windowed elements do not stretch, so a saved alignment of 2 centres them.
    PlaceFromSkin(this, ASettings, false);
}

void TORVO2SkinCustomControl::AttachParent(TWinControl* AParent)
{
    if (AParent)
        SetParent(AParent);
}

void TORVO2SkinCustomControl::WMPaint(TMessage& Message)
{
    PaintWithDC(Handle(), HDC(Message.WParam), [&](HDC ADC) {
        // Unbuffered, the element draws straight into the target; otherwise it is finished off
        // screen first and copied in one step.
        if (!DoubleBuffered()) {
            PaintTo(ADC);
            return;
        }
        TPaintBuffer buffer(Width(), Height());
        PaintTo(buffer.DC());
        buffer.CopyTo(ADC);
    });
}

// --- Container ------------------------------------------------------------------------------

TORVO2SkinCustomContainer::TORVO2SkinCustomContainer(TComponent* AOwner) : TORVO2SkinCustomControl(AOwner)
{
    FAlignHelper = New<TORVOSkinAlignHelper>(this);
}

TORVO2SkinCustomContainer::~TORVO2SkinCustomContainer() { Free(FAlignHelper); }

void TORVO2SkinCustomContainer::ImageChanged()
{
    // An empty texture is ignored, or clearing it would shrink the container and its contents to
    // nothing.
    if (!Texture()->Empty())
        SetBounds(Left(), Top(), Texture()->Width(), Texture()->Height());
}

void TORVO2SkinCustomContainer::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    if (!FAlignHelper) {
        TORVO2SkinCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
        return;
    }
    // The helper has to see both the start and the end of a resize, so EndResize is also called
    // when the resize throws.
    FAlignHelper->BeginResize();
    try {
        TORVO2SkinCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    } catch (...) {
        FAlignHelper->EndResize();
        throw;
    }
    FAlignHelper->EndResize();
}

void TORVO2SkinCustomContainer::WMWindowPosChanged(TMessage& Message)
{
    // Covers size changes that do not come through SetBounds. SetBounds on a live window can lead
    // here as well, so the two brackets may nest.
    FAlignHelper->BeginResize();
    try {
        TORVO2SkinCustomControl::WMWindowPosChanged(Message);
    } catch (...) {
        FAlignHelper->EndResize();
        throw;
    }
    FAlignHelper->EndResize();
}

TControl* TORVO2SkinCustomContainer::ChildUnderMouse() const
{
    const TPoint p = ScreenToClient(GetMousePos());
    if (!PtInRect(ClientRect(), p))
        return nullptr;
    // Takes the first child whose rectangle holds the point, without regard to visibility or
    // see-through pixels; PaintTo checks the visibility itself.
    for (TControl* child : FControls)
        if (PtInRect(child->BoundsRect(), p))
            return child;
    return nullptr;
}

void TORVO2SkinCustomContainer::PaintTo(HDC DC)
{
    TPaintBuffer buffer(Width(), Height());
    HDC dc = buffer.DC();
    // The container's own surface goes first, since the children are drawn over it.
    PaintWindow(dc);
    auto paintChild = [&](TControl* AChild) {
        const RECT r = ToRECT(AChild->BoundsRect());
        if (!RectVisible(dc, &r))
            return;
        const int saved = SaveDC(dc);
        // Moves the origin so that the child can draw from (0, 0): for a child at (30, 20) that
        // point lands at (30, 20) of the buffer. The clip rectangle below is given in these moved
        // coordinates, so it has to come second.
        OffsetWindowOrgEx(dc, -AChild->Left(), -AChild->Top(), nullptr);
        IntersectClipRect(dc, 0, 0, AChild->Width(), AChild->Height());
        try {
            AChild->Perform(WM_PAINT, WPARAM(dc), 0);
        } catch (...) {
            RestoreDC(dc, saved);
            throw;
        }
        // Takes back both the origin and the clipping, or the next child would be drawn shifted
        // and cut off.
        RestoreDC(dc, saved);
    };
    // The child under the mouse is held back and painted last, so it lies on top of neighbours
    // that overlap it.
    TControl* hovered = ChildUnderMouse();
    for (TControl* child : FControls)
        if (child->Visible() && child != hovered)
            paintChild(child);
    if (hovered && hovered->Visible())
        paintChild(hovered);
    // The target is touched only once the picture is complete. A zero DC means a regular WM_PAINT,
    // and PaintWithDC then brackets the copy with BeginPaint and EndPaint.
    PaintWithDC(Handle(), DC, [&](HDC ATarget) { buffer.CopyTo(ATarget); });
}

void TORVO2SkinCustomContainer::WMPaint(TMessage& Message) { PaintTo(HDC(Message.WParam)); }

void TORVO2SkinCustomContainer::WMPrintClient(TMessage& Message)
{
    // Without a context to draw into, with a result already set to 1, or for a hidden container
    // when the sender asked to check visibility, the inherited handler decides.
    if (Message.Result == 1 || !Message.WParam || ((Message.LParam & PRF_CHECKVISIBLE) && !Visible())) {
        TORVO2SkinCustomControl::WMPrintClient(Message);
        return;
    }
    PaintTo(HDC(Message.WParam));
}

} // namespace v2
