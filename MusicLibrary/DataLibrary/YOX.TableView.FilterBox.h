#pragma once
// The value filter of one table column: a resizable drop-down with a check
// list of the field's distinct values under the grouping selection and two
// buttons. Only the apply button changes the controller's filter of the
// field; checking every value removes the filter, and with nothing checked
// the apply button is disabled.
#include "MusicLibrary/DataLibrary/YOX.DataController.h"
#include "NUX/Controls/NUX.UI.Editors.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.Painter.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.ScrollBar.h"

// Addressed by themes apart from other tree lists.
class TYOXTableViewFilterBoxTreeListStyle : public TNUXStyleTreeList {
    DECLARE_CLASS(TYOXTableViewFilterBoxTreeListStyle, TNUXStyleTreeList)
public:
    using TNUXStyleTreeList::TNUXStyleTreeList;
};

class TYOXTableViewFilterBoxScrollBoxStyle : public TNUXStyleScrollBox {
    DECLARE_CLASS(TYOXTableViewFilterBoxScrollBoxStyle, TNUXStyleScrollBox)
public:
    using TNUXStyleScrollBox::TNUXStyleScrollBox;
};

class TYOXTableViewFilterBoxStyle : public TPersistent {
    DECLARE_CLASS(TYOXTableViewFilterBoxStyle, TPersistent)
public:
    explicit TYOXTableViewFilterBoxStyle(TPersistent* AOwner);
    ~TYOXTableViewFilterBoxStyle() override;
    void Assign(TPersistent* Source) override;
    void Reset();

    TNUXStyleContent* Style() const { return FStyle; }
    TNUXStyleButton* StyleButton() const { return FStyleButton; }
    TNUXStyleEditor* StyleTreeListBackground() const { return FStyleTreeListBackground; }
    TNUXStyleCheckBox* StyleTreeListCheckBox() const { return FStyleTreeListCheckBox; }
    TYOXTableViewFilterBoxTreeListStyle* StyleTreeListContent() const { return FStyleTreeListContent; }
    TYOXTableViewFilterBoxScrollBoxStyle* StyleTreeListScrollBox() const { return FStyleTreeListScrollBox; }

private:
    TNUXStyleContent* FStyle;
    TNUXStyleButton* FStyleButton;
    TNUXStyleEditor* FStyleTreeListBackground;
    TNUXStyleCheckBox* FStyleTreeListCheckBox;
    TYOXTableViewFilterBoxTreeListStyle* FStyleTreeListContent;
    TYOXTableViewFilterBoxScrollBoxStyle* FStyleTreeListScrollBox;
};

// One value of the field; its text is the field's display text.
class TYOXTableViewFilterBoxNode : public TNUXTreeListNode {
    DECLARE_CLASS(TYOXTableViewFilterBoxNode, TNUXTreeListNode)
public:
    using TNUXTreeListNode::TNUXTreeListNode;
    UnicodeString GetValue(Integer Index) override;
    Integer GetValuesCount() override { return 1; }

    TYOXField* Field = nullptr;
    Variant FilterHandle;
};

class TYOXTableViewFilterBox : public TNUXCustomPopupForm {
    DECLARE_CLASS(TYOXTableViewFilterBox, TNUXCustomPopupForm)
public:
    TYOXTableViewFilterBox(HWND AOwnerWndHandle, TYOXDataController* ADataController, TYOXField* AField,
                           TYOXFieldFilterByArray* AFieldFilter);
    ~TYOXTableViewFilterBox() override;
    void AfterConstruction() override;

    void Localize(const UnicodeString& ALangSection);
    // The checked values into the filter (none when all are checked), the
    // popup closed, the table fetched anew.
    void Apply();
    void Cancel() { PopupClose(); }

    TNUXButton* ButtonApply() const { return FButtonApply; }
    TNUXButton* ButtonCancel() const { return FButtonCancel; }
    TYOXDataController* DataController() const { return FDataController; }
    TYOXField* Field() const { return FField; }
    TYOXFieldFilterByArray* FieldFilter() const { return FFieldFilter; }
    HWND OwnerWndHandle() const { return FOwnerHandle; }
    TYOXTableViewFilterBoxStyle* Style() const { return FStyle; }
    void SetStyle(TYOXTableViewFilterBoxStyle* Value) { FStyle->Assign(Value); }
    TNUXTreeList* View() const { return FView; }

protected:
    void DoClosePopup() override;
    void DoPopup() override;
    void DoShow() override;
    void DPIChanged() override;
    void Dispatch(TMessage& Message) override;
    void PaintWindow(HDC DC) override;

private:
    void ApplyClick(TObject* Sender) { Apply(); }
    void CancelClick(TObject* Sender) { Cancel(); }
    void GetNodeClass(TObject* Sender, TNUXTreeListNodeClass& AClass);
    void GetNodeText(TObject* Sender, TNUXTreeListNode* ANode, Integer AValueIndex, UnicodeString& AText);
    void NodeChecked(TObject* Sender, TNUXTreeListNode* ANode) { UpdateButtonApply(); }
    void Populate();
    void UpdateButtonApply();

    TNUXButton* FButtonApply = nullptr;
    TNUXButton* FButtonCancel = nullptr;
    TYOXDataController* FDataController;
    TYOXField* FField;
    TYOXFieldFilterByArray* FFieldFilter;
    UnicodeString FLangNone;
    TYOXTableViewFilterBoxStyle* FStyle = nullptr;
    TNUXTreeList* FView = nullptr;
};
