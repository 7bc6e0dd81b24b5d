/*
 * Puts a frame around a separate inner text control and splits the work between them. The frame
 * holds the scroll bars and the scroll box style, while text, caret, selection, length limit and
 * read-only state stay in the inner memo and are reached by forwarding through FEditor. Scrolling
 * runs both ways: UpdateScrollBars brings the inner state to the bars, and ScrollBarScroll and
 * Scroll take a bar's request with a position passed by reference, so the final position can be
 * handed back.
 */
#pragma once
// The memo: a frameless multi-line editor inside the edit frame, with two
// skinned scroll bars that mirror and drive the inner editor's own scroll
// state.
#include "NUX/Controls/NUX.UI.Editors.h"
#include "NUX/UI/NUX.UI.ScrollBar.h"
#include "platform/vcl/Memo.h"

class TNUXMemo;

// The interface is a virtual base, so a descendant that also gets it by another path still has one
// INUXInnerControl part. Getting from the interface back to this class therefore takes
// dynamic_cast; static_cast does not compile.
class TNUXInnerMemo : public TCustomMemo, public virtual INUXInnerControl {
    DECLARE_CLASS(TNUXInnerMemo, TCustomMemo)
public:
    explicit TNUXInnerMemo(TComponent* AOwner);

    // The outer control is the current parent, not the owner, so the answer follows SetParent.
    TWinControl* GetOuterControl() override { return Parent(); }
    // The owning memo.
    TNUXMemo* Container() const;

protected:
    void Change() override;
    void Scrolled(TScrollBarKind AKind) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char16_t& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Dispatch(TMessage& Message) override;
};

class TNUXMemo : public TNUXCustomEdit {
    DECLARE_CLASS(TNUXMemo, TNUXCustomEdit)
public:
    explicit TNUXMemo(TComponent* AOwner);
    ~TNUXMemo() override;
    // 185 x 90.
    void AfterConstruction() override;

    void Clear() { Lines()->Clear(); }
    // Mirrors the inner memo's scroll state on the bars.
    void UpdateScrollBars();

    // The cast is unchecked: CreateInnerEditor must return a TNUXInnerMemo. The forwarding
    // accessors below dereference the result without a null test, so they may be called only while
    // the inner editor exists.
    TNUXInnerMemo* InnerMemo() const { return static_cast<TNUXInnerMemo*>(FEditor); }
    TNUXScrollBar* ScrollBarHorz() const { return FScrollBarHorz; }
    TNUXScrollBar* ScrollBarVert() const { return FScrollBarVert; }
    TStrings* Lines() const { return InnerMemo()->Lines(); }
    void SetLines(TStrings* AValue) { InnerMemo()->SetLines(AValue); }
    UnicodeString Text() const { return InnerMemo()->Text(); }
    void SetText(const UnicodeString& AValue) { InnerMemo()->SetText(AValue); }
    Integer MaxLength() const { return InnerMemo()->MaxLength(); }
    void SetMaxLength(Integer AValue) { InnerMemo()->SetMaxLength(AValue); }
    bool ReadOnly() const { return InnerMemo()->ReadOnly(); }
    void SetReadOnly(bool AValue) { InnerMemo()->SetReadOnly(AValue); }
    TScrollStyle ScrollBars() const { return InnerMemo()->ScrollBars(); }
    void SetScrollBars(TScrollStyle AValue);
    TPoint CaretPos() const { return InnerMemo()->CaretPos(); }
    void SetCaretPos(const TPoint& AValue) { InnerMemo()->SetCaretPos(AValue); }
    // The caret's line, empty when the caret row is outside the lines.
    UnicodeString SelLine() const;
    UnicodeString SelText() const { return InnerMemo()->SelText(); }
    void SetSelText(const UnicodeString& AValue) { InnerMemo()->SetSelText(AValue); }
    TNUXStyleScrollBox* StyleScrollBox() const { return FStyleScrollBox; }
    // Assigns into the existing style object instead of adopting the pointer, so the caller keeps
    // ownership of what it passes in.
    void SetStyleScrollBox(TNUXStyleScrollBox* AValue) { FStyleScrollBox->Assign(AValue); }

protected:
    // Moves the inner memo's view as a bar asks and reports where it went.
    virtual void Scroll(TScrollBarKind AKind, TScrollCode AScrollCode, Integer& APosition);

    bool CanCreateInnerEditor() override { return true; }
    TWinControl* CreateInnerEditor() override;
    void GetInnerEditorBounds(TRect& R) override;
    void CalculateContent(const TRect& R) override;
    void DrawContent(TCanvas* ACanvas) override;
    void WMSetFocus(TMessage& Message) override;

private:
    TNUXScrollBar* CreateScrollBar(TScrollBarKind AKind);
    void ScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos);

    TNUXScrollBar* FScrollBarHorz = nullptr;
    TNUXScrollBar* FScrollBarVert = nullptr;
    TNUXStyleScrollBox* FStyleScrollBox = nullptr;
};
