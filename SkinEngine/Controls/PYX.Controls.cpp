/*
 * Places skin controls inside their parents, paints and hit-tests them, passes mouse input on to
 * bindings and event handlers, and loads and saves them as XML. Most setters report through
 * SetChanges, which gathers changes while updates are locked and then has Changed realign and
 * repaint. The bounds come from anchors, margins, size and constraints. Painting runs from Paint
 * through DrawComposed to the layers, with detours for flipping, blending and masks. A parent's
 * control list is ordered from back to front, and SetParent keeps it in step with the parent
 * pointer.
 */
#include "SkinEngine/Controls/PYX.Controls.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "SkinEngine/Providers/PYX.Binding.Popup.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "platform/gfx/Blit.h"
#include "platform/gfx/DC.h"

IMPLEMENT_CLASS(TPYXPlaceInfo, [](TClassBuilder<TPYXPlaceInfo>& c) {
    c.Property(u"Anchors", &TPYXPlaceInfo::Anchors, &TPYXPlaceInfo::SetAnchors);
    c.Property(u"Margins", &TPYXPlaceInfo::Margins, &TPYXPlaceInfo::SetMargins);
    c.Property(u"Size", &TPYXPlaceInfo::Size, &TPYXPlaceInfo::SetSize);
})
IMPLEMENT_CLASS(TPYXControlPlaceInfo, [](TClassBuilder<TPYXControlPlaceInfo>& c) {
    c.Property(u"ActualWidth", &TPYXControlPlaceInfo::ActualWidth).Stored(false);
    c.Property(u"ActualHeight", &TPYXControlPlaceInfo::ActualHeight).Stored(false);
})
IMPLEMENT_CLASS(TPYXControl, [](TClassBuilder<TPYXControl>& c) {
    using C = TPYXControl;
    // This default and the next match the values that SchemaNotify sets at stage 0, so they have
    // to change together.
    c.Property(u"BlendingMode", &C::BlendingMode, &C::SetBlendingMode).Default(bmNormal);
    c.Property(u"BlendingModeOpacity", &C::BlendingModeOpacity, &C::SetBlendingModeOpacity).Default(255);
    c.Property(u"Hint", &C::Hint, &C::SetHint);
    c.Property(u"PlaceInfo", &C::PlaceInfo, &C::SetPlaceInfo);
    c.Property(u"PopupMenu", &C::PopupMenu, &C::SetPopupMenu);
    c.Property(u"Skin", &C::Skin, &C::SetSkin);
    // Not stored, because the order of the saved nodes already carries it: SchemaSave writes the
    // list from first to last and loading adds in the same order.
    c.Property(u"ZOrder", &C::ZOrder, &C::SetZOrder).Stored(false);
    c.Property(u"OnResize", &C::OnResize, &C::SetOnResize);
    c.Property(u"OnClick", &C::OnClick, &C::SetOnClick);
    c.Property(u"OnMouseDown", &C::OnMouseDown, &C::SetOnMouseDown);
    c.Property(u"OnMouseEnter", &C::OnMouseEnter, &C::SetOnMouseEnter);
    c.Property(u"OnMouseLeave", &C::OnMouseLeave, &C::SetOnMouseLeave);
    c.Property(u"OnMouseMove", &C::OnMouseMove, &C::SetOnMouseMove);
    c.Property(u"OnMouseUp", &C::OnMouseUp, &C::SetOnMouseUp);
    c.Property(u"Cursor", &C::Cursor, &C::SetCursor).Public();
    c.Property(u"Enabled", &C::Enabled, &C::SetEnabled).Public();
    c.Implements<IPYXSchemaStoring>();
    c.Implements<INUXResourceChangeListener>();
    c.Implements<IPYXHandlersMouseWheel>();
    c.Implements<IPYXHandlersMouseHover>();
    c.Implements<IPYXHandlersMouse>();
    c.Implements<IPYXHandlersKeyboard>();
    c.Implements<IPYXHandlersHint>();
    c.Implements<IPYXHandlersContextMenu>();
    c.Implements<IPYXHandlersGestures>();
})
IMPLEMENT_CLASS(TPYXControls)

namespace {
const TPYXPlaceInfoSchemaAdapter GPlaceInfoAdapter;

// Negative becomes 0, a positive maximum caps, a positive minimum raises:
// the minimum wins.
Integer FitControlSize(Integer ASize, Integer AMin, Integer AMax)
{
    // A limit of 0 means no limit. A size of 50 with minimum 80 and maximum 60 is first left at
    // 50, then raised to 80.
    Integer result = std::max(ASize, 0);
    if (AMax > 0 && result >= AMax)
        result = AMax;
    if (AMin > 0 && AMin >= result)
        result = AMin;
    return result;
}

// Toward minus infinity, also for negative sums.
Integer FloorHalf(Int64 AValue) { return Integer(AValue >= 0 ? AValue / 2 : -((-AValue + 1) / 2)); }

void AlignAxis(Integer& ALow, Integer& AHigh, bool ALowAnchor, bool AHighAnchor, Integer ASize, Integer AMin,
               Integer AMax)
{
    if (ALowAnchor && AHighAnchor) {
        // With both anchors the stored size is ignored and the space between the edges counts. If
        // a limit changes the length, the low edge stays: 10 to 110 with a maximum of 60 becomes
        // 10 to 70.
        AHigh = ALow + FitControlSize(AHigh - ALow, AMin, AMax);
        return;
    }
    const Integer length = FitControlSize(ASize, AMin, AMax);
    if (ALowAnchor)
        AHigh = ALow + length;
    else if (AHighAnchor)
        ALow = AHigh - length;
    else {
        // With no anchor the control is centred: from 10 to 111 with length 50, half of 71 rounds
        // down to 35, giving 35 to 85. The sum is made in 64 bits so that large coordinates do not
        // overflow.
        ALow = FloorHalf(Int64(ALow) + AHigh - length);
        AHigh = ALow + length;
    }
}
} // namespace

