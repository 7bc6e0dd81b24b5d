/*
 * Wraps the toolkit's scroll bar engine in a skinned control. Mouse events pass from the control
 * to the controller, which works on the view info, and the engine calls back through a small owner
 * object for sizes, painting and scrolling. A new position ends up in the service of the "Action"
 * pin. In the other direction, a refresh of that pin reads range and position from the service
 * into the view info. The engine objects exist from AfterConstruction on, so handlers that can run
 * earlier test them for null.
 */
#include "SkinEngine/Controls/PYX.Controls.ScrollBar.h"

#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TPYXCustomScrollBar, [](TClassBuilder<TPYXCustomScrollBar>& c) {
    using C = TPYXCustomScrollBar;
    c.Property(u"SkinButtonDown", &C::SkinButtonDown, &C::SetSkinButtonDown);
    c.Property(u"SkinButtonUp", &C::SkinButtonUp, &C::SetSkinButtonUp);
    c.Property(u"SkinThumb", &C::SkinThumb, &C::SetSkinThumb);
})
IMPLEMENT_CLASS(TPYXScrollBarHorizontal)
IMPLEMENT_CLASS(TPYXScrollBarVertical)
IMPLEMENT_CLASS(TPYXCustomScrollBarBindings)

const TUnit PYXControlsScrollBarUnit{"PYX.Controls.ScrollBar",
                                     [] {
                                         RegisterClass(TPYXScrollBarHorizontal::StaticClass());
                                         RegisterClass(TPYXScrollBarVertical::StaticClass());
                                     },
                                     [] {
                                         UnRegisterClass(TPYXScrollBarVertical::StaticClass());
                                         UnRegisterClass(TPYXScrollBarHorizontal::StaticClass());
                                     }};

// Forwards the engine's questions and drawing requests to the bar. It holds the bar without owning
// it; the bar frees this object after the engine parts that were built on it.
class TPYXScrollBarEngineOwner : public TNUXUnknownObject, public virtual INUXScrollBar {
    DECLARE_CLASS(TPYXScrollBarEngineOwner, TNUXUnknownObject)
public:
    explicit TPYXScrollBarEngineOwner(TPYXCustomScrollBar* ABar) : FBar(ABar) {}
    TPoint GetCursorPos() override { return FBar->CursorPosition(); }
    Integer GetButtonDownSize() override { return FBar->ButtonDownSize(); }
    Integer GetButtonUpSize() override { return FBar->ButtonUpSize(); }
    bool GetEnabled() override { return FBar->Enabled(); }
    Integer GetScrollBarSize() override { return FBar->Thickness(); }
    TRect GetThumbnailExtends() override { return FBar->SkinThumb()->ContentOffsets(); }
    bool IsThumbResizable() override { return FBar->IsThumbResizable(); }
    Integer GetThumbnailSize() override { return FBar->ThumbMinSize(); }
    bool IsCaptured() override { return FBar->IsCaptured(); }
    void DrawBackground(TCanvas* ACanvas, const TRect& R) override { FBar->DrawTrack(ACanvas, R); }
    void DrawPart(TCanvas* ACanvas, const TRect& R, TNUXButtonState AState, TNUXScrollBarPart APart) override
    {
        FBar->DrawPart(ACanvas, R, AState, APart);
    }
    void InvalidateRect(const TRect& R, bool AUpdateNow) override { FBar->Invalidate(R, AUpdateNow); }
    // The scroll code is dropped, because the service is given a position and not the kind of
    // movement that led to it.
    void Scroll(TScrollCode, Integer& APosition) override { FBar->Scroll(APosition); }

private:
    TPYXCustomScrollBar* FBar;
};

IMPLEMENT_CLASS(TPYXScrollBarEngineOwner, [](TClassBuilder<TPYXScrollBarEngineOwner>& c) { c.Implements<INUXScrollBar>(); })

