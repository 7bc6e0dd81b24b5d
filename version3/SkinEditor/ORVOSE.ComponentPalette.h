#pragma once
// The component palette: the cursor button, then one button per component
// info in groups parted by separators. Clicking a button makes its kind
// pending; the design desktop's next left click places a control of it.
#include <vector>

#include "version3/Controls/NUX.Animation.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/SkinEditor/ORVOSE.ComponentInfos.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.h"

namespace v3 {

class TORVOSEComponentBar;

// One button; the cursor button has no info. It is the target of its own
// fade between looks.
class TORVOSEComponentBarItem : public TNUXUnknownObject, public virtual INUXAnimateControl {
    DECLARE_CLASS(TORVOSEComponentBarItem, TNUXUnknownObject)
public:
    TORVOSEComponentBarItem(TORVOSEComponentBar* AOwner, TORVOSEComponentInfoClass AInfo, Integer AGroup,
                            Integer AImageIndex);
    void BeforeDestruction() override;

    void Invalidate() override;

    TORVOSEComponentInfoClass Info() const { return FInfo; }
    Integer Group() const { return FGroup; }
    Integer ImageIndex() const { return FImageIndex; }
    const TRect& ButtonRect() const { return FButtonRect; }
    // Empty unless a separator comes before the button.
    const TRect& SeparatorRect() const { return FSeparatorRect; }

private:
    friend class TORVOSEComponentBar;
    TORVOSEComponentBar* FOwner;
    TORVOSEComponentInfoClass FInfo;
    Integer FGroup;
    Integer FImageIndex;
    TRect FButtonRect{};
    TRect FSeparatorRect{};
};

class TORVOSEComponentBar : public TNUXCustomControl, public IORVOSEDesignDesktopPalette {
    DECLARE_CLASS(TORVOSEComponentBar, TNUXCustomControl)
public:
    explicit TORVOSEComponentBar(TComponent* AOwner);
    ~TORVOSEComponentBar() override;
    void BeforeDestruction() override;

    // IORVOSEDesignDesktopPalette: the desktop places the pending kind.
    TComponent* PaletteComponent() override { return this; }
    bool HasPendingComponent() override { return FPending != nullptr; }
    TPYXControl* CreatePendingComponent(TPYXLayoutContainer* AContainer, const TPoint& P) override;
    void ClearPending() override { SetPending(nullptr); }

    void AddComponentInfo(TORVOSEComponentInfoClass AInfo, Integer AGroup);
    // The first button whose info creates exactly AClass, or nil.
    TORVOSEComponentBarItem* FindItemForClass(TClass AClass) const;
    // The cursor button or nil clears the pending state.
    void SetPending(TORVOSEComponentBarItem* AItem);
    TORVOSEComponentBarItem* Pending() const { return FPending; }
    TORVOSEComponentBarItem* Hot() const { return FHot; }
    TORVOSEComponentBarItem* CursorButton() const { return FCursorButton; }
    Integer ItemCount() const { return Integer(FItems.size()); }
    TORVOSEComponentBarItem* Item(Integer AIndex) const { return FItems.at(size_t(AIndex)); }
    // The button at P (the cursor button included), or nil.
    TORVOSEComponentBarItem* ItemAt(const TPoint& P) const;
    TNUXImageList* Images() const { return FImages; }

    // Version 4's bar selects a component; this palette keeps one pending.
    TNotifyEvent OnPendingChanged;

protected:
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseLeave() override;

private:
    friend class TORVOSEComponentBarItem;
    void Calculate();
    TRect InsetRect() const;
    void SetHot(TORVOSEComponentBarItem* AItem);
    // The looks with AHot as the hot button.
    bool IsPressed(TORVOSEComponentBarItem* AItem, TORVOSEComponentBarItem* AHot) const;
    void DrawFace(TCanvas* ACanvas, TORVOSEComponentBarItem* AItem, const TRect& R, TORVOSEComponentBarItem* AHot);
    void DrawItem(TCanvas* ACanvas, TORVOSEComponentBarItem* AItem);

    // Owned.
    std::vector<TORVOSEComponentBarItem*> FItems;
    TORVOSEComponentBarItem* FCursorButton;
    TNUXImageList* FImages;
    TNUXSkinImage* FSkinBackground;
    TNUXSkinImage* FSkinButtons;
    TNUXSkinImage* FSkinSeparator;
    TORVOSEComponentBarItem* FHot = nullptr;
    TORVOSEComponentBarItem* FPending = nullptr;
    bool FPressed = false;
};

} // namespace v3