const TUnit PYXControlsUnit{"PYX.Controls", [] { RegisterSchemaAdapter(&GPlaceInfoAdapter); }, [] {}};

// --- Place info ---------------------------------------------------------------

TPYXPlaceInfo::TPYXPlaceInfo()
    : FMargins(New<TNUXRect>(TNotifyEvent(this, &TPYXPlaceInfo::PartChanged))),
      FSize(New<TNUXSize>(TNotifyEvent(this, &TPYXPlaceInfo::PartChanged)))
{
}

TPYXPlaceInfo::~TPYXPlaceInfo()
{
    Free(FSize);
    Free(FMargins);
}

void TPYXPlaceInfo::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TPYXPlaceInfo*>(ASource);
    if (!source)
        return TNUXUnknownPersistent::Assign(ASource);
    FAnchors = source->FAnchors;
    // Values are copied into this object's own parts. Sharing the pointers would free them twice,
    // since each place info frees its margins and size.
    FMargins->SetValue(source->FMargins->Value());
    FSize->SetValue(source->FSize->Value());
    Changed();
}

void TPYXPlaceInfo::SetAnchors(TAnchors AValue)
{
    if (FAnchors == AValue)
        return;
    FAnchors = AValue;
    Changed();
}

Integer TPYXControlPlaceInfo::ActualWidth() const { return FControl->ActualWidth(); }
Integer TPYXControlPlaceInfo::ActualHeight() const { return FControl->ActualHeight(); }
// Turns a changed place into a sobPlace change of the control, which realigns it at once or, while
// updates are locked, when the last lock goes.
void TPYXControlPlaceInfo::Changed() { FControl->SetChanges({sobPlace}); }

void TPYXPlaceInfoSchemaAdapter::Load(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema*) const
{
    auto* info = static_cast<TPYXPlaceInfo*>(AObject);
    // Every control has one: its attributes are looked at where they wait,
    // not made. Numbers a value lacks are 0.
    static constexpr std::string_view names[] = {"anchors", "margins", "Size"};
    TNUXXMLAttributeValue found[std::size(names)];
    ANode->AttributeValues(names, found);
    UnicodeString room;
    auto numbers = [&room](const TNUXXMLAttributeValue& AValue, Integer* AParts, Integer ACount) {
        if (AValue)
            WideExplodeStringAsIntegerArray(AValue.Get(room), u',', AParts, ACount);
    };
    // Starting from zeros means that a missing attribute resets its value instead of leaving the
    // one the object had.
    Integer flags[4] = {}, margins[4] = {}, size[2] = {};
    numbers(found[0], flags, 4);
    numbers(found[1], margins, 4);
    numbers(found[2], size, 2);
    TAnchors anchors;
    // The flags stand in the order left, top, right, bottom, and anything but 0 sets the anchor.
    // "1,0,1,0" therefore stretches the control between its left and right margins and centres it
    // vertically.
    const std::pair<Integer, TAnchorKind> kinds[] = {
        {flags[0], akLeft}, {flags[1], akTop}, {flags[2], akRight}, {flags[3], akBottom}};
    for (auto [flag, kind] : kinds)
        if (flag != 0)
            anchors.Include(kind);
    info->SetAnchors(anchors);
    info->Margins()->SetValue(TRect{margins[0], margins[1], margins[2], margins[3]});
    info->Size()->SetValue(TSize{size[0], size[1]});
}

void TPYXPlaceInfoSchemaAdapter::Save(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema*, const UnicodeString&) const
{
    auto* info = static_cast<TPYXPlaceInfo*>(AObject);
    const TAnchors anchors = info->Anchors();
    TNUXXMLAttributes* a = ANode->Attributes();
    // Written as a rectangle of ones and zeros in the order Load reads them.
    a->SetValueAsRect("anchors", TRect{anchors.Contains(akLeft), anchors.Contains(akTop), anchors.Contains(akRight),
                                       anchors.Contains(akBottom)});
    a->SetValueAsRect("margins", info->Margins()->Value());
    a->SetValueAsSize("Size", info->Size()->Value());
}

// --- Placement ----------------------------------------------------------------

TRect TPYXPlaceHelper::AlignControl(const TRect& ARect, TPYXControl* AControl)
{
    return AlignControl(ARect, AControl->PlaceInfo(), AControl->GetConstraints(), AControl->ScaleFactor());
}

TRect TPYXPlaceHelper::AlignControl(const TRect& ARect, TPYXPlaceInfo* APlaceInfo, const TPYXConstraints& C,
                                    TNUXScaleFactor* AScaleFactor)
{
    const TAnchors anchors = APlaceInfo->Anchors();
    const TSize size = AScaleFactor->Apply(APlaceInfo->Size()->Value());
    // Margins and size are stored unscaled and scaled here, while the constraints must arrive in
    // scaled pixels. At 150%, with only the left anchor, a left margin of 10 and a width of 100 in
    // a parent starting at 0 give 15 to 165. Constraints have the last word, so the result may
    // reach beyond the parent.
    TRect r = RectShrinkByMargins(ARect, AScaleFactor->Apply(APlaceInfo->Margins()->Value()));
    AlignAxis(r.Left, r.Right, anchors.Contains(akLeft), anchors.Contains(akRight), size.cx, C.MinW, C.MaxW);
    AlignAxis(r.Top, r.Bottom, anchors.Contains(akTop), anchors.Contains(akBottom), size.cy, C.MinH, C.MaxH);
    return r;
}