TPYXCustomScrollBar::TPYXCustomScrollBar(TComponent* AOwner) : TPYXControl(AOwner)
{
    for (TPYXTexture*& texture : FTextures)
        texture = New<TPYXTexture>(this, TNotifyEvent(this, &TPYXCustomScrollBar::TextureChanged));
    // The thumb alone gets content offsets: they are subtracted from its frame in ThumbMinSize and
    // handed to the engine as the thumb's extents.
    FTextures[2]->SetCapabilities({ataContentOffsets});
    Skin()->SetCapabilities({ataHitTest});
}

TPYXCustomScrollBar::~TPYXCustomScrollBar()
{
    // Freed in reverse order of creation, since the controller was built on the view info and the
    // view info on the engine owner.
    Free(FController);
    Free(FViewInfo);
    Free(FEngineOwner);
    for (TPYXTexture* texture : FTextures)
        Free(texture);
}

void TPYXCustomScrollBar::AfterConstruction()
{
    // The kind is known only once the object is whole.
    FEngineOwner = New<TPYXScrollBarEngineOwner>(this);
    FViewInfo = New<TNUXScrollBarViewInfo>(FEngineOwner, Kind());
    FController = New<TNUXScrollBarController>(FViewInfo);
    TPYXControl::AfterConstruction();
}

TPYXBindings* TPYXCustomScrollBar::CreateBindings() { return New<TPYXCustomScrollBarBindings>(this); }

void TPYXCustomScrollBar::BoundsChanged()
{
    TPYXControl::BoundsChanged();
    // The view info is null until AfterConstruction has run, and bounds may be set before that.
    if (FViewInfo)
        FViewInfo->Calculate(ClientRect());
}

void TPYXCustomScrollBar::Changed(TPYXControlChanges AChanges)
{
    TPYXControl::Changed(AChanges);
    if (AChanges.Contains(sobPlace) && FViewInfo)
        FViewInfo->Calculate(ClientRect());
    // Disabling the bar in the middle of a drag makes the controller give the drag up.
    if (AChanges.Contains(sobEnabled) && !Enabled() && FController)
        FController->Cancel();
}

void TPYXCustomScrollBar::DrawBackground(TCanvas* ACanvas) { FViewInfo->Draw(ACanvas); }

void TPYXCustomScrollBar::SkinChanged()
{
    TPYXControl::SkinChanged();
    // An empty track has no thickness: the stored one stays.
    if (Skin()->Empty())
        return;
    TSize size = PlaceInfo()->Size()->Value();
    // The skin's thickness goes back through the scale factor before it is stored in the layout.
    // Just the cross axis is replaced, so the bar keeps its length.
    const Integer thickness = ScaleFactor()->Revert(Thickness());
    (Kind() == sbHorizontal ? size.cy : size.cx) = thickness;
    PlaceInfo()->Size()->SetValue(size);
}

void TPYXCustomScrollBar::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseDown(AButton, AShift, X, Y);
    // Set before the controller sees the press, so that an IsCaptured query or a pin refresh
    // caused by the press already finds the mouse held.
    FMouseCaptured = true;
    FController->MouseDown(AButton, AShift, X, Y);
}

void TPYXCustomScrollBar::MouseEnter()
{
    TPYXControl::MouseEnter();
    FController->MouseEnter();
}

void TPYXCustomScrollBar::MouseLeave()
{
    TPYXControl::MouseLeave();
    FController->MouseLeave();
}

void TPYXCustomScrollBar::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseMove(AShift, X, Y);
    FController->MouseMove(X, Y);
}

void TPYXCustomScrollBar::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseUp(AButton, AShift, X, Y);
    FController->MouseUp(mbLeft, X, Y);
    // Cleared after the controller has finished, so a refresh set off by the final scroll is still
    // ignored.
    FMouseCaptured = false;
}

void TPYXCustomScrollBar::MouseWheel(TShiftState, bool AUp) { FController->Scroll(AUp ? scLineUp : scLineDown); }

