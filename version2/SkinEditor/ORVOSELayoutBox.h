#pragma once
// The designer's window around a layout: it holds the placed controls, shows
// the item tree on the desktop in design mode, lets the user rearrange items
// by dragging them, and loads and saves the layout as XML text.
#include <functional>

#include "platform/vcl/Controls.h"
#include "version2/SkinEditor/ORVOLayout.h"
#include "version2/SkinEditor/ORVOSkinRuntime.h"

namespace v2 {

class TORVOSELayoutBox;

// Items are at least 60 x 60 while their box is in design mode, so that
// even an empty leaf can be seen and grabbed.
class TORVOSELayoutItem : public TORVOLayoutItem {
    DECLARE_CLASS(TORVOSELayoutItem, TORVOLayoutItem)
public:
    TORVOSELayoutItem(TORVOLayoutBox* ABox, TORVOLayoutCustomItem* AParent, TORVOSELayoutBox* AOwner)
        : TORVOLayoutItem(ABox, AParent), FOwner(AOwner)
    {
    }
    TSize GetMinSize() override;

private:
    TORVOSELayoutBox* FOwner;
};

class TORVOSELayoutDragHelper : public TObject {
    DECLARE_CLASS(TORVOSELayoutDragHelper, TObject)
public:
    explicit TORVOSELayoutDragHelper(TORVOSELayoutBox* ABox) : FBox(ABox) {}

    TORVOLayoutCustomItem* Item() const { return FItem; }
    bool Dragging() const { return FDragging; }
    // Pressed at AFrom; the item moves only once the pointer has left the
    // system's drag threshold, and never while it is over the item itself.
    void Start(TORVOLayoutCustomItem* AItem, const TPoint& AFrom);
    // The drop under the point (client coordinates), applied at once.
    void MoveTo(const TPoint& APoint);
    void Stop();

private:
    TORVOSELayoutBox* FBox;
    TORVOLayoutCustomItem* FItem = nullptr;
    TPoint FFrom{};
    bool FMoved = false;
    bool FDragging = false;
};

class TORVOSELayoutBox : public TCustomControl, public IORVOLayoutControl {
    DECLARE_CLASS(TORVOSELayoutBox, TCustomControl)
public:
    explicit TORVOSELayoutBox(TComponent* AOwner);
    ~TORVOSELayoutBox() override;

    TORVOLayoutBox* Engine() const { return FEngine; }
    TORVOSELayoutDragHelper* DragHelper() const { return FDragHelper; }
    TORVOLayoutCustomItem* SelectedItem() const { return FSelectedItem; }

    UnicodeString FriendlyTitle;
    bool DesignTimeMode() const { return FDesignTimeMode; }
    void SetDesignTimeMode(bool AValue);
    std::function<void(TORVOSELayoutBox*)> OnAlignmentChanged;
    std::function<void(TORVOSELayoutBox*, TORVOLayoutCustomItem*)> OnSelectItem;
    std::function<void(TORVOSELayoutBox*)> OnLoaded;
    std::function<void(TORVOSELayoutBox*, bool&)> OnIsEditable;

    // A layout document; a damaged one raises and leaves the box empty.
    void LoadLayout(const AnsiString& AText);
    AnsiString SaveLayout();
    void Clear();
    void Realign();
    // Groups of a single child give way to that child.
    void Collapse();
    // The item placing the control, or named like it, goes; then Collapse.
    void RemoveControl(TControl* AControl);
    void SelectItem(TORVOLayoutCustomItem* AItem);
    bool IsEditable();
    void BeginUpdate() { FEngine->BeginUpdate(); }
    void EndUpdate();

    // Registers the box under its name once its form has loaded.
    void Loaded() override;

    // The engine's side.
    TControl* FindControl(const UnicodeString& AName) override;
    void GetPadding(TRect& APadding) override { APadding = {}; }
    void GetBoundsRect(TRect& ARect) override { ARect = BoundsRect(); }
    TControl* GetHost() override { return this; }
    void AdjustClientRect(TRect&) override {}
    void AfterRealign() override { Invalidate(); }
    void SetBoundsRect(const TRect& ARect) override { TControl::SetBoundsRect(ARect); }
    void SetMinSize(const TSize& ASize) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Dispatch(TMessage& AMessage) override;

private:
    TORVOLayoutBox* FEngine;
    TORVOSELayoutDragHelper* FDragHelper;
    TORVOSkinAlignHelper* FAlignHelper;
    TORVOLayoutCustomItem* FSelectedItem = nullptr;
    bool FDesignTimeMode = false;
    TSize FLastSize{};

    void PaintItems(TORVOLayoutCustomItem* AItem);
};

} // namespace v2