void TPYXPlaceHelper::CalculatePlaceInfo(TPYXPlaceInfo* APlaceInfo, const TRect& AParentBounds,
                                         const TPoint& APosition, const TSize& ASize, const TPYXConstraints& C,
                                         TNUXScaleFactor* AScaleFactor)
{
    const TSize size{FitControlSize(ASize.cx, C.MinW, C.MaxW), FitControlSize(ASize.cy, C.MinH, C.MaxH)};
    // The reverse of AlignControl. All four margins are set, so the same place results whichever
    // anchors are in use: a control of width 100 at 30 in a parent of width 400 gets margins 30
    // and 270.
    APlaceInfo->Margins()->SetValue(AScaleFactor->Revert(
        TRect{APosition.X - AParentBounds.Left, APosition.Y - AParentBounds.Top,
              AParentBounds.Right - APosition.X - size.cx, AParentBounds.Bottom - APosition.Y - size.cy}));
    APlaceInfo->Size()->SetValue(AScaleFactor->Revert(size));
}

void TPYXPlaceHelper::MakeVisible(TPYXControl* AControl)
{
    TPYXCustomVisualItem* parent = AControl->Parent();
    if (!parent || !AControl->Visible())
        return;
    const TRect area = parent->GetBoundsRectForChildren();
    const TRect r = AControl->BoundsRect();
    auto shift = [](Integer low, Integer high, Integer areaLow, Integer areaHigh) {
        // The low edge is looked at first. In an area from 0 to 100, a control from 90 to 120
        // moves by -20, while one from -10 to 150 moves by 10 and still sticks out on the high
        // side.
        return low < areaLow ? areaLow - low : high > areaHigh ? areaHigh - high : 0;
    };
    const Integer dx = shift(r.Left, r.Right, area.Left, area.Right);
    const Integer dy = shift(r.Top, r.Bottom, area.Top, area.Bottom);
    // A control already inside keeps its place info untouched, which also spares it a rounding
    // through the scale factor.
    if (dx == 0 && dy == 0)
        return;
    CalculatePlaceInfo(AControl->PlaceInfo(), area, TPoint{r.Left + dx, r.Top + dy},
                       TSize{r.Right - r.Left, r.Bottom - r.Top}, AControl->GetConstraints(), AControl->ScaleFactor());
}

// --- Control ------------------------------------------------------------------

template <class T>
void TPYXControl::SetInvalidatingValue(T& AField, T AValue)
{
    // For values that affect painting alone: no realignment follows, and an update lock does not
    // hold the repaint back.
    if (AField == AValue)
        return;
    AField = AValue;
    Invalidate();
}


TPYXControl::TPYXControl(TComponent* AOwner)
    : TPYXCustomVisualItem(AOwner),
      FColor(New<TNUXResourceColor>(this)),
      FFont(New<TPYXFont>(this)),
      FPlaceInfo(New<TPYXControlPlaceInfo>(this)),
      FSkin(New<TPYXTexture>(this, TNotifyEvent(this, &TPYXControl::SkinTextureChanged)))
{
    // With this value DrawBackground fills nothing beneath the skin.
    FColor->SetValue(TAlphaColorNone);
    FSkin->SetCapabilities({ataMask, ataCover, ataHitTest});
}

TPYXControl::~TPYXControl()
{
    Free(FMaskedLayer);
    Free(FSkin);
    Free(FPlaceInfo);
    Free(FFont);
    Free(FColor);
}

void TPYXControl::BeforeDestruction()
{
    TPYXCustomVisualItem::BeforeDestruction();
    // From here on SetChanges gathers but no longer calls Changed, so a control being torn down is
    // neither realigned nor reported.
    FDestroying = true;
    // Going through SetReference also withdraws the free notifications, so that the handlers do
    // not keep this control on their lists.
    for (TPYXEventHandler** handler : {&FOnMouseDown, &FOnMouseUp, &FOnMouseEnter, &FOnMouseLeave, &FOnMouseMove,
                                       &FOnClick})
        SetReference(*handler, static_cast<TPYXEventHandler*>(nullptr));
    SetPopupMenu(nullptr);
    // Leaves the container directly. SetParent would do more than is wanted here, as it also
    // raises changes.
    if (FParent) {
        TComPtr<IPYXControlContainer> container;
        if (Supports(static_cast<TObject*>(FParent), container))
            container->ControlRemove(this);
        FParent = nullptr;
    }
}

TPYXConstraints TPYXControl::GetConstraints()
{
    TPYXConstraints c;
    if (!FSkin->Empty()) {
        c.MinW = FSkin->FrameWidth();
        c.MinH = FSkin->FrameHeight();
    }
    // Equal limits leave FitControlSize no choice: a frame of 32 by 16 holds the control at 32 by
    // 16 whatever size is stored.
    if (FStyle.Contains(ovkAdjustToSkin)) {
        c.MaxW = c.MinW;
        c.MaxH = c.MinH;
    }
    return c;
}

TWinControl* TPYXControl::GetContainer() const { return FParent ? FParent->GetContainer() : nullptr; }

// A control without a parent counts as hidden, and so does one with a hidden item anywhere above
// it.
bool TPYXControl::GetRealVisible() const { return FVisible && FParent && FParent->GetRealVisible(); }

