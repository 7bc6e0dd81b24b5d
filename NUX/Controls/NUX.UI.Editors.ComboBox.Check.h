#pragma once
// The check combo box: a popup of check boxes; its text is the checked items'
// texts, each followed by the separator, and setting the text checks the
// named items.
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"

class TNUXCheckComboBox;
class TNUXCheckComboBoxItem;

using TNUXCheckComboBoxGetDisplayTextEvent =
    TEvent<void(TObject* Sender, TNUXCheckComboBoxItem* AItem, UnicodeString& AText)>;
using TNUXEditGetDisplayTextEvent = TEvent<void(TObject* Sender, UnicodeString& AText)>;

class TNUXCheckComboBoxItem : public TNUXCollectionItem {
    DECLARE_CLASS(TNUXCheckComboBoxItem, TNUXCollectionItem)
public:
    using TNUXCollectionItem::TNUXCollectionItem;
    void Assign(TPersistent* Source) override;

    bool Checked() const { return FChecked; }
    void SetChecked(bool AValue);
    NativeInt Tag() const { return FTag; }
    void SetTag(NativeInt AValue);
    const UnicodeString& Text() const { return FText; }
    void SetText(const UnicodeString& AValue);

private:
    bool FChecked = false;
    NativeInt FTag = 0;
    UnicodeString FText;
};

class TNUXCheckComboBoxItems : public TNUXCollection {
    DECLARE_CLASS(TNUXCheckComboBoxItems, TNUXCollection)
public:
    explicit TNUXCheckComboBoxItems(TNUXCheckComboBox* AComboBox)
        : TNUXCollection(TNUXCheckComboBoxItem::StaticClass()), FComboBox(AComboBox)
    {
    }

    TNUXCheckComboBoxItem* Add(const UnicodeString& AText, bool AChecked);
    // In collection order.
    void EnumChecked(const std::function<void(TNUXCheckComboBoxItem*)>& AProc) const;
    bool FindByTag(NativeInt ATag, TNUXCheckComboBoxItem*& AItem) const;
    // Compared exactly.
    bool FindByText(const UnicodeString& AText, TNUXCheckComboBoxItem*& AItem) const;
    TNUXCheckComboBoxItem* GetItem(Integer Index) const { return static_cast<TNUXCheckComboBoxItem*>(Items(Index)); }
    // Checked when all are, grayed when mixed, else unchecked; setting
    // grayed changes nothing.
    TCheckBoxState State() const;
    void SetState(TCheckBoxState AValue);

protected:
    TPersistent* GetOwner() const override;
    void DoUpdate(TCollectionItem* Item) override;

private:
    TNUXCheckComboBox* FComboBox;
};

class TNUXCheckComboBox : public TNUXCustomComboBox {
    DECLARE_CLASS(TNUXCheckComboBox, TNUXCustomComboBox)
public:
    explicit TNUXCheckComboBox(TComponent* AOwner);
    ~TNUXCheckComboBox() override;

    Integer Count() const { return FItems->Count(); }
    TNUXCheckComboBoxItems* Items() const { return FItems; }
    void SetItems(TNUXCheckComboBoxItems* AValue) { FItems->Assign(AValue); }
    char16_t Separator() const { return FSeparator; }
    void SetSeparator(char16_t AValue);
    TNUXStyleCheckBox* StyleCheckBox() const { return FStyleCheckBox; }
    void SetStyleCheckBox(TNUXStyleCheckBox* AValue);

    const TNUXCheckComboBoxGetDisplayTextEvent& OnGetDisplayItemName() const { return FOnGetDisplayItemName; }
    void SetOnGetDisplayItemName(const TNUXCheckComboBoxGetDisplayTextEvent& e) { FOnGetDisplayItemName = e; }
    const TNUXCheckComboBoxGetDisplayTextEvent& OnGetDisplayItemGroupName() const { return FOnGetDisplayItemGroupName; }
    void SetOnGetDisplayItemGroupName(const TNUXCheckComboBoxGetDisplayTextEvent& e)
    {
        FOnGetDisplayItemGroupName = e;
    }
    const TNUXEditGetDisplayTextEvent& OnGetDisplayText() const { return FOnGetDisplayText; }
    void SetOnGetDisplayText(const TNUXEditGetDisplayTextEvent& e) { FOnGetDisplayText = e; }

protected:
    friend class TNUXCheckComboBoxItems;
    friend class TNUXCheckComboBoxDropDownForm;

    virtual void DoGetDisplayItemName(TNUXCheckComboBoxItem* AItem, UnicodeString& AText);
    virtual void DoGetDisplayItemGroupName(TNUXCheckComboBoxItem* AItem, UnicodeString& AText);
    // Rebuilds the text from the checked items; no OnChange.
    void UpdateText();
    bool IsSeparatorStored() const { return FSeparator != u';'; }

    TClass GetDropDownFormClass() override;
    // Checks the named items.
    void SetTextCore(const UnicodeString& AText) override;
    void SetTargetDPI(Integer AValue) override;

private:
    TNUXCheckComboBoxItems* FItems;
    char16_t FSeparator = u';';
    TNUXStyleCheckBox* FStyleCheckBox;
    // Set while the text checks the items: the text reports its own change.
    bool FSettingText = false;
    TNUXCheckComboBoxGetDisplayTextEvent FOnGetDisplayItemName;
    TNUXCheckComboBoxGetDisplayTextEvent FOnGetDisplayItemGroupName;
    TNUXEditGetDisplayTextEvent FOnGetDisplayText;
};

// Stays open while rows are checked; a click beside a row's check box
// toggles it too.
class TNUXCheckComboBoxDropDownForm : public TNUXCustomComboBoxDropDownForm {
    DECLARE_CLASS(TNUXCheckComboBoxDropDownForm, TNUXCustomComboBoxDropDownForm)
public:
    using TNUXCustomComboBoxDropDownForm::TNUXCustomComboBoxDropDownForm;

protected:
    void InitializePopup() override;
    void ItemClicked(TNUXTreeListSubClassHitTest* AHitTest) override;
    void PopulateList(TNUXTreeList* ATreeList) override;

private:
    TNUXCheckComboBox* ComboBox() const { return static_cast<TNUXCheckComboBox*>(Owner()); }
    void GetNodeGroup(TObject* Sender, TNUXTreeListNode* ANode, UnicodeString& AGroupName);
    void NodeChecked(TObject* Sender, TNUXTreeListNode* ANode);
    // The list's update lock brackets the items' updates.
    void ListUpdateState(TObject* Sender);
};
