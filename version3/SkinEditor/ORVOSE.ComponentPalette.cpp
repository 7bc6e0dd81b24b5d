/*
 * Shows a bar of icon buttons from which the user picks the kind of control to place next.
 * AddComponentInfo turns each info into an item, Calculate gives the items their rectangles, and
 * both painting and hit testing read those rectangles, so a change to the list or the size has to
 * go through Calculate first. Releasing the mouse over an item makes it pending, and
 * CreatePendingComponent builds a control from it. The cursor button is kept apart from the items
 * and stands for nothing pending.
 */
#include "version3/SkinEditor/ORVOSE.ComponentPalette.h"

#include "platform/classes/Resources.h"
#include "platform/vcl/Forms.h"

namespace v3 {
namespace {

// Frames of the button picture.
constexpr Integer FramePressed = 0;
constexpr Integer FrameHot = 1;
// Image list entries that stand for no info's icon.
constexpr Integer ImageCursor = 0;
constexpr Integer ImageNoIcon = 1;
constexpr Integer IconSize = 16;

void LoadBarImage(TNUXSkinImage* AImage, const UnicodeString& AName, const TRect& AMargins, Integer AFrames = 1)
{
    AImage->BeginUpdate();
    AImage->LoadFromResource(HInstance, AName);
    AImage->SetFrameCount(AFrames);
    AImage->SetMargins(AMargins);
    AImage->EndUpdate();
}

// Returns the icon's index in the list. The bitmap is brought to 32 bits to match the colour depth
// that the constructor gives the list.
Integer AddIcon(TNUXImageList* AImages, const UnicodeString& AName)
{
    TBitmap bitmap;
    bitmap.LoadFromResourceName(HInstance, AName);
    bitmap.SetPixelFormat(pf32bit);
    return AImages->Add(&bitmap);
}

TRect Inflated(const TRect& R, Integer ADelta)
{
    return {R.Left - ADelta, R.Top - ADelta, R.Right + ADelta, R.Bottom + ADelta};
}

} // namespace

// --- TORVOSEComponentBarItem -------------------------------------------------------

IMPLEMENT_CLASS(TORVOSEComponentBarItem,
                [](TClassBuilder<TORVOSEComponentBarItem>& c) { c.Implements<INUXAnimateControl>(); })

TORVOSEComponentBarItem::TORVOSEComponentBarItem(TORVOSEComponentBar* AOwner, TORVOSEComponentInfoClass AInfo,
                                                 Integer AGroup, Integer AImageIndex)
    : FOwner(AOwner), FInfo(AInfo), FGroup(AGroup), FImageIndex(AImageIndex)
{
}

// Fades are registered with this item as their owner, so they are removed while the item still
// exists.
void TORVOSEComponentBarItem::BeforeDestruction()
{
    GetAnimationManager()->RemoveOwner(this);
    TNUXUnknownObject::BeforeDestruction();
}

void TORVOSEComponentBarItem::Invalidate()
{
    FOwner->InvalidateRect(FButtonRect);
}

// --- TORVOSEComponentBar -----------------------------------------------------------

IMPLEMENT_CLASS(TORVOSEComponentBar)

TORVOSEComponentBar::TORVOSEComponentBar(TComponent* AOwner)
    : TNUXCustomControl(AOwner), FCursorButton(New<TORVOSEComponentBarItem>(this, nullptr, 0, ImageCursor)),
      FImages(New<TNUXImageList>(this)), FSkinBackground(New<TNUXSkinImage>()), FSkinButtons(New<TNUXSkinImage>()),
      FSkinSeparator(New<TNUXSkinImage>())
{
    FImages->SetSize(IconSize, IconSize);
    FImages->SetColorDepth(cd32Bit);
    FImages->SetMasked(false);
    // These two come first and in this order because ImageCursor is 0 and ImageNoIcon is 1; the
    // infos' icons take the indexes after them.
    AddIcon(FImages, u"PALETTEBAR_CURSOR");
    AddIcon(FImages, u"PALETTEBAR_NOICON");
    // The same pictures as version 4's bar, on this generation's control set.
    LoadBarImage(FSkinBackground, u"PALETTEBAR_BACKGROUND", {4, 4, 4, 4});
    // The two frames are the ones named by FramePressed and FrameHot.
    LoadBarImage(FSkinButtons, u"PALETTEBAR_BUTTONS", {4, 4, 4, 4}, 2);
    LoadBarImage(FSkinSeparator, u"PALETTEBAR_SEPARATOR", {0, 10, 0, 10});
    SetShowHint(true);
    SetDoubleBuffered(true);
}

// Frees only the skin images. The items are gone since BeforeDestruction, and the image list was
// created with the bar as its owner.
TORVOSEComponentBar::~TORVOSEComponentBar()
{
    Free(FSkinSeparator);
    Free(FSkinButtons);
    Free(FSkinBackground);
}

// The items point back to the bar, so they go while it is still whole. FHot and FPending are
// cleared first because they point to items about to be freed.
void TORVOSEComponentBar::BeforeDestruction()
{
    FHot = nullptr;
    FPending = nullptr;
    for (TORVOSEComponentBarItem* item : FItems)
        Free(item);
    FItems.clear();
    Free(FCursorButton);
    FCursorButton = nullptr;
    TNUXCustomControl::BeforeDestruction();
}

// AInfo must not be null, as its icon is read at once. The item keeps the pointer, so the info has
// to outlive the bar, which the static instances behind Class() do.
void TORVOSEComponentBar::AddComponentInfo(TORVOSEComponentInfoClass AInfo, Integer AGroup)
{
    const UnicodeString icon = AInfo->GetIcon();
    const Integer image = icon.empty() ? ImageNoIcon : AddIcon(FImages, icon);
    FItems.push_back(New<TORVOSEComponentBarItem>(this, AInfo, AGroup, image));
    Calculate();
    Invalidate();
}

// The cursor button is not in FItems, so its null info is never followed here.
TORVOSEComponentBarItem* TORVOSEComponentBar::FindItemForClass(TClass AClass) const
{
    for (TORVOSEComponentBarItem* item : FItems)
        if (item->Info()->ComponentClass() == AClass)
            return item;
    return nullptr;
}

// The cursor button is turned into null, so FPending is either null or an item with an info.
// OnPendingChanged fires only on a real change, after the field holds the new value.
void TORVOSEComponentBar::SetPending(TORVOSEComponentBarItem* AItem)
{
    if (AItem == FCursorButton)
        AItem = nullptr;
    if (FPending == AItem)
        return;
    FPending = AItem;
    Invalidate();
    if (OnPendingChanged)
        OnPendingChanged(this);
}

TPYXControl* TORVOSEComponentBar::CreatePendingComponent(TPYXLayoutContainer* AContainer, const TPoint& P)
{
    // Gives null when nothing is pending or there is no container. The item stays pending
    // afterwards.
    return FPending && AContainer ? CreateComponentFromInfo(FPending->Info(), AContainer, P) : nullptr;
}

TORVOSEComponentBarItem* TORVOSEComponentBar::ItemAt(const TPoint& P) const
{
    // Buttons may run past the right edge, where Paint clips them; this test keeps the clipped
    // part from reacting to the mouse.
    if (!PtInRect(InsetRect(), P))
        return nullptr;
    if (PtInRect(FCursorButton->ButtonRect(), P))
        return FCursorButton;
    for (TORVOSEComponentBarItem* item : FItems)
        if (PtInRect(item->ButtonRect(), P))
            return item;
    return nullptr;
}

TRect TORVOSEComponentBar::InsetRect() const
{
    // A negative delta shrinks the rectangle: a client area of 300 x 40 gives {6, 6, 294, 34}.
    return Inflated(ClientRect(), -6);
}

// Lays out square buttons as high as the inset area. With {6, 6, 294, 34} the side is 28: the
// cursor button spans x 6 to 34, the first item of group 0 spans 42 to 70 and the next starts at
// 70. If that next item opens a new group, its separator starts at 72 and the button 2 pixels
// after the separator's end.
void TORVOSEComponentBar::Calculate()
{
    const TRect R = InsetRect();
    const Integer size = std::max(R.Height(), 0);
    FCursorButton->FButtonRect = {R.Left, R.Top, R.Left + size, R.Top + size};
    Integer x = R.Left + size + 8, group = 0;
    for (TORVOSEComponentBarItem* item : FItems) {
        // Cleared on each pass, because Paint takes a non-empty rectangle as the sign that a
        // separator belongs before the item.
        item->FSeparatorRect = {};
        if (item->Group() != group) {
            x += 2;
            item->FSeparatorRect = {x, R.Top, x + FSkinSeparator->GetFrameWidth(), R.Bottom};
            x += FSkinSeparator->GetFrameWidth() + 2;
            group = item->Group();
        }
        item->FButtonRect = {x, R.Top, x + size, R.Top + size};
        x += size;
    }
    // In a bar 12 pixels high or lower the side is 0 and all buttons are empty, so no item may
    // stay hot or pending. The loop goes over addresses in order to reset the fields themselves.
    for (TORVOSEComponentBarItem** item : {&FHot, &FPending})
        if (*item && IsEmptyRect((*item)->ButtonRect()))
            *item = nullptr;
}

// The hot item is a parameter, not read from FHot, so that SetHot can ask for the look before the
// change as well as after it. The cursor button looks pressed whenever nothing is pending.
bool TORVOSEComponentBar::IsPressed(TORVOSEComponentBarItem* AItem, TORVOSEComponentBarItem* AHot) const
{
    if (AItem == FCursorButton && !FPending)
        return true;
    return AItem == FPending || (AItem == AHot && FPressed);
}

void TORVOSEComponentBar::DrawFace(TCanvas* ACanvas, TORVOSEComponentBarItem* AItem, const TRect& R,
                                   TORVOSEComponentBarItem* AHot)
{
    // Pressed wins over hot. An item that is neither gets no face, and the bar's background shows
    // through.
    if (IsPressed(AItem, AHot))
        FSkinButtons->Draw(ACanvas->Handle(), R, FramePressed);
    else if (AItem == AHot)
        FSkinButtons->Draw(ACanvas->Handle(), R, FrameHot);
}

void TORVOSEComponentBar::DrawItem(TCanvas* ACanvas, TORVOSEComponentBarItem* AItem)
{
    const TRect& R = AItem->ButtonRect();
    // While a fade runs the manager draws the face; otherwise the current one is drawn. The fade's
    // frames hold no icon, so the icon goes on top in both cases.
    if (!GetAnimationManager()->Draw(AItem, ACanvas->Handle(), R))
        DrawFace(ACanvas, AItem, R, FHot);
    const TRect area = Inflated(R, -3);
    // Centres the icon: in a 28-pixel button the area is 22 wide, so the icon starts 3 + (22 - 16)
    // / 2 = 6 pixels from the edge.
    FImages->Draw(ACanvas, area.Left + (area.Width() - IconSize) / 2, area.Top + (area.Height() - IconSize) / 2,
                  AItem->ImageIndex());
}

void TORVOSEComponentBar::Paint()
{
    TCanvas* canvas = Canvas();
    FSkinBackground->Draw(canvas->Handle(), ClientRect(), 0);
    const TRect clip = InsetRect();
    // The clip keeps buttons that do not fit off the background's border, and restoring the saved
    // state lifts it again.
    const int saved = SaveDC(canvas->Handle());
    IntersectClipRect(canvas->Handle(), clip.Left, clip.Top, clip.Right, clip.Bottom);
    DrawItem(canvas, FCursorButton);
    for (TORVOSEComponentBarItem* item : FItems) {
        if (!IsEmptyRect(item->SeparatorRect()))
            FSkinSeparator->Draw(canvas->Handle(), item->SeparatorRect(), 0);
        DrawItem(canvas, item);
    }
    RestoreDC(canvas->Handle(), saved);
}

void TORVOSEComponentBar::Resize()
{
    TNUXCustomControl::Resize();
    Calculate();
}

void TORVOSEComponentBar::SetHot(TORVOSEComponentBarItem* AItem)
{
    // Mouse moves within one button end here, so they do not restart the fade.
    if (FHot == AItem)
        return;
    TORVOSEComponentBarItem* previous = FHot;
    FHot = AItem;
    if (AnimationsEnabled)
        for (TORVOSEComponentBarItem* item : {previous, AItem}) {
            if (!item)
                continue;
            // From the look it had to the look it has now.
            const TRect r = item->ButtonRect(), frame{0, 0, r.Width(), r.Height()};
            // Frame 1 is drawn with the previous hot item and frame 2 with the new one, so the
            // item left fades out as the item entered fades in. Both are drawn at the frame's own
            // origin, not at the button's place in the bar.
            auto* fade = New<TNUXFadingAnimation>(item, ateLinear, FadingTime);
            DrawFace(fade->AllocateFrame1(r)->Canvas(), item, frame, previous);
            DrawFace(fade->AllocateFrame2(r)->Canvas(), item, frame, FHot);
            fade->Run();
        }
    // A hint already showing belongs to the previous item. The new one is the control's class
    // name, or empty for the cursor button, which has no info.
    Application->CancelHint();
    SetHint(FHot && FHot->Info() ? UnicodeString(FHot->Info()->ComponentClass()->ClassName()) : UnicodeString());
    Invalidate();
}

void TORVOSEComponentBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseDown(Button, Shift, X, Y);
    // One flag serves the whole bar; IsPressed joins it with the hot item, so the pressed look
    // follows the pointer to another button while the mouse is held.
    FPressed = true;
    Invalidate();
}

void TORVOSEComponentBar::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseMove(Shift, X, Y);
    SetHot(ItemAt({X, Y}));
}

void TORVOSEComponentBar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseUp(Button, Shift, X, Y);
    FPressed = false;
    // The place of release decides, not the place of the press. Releasing on the cursor button or
    // outside all buttons clears the choice.
    SetPending(ItemAt({X, Y}));
    Invalidate();
}

void TORVOSEComponentBar::MouseLeave()
{
    TNUXCustomControl::MouseLeave();
    SetHot(nullptr);
}

} // namespace v3
