#pragma once
// The component palette: a strip with the arrow button, the component
// buttons in groups parted by dividers and a drop-down button at the right
// that lists every component in a menu. The selected component stays pressed
// until the design desktop has placed the control or the arrow is chosen.
#include <vector>

#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "SkinEditor/ORVOSE.ComponentInfos.h"
#include "SkinEngine/Document/PYX.Skins.h"

class TORVOSEComponentBar;

// One button of the palette; it fades out of its hot look by itself.
class TORVOSEComponentBarItem : public TNUXUnknownObject, public virtual INUXAnimateControl {
    DECLARE_CLASS(TORVOSEComponentBarItem, TNUXUnknownObject)
public:
    // AGlyphName: the glyph of an item without info.
    TORVOSEComponentBarItem(TORVOSEComponentBar* AOwner, TORVOSEComponentInfoClass AInfo, Integer AGroupIndex,
                            const UnicodeString& AGlyphName = {});
    ~TORVOSEComponentBarItem() override;
    // Its animations end with it.
    void BeforeDestruction() override;

    void Invalidate() override;
    // The control class name; empty without info.
    UnicodeString Hint() const;
    bool Visible() const { return !IsEmptyRect(FBounds); }

    const TRect& Bounds() const { return FBounds; }
    void SetBounds(const TRect& AValue) { FBounds = AValue; }
    TNUXSkinImage* Glyph() const { return FGlyph; }
    Integer GroupIndex() const { return FGroupIndex; }
    TORVOSEComponentInfoClass Info() const { return FInfo; }
    TORVOSEComponentBar* Owner() const { return FOwner; }
    // Empty unless a divider precedes the item.
    const TRect& SeparatorBounds() const { return FSeparatorBounds; }
    void SetSeparatorBounds(const TRect& AValue) { FSeparatorBounds = AValue; }

private:
    TNUXSkinImage* FGlyph;
    TORVOSEComponentInfoClass FInfo;
    TORVOSEComponentBar* FOwner;
    TRect FBounds{};
    Integer FGroupIndex;
    TRect FSeparatorBounds{};
};

class TORVOSEComponentBar : public TNUXCustomControl {
    DECLARE_CLASS(TORVOSEComponentBar, TNUXCustomControl)
public:
    explicit TORVOSEComponentBar(TComponent* AOwner);
    ~TORVOSEComponentBar() override;
    void BeforeDestruction() override;

    void AddComponent(TORVOSEComponentInfoClass AInfo, Integer AGroupIndex);
    // The first item whose info creates exactly AClass.
    bool FindItemByClass(TClass AClass, TORVOSEComponentBarItem*& AItem) const;
    void FullRefresh();
    // The components menu: every component's hint in list order, dividers
    // between groups; choosing an entry selects its item.
    void RebuildComponentsList();
    // The item of the components menu and of the mouse at P, or nil.
    TORVOSEComponentBarItem* HitTest(const TPoint& P) const;

    Integer ComponentCount() const { return Integer(FComponents.size()); }
    TORVOSEComponentBarItem* GetComponentItem(Integer AIndex) const { return FComponents.at(size_t(AIndex)).get(); }
    const TRect& ComponentsArea() const { return FComponentsArea; }
    TORVOSEComponentBarItem* DefaultItem() const { return FDefaultItem.get(); }
    TORVOSEComponentBarItem* DropDownItem() const { return FDropDownItem.get(); }
    TNUXPopupMenu* ComponentsList() const { return FComponentsList; }
    TORVOSEComponentBarItem* Hot() const { return FHot; }
    TORVOSEComponentBarItem* Selected() const { return FSelected; }
    // Only items of the list; anything else clears the selection.
    void SetSelected(TORVOSEComponentBarItem* AValue);
    // The button images, each frame at that frame's state.
    TNUXSkinImage* SkinButtons() const { return FSkinButtons; }

    // Version 3's palette keeps a pending component and its image list; this bar selects.
    TNotifyEvent OnSelectionChanged;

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
    // The button face of the item's state (or its running fade), then its glyph.
    void DrawItem(HDC DC, TORVOSEComponentBarItem* AItem, const TRect& R, bool AAnimated);
    void DrawItemFace(HDC DC, TORVOSEComponentBarItem* AItem, const TRect& R);
    bool IsItemPressed(TORVOSEComponentBarItem* AItem) const;
    bool IsListed(TORVOSEComponentBarItem* AItem) const;
    void SetHot(TORVOSEComponentBarItem* AValue);
    void ShowComponentsList();
    void ComponentsListItemClick(TObject* ASender);

    std::vector<TPYXObjectPtr<TORVOSEComponentBarItem>> FComponents;
    TRect FComponentsArea{};
    TNUXPopupMenu* FComponentsList;
    TPYXObjectPtr<TORVOSEComponentBarItem> FDefaultItem;
    TPYXObjectPtr<TORVOSEComponentBarItem> FDropDownItem;
    TORVOSEComponentBarItem* FHot = nullptr;
    bool FPressed = false;
    TORVOSEComponentBarItem* FSelected = nullptr;
    TNUXSkinImage* FSkinBackground;
    TNUXSkinImage* FSkinButtons;
    TNUXSkinImage* FSkinSeparator;
};
