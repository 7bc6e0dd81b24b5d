/*
 * Turns a list of items into a column of buttons and keeps the two in step. A changed item reports
 * to its collection, whose Update has the toolbar throw its buttons away and make new ones for the
 * items that have an action. Actions, the image list and buttons can be destroyed elsewhere, so
 * the toolbar registers for or receives their removal in Notification and drops its pointers
 * there. Its height follows the number of visible buttons.
 */
#include "SkinEditor/ORVOSE.DesignDesktop.Toolbar.h"

#include <algorithm>

IMPLEMENT_CLASS(TORVOSEDesignDesktopQuickAccessToolbarItem)
IMPLEMENT_CLASS(TORVOSEDesignDesktopQuickAccessToolbarItems)
IMPLEMENT_CLASS(TORVOSEDesignDesktopQuickAccessToolbarButtonSubControl)
IMPLEMENT_CLASS(TORVOSEDesignDesktopQuickAccessToolbarButton)
IMPLEMENT_CLASS(TORVOSEDesignDesktopQuickAccessToolbar)

namespace {
constexpr Integer ToolbarButtonSizeWithoutImages = 14;
constexpr TColor ToolbarButtonColor = TColor(0xEBEBEB);
constexpr TColor ToolbarButtonHoverColor = TColor(0xBBE6FF);
} // namespace

// --- items ---------------------------------------------------------------------------

void TORVOSEDesignDesktopQuickAccessToolbarItem::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TORVOSEDesignDesktopQuickAccessToolbarItem*>(ASource);
    if (!source) {
        TCollectionItem::Assign(ASource);
        return;
    }
    SetAction(source->Action());
    SetImageIndex(source->ImageIndex());
}

void TORVOSEDesignDesktopQuickAccessToolbarItem::SetAction(TBasicAction* AValue)
{
    if (AValue == FAction)
        return;
    auto* items = static_cast<TORVOSEDesignDesktopQuickAccessToolbarItems*>(Collection());
    // Registers the toolbar with the action, so that the action's destruction reaches Notification
    // and from there ActionRemoved. An item without a collection or toolbar has nobody to
    // register.
    if (AValue && items && items->Control())
        AValue->FreeNotification(items->Control());
    FAction = AValue;
    // Whether the item makes a button changes the whole column.
    Changed(true);
}

void TORVOSEDesignDesktopQuickAccessToolbarItem::SetImageIndex(Integer AValue)
{
    if (AValue == FImageIndex)
        return;
    FImageIndex = AValue;
    // Reported as a change of the whole list, because a button receives its image index when
    // Rebuild makes it.
    Changed(true);
}

TORVOSEDesignDesktopQuickAccessToolbarItems::TORVOSEDesignDesktopQuickAccessToolbarItems(
    TORVOSEDesignDesktopQuickAccessToolbar* AControl)
    : TCollection(TORVOSEDesignDesktopQuickAccessToolbarItem::StaticClass()), FControl(AControl)
{
}

TPersistent* TORVOSEDesignDesktopQuickAccessToolbarItems::GetOwner() const { return FControl; }

void TORVOSEDesignDesktopQuickAccessToolbarItems::ActionRemoved(TBasicAction* AAction)
{
    // The update bracket gathers the changes: if three items share the action, the column is
    // rebuilt once at EndUpdate and not three times.
    BeginUpdate();
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->Action() == AAction)
            Items(i)->SetAction(nullptr);
    EndUpdate();
}

void TORVOSEDesignDesktopQuickAccessToolbarItems::Update(TCollectionItem* AItem)
{
    if (!FControl)
        return;
    // A null item stands for a change to the whole collection, which is how both item setters
    // report theirs.
    if (AItem)
        FControl->Invalidate();
    else
        FControl->Rebuild();
}

// --- buttons -------------------------------------------------------------------------

void TORVOSEDesignDesktopQuickAccessToolbarButtonSubControl::DrawBackground(TCanvas* ACanvas, const TRect& R)
{
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(State() == msbsHover ? ToolbarButtonHoverColor : ToolbarButtonColor);
    ACanvas->FillRect(R);
    // FrameRect draws with the brush, so the brush turns black after the fill.
    ACanvas->Brush()->SetColor(clBlack);
    ACanvas->FrameRect(R);
}

TNUXCustomButtonSubControl* TORVOSEDesignDesktopQuickAccessToolbarButton::CreateSubControl()
{
    return New<TORVOSEDesignDesktopQuickAccessToolbarButtonSubControl>(this);
}

