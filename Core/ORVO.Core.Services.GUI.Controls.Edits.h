#pragma once
// The plug-in adapters of the text-entry controls: a common edit base with
// selection and clipboard operations on the control's inner edit, edits with
// buttons (the plain edit and three combo boxes, which keep one plug-in object
// per item), the edit buttons themselves and the multi-line memo.
#include <vector>

#include "Core/ORVO.Core.Services.GUI.Core.h"

class TNUXCheckComboBox;
class TNUXComboBox;
class TNUXCustomEdit;
class TNUXCustomTextEdit;
class TNUXEditButton;
class TNUXImageComboBox;
class TNUXMemo;

// --- Interfaces ----------------------------------------------------------------

struct IORVOUIBaseEdit : virtual IORVOUIWinControl {
    DECLARE_INTERFACE(IORVOUIBaseEdit, IORVOUIWinControl, "{6F756942-6173-6545-6469-740000000000}")
    virtual HRESULT CopyToClipboard() = 0;
    virtual HRESULT CutToClipboard() = 0;
    virtual HRESULT PasteFromClipboard() = 0;
    virtual HRESULT SelectAll() = 0;
    virtual HRESULT ClearSelection() = 0;
};

struct IORVOUIEditButton : virtual IORVOPropertyList {
    DECLARE_INTERFACE(IORVOUIEditButton, IORVOPropertyList, "{6F756945-6469-7442-746E-000000000000}")
};

struct IORVOUIBaseButtonnedEdit : virtual IORVOUIBaseEdit {
    DECLARE_INTERFACE(IORVOUIBaseButtonnedEdit, IORVOUIBaseEdit, "{6F756942-6173-6542-746E-456469740000}")
    // A new button at the end, whose clicks go to AEventsHandler.
    virtual HRESULT AddButton(IUnknown* AEventsHandler, IORVOUIEditButton** AButton) = 0;
    virtual HRESULT DeleteButton(Integer AIndex) = 0;
    virtual HRESULT DeleteButton2(IORVOUIEditButton* AButton) = 0;
    virtual HRESULT GetButton(Integer AIndex, IORVOUIEditButton** AButton) = 0;
    // -1 when refused.
    virtual Integer GetButtonCount() = 0;
};

struct IORVOUIEdit : virtual IORVOUIBaseButtonnedEdit {
    DECLARE_INTERFACE(IORVOUIEdit, IORVOUIBaseButtonnedEdit, "{6F756945-6469-7400-0000-000000000000}")
};

struct IORVOUIBaseComboBox : virtual IORVOUIBaseButtonnedEdit {
    DECLARE_INTERFACE(IORVOUIBaseComboBox, IORVOUIBaseButtonnedEdit, "{6F756942-6173-6543-6F6D-626F00000000}")
    // The item's text is the text of AObject (empty when it is none).
    virtual HRESULT Add(IUnknown* AObject, Integer AData) = 0;
    virtual HRESULT Add2(IORVOObjectList* AObjects) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT Delete(Integer AIndex) = 0;
    virtual HRESULT Get(Integer AIndex, const TGUID& IID, void** AObject) = 0;
    virtual Integer GetCount() = 0;
    virtual HRESULT Set(Integer AIndex, IUnknown* AObject) = 0;
};

struct IORVOUIComboBox : virtual IORVOUIBaseComboBox {
    DECLARE_INTERFACE(IORVOUIComboBox, IORVOUIBaseComboBox, "{6F756943-6F6D-626F-0000-000000000000}")
};

struct IORVOUICheckComboBox : virtual IORVOUIBaseComboBox {
    DECLARE_INTERFACE(IORVOUICheckComboBox, IORVOUIBaseComboBox, "{6F756943-6865-636B-6564-436F6D626F00}")
    virtual LongBool GetChecked(Integer AIndex) = 0;
    virtual HRESULT SetChecked(Integer AIndex, LongBool AValue) = 0;
};

struct IORVOUIImageComboBox : virtual IORVOUIBaseComboBox {
    DECLARE_INTERFACE(IORVOUIImageComboBox, IORVOUIBaseComboBox, "{6F756949-6D61-6765-436F-6D626F000000}")
    virtual Integer GetImageIndex(Integer AIndex) = 0;
    virtual HRESULT SetImageIndex(Integer AIndex, Integer AValue) = 0;
};

