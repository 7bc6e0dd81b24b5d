/*
 * Connects a skin control without a window to the sub-class object that does the viewing. Scene
 * calls for size, resources, focus, painting and input are passed on to the sub-class, often after
 * the base class has had its turn, while the sub-class's own requests for focus, capture or
 * coordinates go back to the scene controller or the skin window. FSubClass is set only in
 * AfterConstruction, so notifications that can come earlier test it for null; the input handlers
 * use it untested and need a fully constructed control.
 */
#include "SkinEngine/Controls/PYX.Controls.CompoundControl.h"

#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "platform/win/Input.h"

IMPLEMENT_CLASS(TPYXCustomCompoundControl, [](TClassBuilder<TPYXCustomCompoundControl>& c) {
    using C = TPYXCustomCompoundControl;
    c.Property(u"Font", &C::Font, &C::SetFont);
    c.Property(u"ParentBackground", &C::ParentBackground, &C::SetParentBackground).Default(false);
    c.Implements<INUXCursorProvider>();
    c.Implements<INUXControl>();
    c.Implements<INUXCompoundControlSubClassContainer>();
    c.Implements<IPYXHandlersSpecialActionOnRMC>();
})

TPYXCustomCompoundControl::TPYXCustomCompoundControl(TComponent* AOwner)
    : TPYXControl(AOwner), FFont(New<TFont>())
{
}

TPYXCustomCompoundControl::~TPYXCustomCompoundControl()
{
    // The sub-class goes first because it draws with FFont, which GetFont hands out.
    FreeAndNil(FSubClass);
    Free(FFont);
}

void TPYXCustomCompoundControl::AfterConstruction()
{
    TPYXControl::AfterConstruction();
    // The font is copied before the sub-class is made, so GetFont already returns the skin's font
    // when the sub-class asks.
    Font()->AssignTo(FFont);
    FSubClass = CreateSubClass();
    // BoundsChanged skips a missing sub-class, so a size set before this point has to be handed
    // over here.
    FSubClass->SetBounds(ClientRect());
}

void TPYXCustomCompoundControl::BeginUpdate()
{
    TPYXControl::BeginUpdate();
    if (FSubClass)
        FSubClass->BeginUpdate();
}

void TPYXCustomCompoundControl::EndUpdate()
{
    if (FSubClass)
        FSubClass->EndUpdate();
    TPYXControl::EndUpdate();
}

// --- The sub-class's container --------------------------------------------------------

bool TPYXCustomCompoundControl::CanFocus() { return TPYXController::CanFocus(this); }

bool TPYXCustomCompoundControl::GetFocused()
{
    // Both sides are compared as TPYXCustomVisualItem pointers; the class has several bases, and
    // their addresses within the object can differ.
    return SkinEngineController()->FocusedItem() == static_cast<TPYXCustomVisualItem*>(this);
}

void TPYXCustomCompoundControl::SetFocus() { SkinEngineController()->SetFocusedItem(this); }

bool TPYXCustomCompoundControl::GetMouseCapture()
{
    return SkinEngineController()->MouseCapture() == static_cast<TPYXCustomVisualItem*>(this);
}

void TPYXCustomCompoundControl::SetMouseCapture(bool AValue)
{
    // A release counts only while this control holds the capture, so a late call cannot take it
    // from another item.
    if (AValue)
        SkinEngineController()->SetMouseCapture(this);
    else if (GetMouseCapture())
        SkinEngineController()->SetMouseCapture(nullptr);
}

TPoint TPYXCustomCompoundControl::ClientToScreen(const TPoint& P)
{
    TWinControl* window = GetContainer();
    return window && window->HandleAllocated() ? TPYXCustomVisualItem::ClientToScreen(P) : P;
}

TPoint TPYXCustomCompoundControl::ScreenToClient(const TPoint& P)
{
    TWinControl* window = GetContainer();
    return window && window->HandleAllocated() ? TPYXCustomVisualItem::ScreenToClient(P) : P;
}

void TPYXCustomCompoundControl::UpdateCursor()
{
    TWinControl* window = GetContainer();
    // Makes the window choose its cursor again without a real mouse move: the low word says the
    // pointer is in the client area, the high word names the mouse message behind it. This is
    // skipped while the control is being destroyed.
    if (window && window->HandleAllocated() && !ComponentState().Contains(csDestroying))
        window->Perform(WM_SETCURSOR, WPARAM(window->Handle()), MAKELPARAM(WORD(HTCLIENT), WORD(WM_MOUSEMOVE)));
}

TCursor TPYXCustomCompoundControl::GetCursor(const TPoint& P)
{
    return FSubClass ? FSubClass->GetCursor(P) : crDefault;
}

// --- Skin-control contract ------------------------------------------------------------

void TPYXCustomCompoundControl::BoundsChanged()
{
    TPYXControl::BoundsChanged();
    if (FSubClass)
        FSubClass->SetBounds(ClientRect());
}

void TPYXCustomCompoundControl::ResourceChanged(TObject* AResource)
{
    // The copy is renewed before the base and the sub-class react, so a full refresh lays out with
    // the new font.
    Font()->AssignTo(FFont);
    TPYXControl::ResourceChanged(AResource);
    if (FSubClass)
        FSubClass->FullRefresh();
}

void TPYXCustomCompoundControl::ScaleFactorChanged()
{
    TPYXControl::ScaleFactorChanged();
    // 96 DPI is the unscaled base: a factor of 1.5 gives the sub-class 144.
    if (FSubClass)
        FSubClass->SetTargetDPI(ScaleFactor()->Apply(96));
    // Null stands for no particular resource. The call recopies the font and refreshes the
    // sub-class after a scale change; the cast selects the TObject* overload.
    ResourceChanged(static_cast<TObject*>(nullptr));
}