void TPYXControl::MakeRectVisible(const TRect& R, bool ACentered)
{
    // The rectangle comes in client coordinates, whereas the inherited method is given the
    // parent's.
    TPYXCustomVisualItem::MakeRectVisible(RectOffset(R, Left(), Top()), ACentered);
}

void TPYXControl::SetVisible(bool AValue)
{
    if (FVisible == AValue)
        return;
    FVisible = AValue;
    // The place is reported too, so that a parent which sizes itself to its children hears of the
    // control coming or going.
    SetChanges({sobPlace, sobVisible});
    if (FParent)
        FParent->Invalidate();
}

void TPYXControl::BoundsChanged()
{
    TPYXCustomVisualItem::BoundsChanged();
    FreeAndNil(FMaskedLayer); // made again at the new size
}

void TPYXControl::ScaleFactorChanged()
{
    // The new resolutions may each report a change. The lock gathers these into one call of
    // Changed, and the guard object releases it even when one of the steps throws.
    BeginUpdate();
    struct TUnlock {
        TPYXControl* Self;
        ~TUnlock() { Self->EndUpdate(); }
    } unlock{this};
    // 96 is the Windows resolution at 100%, so a factor of 150% gives 144.
    const Integer dpi = ScaleFactor()->Apply(96);
    FSkin->SetTargetDPI(dpi);
    FFont->SetTargetDPI(dpi);
    FColor->SetTargetDPI(dpi);
    SetChanges({sobContent, sobPlace});
}

void TPYXControl::SchemaNotify(Integer AStage)
{
    TPYXCustomVisualItem::SchemaNotify(AStage);
    if (AStage == 0) {
        SetBlendingMode(bmNormal);
        SetBlendingModeOpacity(255);
        if (TPYXDesignHelper::IsDesigning())
            SetVisible(true);
    }
}

void TPYXControl::BeginUpdate() { ++FUpdateLock; }

void TPYXControl::EndUpdate()
{
    --FUpdateLock;
    // The empty set adds nothing; it only delivers what was gathered. Locks are counted, so in
    // nested updates nothing is delivered before the outermost one ends.
    SetChanges({});
}

void TPYXControl::Click()
{
    if (ComponentState().Contains(csDesigning))
        return;
    // The action may free the control.
    TPYXControl* self = nullptr;
    // The link turns self to null when the control is destroyed. After the action, members may be
    // touched only if self is still set.
    TNUXObjectLinks::Bind(this, self);
    try {
        Bindings()->ActionExecute(u"Action");
    } catch (...) {
        // The link refers to a local variable and must be gone before this frame is left.
        if (self)
            TNUXObjectLinks::Unbind(self);
        throw;
    }
    if (!self)
        return;
    TNUXObjectLinks::Unbind(self);
    if (FOnClick)
        FOnClick->Execute(this);
}

void TPYXControl::Changed(TPYXControlChanges AChanges)
{
    if (AChanges.Contains(sobPlace)) {
        // Aligned first, so that a parent which sizes itself to its children finds the new bounds
        // when it is told.
        Realign();
        TComPtr<IPYXControlContainerWithAutoSize> autoSize;
        if (FParent && Supports(static_cast<TObject*>(FParent), autoSize))
            autoSize->ControlPlaceChanged(this);
        // A control on no surface (a paste's trial object) changes no design.
        if (FParent)
            TPYXDesignHelper::NotifyStructureChanged(this);
    }
    if (AChanges.Contains(sobParent)) {
        // The new parent may be scaled differently from the old one.
        UpdateScaleFactor();
        if (TPYXDesignHelper::IsDesigning())
            TPYXPlaceHelper::MakeVisible(this);
    }
    Invalidate();
}

void TPYXControl::DrawComposed(TCanvas* ACanvas)
{
    if (!FFlipHorizontally && !FFlipVertically && FBlendingMode == bmNormal && FBlendingModeOpacity == 255)
        return DrawLayers(ACanvas);
    // The layers are first put together off screen and then blended as one picture. Giving each
    // its own opacity would let the background show through the content.
    TNUXAlphaLayer layer(Width(), Height());
    if (layer.Empty())
        return;
    DrawLayers(layer.Canvas());
    // Mirrors everything that was drawn, text included. FlipPoint does the same to hit points, so
    // that clicks match the picture.
    layer.Flip(FFlipHorizontally, FFlipVertically);
    // The setter keeps the opacity within 0 to 255, so the cast to a byte loses nothing.
    TNUXBlendingFilter::Apply(ACanvas->Handle(), &layer, FBlendingMode, TPoint{}, Byte(FBlendingModeOpacity));
}

void TPYXControl::DrawBackground(TCanvas* ACanvas)
{
    const TAlphaColor color = FColor->Value();
    // The colour lies beneath the skin and shows where the skin is transparent. Both special
    // values mean that no colour is painted.
    if (color != TAlphaColorNone && color != TAlphaColorDefault)
        FillRectGdip(ACanvas->Handle(), ClientRect(), color);
    FSkin->Draw(ACanvas->Handle(), ClientRect(), 0, 255);
}

void TPYXControl::DrawCover(TCanvas* ACanvas)
{
    const Integer cover = FSkin->CoverFrameIndex();
    if (FSkin->HasFrame(cover))
        FSkin->Draw(ACanvas->Handle(), ClientRect(), cover, 255);
}

void TPYXControl::FocusChanged()
{
    // Without a scene controller no control holds the focus.
    if (OnExit)
        OnExit(this);
    Invalidate();
}

void TPYXControl::SkinChanged()
{
    // Only the mask is dropped. The layer keeps its size and is used again, and DrawMaskedLayers
    // loads the new skin's mask at the next paint.
    if (FMaskedLayer)
        FMaskedLayer->UnloadMask();
    // The place is included because the skin's frame size feeds GetConstraints.
    SetChanges({sobContent, sobPlace});
}