struct IORVOUIMemo : virtual IORVOUIBaseEdit {
    DECLARE_INTERFACE(IORVOUIMemo, IORVOUIBaseEdit, "{6F75694D-656D-6F00-0000-000000000000}")
    virtual HRESULT AddLine(IORVOString* S) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT DeleteLine(Integer AIndex) = 0;
    virtual HRESULT InsertLine(Integer AIndex, IORVOString* S) = 0;
    virtual HRESULT GetLine(Integer AIndex, IORVOString** S) = 0;
    // -1 when refused.
    virtual Integer GetLineCount() = 0;
    virtual HRESULT SetLine(Integer AIndex, IORVOString* S) = 0;
    virtual HRESULT LoadFromFile(IORVOString* AFileName) = 0;
    virtual HRESULT LoadFromStream(IORVOStream* AStream) = 0;
    virtual HRESULT SaveToFile(IORVOString* AFileName) = 0;
    virtual HRESULT SaveToStream(IORVOStream* AStream) = 0;
};

// --- Adapters ----------------------------------------------------------------------

// 31 borders, 32 length limit, 33 read-only; 34 to 37 the inner edit's
// selection length, selection start, selected text and text.
class TORVOUIBaseEditControl : public TORVOUIWinControl, public virtual IORVOUIBaseEdit {
    DECLARE_CLASS(TORVOUIBaseEditControl, TORVOUIWinControl)
public:
    using TORVOUIWinControl::TORVOUIWinControl;

    HRESULT CopyToClipboard() override;
    HRESULT CutToClipboard() override;
    HRESULT PasteFromClipboard() override;
    HRESULT SelectAll() override;
    HRESULT ClearSelection() override;

    TNUXCustomEdit* Edit() const;

protected:
    // The class-library edit that holds the text (its window made first);
    // raises when the control has none.
    virtual TWinControl* InnerEdit() = 0;

    void MapProperties() override;
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override;
    void DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult) override;
    void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) override;
    void DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult) override;

private:
    // 32 and 33 of text edits that do not publish them.
    bool FServesLimits = false;
};

// One button of an edit; the button belongs to its edit.
class TORVOUIBaseButtonedEditButton : public TORVOUIComponent, public virtual IORVOUIEditButton {
    DECLARE_CLASS(TORVOUIBaseButtonedEditButton, TORVOUIComponent)
public:
    TORVOUIBaseButtonedEditButton(IUnknown* AEventsHandler, TNUXEditButton* AButton)
        : TORVOUIComponent(AEventsHandler, nullptr), FButton(AButton)
    {
    }
    // The adapters map's procedure for TNUXEditButton: without events handler.
    static TComPtr<IUnknown> CreateAdapter(TObject* AObject, TStreamOwnership AOwnership);
    // Takes the click off a button that is still there, on the main thread.
    void BeforeDestruction() override;

    TNUXEditButton* Button() const;

protected:
    TObject* CreateControl(TComponent*) override;
    void Construct() override;
    void MapProperties() override;
    // 4: the button's position among the edit's buttons.
    void DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult) override;
    void DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult) override;

private:
    void ButtonClick(TObject*);
    void Unhook();

    TNUXEditButton* FButton;
};

// 41: the buttons' image list.
class TORVOUIBaseButtonedEditControl : public TORVOUIBaseEditControl, public virtual IORVOUIBaseButtonnedEdit {
    DECLARE_CLASS(TORVOUIBaseButtonedEditControl, TORVOUIBaseEditControl)
public:
    using TORVOUIBaseEditControl::TORVOUIBaseEditControl;

    HRESULT AddButton(IUnknown* AEventsHandler, IORVOUIEditButton** AButton) override;
    HRESULT DeleteButton(Integer AIndex) override;
    HRESULT DeleteButton2(IORVOUIEditButton* AButton) override;
    HRESULT GetButton(Integer AIndex, IORVOUIEditButton** AButton) override;
    Integer GetButtonCount() override;

    TNUXCustomTextEdit* TextEdit() const;

protected:
    TWinControl* InnerEdit() override;
    void Hook() override;
    void Unhook() override;
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override;
    void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) override;
};

class TORVOUIEditControl : public TORVOUIBaseButtonedEditControl, public virtual IORVOUIEdit {
    DECLARE_CLASS(TORVOUIEditControl, TORVOUIBaseButtonedEditControl)
public:
    using TORVOUIBaseButtonedEditControl::TORVOUIBaseButtonedEditControl;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void MapProperties() override;
};

// Keeps one plug-in object per item, parallel to the control's items as
// long as they change through this interface.
class TORVOUIBaseComboBoxControl : public TORVOUIBaseButtonedEditControl, public virtual IORVOUIBaseComboBox {
    DECLARE_CLASS(TORVOUIBaseComboBoxControl, TORVOUIBaseButtonedEditControl)
public:
    using TORVOUIBaseButtonedEditControl::TORVOUIBaseButtonedEditControl;