void TORVOSEDesignDesktopQuickAccessToolbarButton::CMVisibleChanged(TMessage& Message)
{
    TNUXButton::CMVisibleChanged(Message);
    // An action hidden by its update handler shortens the column.
    if (Parent())
        Parent()->AdjustSize();
}

// --- toolbar -------------------------------------------------------------------------

TORVOSEDesignDesktopQuickAccessToolbar::TORVOSEDesignDesktopQuickAccessToolbar(TComponent* AOwner)
    : TNUXCustomControl(AOwner)
{
    FItems = New<TORVOSEDesignDesktopQuickAccessToolbarItems>(this);
    SetAutoSize(true);
}

TORVOSEDesignDesktopQuickAccessToolbar::~TORVOSEDesignDesktopQuickAccessToolbar()
{
    // The buttons are children and go with the control.
    FButtons.clear();
    // Setting the pointer to null matters because Notification can still run during the rest of
    // the destruction and tests FItems before using it.
    FreeAndNil(FItems);
}

Integer TORVOSEDesignDesktopQuickAccessToolbar::ButtonSize() const
{
    return FImages ? FImages->Height() + 4 : ToolbarButtonSizeWithoutImages;
}

void TORVOSEDesignDesktopQuickAccessToolbar::Rebuild()
{
    // Freeing a button removes it from the list through Notification.
    const auto old = std::move(FButtons);
    // A moved-from vector has no promised contents, so it is cleared explicitly. While the old
    // buttons are freed, Notification then searches an empty list and cannot disturb the loop over
    // the old one.
    FButtons.clear();
    for (TORVOSEDesignDesktopQuickAccessToolbarButton* button : old)
        Free(button);
    const Integer size = ButtonSize();
    for (Integer i = 0; i < FItems->Count(); ++i) {
        TORVOSEDesignDesktopQuickAccessToolbarItem* item = FItems->Items(i);
        if (!item->Action())
            continue;
        auto* button = New<TORVOSEDesignDesktopQuickAccessToolbarButton>(this);
        button->SetAction(item->Action());
        button->SetShowCaption(false);
        button->SetImages(FImages);
        button->SetImageIndex(item->ImageIndex());
        // The top is counted from the buttons made so far and not from the item index, so an item
        // without an action leaves no gap. With size 20 the third button starts at 40.
        button->SetBounds(0, size * Integer(FButtons.size()), size, size);
        button->SetAlign(alTop);
        button->SetParent(this);
        FButtons.push_back(button);
    }
    AdjustSize();
}

bool TORVOSEDesignDesktopQuickAccessToolbar::CanAutoSize(Integer& NewWidth, Integer& NewHeight)
{
    const Integer size = ButtonSize();
    NewWidth = size;
    // Hidden buttons take no height: three buttons of size 20 with one hidden give 40.
    NewHeight = size * Integer(std::count_if(FButtons.begin(), FButtons.end(),
                                             [](TControl* button) { return button->Visible(); }));
    return true;
}

void TORVOSEDesignDesktopQuickAccessToolbar::SetImages(TCustomImageList* AValue)
{
    if (AValue == FImages)
        return;
    // The old list must stop notifying the toolbar before the pointer is replaced, and the new one
    // must start.
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = AValue;
    if (FImages)
        FImages->FreeNotification(this);
    // The button size depends on the image height, so the buttons are made anew.
    Rebuild();
}

void TORVOSEDesignDesktopQuickAccessToolbar::PlaceFor(const TRect& AFrameBounds)
{
    // Leaves one pixel free beside the frame and keeps the size that CanAutoSize arrived at.
    SetBounds(AFrameBounds.Right + 1, AFrameBounds.Top, Width(), Height());
    Show();
    BringToFront();
}

void TORVOSEDesignDesktopQuickAccessToolbar::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FImages) {
        FImages = nullptr;
        // Without images the buttons fall back to the fixed size, and the new ones no longer hold
        // the destroyed list.
        Rebuild();
    }
    if (auto* action = dynamic_cast<TBasicAction*>(AComponent); action && FItems)
        FItems->ActionRemoved(action);
    // Catches a button destroyed by something other than Rebuild, so that FButtons keeps no
    // dangling pointer.
    const auto button = std::find(FButtons.begin(), FButtons.end(), AComponent);
    if (button != FButtons.end())
        FButtons.erase(button);
}