bool TPYXControl::HitTest(TPYXHitTestInfo& AHitTest)
{
    // Point and bounds are both in the parent's coordinates. The cheap rectangle test comes first,
    // and a miss leaves HitObject as it was.
    if (!PtInRect(FBoundsRect, AHitTest.HitPoint) || !HitTestPixel(AHitTest))
        return false;
    AHitTest.HitObject = this;
    return true;
}

bool TPYXControl::HitTestPixel(const TPYXHitTestInfo& AHitTest)
{
    if (TPYXDesignHelper::IsDesigning())
        return true;
    Integer x = AHitTest.HitPoint.X, y = AHitTest.HitPoint.Y;
    FlipPoint(x, y, false);
    return FSkin->HitTest(FBoundsRect, x, y);
}

void TPYXControl::SchemaLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema) { ASchema->LoadObject(this, ANode); }

void TPYXControl::SchemaSave(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    // A shared control is saved by reference: the list's SchemaLoad finds no class on such a node
    // and looks the control up by its link. Its properties are written either way.
    if (FStyle.Contains(ovkSingleton))
        ANode->Attributes()->Add("link", Name());
    else {
        ANode->Attributes()->Add("class", SchemaClassName(ClassType()));
        ANode->Attributes()->Add("name", Name());
    }
    ASchema->SaveObject(this, ANode);
}

bool TPYXControl::HasContextMenu(TMouseButton AButton)
{
    // ShowContextMenu goes through the same order: own popup menu, menu service, action. The left
    // button can bring up only a service's menu, as the other two answer to the right button
    // alone.
    if (HasPopupMenu(AButton))
        return true;
    TComPtr<IPYXBindingServiceMenu> menu;
    if (Bindings()->GetService(u"ContextMenu", menu))
        return menu->MenuCanShow(AButton == mbRight);
    return AButton == mbRight && Bindings()->HasServiceAction(u"ContextMenu");
}

bool TPYXControl::HasPopupMenu(TMouseButton AButton) { return AButton == mbRight && FPopupMenu; }

void TPYXControl::ShowContextMenu(TMouseButton AButton, const TPoint& P)
{
    const TRect screenRect = ClientRectOnScreen();
    if (FPopupMenu) {
        ShowPopupMenu(FPopupMenu, AButton == mbRight, P, this, GetPopupMenuComponent(P), screenRect);
        return;
    }
    TComPtr<IPYXBindingServiceMenu> menu;
    if (Bindings()->GetService(u"ContextMenu", menu))
        menu->MenuShow(AButton == mbRight, P, this, screenRect);
    else
        Bindings()->ActionExecute(u"ContextMenu");
}

void TPYXControl::MouseDown(TMouseButton AButton, TShiftState, Integer X, Integer Y)
{
    // Kept for MouseUp, which tells a click from a drag by the distance between the two points.
    FCapturePoint = TPoint{X, Y};
    RunMouseHandler(FOnMouseDown, AButton, X, Y);
}

void TPYXControl::MouseEnter()
{
    if (FOnMouseEnter)
        FOnMouseEnter->Execute(this);
}

void TPYXControl::MouseLeave()
{
    if (FOnMouseLeave)
        FOnMouseLeave->Execute(this);
}

// A move has no button of its own, so the handler is given mbLeft whatever is held down.
void TPYXControl::MouseMove(TShiftState, Integer X, Integer Y) { RunMouseHandler(FOnMouseMove, mbLeft, X, Y); }

void TPYXControl::MouseUp(TMouseButton AButton, TShiftState, Integer X, Integer Y)
{
    // The threshold grows with the scale: a value of 4 becomes 6 at 150%. Press at 20 and release
    // at 25 is a click, release at 26 is not. The vertical distance has to pass the same test.
    const Integer threshold = ScaleFactor()->Apply(Mouse.DragThreshold());
    if (AButton == mbLeft && PtInRect(ClientRect(), TPoint{X, Y}) && std::abs(X - FCapturePoint.X) < threshold &&
        std::abs(Y - FCapturePoint.Y) < threshold) {
        // The action may free the control.
        TPYXControl* self = nullptr;
        TNUXObjectLinks::Bind(this, self);
        try {
            Click();
        } catch (...) {
            TNUXObjectLinks::Unbind(self);
            throw;
        }
        // The click runs before the mouse-up handler, so a control freed by its own click must end
        // here without reading FOnMouseUp.
        if (!self)
            return;
        TNUXObjectLinks::Unbind(self);
    }
    RunMouseHandler(FOnMouseUp, AButton, X, Y);
}

// The frame is measured in scaled pixels and stored unscaled: 48 becomes 32 at 150%.
void TPYXControl::AdjustToSkin() { FPlaceInfo->Size()->SetValue(ScaleFactor()->Revert(FSkin->FrameSize())); }

void TPYXControl::GetHint(UnicodeString& AHint)
{
    auto fromHintService = [&](const char16_t* pin) {
        TComPtr<IPYXBindingServiceHint> service;
        // Having the service is what counts. One that supplies an empty hint still ends the
        // search.
        if (!Bindings()->GetService(pin, service))
            return false;
        service->GetHint(AHint);
        return true;
    };
    AHint.clear();
    auto* nuxMenu = dynamic_cast<TNUXPopupMenu*>(FPopupMenu);
    // The first source to answer wins: the control's own hint, the Hint pin as a service, then as
    // text, the action's hint, the popup menu's, and last the context menu service. The conditions
    // fill AHint themselves, which is why the second branch is empty.
    if (!FHint.empty())
        AHint = FHint;
    else if (fromHintService(u"Hint") || Bindings()->DataGetAsText(u"Hint", AHint) || fromHintService(u"Action"))
        ;
    else if (nuxMenu)
        AHint = nuxMenu->Hint();
    else
        fromHintService(u"ContextMenu");
    AHint = ExpandSkinCustomText(AHint);
}