void TPYXCustomScrollBar::RefreshFromService()
{
    TComPtr<IPYXBindingServiceActionScroll> service;
    // A refresh during a drag would move the thumb away from the mouse, so it is skipped while the
    // mouse is held.
    if (FMouseCaptured || !Bindings()->GetService(u"Action", service))
        return;
    Integer max = 0, min = 0, page = 0, line = 0, position = 0;
    service->ScrollInfoGet(max, min, page, line, position);
    // The bar is enabled while the page leaves room to scroll. With min 0 and max 99, a page of
    // 100 gives 100 <= 99 and disables it; a page of 99 keeps it enabled.
    SetEnabled(min + page <= max);
    // The engine takes a 16-bit step. Without the clamp a line of 70000 would wrap to 4464; with
    // it the step is 65535.
    FViewInfo->SetSmallChange(Word(std::clamp(line, 0, 0xFFFF)));
    FViewInfo->SetScrollParams(min, max, position, page, true);
}

TPoint TPYXCustomScrollBar::CursorPosition() { return ScreenToClient(Mouse.CursorPos()); }

bool TPYXCustomScrollBar::IsThumbResizable()
{
    // The thumb may change length if its texture has margins to stretch between or is tiled.
    // Otherwise it would be distorted.
    return SkinThumb()->Margins() != TRect{} || SkinThumb()->StretchMode() == isTile;
}

void TPYXCustomScrollBar::DrawTrack(TCanvas* ACanvas, const TRect& R) { Skin()->Draw(ACanvas->Handle(), R, 0, 255); }

void TPYXCustomScrollBar::DrawPart(TCanvas* ACanvas, const TRect& R, TNUXButtonState AState, TNUXScrollBarPart APart)
{
    TPYXTexture* texture = APart == sbpLineUp     ? SkinButtonUp()
                           : APart == sbpLineDown ? SkinButtonDown()
                           : APart == sbpThumbnail ? SkinThumb()
                                                   : nullptr;
    // The engine's state number doubles as the frame index, except that disabled uses frame 0.
    // Parts without a texture here are not drawn.
    if (texture)
        texture->Draw(ACanvas->Handle(), R, AState == msbsDisabled ? 0 : Integer(AState), 255);
}

void TPYXCustomScrollBar::Scroll(Integer& APosition)
{
    TComPtr<IPYXBindingServiceActionScroll> service;
    if (Bindings()->GetService(u"Action", service))
        service->ScrollInfoSet(APosition);
}

TPYXConstraints TPYXScrollBarHorizontal::GetConstraints()
{
    TPYXConstraints c;
    // Equal minimum and maximum fix the height to the skin frame, while the width stays free.
    c.MinH = c.MaxH = Skin()->FrameHeight();
    return c;
}

Integer TPYXScrollBarHorizontal::ThumbMinSize()
{
    const TRect offsets = SkinThumb()->ContentOffsets();
    // The offsets at both ends belong to the picture but not to the thumb's length: a frame 40
    // wide with offsets of 5 and 5 gives 30.
    return SkinThumb()->FrameWidth() - offsets.Left - offsets.Right;
}

TPYXConstraints TPYXScrollBarVertical::GetConstraints()
{
    TPYXConstraints c;
    c.MinW = c.MaxW = Skin()->FrameWidth();
    return c;
}

Integer TPYXScrollBarVertical::ThumbMinSize()
{
    const TRect offsets = SkinThumb()->ContentOffsets();
    return SkinThumb()->FrameHeight() - offsets.Top - offsets.Bottom;
}

void TPYXCustomScrollBarBindings::RefreshPin(const UnicodeString& APinName)
{
    TPYXBindings::RefreshPin(APinName);
    // Pin names are compared without regard to case. The cast relies on CreateBindings, which
    // makes these bindings with the bar as their owner.
    if (SameText(APinName, u"Action"))
        static_cast<TPYXCustomScrollBar*>(Owner())->RefreshFromService();
}
