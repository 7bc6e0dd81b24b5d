/*
 * Splits the label into cooperating parts. The control holds the borders and the background style
 * and forwards the text settings; its sub-class holds the text, the parsed form and the label
 * style; the view info measures, draws and hit-tests; the controller turns clicks and wheel turns
 * into link execution and scrolling. The parts reach each other by casts to the types that the
 * Create methods build, so a changed Create method needs the matching cast changed too. The
 * sub-class has to exist before the forwarded settings are read or set.
 */
#pragma once
// A multi-line label with BB-code formatting (bold, colours, links) in a
// scrollable, optionally bordered compound control. A click on a link runs
// the owner's handler, or else opens the link as a web address.
#include "NUX/Graphics/NUX.Graphics.FormattedText.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.Scrollbox.h"
#include "NUX/UI/NUX.UI.CompoundControl.h"
#include "NUX/UI/NUX.UI.Labels.h"

using TNUXBBLabelLinkExecuteEvent =
    TEvent<void(TObject* Sender, const UnicodeString& AText, const UnicodeString& ALink, bool& AHandled)>;

class TNUXBBLabelSubClass;

// Links in the hyperlink colour while the content is enabled.
class TNUXBBLabelFormattedText : public TNUXFormatedText {
    DECLARE_CLASS(TNUXBBLabelFormattedText, TNUXFormatedText)
public:
    explicit TNUXBBLabelFormattedText(TNUXBBLabelSubClass* AOwner);
    TColor GetRunDefaultColor(const TNUXFormatedTextRun* ARun) const override;

private:
    // Not owned: the sub-class creates and frees this text. GetRunDefaultColor asks it for the
    // style and the enabled state on each call, so no colour is stored here.
    TNUXBBLabelSubClass* FOwner;
};

class TNUXBBLabelSubClassViewInfo : public TNUXCompoundControlSubClassScrollContainerViewInfo {
    DECLARE_CLASS(TNUXBBLabelSubClassViewInfo, TNUXCompoundControlSubClassScrollContainerViewInfo)
public:
    using TNUXCompoundControlSubClassScrollContainerViewInfo::TNUXCompoundControlSubClassScrollContainerViewInfo;

    // The scroll bars, else a text run under the point.
    bool CalculateHitTest(TNUXHitTestInfo* AInfo) override;
    // Layout point (0, 0) on the screen of the control.
    TPoint TextOrigin() const;

protected:
    // The cast holds because CreateViewInfo of TNUXBBLabelSubClass builds this view info with
    // itself as the sub-class.
    TNUXBBLabelSubClass* Owner() const;
    void CalculateContentLayout() override;
    void DoDraw(TCanvas* ACanvas) override;
    // DoDraw paints the text as a whole, so there are no cells to build.
    void RecreateSubCells() override {}
};

class TNUXBBLabelSubClassController : public TNUXCompoundControlSubClassController {
    DECLARE_CLASS(TNUXBBLabelSubClassController, TNUXCompoundControlSubClassController)
public:
    using TNUXCompoundControlSubClassController::TNUXCompoundControlSubClassController;

    // Both scroll methods hand over to the view info, which holds the scroll position.
    void ScrollHorizontally(TScrollCode AScrollCode) override;
    void ScrollVertically(TScrollCode AScrollCode) override;

protected:
    // A click on a link ends here and does not reach the base class.
    void ProcessMouseClick(TMouseButton Button, TShiftState Shift) override;
    // Lines per notch, one at a time: horizontally with Shift.
    void ProcessMouseWheel(TNUXMouseWheelDirection ADirection, TShiftState AShift) override;

private:
    TNUXBBLabelSubClassViewInfo* View() const;
};

class TNUXBBLabelSubClass : public TNUXCompoundControlSubClass {
    DECLARE_CLASS(TNUXBBLabelSubClass, TNUXCompoundControlSubClass)
public:
    using TNUXCompoundControlSubClass::TNUXCompoundControlSubClass;
    ~TNUXBBLabelSubClass() override;
    void AfterConstruction() override;

