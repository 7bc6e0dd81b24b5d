/*
 * Draws and runs a palette bar from which one component class at a time is picked. AddComponent
 * fills FComponents, Calculate gives each item its rectangle, and HitTest turns mouse positions
 * back into items. FHot, FPressed and FSelected hold the whole interaction state, and
 * IsItemPressed and DrawItemFace derive each button's look from them. A null FSelected means that
 * no component is picked, which shows as the cursor button being down. Bounds must be recalculated
 * whenever the items or the client size change, because painting and hit testing both rely on
 * them.
 */
#include "SkinEditor/ORVOSE.ComponentBar.h"

#include "platform/classes/Resources.h"
#include "platform/gfx/DC.h"
#include "platform/vcl/Forms.h"

namespace {

// The hot look fades out in this time (ms).
constexpr Cardinal ComponentBarFadeTime = 200;
// Frames of the button image.
constexpr Integer ComponentBarFramePressed = 0;
// Both frame numbers must stay below the frame count of 2 that the constructor gives
// PALETTEBAR_BUTTONS.
constexpr Integer ComponentBarFrameHot = 1;

void LoadBarImage(TNUXSkinImage* AImage, const UnicodeString& AName, const TRect& AMargins, Integer AFrames = 1)
{
    AImage->LoadFromImageResource(HInstance, AName, RT_BITMAP);
    AImage->SetFrameCount(AFrames);
    AImage->SetMargins(AMargins);
}

// A rectangle of ASize centred in R.
TRect CenteredRect(const TRect& R, const TSize& ASize)
{
    // A 16-pixel glyph in a 26-pixel area starts 5 pixels in. A glyph larger than R gets a
    // negative offset and sticks out on both sides, as nothing is scaled here.
    const Integer left = R.Left + (R.Width() - ASize.cx) / 2, top = R.Top + (R.Height() - ASize.cy) / 2;
    return {left, top, left + ASize.cx, top + ASize.cy};
}

} // namespace

// --- TORVOSEComponentBarItem -------------------------------------------------------

IMPLEMENT_CLASS(TORVOSEComponentBarItem,
                [](TClassBuilder<TORVOSEComponentBarItem>& c) { c.Implements<INUXAnimateControl>(); })

TORVOSEComponentBarItem::TORVOSEComponentBarItem(TORVOSEComponentBar* AOwner, TORVOSEComponentInfoClass AInfo,
                                                 Integer AGroupIndex, const UnicodeString& AGlyphName)
    : FGlyph(New<TNUXSkinImage>()), FInfo(AInfo), FOwner(AOwner), FGroupIndex(AGroupIndex)
{
    // Component items take their glyph from the info class and ignore AGlyphName; the two fixed
    // buttons have no info class and load a bitmap by name.
    if (FInfo)
        FInfo->AssignGlyph(FGlyph);
    else
        FGlyph->LoadFromImageResource(HInstance, AGlyphName, RT_BITMAP);
}

TORVOSEComponentBarItem::~TORVOSEComponentBarItem()
{
    Free(FGlyph);
}

void TORVOSEComponentBarItem::BeforeDestruction()
{
    // Fades are created with the item as their owner, so they are removed while the item is still
    // whole; one left running would refer to a destroyed item.
    GetAnimationManager()->RemoveOwner(this);
    TNUXUnknownObject::BeforeDestruction();
}

void TORVOSEComponentBarItem::Invalidate()
{
    // The item has no window of its own, so it asks the bar to repaint just its rectangle.
    FOwner->InvalidateRect(FBounds);
}

UnicodeString TORVOSEComponentBarItem::Hint() const
{
    return FInfo ? FInfo->GetHint() : UnicodeString();
}

// --- TORVOSEComponentBar -----------------------------------------------------------

IMPLEMENT_CLASS(TORVOSEComponentBar)

