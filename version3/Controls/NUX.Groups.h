/*
 * Declares containers that work out their rectangles first and draw from the stored result. The
 * group box implements INUXButtonOwner with its own font and style button for the check box
 * sub-control that forms its caption. CaptionClicked passes a click to the virtual CaptionClick,
 * where TNUXGroupBox flips the check state. Styles are objects the containers hold and fill by
 * Assign, and the derived group box decides which kind of style button is made. The category
 * shares none of this and has its own style, header rectangle and content rectangle.
 */
#pragma once
// The styled containers dialogs are laid out on: the panel, the group box
// (a frame whose caption may carry a check box switching the group) and the
// category (a section under a header bar).
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Styles.h"

namespace v3 {

DECLARE_ENUM(TNUXGroupBoxCheckBoxMode, msgcbNone, msgcbNormal, msgcbToggleEnableState)

class TNUXPanel : public TNUXContainer {
    DECLARE_CLASS(TNUXPanel, TNUXContainer)
public:
    explicit TNUXPanel(TComponent* AOwner);

    const TNotifyEvent& OnPaint() const { return FOnPaint; }
    void SetOnPaint(const TNotifyEvent& e) { FOnPaint = e; }

protected:
    void Paint() override;

private:
    TNotifyEvent FOnPaint;
};

// Needed ahead of its definition because the caption sub-control and the group box hold pointers
// to each other.
class TNUXCustomGroupBox;

// The caption in the group header's text colour, in every state.
class TNUXCustomGroupBoxCaptionSubControl : public TNUXCheckBoxSubControl {
    DECLARE_CLASS(TNUXCustomGroupBoxCaptionSubControl, TNUXCheckBoxSubControl)
public:
    explicit TNUXCustomGroupBoxCaptionSubControl(TNUXCustomGroupBox* AGroupBox);
    TColor GetTextColor() override;

private:
    TNUXCustomGroupBox* FGroupBox;
};

// INUXButtonOwner is a virtual base, so a derived class that names it again as a virtual base
// still has one copy, and one set of overrides answers for the whole object.
class TNUXCustomGroupBox : public TNUXContainer, public virtual INUXButtonOwner {
    DECLARE_CLASS(TNUXCustomGroupBox, TNUXContainer)
public:
    explicit TNUXCustomGroupBox(TComponent* AOwner);
    ~TNUXCustomGroupBox() override;
    void AfterConstruction() override;

    // INUXButtonOwner.
    void InvalidateRect(const TRect& R) override { TNUXContainer::InvalidateRect(R); }
    // The call is qualified because an unqualified Update() here would call this override again
    // without end.
    void Update() override { TNUXContainer::Update(); }
    TFont* GetFont() override { return Font(); }
    TCustomImageList* GetImages() override { return nullptr; }
    TNUXStyleButton* GetStyle() override { return FStyleButton; }
    // Calculate, then a repaint.
    void FullRefresh() override;
    // The hand over the caption while its check box shows.
    TCursor GetCursor(const TPoint& P) override;
    void MouseLeave() override;
    void ResourceChanged() override;
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

    // The sub-control holds the caption text and the group box keeps no copy, so
    // FCaptionSubControl has to exist before this is called.
    UnicodeString Caption() const { return FCaptionSubControl->Caption(); }
    void SetCaption(const UnicodeString& AValue);
    TNUXStyleButton* StyleButton() const { return FStyleButton; }
    // Fills the existing style object instead of taking the pointer, so pointers already handed
    // out by StyleButton() remain good. FStyleButton must not be null here.
    void SetStyleButton(TNUXStyleButton* AValue) { FStyleButton->Assign(AValue); }
    TNUXCustomGroupBoxCaptionSubControl* CaptionSubControl() const { return FCaptionSubControl; }
    const TRect& CaptionRect() const { return FCaptionRect; }
    const TRect& FrameRect() const { return FFrameRect; }

protected:
    virtual void Calculate();
    virtual void CalculateCaptionRect(const TSize& ATextSize, TRect& R);
    virtual void CalculateFrameRect(TRect& R);
    // Pure here, so it cannot be called from this class's constructor, where the derived override
    // is not yet in reach; the style button has to be made later.
    virtual TNUXStyleButton* CreateStyleButton() = 0;
    virtual void CaptionClick() {}
    virtual void DrawCaption(TCanvas* ACanvas, const TRect& R);
    virtual void DrawContent(TCanvas*, const TRect&) {}

    TNUXPadding* CreatePadding() override { return New<TNUXPadding>(5); }
    void GetContentOffset(TRect& R) override;
    void FocusChanged() override;
    void CreateHandle() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Paint() override;
    void CMEnabledChanged(TMessage& Message) override;

private:
    void CaptionClicked(TObject*) { CaptionClick(); }

    TNUXCustomGroupBoxCaptionSubControl* FCaptionSubControl = nullptr;
    TRect FCaptionRect;
    TRect FFrameRect;
    TNUXStyleButton* FStyleButton = nullptr;
};

class TNUXGroupBox : public TNUXCustomGroupBox {
    DECLARE_CLASS(TNUXGroupBox, TNUXCustomGroupBox)
public:
    using TNUXCustomGroupBox::TNUXCustomGroupBox;
    ~TNUXGroupBox() override;

    TNUXGroupBoxCheckBoxMode CheckBoxMode() const { return FCheckBoxMode; }
    void SetCheckBoxMode(TNUXGroupBoxCheckBoxMode AValue);
    // The sub-control's checked flag is the record of the state; there is no second field here
    // that could fall out of step.
    bool CheckBoxState() const { return CaptionSubControl()->GetChecked(); }
    void SetCheckBoxState(bool AValue);
    const TNotifyEvent& OnCheckBoxStateChanged() const { return FOnCheckBoxStateChanged; }
    void SetOnCheckBoxStateChanged(const TNotifyEvent& e) { FOnCheckBoxStateChanged = e; }

protected:
    virtual void CheckBoxStateChanged();

    void Calculate() override;
    TNUXStyleButton* CreateStyleButton() override { return New<TNUXStyleCheckBox>(this); }
    // Goes through the setter, so a click and an assignment from code take the same path to the
    // new state.
    void CaptionClick() override { SetCheckBoxState(!CheckBoxState()); }
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TNUXGroupBoxCheckBoxMode FCheckBoxMode = msgcbNone;
    // The children that were disabled before the group disabled them.
    std::vector<TControl*> FDisabledBefore;
    TNotifyEvent FOnCheckBoxStateChanged;
};

class TNUXCategory : public TNUXCustomControl {
    DECLARE_CLASS(TNUXCategory, TNUXCustomControl)
public:
    explicit TNUXCategory(TComponent* AOwner);
    ~TNUXCategory() override;

    void ResourceChanged() override;
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& AValue);
    TNUXStyleCategory* Style() const { return FStyle; }
    void SetStyle(TNUXStyleCategory* AValue) { FStyle->Assign(AValue); }
    const TRect& HeaderRect() const { return FHeaderRect; }
    const TRect& ContentRect() const { return FContentRect; }

protected:
    // The header: the caption's height plus 8, at least 22.
    void CalculateHeader();

    TNUXPadding* CreatePadding() override { return New<TNUXPadding>(5); }
    void GetContentOffset(TRect& R) override;
    void DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R) override;
    void Paint() override;

private:
    UnicodeString FCaption;
    TRect FContentRect;
    TRect FHeaderRect;
    // Unlike the group box's pointers this one has no initializer, so the constructor has to set
    // it before Style() or SetStyle is used.
    TNUXStyleCategory* FStyle;
};

} // namespace v3