    // Scrolls vertically until the row shows.
    void MakeVisible(Integer ARow);
    void SetTargetDPI(Integer AValue) override;
    // The handler, else the shell opens the link.
    virtual void DoLinkExecute(const UnicodeString& AText, const UnicodeString& ALink);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment AValue);
    TNUXBBLabelFormattedText* FormattedText() const { return FFormattedText; }
    TNUXStyleLabel* StyleLabel() const { return FStyleLabel; }
    void SetStyleLabel(TNUXStyleLabel* AValue) { FStyleLabel->Assign(AValue); }
    const UnicodeString& Text() const { return FText; }
    // A different text is parsed and laid out again.
    void SetText(const UnicodeString& AValue);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool AValue);
    // Callers that use the result directly, as MakeVisible does, need the view info to exist
    // already.
    TNUXBBLabelSubClassViewInfo* View() const { return static_cast<TNUXBBLabelSubClassViewInfo*>(ViewInfo()); }

    const TNUXBBLabelLinkExecuteEvent& OnLinkExecute() const { return FOnLinkExecute; }
    void SetOnLinkExecute(const TNUXBBLabelLinkExecuteEvent& e) { FOnLinkExecute = e; }

protected:
    TNUXCompoundControlSubClassController* CreateController() override;
    TNUXCompoundControlSubClassCustomViewInfo* CreateViewInfo() override;

private:
    TAlignment FAlignment = taLeftJustify;
    // This object and the label style are owned: created in AfterConstruction, freed in the
    // destructor and null before AfterConstruction runs.
    TNUXBBLabelFormattedText* FFormattedText = nullptr;
    TNUXStyleLabel* FStyleLabel = nullptr;
    // The source text as it was set, kept next to the parsed form so that SetText can detect an
    // unchanged value.
    UnicodeString FText;
    bool FWordWrap = true;
    TNUXBBLabelLinkExecuteEvent FOnLinkExecute;
};

class TNUXBBLabel : public TNUXCompoundControl {
    DECLARE_CLASS(TNUXBBLabel, TNUXCompoundControl)
public:
    explicit TNUXBBLabel(TComponent* AOwner);
    ~TNUXBBLabel() override;
    void AfterConstruction() override;

    // ARow counts rows of the layout, so the same text can have another index after a change of
    // width or wrapping. An index out of range is ignored.
    void MakeVisible(Integer ARow) { SubClass()->MakeVisible(ARow); }
    using TNUXCompoundControl::OnCalculated;
    using TNUXCompoundControl::OnUpdateState;
    using TNUXCompoundControl::SetOnCalculated;
    using TNUXCompoundControl::SetOnUpdateState;
    using TNUXCompoundControl::SetStyleScrollBox;
    using TNUXCompoundControl::StyleScrollBox;
    // Hides the base method of the same name to return the concrete type; the cast holds because
    // CreateSubClass builds a TNUXBBLabelSubClass.
    TNUXBBLabelSubClass* SubClass() const { return static_cast<TNUXBBLabelSubClass*>(TNUXCompoundControl::SubClass()); }

    TAlignment Alignment() const { return SubClass()->Alignment(); }
    void SetAlignment(TAlignment AValue) { SubClass()->SetAlignment(AValue); }
    TNUXBorders Borders() const { return FBorders; }
    void SetBorders(TNUXBorders AValue);
    TNUXStyleContent* Style() const { return FStyle; }
    void SetStyle(TNUXStyleContent* AValue) { FStyle->Assign(AValue); }
    TNUXStyleLabel* StyleLabel() const { return SubClass()->StyleLabel(); }
    void SetStyleLabel(TNUXStyleLabel* AValue) { SubClass()->SetStyleLabel(AValue); }
    const UnicodeString& Text() const { return SubClass()->Text(); }
    void SetText(const UnicodeString& AValue) { SubClass()->SetText(AValue); }
    bool WordWrap() const { return SubClass()->WordWrap(); }
    void SetWordWrap(bool AValue) { SubClass()->SetWordWrap(AValue); }
    const TNUXBBLabelLinkExecuteEvent& OnLinkExecute() const { return SubClass()->OnLinkExecute(); }
    void SetOnLinkExecute(const TNUXBBLabelLinkExecuteEvent& e) { SubClass()->SetOnLinkExecute(e); }

protected:
    TNUXCompoundControlSubClass* CreateSubClass() override;
    void DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R) override;
    // 2 pixels (scaled) on every side with a border.
    void GetContentOffsets(TRect& R) override;
    void Paint() override;
    void SetTargetDPI(Integer AValue) override;

private:
    TNUXBorders FBorders;
    // Null until AfterConstruction, which is why SetTargetDPI tests it; SetStyle and the paint
    // methods use it directly and must come later.
    TNUXStyleContent* FStyle = nullptr;
};
