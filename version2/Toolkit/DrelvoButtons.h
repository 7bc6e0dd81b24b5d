#pragma once
// The windowless push button (theme, split drop-down, flat, two-line
// command and toolbar styles), check box and radio box of the Drelvo set.
// They take no keyboard focus: only the mouse and a linked action's short
// cut reach them.
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "version2/Toolkit/DrelvoCtrls.h"

namespace v2 {

DECLARE_ENUM(TDrelvoButtonStyle, sbsDefault, sbsDropDown, sbsFlat, sbsVista, sbsToolBar)

using TDrelvoButtonOnDraw = TEvent<void(TObject* Sender, TCanvas* ACanvas, const TRect& R, TMyButtonState AState)>;
using TDrelvoButtonDrawGlyphEvent = TEvent<void(TObject* Sender, TCanvas* ACanvas, const TRect& R, bool& AHandled)>;

class TDrelvoButton : public TDrelvoCustomButton {
    DECLARE_CLASS(TDrelvoButton, TDrelvoCustomButton)
public:
    // Color the system window colour.
    explicit TDrelvoButton(TComponent* AOwner);

    TPopupMenu* DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(TPopupMenu* AValue);
    TCustomImageList* ImageList() const { return FImageList; }
    void SetImageList(TCustomImageList* AValue);
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer AValue);
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult AValue) { FModalResult = AValue; }
    TDrelvoButtonStyle Style() const { return FStyle; }
    void SetStyle(TDrelvoButtonStyle AValue);
    // The command style shows the hint under the caption.
    void SetHint(const UnicodeString& AValue);

    TNotifyEvent DropDownClick;
    TDrelvoButtonOnDraw OnCustomDraw;
    TDrelvoButtonDrawGlyphEvent OnCustomDrawGlyph;

    bool IsTransparent() override;
    // Pressed stays hot wherever the mouse is.
    bool IsMouseAtControl() override;
    // On the arrow of a drop-down button: DropDownClick and the menu below
    // the button; else OnClick and ModalResult to the form.
    void Click() override;
    // Where the image goes; empty without one.
    TRect ImageRect();
    void GetTextRect(TRect& ARect) override;

protected:
    Integer GetTextElement() override { return FStyle == sbsToolBar ? 12 : 0; }
    void DrawBackground(TCanvas* ACanvas, TMyButtonState AState) override;
    void DrawGlyph(TCanvas* ACanvas) override;
    void DrawText(TCanvas* ACanvas, const TRect& ARect, const UnicodeString& AText) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    bool HasImage() const;
    bool OnArrowPart(Integer X) const;
    void DrawDropDownBackground(TCanvas* ACanvas, TMyButtonState AState);

    TPopupMenu* FDropDownMenu = nullptr;
    TCustomImageList* FImageList = nullptr;
    Integer FImageIndex = -1;
    TModalResult FModalResult = mrNone;
    TDrelvoButtonStyle FStyle = sbsDefault;
};

class TDrelvoCheckBox : public TDrelvoCustomButton {
    DECLARE_CLASS(TDrelvoCheckBox, TDrelvoCustomButton)
public:
    // 17 high.
    explicit TDrelvoCheckBox(TComponent* AOwner);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment AValue);
    bool Checked() const { return FChecked; }
    // A change repaints.
    virtual void SetChecked(bool AValue);
    // Only the text, from the left edge; clicks do not toggle.
    bool HideCheckBox() const { return FHideCheckBox; }
    void SetHideCheckBox(bool AValue);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool AValue);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool AValue);
    void SetCheckedAndClick(bool AValue);

    // 0 check box, 1 radio.
    virtual Integer GetCheckKind() { return 0; }
    bool IsTransparent() override { return FTransparent; }
    // Enabled and with a square: Checked turns over; then OnClick.
    void Click() override;
    // 13 x 13 at the left, centred vertically; empty when hidden.
    TRect CheckRect() const;
    void GetTextRect(TRect& ARect) override;

protected:
    void GetInvalidateRect(TRect& ARect) override { ARect = CheckRect(); }
    Integer GetTextElement() override { return GetCheckKind() + 1; }
    void DrawBackground(TCanvas* ACanvas, TMyButtonState AState) override;
    void DrawText(TCanvas* ACanvas, const TRect& ARect, const UnicodeString& AText) override;

    bool FChecked = false;

private:
    TAlignment FAlignment = taLeftJustify;
    bool FHideCheckBox = false;
    bool FTransparent = false;
    bool FWordWrap = false;
};

class TDrelvoRadioBox : public TDrelvoCheckBox {
    DECLARE_CLASS(TDrelvoRadioBox, TDrelvoCheckBox)
public:
    using TDrelvoCheckBox::TDrelvoCheckBox;
    Integer GetCheckKind() override { return 1; }
    // Only checking does anything: the other radio boxes of the parent are
    // unchecked and the parent repaints.
    void SetChecked(bool AValue) override;
};

} // namespace v2