TORVOSEComponentBar::TORVOSEComponentBar(TComponent* AOwner)
    : TNUXCustomControl(AOwner), FComponentsList(New<TNUXPopupMenu>(this)),
      FDefaultItem(New<TORVOSEComponentBarItem>(this, nullptr, 0, u"PALETTEBAR_CURSOR")),
      FDropDownItem(New<TORVOSEComponentBarItem>(this, nullptr, 0, u"PALETTEBAR_MORE")),
      FSkinBackground(New<TNUXSkinImage>()), FSkinButtons(New<TNUXSkinImage>()),
      FSkinSeparator(New<TNUXSkinImage>())
{
    // The same pictures as version 3's palette, on this generation's control set.
    LoadBarImage(FSkinBackground, u"PALETTEBAR_BACKGROUND", {4, 4, 4, 4});
    LoadBarImage(FSkinButtons, u"PALETTEBAR_BUTTONS", {4, 4, 4, 4}, 2);
    LoadBarImage(FSkinSeparator, u"PALETTEBAR_SEPARATOR", {0, 10, 0, 10});
    SetShowHint(true);
    SetDoubleBuffered(true);
}

TORVOSEComponentBar::~TORVOSEComponentBar()
{
    // The three skin images are held by plain pointers and need freeing by hand, unlike the items.
    Free(FSkinSeparator);
    Free(FSkinButtons);
    Free(FSkinBackground);
}

void TORVOSEComponentBar::BeforeDestruction()
{
    // These may point to items in FComponents, so they are cleared before the list destroys them.
    // The items go while the bar still exists, since each keeps a pointer back to it.
    FHot = nullptr;
    FSelected = nullptr;
    FComponents.clear();
    TNUXCustomControl::BeforeDestruction();
}

void TORVOSEComponentBar::AddComponent(TORVOSEComponentInfoClass AInfo, Integer AGroupIndex)
{
    // The list owns the new item. Calculate starts a separator wherever the group index differs
    // from the item before, so the items of a group need to be added one after another.
    FComponents.emplace_back(New<TORVOSEComponentBarItem>(this, AInfo, AGroupIndex));
    FullRefresh();
}

bool TORVOSEComponentBar::FindItemByClass(TClass AClass, TORVOSEComponentBarItem*& AItem) const
{
    for (const auto& item : FComponents)
        if (item->Info() && item->Info()->GetControlClass() == AClass) {
            AItem = item.get();
            return true;
        }
    AItem = nullptr;
    return false;
}

void TORVOSEComponentBar::FullRefresh()
{
    Calculate();
    Invalidate();
}

bool TORVOSEComponentBar::IsListed(TORVOSEComponentBarItem* AItem) const
{
    // Compares addresses without dereferencing AItem, so it can also be asked about a pointer
    // whose item is gone. Null and the two fixed buttons give false.
    for (const auto& item : FComponents)
        if (item.get() == AItem)
            return true;
    return false;
}

void TORVOSEComponentBar::Calculate()
{
    TRect R = ClientRect();
    R = {R.Left + 6, R.Top + 6, R.Right - 6, R.Bottom - 6};
    // The buttons are squares as high as the inset bar. For a client area of 400 by 40, R is 6, 6,
    // 394, 34 and H is 28: the cursor button spans 6 to 34, the half-width drop-down button 380 to
    // 394, and the components 42 to 372. The max keeps H from going negative when the bar is lower
    // than the two insets.
    const Integer H = std::max(R.Height(), 0);
    FDefaultItem->SetBounds({R.Left, R.Top, R.Left + H, R.Top + H});
    FDropDownItem->SetBounds({R.Right - H / 2, R.Top, R.Right, R.Bottom});
    FComponentsArea = {R.Left + H + 8, R.Top, R.Right - H / 2 - 8, R.Bottom};

    const Integer separatorWidth = FSkinSeparator->FrameWidth();
    // Starting from group 0 means a first item of group 0 gets no separator before it.
    Integer x = FComponentsArea.Left, group = 0;
    for (const auto& item : FComponents) {
        // Clears the rectangle of an earlier layout, as Paint draws a separator wherever this is
        // not empty.
        item->SetSeparatorBounds({});
        if (item->GroupIndex() != group) {
            // With H 28 and a separator 2 wide, an item at 42 leaves x at 74; a new group then
            // puts its separator at 78 to 80 and its first item at 84.
            x += 4;
            item->SetSeparatorBounds({x, R.Top, x + separatorWidth, R.Bottom});
            x += separatorWidth + 4;
            group = item->GroupIndex();
        }
        item->SetBounds({x, R.Top, x + H, R.Top + H});
        x += H + 4;
    }

    // Drops references to items that were removed or hidden. IsListed is tested before Visible, so
    // a stale pointer is never followed. The fixed buttons are exempt because they are not in the
    // list.
    for (TORVOSEComponentBarItem** item : {&FHot, &FSelected})
        if (*item && *item != FDefaultItem.get() && *item != FDropDownItem.get() &&
            (!IsListed(*item) || !(*item)->Visible()))
            *item = nullptr;
}