bool TPYXControl::MouseWheel(TShiftState AShift, Integer AWheelDelta, const TPoint&)
{
    if (!MouseWheelSupported())
        return false;
    // Fine-grained wheels send less than a full notch (120) at a time, so the parts are added up.
    // Three moves of 50 make 150: one step up, with 30 kept for the next move. A sum of -250 gives
    // two steps down and keeps -10.
    FWheelAccumulator += AWheelDelta;
    while (std::abs(FWheelAccumulator) >= WHEEL_DELTA) {
        const bool up = FWheelAccumulator >= 0;
        FWheelAccumulator += up ? -WHEEL_DELTA : WHEEL_DELTA;
        MouseWheel(AShift, up);
    }
    // Also true when no full step has been reached yet, since the movement has been taken into the
    // sum.
    return true;
}

void TPYXControl::SetChanges(TPYXControlChanges AChanges)
{
    FChanges |= AChanges;
    if (FUpdateLock > 0 || FChanges.Empty() || FDestroying)
        return;
    const TPYXControlChanges changes = FChanges;
    // Cleared before the call, so that changes raised inside Changed start a set of their own and
    // the present ones are not delivered twice.
    FChanges = {};
    Changed(changes);
}

void TPYXControl::Realign()
{
    if (FParent)
        SetBoundsRect(TPYXPlaceHelper::AlignControl(FParent->GetBoundsRectForChildren(), this));
}

void TPYXControl::Paint(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    RECT clip;
    // GetClipBox answers in logical units, which at this point are the parent's coordinates, the
    // same as FBoundsRect. A control outside the area to be repainted costs nothing more.
    if (IsEmptyRect(FBoundsRect) || GetClipBox(dc, &clip) == NULLREGION ||
        IsEmptyRect(RectIntersect(ToRect(clip), FBoundsRect)))
        return;
    ACanvas->Lock();
    // The saved state covers both the clip region and the window origin changed below. The guard
    // restores it even if drawing throws, so siblings painted next are not shifted or clipped.
    const int saved = SaveDC(dc);
    struct TRestore {
        TCanvas* Canvas;
        HDC DC;
        int Saved;
        ~TRestore()
        {
            RestoreDC(DC, Saved);
            Canvas->Unlock();
        }
    } restore{ACanvas, dc, saved};
    // Must come before the origin moves, because the bounds are in the parent's coordinates.
    IntersectClipRect(dc, FBoundsRect.Left, FBoundsRect.Top, FBoundsRect.Right, FBoundsRect.Bottom);
    POINT origin;
    GetWindowOrgEx(dc, &origin);
    // Makes the control's top left corner the point 0,0 for everything drawn below. With an origin
    // of 0 and Left at 40 the new origin is -40, so logical 0 lands where 40 was.
    SetWindowOrgEx(dc, origin.x - Left(), origin.y - Top(), nullptr);
    DrawComposed(ACanvas);
}

bool TPYXControl::CanChangeParent(TPYXCustomVisualItem* ANewValue) const
{
    if (ANewValue == FParent || ANewValue == this)
        return false;
    if (!ANewValue)
        return true;
    if (!Supports<IPYXControlContainer>(static_cast<TObject*>(ANewValue)))
        return false;
    // Walks up from the new parent. Meeting this control there would mean hanging it beneath its
    // own descendant and closing a loop.
    for (TPYXCustomVisualItem* p = ANewValue->GetParent(); p; p = p->GetParent())
        if (p == this)
            return false;
    return true;
}

void TPYXControl::SetParent(TPYXCustomVisualItem* AValue)
{
    // Has to precede the check below, which also rejects the present parent and would turn a
    // harmless repeat into an exception.
    if (AValue == FParent)
        return;
    if (!CanChangeParent(AValue))
        throw EInvalidOperation(ClassName());
    TComPtr<IPYXControlContainer> container;
    if (FParent && Supports(static_cast<TObject*>(FParent), container))
        container->ControlRemove(this);
    FParent = nullptr;
    if (AValue && Supports(static_cast<TObject*>(AValue), container)) {
        // Set before ControlAdd, so the container already sees the control with its new parent.
        FParent = AValue;
        container->ControlAdd(this);
    }
    SetChanges({sobParent, sobPlace});
}

TRect TPYXControl::GetContentRect() const { return RectShrinkByMargins(ClientRect(), FSkin->ContentOffsets()); }

void TPYXControl::FlipPoint(Integer& X, Integer& Y, bool AClientRect) const
{
    if (!FFlipHorizontally && !FFlipVertically)
        return;
    // A true flag means client coordinates, false the parent's. Mirroring between 100 and 180
    // takes 110 to 170, and doing it twice restores the point.
    const TRect r = AClientRect ? ClientRect() : FBoundsRect;
    if (FFlipHorizontally)
        X = r.Left + r.Right - X;
    if (FFlipVertically)
        Y = r.Top + r.Bottom - Y;
}

Integer TPYXControl::ZOrder() const
{
    TComPtr<IPYXControlContainer> container;
    // -1 stands for a control that is in no list; index 0 is the one painted first, behind the
    // others.
    if (!FParent || !Supports(static_cast<TObject*>(FParent), container))
        return -1;
    return container->GetControls()->IndexOf(this);
}