    HRESULT Add(IUnknown* AObject, Integer AData) override;
    HRESULT Add2(IORVOObjectList* AObjects) override;
    HRESULT Clear() override;
    HRESULT Delete(Integer AIndex) override;
    HRESULT Get(Integer AIndex, const TGUID& IID, void** AObject) override;
    Integer GetCount() override { return Integer(FItems.size()); }
    HRESULT Set(Integer AIndex, IUnknown* AObject) override;

protected:
    virtual void AddItem(const UnicodeString& AText, Integer AData) = 0;
    virtual void ClearItems() = 0;
    virtual void DeleteItem(Integer AIndex) = 0;
    virtual void SetItemText(Integer AIndex, const UnicodeString& AText) = 0;
    // The item list's update bracket.
    virtual void BeginItemsUpdate() = 0;
    virtual void EndItemsUpdate() = 0;

    void DoBeginUpdate() override;
    void DoEndUpdate() override;
    void CheckItemIndex(Integer AIndex) const;

    std::vector<TComPtr<IUnknown>> FItems;
};

// 51 auto-completion, 52 item index, 53 the selected item's object (read
// only), 54 text, 55 mode (0 edit, 1 list).
class TORVOUIComboBoxControl : public TORVOUIBaseComboBoxControl, public virtual IORVOUIComboBox {
    DECLARE_CLASS(TORVOUIComboBoxControl, TORVOUIBaseComboBoxControl)
public:
    using TORVOUIBaseComboBoxControl::TORVOUIBaseComboBoxControl;

    TNUXComboBox* ComboBox() const;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void Hook() override;
    void Unhook() override;
    void MapProperties() override;
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override;
    void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) override;
    void AddItem(const UnicodeString& AText, Integer AData) override;
    void ClearItems() override;
    void DeleteItem(Integer AIndex) override;
    void SetItemText(Integer AIndex, const UnicodeString& AText) override;
    void BeginItemsUpdate() override;
    void EndItemsUpdate() override;
};

// Data of an added item: checked when nonzero. 51 text.
class TORVOUICheckComboBoxControl : public TORVOUIBaseComboBoxControl, public virtual IORVOUICheckComboBox {
    DECLARE_CLASS(TORVOUICheckComboBoxControl, TORVOUIBaseComboBoxControl)
public:
    using TORVOUIBaseComboBoxControl::TORVOUIBaseComboBoxControl;

    // False for an index outside the items.
    LongBool GetChecked(Integer AIndex) override;
    HRESULT SetChecked(Integer AIndex, LongBool AValue) override;

    TNUXCheckComboBox* ComboBox() const;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void MapProperties() override;
    void AddItem(const UnicodeString& AText, Integer AData) override;
    void ClearItems() override;
    void DeleteItem(Integer AIndex) override;
    void SetItemText(Integer AIndex, const UnicodeString& AText) override;
    void BeginItemsUpdate() override;
    void EndItemsUpdate() override;
};

// Data of an added item: its image index. 51 images, 52 item index.
class TORVOUIImageComboBoxControl : public TORVOUIBaseComboBoxControl, public virtual IORVOUIImageComboBox {
    DECLARE_CLASS(TORVOUIImageComboBoxControl, TORVOUIBaseComboBoxControl)
public:
    using TORVOUIBaseComboBoxControl::TORVOUIBaseComboBoxControl;

    // -1 for an index outside the items.
    Integer GetImageIndex(Integer AIndex) override;
    HRESULT SetImageIndex(Integer AIndex, Integer AValue) override;

    TNUXImageComboBox* ComboBox() const;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void Hook() override;
    void Unhook() override;
    void MapProperties() override;
    void AddItem(const UnicodeString& AText, Integer AData) override;
    void ClearItems() override;
    void DeleteItem(Integer AIndex) override;
    void SetItemText(Integer AIndex, const UnicodeString& AText) override;
    void BeginItemsUpdate() override;
    void EndItemsUpdate() override;
};

// With both scroll bars. 41 the caret: line in the high 32 bits, column in
// the low ones.
class TORVOUIMemoControl : public TORVOUIBaseEditControl, public virtual IORVOUIMemo {
    DECLARE_CLASS(TORVOUIMemoControl, TORVOUIBaseEditControl)
public:
    using TORVOUIBaseEditControl::TORVOUIBaseEditControl;

    HRESULT AddLine(IORVOString* S) override;
    HRESULT Clear() override;
    HRESULT DeleteLine(Integer AIndex) override;
    HRESULT InsertLine(Integer AIndex, IORVOString* S) override;
    HRESULT GetLine(Integer AIndex, IORVOString** S) override;
    Integer GetLineCount() override;
    HRESULT SetLine(Integer AIndex, IORVOString* S) override;
    HRESULT LoadFromFile(IORVOString* AFileName) override;
    HRESULT LoadFromStream(IORVOStream* AStream) override;
    HRESULT SaveToFile(IORVOString* AFileName) override;
    HRESULT SaveToStream(IORVOStream* AStream) override;

    TNUXMemo* Memo() const;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    TWinControl* InnerEdit() override;
    void Hook() override;
    void Unhook() override;
    void DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult) override;
    void DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult) override;
};
