/*
 * Declares a combo box whose entries pair a text with an image index, together with the entry
 * collection and the popup that lists them. The collection keeps a pointer back to its box and
 * reports item changes to it, and the box answers by adjusting its selection, text and layout.
 * Selection, keys and wheel come from the basic combo box, which learns the number of entries
 * through GetCount.
 */
#pragma once
// The image combo box: a list-only combo box of text-and-image items that
// shows the selected item's image before its text.
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"

class TNUXImageComboBox;

class TNUXImageComboBoxItem : public TCollectionItem {
    DECLARE_CLASS(TNUXImageComboBoxItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    // ImageIndex, Text and Tag, not Data.
    void Assign(TPersistent* Source) override;

    void* Data() const { return FData; }
    // Neither this nor SetTag calls Changed: both values are for the caller, and the box draws
    // neither of them.
    void SetData(void* AValue) { FData = AValue; }
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer AValue);
    NativeInt Tag() const { return FTag; }
    void SetTag(NativeInt AValue) { FTag = AValue; }
    const UnicodeString& Text() const { return FText; }
    void SetText(const UnicodeString& AValue);

private:
    void* FData = nullptr;
    Integer FImageIndex = -1;
    NativeInt FTag = 0;
    UnicodeString FText;
};

class TNUXImageComboBoxItems : public TCollection {
    DECLARE_CLASS(TNUXImageComboBoxItems, TCollection)
public:
    explicit TNUXImageComboBoxItems(TNUXImageComboBox* AComboBox)
        : TCollection(TNUXImageComboBoxItem::StaticClass()), FComboBox(AComboBox)
    {
    }

    TNUXImageComboBoxItem* Add(const UnicodeString& AText, Integer AImageIndex);
    bool FindByData(void* AData, TNUXImageComboBoxItem*& AItem) const;
    // Compared exactly.
    bool FindByText(const UnicodeString& AText, TNUXImageComboBoxItem*& AItem) const;
    TNUXImageComboBoxItem* GetItem(Integer Index) const { return static_cast<TNUXImageComboBoxItem*>(Items(Index)); }

    TNUXImageComboBox* ComboBox() const { return FComboBox; }

protected:
    TPersistent* GetOwner() const override;
    // Calls the box's protected ItemsChanged, hence the friend declaration there.
    void Update(TCollectionItem* Item) override;

private:
    TNUXImageComboBox* FComboBox;
};

class TNUXImageComboBox : public TNUXBasicComboBox {
    DECLARE_CLASS(TNUXImageComboBox, TNUXBasicComboBox)
public:
    explicit TNUXImageComboBox(TComponent* AOwner);
    ~TNUXImageComboBox() override;

    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* AValue);
    TNUXImageComboBoxItems* Items() const { return FItems; }
    // Copies the entries; the box keeps its own collection and does not take over the one passed
    // in.
    void SetItems(TNUXImageComboBoxItems* AValue) { FItems->Assign(AValue); }
    // Nil without selection.
    TNUXImageComboBoxItem* SelectedItem() const;
    const TRect& ImageRect() const { return FImageRect; }

protected:
    friend class TNUXImageComboBoxItems;

    // The index clamped to the new count, then OnChange.
    void ItemsChanged();

    // Reads FItems unchecked, so it must not be reached once the destructor has cleared that
    // field.
    Integer GetCount() override { return FItems->Count(); }
    TClass GetDropDownFormClass() override;
    void ItemIndexChanged() override;
    bool IsDropDownHotSpot(Integer X, Integer Y) override;
    void CalculateContent(const TRect& R) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Paint() override;

private:
    void ImagesChanged(TObject*) { FullRefresh(); }

    // Not owned: Notification clears it when the list is removed.
    TCustomImageList* FImages = nullptr;
    // Owned by the box; its change event leads to ImagesChanged.
    TChangeLink* FImagesLink;
    TNUXImageComboBoxItems* FItems;
    // Set by CalculateContent and read by Paint and IsDropDownHotSpot, so it is only as current as
    // the last layout.
    TRect FImageRect;
};

class TNUXImageComboBoxDropDownForm : public TNUXBasicComboBoxDropDownForm {
    DECLARE_CLASS(TNUXImageComboBoxDropDownForm, TNUXBasicComboBoxDropDownForm)
public:
    using TNUXBasicComboBoxDropDownForm::TNUXBasicComboBoxDropDownForm;

protected:
    void PopulateList(TNUXTreeList* ATreeList) override;
};