void TPYXControl::SetZOrder(Integer AValue)
{
    TComPtr<IPYXControlContainer> container;
    if (!FParent || !Supports(static_cast<TObject*>(FParent), container))
        return;
    TPYXControls* controls = container->GetControls();
    const Integer from = controls->IndexOf(this);
    // Values out of range go to the nearest end: among five controls 99 becomes 4, the topmost.
    const Integer to = std::max(0, std::min(AValue, controls->Count() - 1));
    if (from < 0 || from == to)
        return;
    controls->Move(from, to);
    SetChanges({sobPlace});
}

void TPYXControl::SetBlendingMode(TNUXBlendingMode AValue) { SetInvalidatingValue(FBlendingMode, AValue); }

void TPYXControl::SetFlipHorizontally(bool AValue) { SetInvalidatingValue(FFlipHorizontally, AValue); }

void TPYXControl::SetFlipVertically(bool AValue) { SetInvalidatingValue(FFlipVertically, AValue); }

// Clamped before the comparison, so setting 300 while the value is 255 changes nothing and
// repaints nothing.
void TPYXControl::SetBlendingModeOpacity(Integer AValue) { SetInvalidatingValue(FBlendingModeOpacity, std::clamp(AValue, 0, 255)); }

void TPYXControl::SetEnabled(bool AValue)
{
    if (FEnabled == AValue)
        return;
    FEnabled = AValue;
    SetChanges({sobEnabled});
}

void TPYXControl::RegisterPins()
{
    TPYXCustomVisualItem::RegisterPins();
    // Changes at the Accessibility and Action pins decide whether the control is enabled.
    // ContextMenu and Hint need no method here, as they are queried when a menu or a hint is
    // wanted.
    const TPYXBindings::TPinMethod update(this, &TPYXControl::UpdateEnabledFromBindings);
    Bindings()->RegisterPin(u"Accessibility", 0, update);
    Bindings()->RegisterPin(u"Action", PYXPinAction, update);
    Bindings()->RegisterPin(u"ContextMenu", 0);
    Bindings()->RegisterPin(u"Hint", 0);
    Bindings()->RegisterPin(u"Visibility", u"Visible", 0);
}

void TPYXControl::Notification(TComponent* AComponent, TOperation AOperation)
{
    TPYXCustomVisualItem::Notification(AComponent, AOperation);
    if (AOperation != opRemove)
        return;
    // The component is on its way out, so the fields are simply cleared; left alone they would
    // point to freed memory.
    if (AComponent == FPopupMenu)
        FPopupMenu = nullptr;
    for (TPYXEventHandler** handler : {&FOnMouseDown, &FOnMouseUp, &FOnMouseEnter, &FOnMouseLeave, &FOnMouseMove,
                                       &FOnClick})
        if (AComponent == *handler)
            *handler = nullptr;
}

template <class T>
void TPYXControl::SetReference(T*& AField, T* AValue)
{
    if (AField == AValue)
        return;
    // The control does not own the target. It asks to be told of its destruction, upon which
    // Notification clears the field.
    if (AField)
        AField->RemoveFreeNotification(this);
    AField = AValue;
    if (AField)
        AField->FreeNotification(this);
}
// The setters inlined in the header call these.
template void TPYXControl::SetReference<TPopupMenu>(TPopupMenu*&, TPopupMenu*);
template void TPYXControl::SetReference<TPYXEventHandler>(TPYXEventHandler*&, TPYXEventHandler*);


void TPYXControl::UpdateEnabledFromBindings()
{
    bool accessible;
    // If the bindings have no say, the present state stays and the variable is not read.
    if (Bindings()->GetAccessibility(accessible))
        SetEnabled(accessible);
}

void TPYXControl::RunMouseHandler(TPYXEventHandler* AHandler, TMouseButton AButton, Integer X, Integer Y)
{
    if (AHandler)
        AHandler->Execute(this, AButton, ScaleFactor()->Revert(TPoint{X, Y}));
}

void TPYXControl::DrawLayers(TCanvas* ACanvas)
{
    // Masking needs both a mask frame and an image to take it from; without them the layers go
    // straight to the canvas.
    const Integer maskFrame = FSkin->MaskFrameIndex();
    if (FSkin->HasFrame(maskFrame) && FSkin->Image())
        return DrawMaskedLayers(ACanvas, maskFrame);
    DrawBackground(ACanvas);
    DrawContent(ACanvas);
    DrawCover(ACanvas);
}

void TPYXControl::DrawMaskedLayers(TCanvas* ACanvas, Integer AMaskFrame)
{
    // In this mode only the content is masked: background and cover go directly to the target,
    // below and above the layer. Otherwise all three are drawn into the layer and cut together.
    const bool contentOnly = FSkin->MaskMode() == tmmApplyToContent;
    HDC target = ACanvas->Handle();
    if (contentOnly)
        DrawBackground(ACanvas);
    TNUXMaskedLayer* layer = GetMaskedLayer();
    if (layer->Empty())
        return;
    layer->LoadMask(FSkin->Image(), AMaskFrame);
    // The layer is kept from one paint to the next, so its old pixels have to be replaced either
    // way. The copy takes what the target shows by now, including a background just drawn there.
    if (FStyle.Contains(ovkCopyParentBackground))
        BitBlt(layer->Handle(), 0, 0, layer->Width(), layer->Height(), target, 0, 0, SRCCOPY);
    else
        layer->Reset();
    TCanvas* canvas = layer->Canvas();
    if (!contentOnly)
        DrawBackground(canvas);
    DrawContent(canvas);
    if (!contentOnly)
        DrawCover(canvas);
    // Everything meant to be masked has to be in the layer by now; what comes later goes to the
    // target uncut.
    layer->ApplyMask();
    layer->DrawAlphaBlend(target, ClientRect(), 255, false);
    if (contentOnly)
        DrawCover(ACanvas);
}

