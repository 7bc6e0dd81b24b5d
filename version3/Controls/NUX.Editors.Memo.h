#pragma once
// The styled multi-line edit: the shell around a borderless platform memo,
// with the control set's own scroll bars fed from the memo's scroll state.
#include "platform/vcl/Memo.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/Controls/NUX.ScrollBar.h"

namespace v3 {

class TNUXMemo;

// Shows no bars of its own; tells its shell, its owner, of changes and scrolls.
class TNUXInnerMemo : public TCustomMemo, public virtual INUXInnerControl {
    DECLARE_CLASS(TNUXInnerMemo, TCustomMemo)
public:
    explicit TNUXInnerMemo(TComponent* AOwner);

    TWinControl* GetShellControl() override;

protected:
    void Change() override;
    void Scrolled(TScrollBarKind AKind) override;
    void Dispatch(TMessage& Message) override;
    void WMSize(TMessage& Message) override;

private:
    TNUXMemo* Shell() const;
};

class TNUXMemo : public TNUXCustomEdit, public virtual INUXInplaceControl {
    DECLARE_CLASS(TNUXMemo, TNUXCustomEdit)
public:
    explicit TNUXMemo(TComponent* AOwner);
    ~TNUXMemo() override;
    void AfterConstruction() override;

    // INUXInplaceControl: the whole text of Lines.
    UnicodeString InplaceGetValue() override { return GetText(); }
    void InplaceSetFocus() override { SetFocus(); }
    void InplaceSetValue(const UnicodeString& AValue) override { SetText(AValue); }

    UnicodeString GetText() const { return InnerMemo()->Text(); }
    void SetText(const UnicodeString& AValue) { InnerMemo()->SetText(AValue); }
    TStrings* Lines() const { return InnerMemo()->Lines(); }
    void SetLines(TStrings* AValue) { InnerMemo()->SetLines(AValue); }
    bool ReadOnly() const { return InnerMemo()->ReadOnly(); }
    void SetReadOnly(bool AValue) { InnerMemo()->SetReadOnly(AValue); }
    TScrollStyle ScrollBars() const { return InnerMemo()->ScrollBars(); }
    void SetScrollBars(TScrollStyle AValue);
    TNUXStyleScrollBar* StyleScrollBar() const { return FStyleScrollBar; }
    void SetStyleScrollBar(TNUXStyleScrollBar* AValue) { FStyleScrollBar->Assign(AValue); }
    TNUXScrollBar* HorzScrollBar() const { return FHorzScrollBar; }
    TNUXScrollBar* VertScrollBar() const { return FVertScrollBar; }
    TNUXInnerMemo* InnerMemo() const { return static_cast<TNUXInnerMemo*>(FInnerEdit); }

    // Each bar from the inner memo's scroll state; enabled while it can move.
    void UpdateScrollBars();

protected:
    // Moves the inner memo as a bar asks.
    virtual void Scroll(TScrollBarKind AKind, TScrollCode ACode, Integer& APosition);

    TWinControl* CreateInnerEdit() override { return New<TNUXInnerMemo>(this); }
    void CalculateInnerEditRect(TRect& R) override;
    void CalculateContent(const TRect& R) override;
    void DrawContent(TCanvas* ACanvas) override;

private:
    friend class TNUXInnerMemo;
    void UpdateScrollBar(TNUXScrollBar* ABar, TScrollBarKind AKind);
    void HorzScrolled(TObject*, TScrollCode ACode, Integer& APosition) { Scroll(sbHorizontal, ACode, APosition); }
    void VertScrolled(TObject*, TScrollCode ACode, Integer& APosition) { Scroll(sbVertical, ACode, APosition); }

    TNUXScrollBar* FHorzScrollBar = nullptr;
    TNUXScrollBar* FVertScrollBar = nullptr;
    TNUXStyleScrollBar* FStyleScrollBar = nullptr;
};

} // namespace v3
