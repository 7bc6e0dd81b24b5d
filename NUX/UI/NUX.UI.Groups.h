/*
 * Declares containers that derive from TNUXContainer and differ in how much they draw and react
 * to. The group box is the owner of its check box sub control: through INUXButtonOwner it supplies
 * the font, style and scale factor, and passes repaint requests on to the container. A click
 * travels from SubControlClick to the virtual CheckBoxClick, which TNUXGroupBox overrides. Group
 * box and category both keep their caption and frame rectangles in fields, so geometry must be
 * computed before those are read. The category draws its header through its own style class, which
 * adds colours, a font and an alignment.
 */
#pragma once
// Styled containers: a plain panel with handle and paint events, a framed
// group whose caption may carry a check box that switches the content on and
// off, and a section with a gradient header strip.
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"

DECLARE_ENUM(TNUXGroupBoxCheckBoxMode, msgcbNone, msgcbNormal, msgcbToggleEnableState)

class TNUXPanel : public TNUXContainer {
    DECLARE_CLASS(TNUXPanel, TNUXContainer)
public:
    using TNUXContainer::TNUXContainer;

    const TNotifyEvent& OnHandleCreate() const { return FOnHandleCreate; }
    void SetOnHandleCreate(const TNotifyEvent& e) { FOnHandleCreate = e; }
    const TNotifyEvent& OnHandleDestroy() const { return FOnHandleDestroy; }
    void SetOnHandleDestroy(const TNotifyEvent& e) { FOnHandleDestroy = e; }
    const TNotifyEvent& OnPaint() const { return FOnPaint; }
    void SetOnPaint(const TNotifyEvent& e) { FOnPaint = e; }

protected:
    // The VCL can destroy and recreate the window of a living control, so this and DestroyWnd may
    // run several times for one object. Anything tied to the handle belongs to that pair, not to
    // the constructor.
    void CreateWnd() override;
    void DestroyWnd() override;
    void Paint() override;

private:
    TNotifyEvent FOnHandleCreate;
    TNotifyEvent FOnHandleDestroy;
    TNotifyEvent FOnPaint;
};

// --- Group box ---------------------------------------------------------------------------

class TNUXCustomGroupBox : public TNUXContainer, public virtual INUXButtonOwner {
    DECLARE_CLASS(TNUXCustomGroupBox, TNUXContainer)
public:
    explicit TNUXCustomGroupBox(TComponent* AOwner);
    ~TNUXCustomGroupBox() override;
    void AfterConstruction() override;

    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

    // INUXButtonOwner.
    TNUXScaleFactor* GetScaleFactor() override { return ScaleFactor(); }
    // The qualified name is needed: a plain InvalidateRect call here would resolve to this same
    // override and recurse without end. Update below is qualified for the same reason.
    void InvalidateRect(const TRect& R) override { TNUXContainer::InvalidateRect(R); }
    void Update() override { TNUXContainer::Update(); }
    TFont* GetFont() override { return Font(); }
    // The check box gets no image list from this owner.
    TCustomImageList* GetImages() override { return nullptr; }
    TNUXStyleButton* GetStyle() override { return FStyleCheckBox; }
    // Calculate, then Invalidate.
    void FullRefresh() override;
    void ResourceChanged(TNUXResource* AResource) override;

    const TRect& CaptionRect() const { return FCaptionRect; }
    const TRect& FrameRect() const { return FFrameRect; }
    TNUXCheckBoxSubControl* SubControl() const { return FSubControl; }
    TNUXStyleCheckBox* StyleCheckBox() const { return FStyleCheckBox; }
    // Passes the values to the existing style through Assign. FStyleCheckBox keeps pointing to the
    // same object, and the caller's pointer is not stored.
    void SetStyleCheckBox(TNUXStyleCheckBox* AValue) { FStyleCheckBox->Assign(AValue); }

protected:
    virtual void Calculate();
    virtual void CalculateCaptionRect(const TSize& ATextSize, TRect& R);
    virtual void CalculateFrameRect(TRect& R);
    // Pure virtual, so it cannot be reached from this class's constructor, where the derived part
    // does not exist yet. The style has to be created later, and FStyleCheckBox is null until
    // then.
    virtual TNUXStyleCheckBox* CreateStyleCheckBox() = 0;
    // Does nothing here, so a group box that ignores clicks need not override it.
    virtual void CheckBoxClick(TObject* Sender) {}
    virtual void DrawCaption(TCanvas* ACanvas, const TRect& R);
    virtual void DrawContentArea(TCanvas* ACanvas, const TRect& R) {}

    TNUXPadding* CreatePadding() override;
    void CreateWnd() override;
    TCursor GetCursor(const TPoint& P) override;
    void GetContentOffsets(TRect& R) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Paint() override;
    void Resize() override;
    void SetTargetDPI(Integer AValue) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;

