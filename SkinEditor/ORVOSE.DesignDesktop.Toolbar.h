/*
 * Declares the toolbar together with the collection that describes its contents. Items hold the
 * lasting data, an action and an image index, while buttons are made from them and replaced at
 * each rebuild. The collection points back to its toolbar, and that link carries every item change
 * to Rebuild.
 */
#pragma once
// The quick-access toolbar: a narrow column of icon buttons beside the
// selection frame, each bound to one of the main window's actions.
#include <vector>

#include "NUX/UI/NUX.UI.Buttons.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ImgList.h"

class TORVOSEDesignDesktopQuickAccessToolbar;

// One entry of the column. It may exist without an action, in which case it keeps its place in the
// collection but gets no button.
class TORVOSEDesignDesktopQuickAccessToolbarItem : public TCollectionItem {
    DECLARE_CLASS(TORVOSEDesignDesktopQuickAccessToolbarItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    void Assign(TPersistent* ASource) override;

    TBasicAction* Action() const { return FAction; }
    void SetAction(TBasicAction* AValue);
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer AValue);

private:
    friend class TORVOSEDesignDesktopQuickAccessToolbarItems;
    // Not owned. It returns to null through ActionRemoved when the action is destroyed.
    TBasicAction* FAction = nullptr;
    Integer FImageIndex = -1;
};

// The typed collection behind the toolbar. Add and Items can cast statically because the
// constructor hands the base class the item class to create.
class TORVOSEDesignDesktopQuickAccessToolbarItems : public TCollection {
    DECLARE_CLASS(TORVOSEDesignDesktopQuickAccessToolbarItems, TCollection)
public:
    explicit TORVOSEDesignDesktopQuickAccessToolbarItems(TORVOSEDesignDesktopQuickAccessToolbar* AControl);

    TORVOSEDesignDesktopQuickAccessToolbarItem* Add()
    {
        return static_cast<TORVOSEDesignDesktopQuickAccessToolbarItem*>(TCollection::Add());
    }
    TORVOSEDesignDesktopQuickAccessToolbarItem* Items(Integer AIndex) const
    {
        return static_cast<TORVOSEDesignDesktopQuickAccessToolbarItem*>(TCollection::Items(AIndex));
    }
    // Every item that refers to the action loses it.
    void ActionRemoved(TBasicAction* AAction);
    TORVOSEDesignDesktopQuickAccessToolbar* Control() const { return FControl; }

protected:
    TPersistent* GetOwner() const override;
    // A null item leads to a full rebuild, a given one to a repaint.
    void Update(TCollectionItem* AItem) override;

private:
    TORVOSEDesignDesktopQuickAccessToolbar* FControl;
};

// Light grey, light orange under the mouse, a black frame.
class TORVOSEDesignDesktopQuickAccessToolbarButtonSubControl : public TNUXButtonSubControl {
    DECLARE_CLASS(TORVOSEDesignDesktopQuickAccessToolbarButtonSubControl, TNUXButtonSubControl)
public:
    using TNUXButtonSubControl::TNUXButtonSubControl;

protected:
    void DrawBackground(TCanvas* ACanvas, const TRect& R) override;
};

// A toolbar button with its own background, which also tells its parent to adjust its height when
// it is shown or hidden.
class TORVOSEDesignDesktopQuickAccessToolbarButton : public TNUXButton {
    DECLARE_CLASS(TORVOSEDesignDesktopQuickAccessToolbarButton, TNUXButton)
public:
    using TNUXButton::TNUXButton;

protected:
    TNUXCustomButtonSubControl* CreateSubControl() override;
    void CMVisibleChanged(TMessage& Message) override;
};

// Owns the item collection and makes the buttons as its children. Any pointer to a button becomes
// invalid at the next Rebuild, so callers should fetch it again through Buttons.
class TORVOSEDesignDesktopQuickAccessToolbar : public TNUXCustomControl {
    DECLARE_CLASS(TORVOSEDesignDesktopQuickAccessToolbar, TNUXCustomControl)
public:
    explicit TORVOSEDesignDesktopQuickAccessToolbar(TComponent* AOwner);
    ~TORVOSEDesignDesktopQuickAccessToolbar() override;

    // Beside the frame's right edge, at its top, in front.
    void PlaceFor(const TRect& AFrameBounds);
    // The image list's height + 4, 14 without one.
    Integer ButtonSize() const;
    void Rebuild();

    // Can be smaller than the item count, so a button index is not an item index once an item
    // lacks an action.
    Integer ButtonCount() const { return Integer(FButtons.size()); }
    TORVOSEDesignDesktopQuickAccessToolbarButton* Buttons(Integer AIndex) const { return FButtons[size_t(AIndex)]; }
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* AValue);
    TORVOSEDesignDesktopQuickAccessToolbarItems* Items() const { return FItems; }
    // Copies the contents into the existing collection; the caller keeps its own object.
    void SetItems(TORVOSEDesignDesktopQuickAccessToolbarItems* AValue) { FItems->Assign(AValue); }

protected:
    friend class TORVOSEDesignDesktopQuickAccessToolbarItem;
    bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // In column order, hidden buttons included. The vector does not own them: Rebuild frees them,
    // or the control does as their parent.
    std::vector<TORVOSEDesignDesktopQuickAccessToolbarButton*> FButtons;
    // Not owned; cleared in Notification when the list is destroyed.
    TCustomImageList* FImages = nullptr;
    TORVOSEDesignDesktopQuickAccessToolbarItems* FItems;
};