void TPYXCustomCompoundControl::SchemaNotify(Integer AStage)
{
    TPYXControl::SchemaNotify(AStage);
    if (AStage == 0)
        Font()->Reset();
}

void TPYXCustomCompoundControl::FocusChanged()
{
    TPYXControl::FocusChanged();
    if (FSubClass)
        FSubClass->Changed(sccContent);
}

void TPYXCustomCompoundControl::DrawBackground(TCanvas* ACanvas)
{
    const TRect client = ClientRect();
    TNUXAlphaLayer layer(client);
    if (layer.Empty())
        return;
    // Starts the layer with what the canvas already shows, so it stays visible wherever the skin
    // texture is translucent.
    if (FParentBackground)
        BitBlt(layer.Handle(), 0, 0, client.Right, client.Bottom, ACanvas->Handle(), 0, 0, SRCCOPY);
    // The texture must come before the sub-class, whose output lies over it.
    Skin()->Draw(layer.Handle(), client, 0, 255);
    if (FSubClass)
        FSubClass->Draw(layer.Canvas());
    // GDI drawing does not maintain the alpha channel, so the finished picture is made opaque
    // before it is copied to the canvas.
    layer.MakeOpaque();
    layer.Draw(ACanvas->Handle(), TPoint{0, 0});
}

void TPYXCustomCompoundControl::SetParentBackground(bool AValue)
{
    if (FParentBackground == AValue)
        return;
    FParentBackground = AValue;
    Invalidate();
}

// --- Input ----------------------------------------------------------------------------

void TPYXCustomCompoundControl::KeyChar(char16_t& AKey) { FSubClass->KeyPress(AKey); }

void TPYXCustomCompoundControl::KeyDown(Word& AKey, TShiftState AShift) { FSubClass->KeyDown(AKey, AShift); }

void TPYXCustomCompoundControl::KeyUp(Word& AKey, TShiftState AShift) { FSubClass->KeyUp(AKey, AShift); }

void TPYXCustomCompoundControl::WantSpecialKey(Word AKey, TShiftState AShift, bool& AWant)
{
    TPYXControl::WantSpecialKey(AKey, AShift, AWant);
    switch (AKey) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    // The keys are only added to what the base wants: with Alt or Ctrl held, a wish the base has
    // already expressed stays.
    case VK_DOWN: AWant = AWant || !(AShift.Contains(ssAlt) || AShift.Contains(ssCtrl)); break;
    default: break;
    }
}

void TPYXCustomCompoundControl::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseDown(AButton, AShift, X, Y);
    try {
        // Focus moves before the press is forwarded, so the sub-class handles the click with
        // GetFocused already up to date.
        if (CanFocus())
            SetFocus();
    } catch (const Exception&) {
        // The click still reaches the view.
    }
    FSubClass->MouseDown(AButton, AShift, X, Y);
}

void TPYXCustomCompoundControl::MouseLeave()
{
    TPYXControl::MouseLeave();
    FSubClass->MouseLeave();
}

void TPYXCustomCompoundControl::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseMove(AShift, X, Y);
    FSubClass->MouseMove(AShift, X, Y);
}

void TPYXCustomCompoundControl::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseUp(AButton, AShift, X, Y);
    FSubClass->MouseUp(AButton, AShift, X, Y);
}

void TPYXCustomCompoundControl::MouseWheel(TShiftState AShift, bool AUp)
{
    FSubClass->MouseWheel(AUp ? mwdUp : mwdDown, AShift);
}

bool TPYXCustomCompoundControl::HasContextMenu(TMouseButton AButton)
{
    // Claims the right button even if the control has no menu of its own, because the sub-class
    // may have a popup. ShowContextMenu therefore asks the base again before falling back to it.
    return AButton == mbRight || TPYXControl::HasContextMenu(AButton);
}

void TPYXCustomCompoundControl::ShowContextMenu(TMouseButton AButton, const TPoint& P)
{
    bool handled = false;
    // P is in screen coordinates, while the sub-class works in the control's client area. If it
    // leaves handled false, the base menu gets its chance.
    if (AButton == mbRight)
        FSubClass->ContextPopup(ScreenToClient(P), handled);
    if (!handled && TPYXControl::HasContextMenu(AButton))
        TPYXControl::ShowContextMenu(AButton, P);
}

void TPYXCustomCompoundControl::Gesture(const TGestureEventInfo& AEventInfo, bool& AHandled)
{
    FSubClass->Gesture(AEventInfo, AHandled);
}

void TPYXCustomCompoundControl::GetGestureInfo(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions)
{
    AGestures = {igPan};
    AOptions = {igoPanSingleFingerHorizontal, igoPanSingleFingerVertical, igoPanInertia};
}

void TPYXCustomCompoundControl::Gesture(const TGestureEventInfo& AEventInfo)
{
    TGestureEventInfo info = AEventInfo;
    // The location arrives in the container's client coordinates and goes through screen
    // coordinates to the control's. With the control at 100,50 in the window, a touch at 120,80
    // becomes 20,30. Without a window handle it is passed on unconverted.
    if (TWinControl* container = GetContainer(); container && container->HandleAllocated())
        info.Location = ScreenToClient(container->ClientToScreen(AEventInfo.Location));
    bool handled = false;
    FSubClass->Gesture(info, handled);
}