TORVOSEComponentBarItem* TORVOSEComponentBar::HitTest(const TPoint& P) const
{
    if (PtInRect(FDefaultItem->Bounds(), P))
        return FDefaultItem.get();
    if (PtInRect(FDropDownItem->Bounds(), P))
        return FDropDownItem.get();
    // Items that do not fit get bounds beyond this area, where Paint clips them away, so they must
    // not react to the mouse there either.
    if (!PtInRect(FComponentsArea, P))
        return nullptr;
    for (const auto& item : FComponents)
        if (PtInRect(item->Bounds(), P))
            return item.get();
    return nullptr;
}

void TORVOSEComponentBar::SetSelected(TORVOSEComponentBarItem* AValue)
{
    // The cursor button is not a listed item, so clicking it becomes null and clears the
    // selection; so does a click on empty space.
    if (!IsListed(AValue))
        AValue = nullptr;
    // Picking the current item again raises no OnSelectionChanged.
    if (FSelected == AValue)
        return;
    FSelected = AValue;
    Invalidate();
    CallNotifyEvent(this, OnSelectionChanged);
}

bool TORVOSEComponentBar::IsItemPressed(TORVOSEComponentBarItem* AItem) const
{
    // While a mouse button is held, the item under the pointer looks pressed, whichever item the
    // press began on. Otherwise the look follows the selection or, for the drop-down button,
    // whether its menu is shown.
    if (FPressed && AItem == FHot)
        return true;
    if (AItem == FDefaultItem.get())
        return FSelected == nullptr;
    if (AItem == FDropDownItem.get())
        return FComponentsList->IsShown();
    return AItem == FSelected;
}

void TORVOSEComponentBar::DrawItemFace(HDC DC, TORVOSEComponentBarItem* AItem, const TRect& R)
{
    // Pressed wins over hot. An item that is neither gets no face, so the bar's background shows
    // through.
    if (IsItemPressed(AItem))
        FSkinButtons->Draw(DC, R, ComponentBarFramePressed);
    else if (AItem == FHot)
        FSkinButtons->Draw(DC, R, ComponentBarFrameHot);
}

void TORVOSEComponentBar::DrawItem(HDC DC, TORVOSEComponentBarItem* AItem, const TRect& R, bool AAnimated)
{
    // A running fade paints the face itself; when the manager has none to draw, the static face is
    // used. The glyph goes on top either way and takes no part in the fade.
    if (!AAnimated || !GetAnimationManager()->Draw(AItem, DC, R))
        DrawItemFace(DC, AItem, R);
    const TRect glyphArea{R.Left + 3, R.Top + 3, R.Right - 3, R.Bottom - 3};
    AItem->Glyph()->Draw(DC, CenteredRect(glyphArea, AItem->Glyph()->FrameSize()));
}

void TORVOSEComponentBar::Paint()
{
    const HDC DC = Canvas()->Handle();
    FSkinBackground->Draw(DC, ClientRect());
    DrawItem(DC, FDefaultItem.get(), FDefaultItem->Bounds(), false);
    DrawItem(DC, FDropDownItem.get(), FDropDownItem->Bounds(), false);

    // The clip keeps overflowing items off the drop-down button and the border. RestoreDC lifts it
    // again, so the two calls must stay paired.
    const int saved = SaveDC(DC);
    IntersectClipRect(DC, FComponentsArea.Left, FComponentsArea.Top, FComponentsArea.Right, FComponentsArea.Bottom);
    for (const auto& item : FComponents) {
        if (!item->Visible())
            continue;
        if (!IsEmptyRect(item->SeparatorBounds()))
            FSkinSeparator->Draw(DC, item->SeparatorBounds());
        DrawItem(DC, item.get(), item->Bounds(), true);
    }
    RestoreDC(DC, saved);
}