TNUXMaskedLayer* TPYXControl::GetMaskedLayer()
{
    // Kept until BoundsChanged frees it, so its size always fits the current bounds.
    if (!FMaskedLayer)
        FMaskedLayer = New<TNUXMaskedLayer>(Width(), Height());
    return FMaskedLayer;
}

// --- Control list -------------------------------------------------------------

bool TPYXControls::Extract(TPYXControl* AControl)
{
    // Takes the control out without freeing it. One that is not in the list is no error, so the
    // call may be repeated.
    auto it = std::find(FItems.begin(), FItems.end(), AControl);
    if (it == FItems.end())
        return false;
    FItems.erase(it);
    return true;
}

void TPYXControls::Move(Integer AFrom, Integer ATo)
{
    TPYXControl* control = FItems.at(size_t(AFrom));
    // The target index counts after the removal: moving A from 0 to 2 in A, B, C, D gives B, C, A,
    // D. ATo must be a valid index of the list, which SetZOrder ensures by clamping.
    FItems.erase(FItems.begin() + AFrom);
    FItems.insert(FItems.begin() + ATo, control);
}

void TPYXControls::Clear()
{
    // A control leaves the list as it is freed or detached. A singleton
    // stays with the component that owns it; one nobody owns (a skin made it
    // by class name) has nobody else to free it, so it goes with the list.
    while (!FItems.empty()) {
        TPYXControl* control = FItems.back();
        if (control->Style().Contains(ovkSingleton) && control->Owner())
            control->SetParent(nullptr);
        else
            Free(control);
        // Normally the control has left already. This makes sure that the list shrinks and the
        // loop ends; it compares addresses only, so it may follow Free.
        Extract(control);
    }
}

Integer TPYXControls::IndexOf(const TPYXControl* AControl) const
{
    auto it = std::find(FItems.begin(), FItems.end(), AControl);
    return it == FItems.end() ? -1 : Integer(it - FItems.begin());
}

void TPYXControls::Draw(TCanvas* ACanvas)
{
    for (TPYXControl* control : FItems)
        if (control->Visible())
            control->Paint(ACanvas);
}

bool TPYXControls::HitTest(TPYXHitTestInfo& AHitTest)
{
    // Runs against the painting order, so the topmost control is asked first. A disabled one is
    // passed over and the point goes to what lies behind it, unless the mode includes disabled
    // controls.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
        TPYXControl* control = *it;
        if (control->Visible() && (control->Enabled() || AHitTest.Mode.Contains(htmCheckDisabled)) &&
            control->HitTest(AHitTest))
            return true;
    }
    return false;
}

bool TPYXControls::IsChild(TPYXCustomVisualItem* AItem, bool ARecursive) const
{
    for (TPYXControl* control : FItems)
        if (control == AItem || (ARecursive && control->IsChild(AItem, true)))
            return true;
    return false;
}

void TPYXControls::LocalizationChanged()
{
    for (TPYXControl* control : FItems)
        control->LocalizationChanged();
}

void TPYXControls::Realign()
{
    for (TPYXControl* control : FItems)
        control->Realign();
}

void TPYXControls::SkinLoaded()
{
    for (TPYXControl* control : FItems)
        control->SkinLoaded();
}

void TPYXControls::UpdateScaleFactor()
{
    for (TPYXControl* control : FItems)
        control->UpdateScaleFactor();
}

void TPYXControls::SchemaLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema, TPYXCustomVisualItem* AParent)
{
    // The old controls go first, even when the node turns out to have no list; that leaves the
    // parent empty.
    Clear();
    TNUXXMLNode* controls = ANode->FindNode("controls");
    if (!controls)
        return;
    for (Integer i = 0; i < controls->Count(); ++i) {
        TNUXXMLNode* node = controls->Nodes(i);
        TClass cls;
        if (!SchemaClassFromNode(node, cls, TPYXControl::StaticClass())) {
            // A shared control, named by "link", comes from the skin manager
            // and takes this node's properties here; one it lacks is skipped.
            const UnicodeString link = node->Attributes()->GetValue("link");
            TPYXControl* shared;
            if (!link.empty() && PYXSceneHost().FindControlSingleton(link, AParent->GetContainer(), shared)) {
                // The parent is set before the properties are loaded, as for new controls below. A
                // shared control that sits elsewhere is taken out of its former container by this
                // call.
                shared->SetParent(AParent);
                shared->SchemaLoad(node, ASchema);
            }
            continue;
        }
        auto* control = static_cast<TPYXControl*>(CreateObject(cls));
        try {
            UnicodeString room;
            control->SetName(node->AttributeValue("name").Get(room));
            control->SetParent(AParent);
        } catch (...) {
            // Until it has a parent no list holds the control, so it has to be freed here.
            Free(control);
            throw;
        }
        // Outside the try block because the parent's list now holds the control: after a failure
        // here, Clear still finds and frees it.
        control->SchemaLoad(node, ASchema);
    }
}

void TPYXControls::SchemaSave(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    // An empty list writes no node, and SchemaLoad reads a missing node as an empty list.
    if (FItems.empty())
        return;
    TNUXXMLNode* controls = ANode->Add("controls");
    for (TPYXControl* control : FItems)
        control->SchemaSave(controls->Add("control"), ASchema);
}