    // Both rectangles are handed out by const reference, so a reference kept by a caller changes
    // with the next calculation. Copy the value if the old geometry is needed.
    TRect FCaptionRect;
    TRect FFrameRect;
    TNUXStyleCheckBox* FStyleCheckBox = nullptr;
    TNUXCheckBoxSubControl* FSubControl = nullptr;

private:
    // A fixed event target that forwards to the virtual method, so a derived class changes the
    // reaction by overriding CheckBoxClick and need not rewire the event.
    void SubControlClick(TObject* Sender) { CheckBoxClick(Sender); }
};

// Its header text takes one colour in every state.
class TNUXGroupBoxCheckBoxStyle : public TNUXStyleCheckBox {
    DECLARE_CLASS(TNUXGroupBoxCheckBoxStyle, TNUXStyleCheckBox)
public:
    explicit TNUXGroupBoxCheckBoxStyle(TPersistent* AOwner) : TNUXStyleCheckBox(AOwner) {}

protected:
    void InitializeResources() override;
};

class TNUXGroupBox : public TNUXCustomGroupBox {
    DECLARE_CLASS(TNUXGroupBox, TNUXCustomGroupBox)
public:
    using TNUXCustomGroupBox::TNUXCustomGroupBox;
    ~TNUXGroupBox() override;

    TNUXGroupBoxCheckBoxMode CheckBoxMode() const { return FCheckBoxMode; }
    void SetCheckBoxMode(TNUXGroupBoxCheckBoxMode AValue);
    // The checked state lives in the sub control and has no copy here, so FSubControl must exist
    // before the first call.
    bool CheckBoxState() const { return FSubControl->Checked(); }
    void SetCheckBoxState(bool AValue);
    const TNotifyEvent& OnCheckBoxStateChanged() const { return FOnCheckBoxStateChanged; }
    void SetOnCheckBoxStateChanged(const TNotifyEvent& e) { FOnCheckBoxStateChanged = e; }

protected:
    void Calculate() override;
    void CheckBoxClick(TObject* Sender) override;
    TNUXStyleCheckBox* CreateStyleCheckBox() override;

private:
    void ApplyCheckBoxState();
    // Children that were disabled before stay so.
    void DisableContent();
    void EnableContent();

    TNUXGroupBoxCheckBoxMode FCheckBoxMode = msgcbNone;
    // Starts null, so code that walks the list has to cope with there being none.
    TNUXList<TControl*>* FDisabledControls = nullptr;
    TNotifyEvent FOnCheckBoxStateChanged;
};

// --- Category ------------------------------------------------------------------------------

class TNUXCategoryStyle : public TNUXStyleContent {
    DECLARE_CLASS(TNUXCategoryStyle, TNUXStyleContent)
public:
    explicit TNUXCategoryStyle(TPersistent* AOwner) : TNUXStyleContent(AOwner) {}

    void DrawHeader(HDC DC, const TRect& R);
    void DrawHeaderText(TCanvas* ACanvas, const TRect& R, const UnicodeString& AText);

    // Colours are found by index, so 4 and 5 must stay in step with the other places that use
    // these numbers. Fonts are fetched through a separate accessor, which is why index 0 can serve
    // the header font.
    TNUXResourceColor* HeaderColorContent1() { return GetColor(4); }
    TNUXResourceColor* HeaderColorContent2() { return GetColor(5); }
    TNUXResourceFont* HeaderTextFont() { return GetFont(0); }
    TAlignment HeaderTextAlignment() const { return FHeaderTextAlignment; }
    void SetHeaderTextAlignment(TAlignment AValue);

protected:
    void DoAssign(TPersistent* Source) override;
    void InitializeResources() override;

private:
    // A plain field and not an indexed resource like the header colours and font, so it needs its
    // own handling when one style is assigned to another.
    TAlignment FHeaderTextAlignment = taCenter;
};

class TNUXCategory : public TNUXContainer {
    DECLARE_CLASS(TNUXCategory, TNUXContainer)
public:
    explicit TNUXCategory(TComponent* AOwner);

    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    void ResourceChanged(TNUXResource* AResource) override;

    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& AValue);
    const TRect& CaptionRect() const { return FCaptionRect; }
    const TRect& FrameRect() const { return FFrameRect; }
    // Hides the base accessor to give the derived type. The cast is unchecked and holds only while
    // CreateStyle returns a TNUXCategoryStyle.
    TNUXCategoryStyle* Style() const { return static_cast<TNUXCategoryStyle*>(TNUXContainer::Style()); }
    void SetStyle(TNUXCategoryStyle* AValue) { Style()->Assign(AValue); }

protected:
    TNUXPadding* CreatePadding() override;
    // The return type is the general style, so the compiler will not notice an object of the wrong
    // class, which Style would then miscast.
    TNUXStyleContent* CreateStyle() override;
    void GetContentOffsets(TRect& R) override;
    void Paint() override;

private:
    void Calculate();

    UnicodeString FCaption;
    TRect FCaptionRect;
    TRect FFrameRect;
};
