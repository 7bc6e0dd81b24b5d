#pragma once
// TNUXScrollBox: a parent window whose child controls scroll. The frame and
// the skinned scroll bars live in the non-client area, so the client area is
// exactly the visible part of the content; the sub-class (in window
// coordinates) provides the bars and the view port.
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.Scrollbox.h"
#include "NUX/UI/NUX.UI.CompoundControl.h"
#include "NUX/UI/NUX.UI.Styles.h"

class TNUXScrollBox;

// The content size comes from the box's child controls.
class TNUXScrollBoxSubClassViewInfo : public TNUXCompoundControlSubClassScrollContainerViewInfo {
    DECLARE_CLASS(TNUXScrollBoxSubClassViewInfo, TNUXCompoundControlSubClassScrollContainerViewInfo)
public:
    using TNUXCompoundControlSubClassScrollContainerViewInfo::TNUXCompoundControlSubClassScrollContainerViewInfo;

protected:
    void CalculateContentLayout() override;
    // Moves the children with the view port.
    void ContentScrolled(Integer ADeltaX, Integer ADeltaY) override;
    // A bar that comes or goes changes the client area.
    void UpdateScrollBars() override;
    void RecreateSubCells() override {}
};

class TNUXScrollBoxSubClass : public TNUXCompoundControlSubClass {
    DECLARE_CLASS(TNUXScrollBoxSubClass, TNUXCompoundControlSubClass)
public:
    using TNUXCompoundControlSubClass::TNUXCompoundControlSubClass;

    TNUXScrollBoxSubClassViewInfo* ViewInfo() const
    {
        return static_cast<TNUXScrollBoxSubClassViewInfo*>(TNUXCompoundControlSubClass::ViewInfo());
    }

protected:
    TNUXCompoundControlSubClassCustomViewInfo* CreateViewInfo() override;
};

class TNUXScrollBox : public TNUXCompoundControl {
    DECLARE_CLASS(TNUXScrollBox, TNUXCompoundControl)
public:
    explicit TNUXScrollBox(TComponent* AOwner);
    ~TNUXScrollBox() override;

    // R in client coordinates; the parts under visible opaque children are
    // left alone. The frame is redrawn too.
    void InvalidateRect(const TRect& R) override;
    // Nothing for nil or a control outside the box.
    void MakeVisible(TControl* AControl);
    // R in client coordinates; an axis scrolls only when R fits the client
    // along it and sticks out on one side.
    void MakeVisible(const TRect& R);

    // INUXMouseTracking: the whole window, frame included.
    bool IsMouseAtControl() override;

    TNUXBorders Borders() const { return FBorders; }
    void SetBorders(TNUXBorders Value);
    TNUXStyleContent* Style() const { return FStyle; }
    void SetStyle(TNUXStyleContent* Value) { FStyle->Assign(Value); }
    using TNUXCompoundControl::SetStyleScrollBox;
    using TNUXCompoundControl::StyleScrollBox;
    TPoint ViewPoint() const { return ViewInfo()->ViewPort(); }
    void SetViewPoint(const TPoint& Value) { ViewInfo()->SetViewPort(Value); }
    const TNUXCustomDrawEvent& OnCustomDraw() const { return FOnCustomDraw; }
    void SetOnCustomDraw(const TNUXCustomDrawEvent& e) { FOnCustomDraw = e; }

    TNUXScrollBoxSubClass* SubClass() const
    {
        return static_cast<TNUXScrollBoxSubClass*>(TNUXCompoundControl::SubClass());
    }
    TNUXScrollBoxSubClassViewInfo* ViewInfo() const { return SubClass()->ViewInfo(); }

protected:
    TNUXCompoundControlSubClass* CreateSubClass() override;
    void UpdateSubClassBounds() override;
    void AdjustClientRect(TRect& Rect) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void Dispatch(TMessage& Message) override;

private:
    TRect BorderMargins() const;
    void PaintNonClient(HDC DC);
    void NonClientMouse(TMessage& Message);

    TNUXBorders FBorders{mLeft, mTop, mRight, mBottom};
    TNUXStyleContent* FStyle;
    TNUXCustomDrawEvent FOnCustomDraw;
};