void TORVOSEComponentBar::Resize()
{
    TNUXCustomControl::Resize();
    Calculate();
}

void TORVOSEComponentBar::SetHot(TORVOSEComponentBarItem* AValue)
{
    if (FHot == AValue)
        return;
    TORVOSEComponentBarItem* previous = FHot;
    // Must precede the test and the drawing below: IsItemPressed and DrawItemFace both compare
    // with FHot, and the old item has to be judged as no longer hot.
    FHot = AValue;
    if (previous && previous->Visible() && !IsItemPressed(previous)) {
        // From the hot look it had to the look it has now.
        const TRect r = previous->Bounds(), frame{0, 0, r.Width(), r.Height()};
        auto* animation = New<TNUXBitmapFadingAnimation>(previous, ComponentBarFadeTime, ateLinear);
        // The frames are bitmaps of the item's size, so drawing starts at 0, 0 and not at the
        // item's place in the bar.
        FSkinButtons->Draw(animation->AllocateFrame1(r)->Canvas()->Handle(), frame, ComponentBarFrameHot);
        DrawItemFace(animation->AllocateFrame2(r)->Canvas()->Handle(), previous, frame);
        animation->Run();
    }
    // Takes down the hint of the item just left before the new text is set.
    Application->CancelHint();
    SetHint(FHot ? FHot->Hint() : UnicodeString());
    Invalidate();
}

void TORVOSEComponentBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseDown(Button, Shift, X, Y);
    // DrawItem prefers a running fade to the static face, so the fade is ended to let the pressed
    // look appear at once.
    if (FHot)
        GetAnimationManager()->RemoveOwner(FHot);
    FPressed = true;
    Invalidate();
}

void TORVOSEComponentBar::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseMove(Shift, X, Y);
    SetHot(HitTest({X, Y}));
}

void TORVOSEComponentBar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseUp(Button, Shift, X, Y);
    // Cleared first, so that the repaints caused below already show the released state. The item
    // that counts is the one under the pointer on release, not the one pressed.
    FPressed = false;
    TORVOSEComponentBarItem* item = HitTest({X, Y});
    if (item == FDropDownItem.get())
        ShowComponentsList();
    else
        SetSelected(item);
    Invalidate();
}

void TORVOSEComponentBar::MouseLeave()
{
    TNUXCustomControl::MouseLeave();
    SetHot(nullptr);
}

void TORVOSEComponentBar::RebuildComponentsList()
{
    TMenuItem* root = FComponentsList->Items();
    root->Clear();
    for (Integer i = 0; i < ComponentCount(); ++i) {
        // Testing i > 0 first keeps the look back at the previous item within the list.
        if (i > 0 && GetComponentItem(i)->GroupIndex() != GetComponentItem(i - 1)->GroupIndex())
            AddMenuSeparator(root);
        // The index i identifies the item when ComponentsListItemClick reads it back from Tag. It
        // holds only for the current list, which is why the menu is rebuilt before each showing.
        AddMenuItem(root, GetComponentItem(i)->Hint(), i, 0,
                    TNotifyEvent(this, &TORVOSEComponentBar::ComponentsListItemClick));
    }
}

void TORVOSEComponentBar::ShowComponentsList()
{
    RebuildComponentsList();
    // Repainted before and after the popup because the button's pressed look depends on
    // FComponentsList->IsShown().
    Invalidate();
    const TRect r = FDropDownItem->Bounds();
    const TPoint topLeft = ClientToScreen(TPoint{r.Left, r.Top});
    FComponentsList->PopupUnderControl({topLeft.X, topLeft.Y, topLeft.X + r.Width(), topLeft.Y + r.Height()});
    Invalidate();
}

void TORVOSEComponentBar::ComponentsListItemClick(TObject* ASender)
{
    const Integer index = static_cast<TMenuItem*>(ASender)->Tag();
    // Tag is checked against the present count before it is used as an index, so an index out of
    // range selects nothing.
    if (index >= 0 && index < ComponentCount())
        SetSelected(GetComponentItem(index));
}
