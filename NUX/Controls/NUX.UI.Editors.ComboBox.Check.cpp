// The check combo box, its items and its popup of check boxes.
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Check.h"

#include "NUX/Controls/NUX.UI.TreeList.SubClass.Painter.h"

#include "Common/Common.Edits.h"

#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/UI/NUX.UI.Buttons.h"

IMPLEMENT_CLASS(TNUXCheckComboBoxItem, [](TClassBuilder<TNUXCheckComboBoxItem>& c) {
    using I = TNUXCheckComboBoxItem;
    c.Property(u"Checked", &I::Checked, &I::SetChecked).Default(false);
    c.Property(u"Tag", &I::Tag, &I::SetTag).Default(0);
    c.Property(u"Text", &I::Text, &I::SetText);
})
IMPLEMENT_CLASS(TNUXCheckComboBoxItems)
IMPLEMENT_CLASS(TNUXCheckComboBox, [](TClassBuilder<TNUXCheckComboBox>& c) {
    using C = TNUXCheckComboBox;
    c.Property(u"Borders", &TNUXCustomEdit::Borders, &TNUXCustomEdit::SetBorders).Default(true);
    c.Property(u"Items", &C::Items, &C::SetItems);
    c.Property(u"Separator", &C::Separator, &C::SetSeparator).Stored(&C::IsSeparatorStored);
    c.Property(u"Style", &TNUXCustomEdit::Style, &TNUXCustomEdit::SetStyle);
    c.Property(u"StyleButton", &TNUXCustomEdit::StyleButton, &TNUXCustomEdit::SetStyleButton);
    c.Property(u"StyleCheckBox", &C::StyleCheckBox, &C::SetStyleCheckBox);
    c.Property(u"StyleScrollBox", &TNUXCustomComboBox::StyleScrollBox, &TNUXCustomComboBox::SetStyleScrollBox);
    c.Property(u"StyleTable", &TNUXCustomComboBox::StyleTable, &TNUXCustomComboBox::SetStyleTable);
    c.Property(u"Text", &TNUXCustomTextEdit::Text, &TNUXCustomTextEdit::SetText);
    c.Property(u"OnChange", &TNUXCustomEdit::OnChange, &TNUXCustomEdit::SetOnChange);
    c.Property(u"OnGetDisplayItemGroupName", &C::OnGetDisplayItemGroupName, &C::SetOnGetDisplayItemGroupName);
    c.Property(u"OnGetDisplayItemName", &C::OnGetDisplayItemName, &C::SetOnGetDisplayItemName);
    c.Property(u"OnGetDisplayText", &C::OnGetDisplayText, &C::SetOnGetDisplayText);
})
IMPLEMENT_CLASS(TNUXCheckComboBoxDropDownForm)

// --- Items ---------------------------------------------------------------------------------

void TNUXCheckComboBoxItem::Assign(TPersistent* Source)
{
    auto* item = dynamic_cast<TNUXCheckComboBoxItem*>(Source);
    if (!item) {
        TNUXCollectionItem::Assign(Source);
        return;
    }
    // The fields are copied directly, so the collection gets one notice instead of up to three;
    // unlike in the setters, it is sent even when nothing differs.
    FChecked = item->FChecked;
    FText = item->FText;
    FTag = item->FTag;
    Changed(false);
}

void TNUXCheckComboBoxItem::SetChecked(bool AValue)
{
    if (FChecked != AValue) {
        FChecked = AValue;
        Changed(false);
    }
}

void TNUXCheckComboBoxItem::SetTag(NativeInt AValue)
{
    if (FTag != AValue) {
        FTag = AValue;
        Changed(false);
    }
}

void TNUXCheckComboBoxItem::SetText(const UnicodeString& AValue)
{
    if (FText != AValue) {
        FText = AValue;
        Changed(false);
    }
}

TNUXCheckComboBoxItem* TNUXCheckComboBoxItems::Add(const UnicodeString& AText, bool AChecked)
{
    // The lock turns adding, naming and checking into one update of the combo box. The catch block
    // releases it on failure, since a lock left behind would hold back later updates.
    BeginUpdate();
    TNUXCheckComboBoxItem* item;
    try {
        item = static_cast<TNUXCheckComboBoxItem*>(TCollection::Add());
        item->SetText(AText);
        item->SetChecked(AChecked);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return item;
}

void TNUXCheckComboBoxItems::EnumChecked(const std::function<void(TNUXCheckComboBoxItem*)>& AProc) const
{
    // Items come in index order, which also fixes their order in the combo box's text. AProc may
    // change an item but must not delete it: the next one would move into its index and be
    // skipped.
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->Checked())
            AProc(GetItem(i));
}

bool TNUXCheckComboBoxItems::FindByTag(NativeInt ATag, TNUXCheckComboBoxItem*& AItem) const
{
    AItem = FindCollectionItem(*this, [ATag](TNUXCheckComboBoxItem* AEach) { return AEach->Tag() == ATag; });
    return AItem != nullptr;
}

bool TNUXCheckComboBoxItems::FindByText(const UnicodeString& AText, TNUXCheckComboBoxItem*& AItem) const
{
    AItem = FindCollectionItem(*this, [&AText](TNUXCheckComboBoxItem* AEach) { return AEach->Text() == AText; });
    return AItem != nullptr;
}

TCheckBoxState TNUXCheckComboBoxItems::State() const
{
    Integer checked = 0;
    for (Integer i = 0; i < Count(); ++i)
        checked += GetItem(i)->Checked() ? 1 : 0;
    // Testing zero first makes an empty collection unchecked; otherwise 0 == Count() would report
    // it as checked. With three items, two checked ones give cbGrayed.
    if (checked == 0)
        return cbUnchecked;
    return checked == Count() ? cbChecked : cbGrayed;
}

void TNUXCheckComboBoxItems::SetState(TCheckBoxState AValue)
{
    // Grayed is a mixture and does not say which items to check, so it leaves them as they are.
    if (AValue == cbGrayed)
        return;
    BeginUpdate();
    try {
        for (Integer i = 0; i < Count(); ++i)
            GetItem(i)->SetChecked(AValue == cbChecked);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TPersistent* TNUXCheckComboBoxItems::GetOwner() const { return FComboBox; }

void TNUXCheckComboBoxItems::DoUpdate(TCollectionItem*)
{
    if (!FComboBox)
        return;
    // The changed item is not looked at: the text is joined from all checked items, so any change
    // rebuilds it whole. While SetTextCore sets the checks, FSettingText keeps this from calling
    // Changed().
    FComboBox->UpdateText();
    if (!FComboBox->FSettingText)
        FComboBox->Changed();
}

// --- Combo box ------------------------------------------------------------------------------

TNUXCheckComboBox::TNUXCheckComboBox(TComponent* AOwner)
    : TNUXCustomComboBox(AOwner), FItems(New<TNUXCheckComboBoxItems>(this)),
      FStyleCheckBox(New<TNUXStyleCheckBox>(this))
{
}

TNUXCheckComboBox::~TNUXCheckComboBox()
{
    Free(FStyleCheckBox);
    // FItems is null while the collection is being freed, so that code reached from there, such as
    // ListUpdateState, can tell that the items are gone.
    TNUXCheckComboBoxItems* items = FItems;
    FItems = nullptr;
    Free(items);
}

void TNUXCheckComboBox::SetSeparator(char16_t AValue)
{
    if (FSeparator != AValue) {
        FSeparator = AValue;
        UpdateText();
    }
}

void TNUXCheckComboBox::SetStyleCheckBox(TNUXStyleCheckBox* AValue) { FStyleCheckBox->Assign(AValue); }

void TNUXCheckComboBox::SetTargetDPI(Integer AValue)
{
    TNUXCustomComboBox::SetTargetDPI(AValue);
    FStyleCheckBox->SetTargetDPI(AValue);
}

void TNUXCheckComboBox::DoGetDisplayItemName(TNUXCheckComboBoxItem* AItem, UnicodeString& AText)
{
    if (FOnGetDisplayItemName)
        FOnGetDisplayItemName(this, AItem, AText);
}

void TNUXCheckComboBox::DoGetDisplayItemGroupName(TNUXCheckComboBoxItem* AItem, UnicodeString& AText)
{
    if (FOnGetDisplayItemGroupName)
        FOnGetDisplayItemGroupName(this, AItem, AText);
}

void TNUXCheckComboBox::UpdateText()
{
    UnicodeString text;
    // A separator follows each checked item, the last one too: A and C checked with ';' give
    // "A;C;". A display handler may replace the result, and FText then holds its text and need not
    // list the items any more.
    FItems->EnumChecked([&](TNUXCheckComboBoxItem* AItem) { text += AItem->Text() + FSeparator; });
    if (FOnGetDisplayText)
        FOnGetDisplayText(this, text);
    FText = text;
    Invalidate();
}

// The text is taken as a list of item texts. With items A, B and C and ';' as separator, "C;X;A"
// checks A and C, drops the unknown X, and ends as "A;C;" because UpdateText joins in item order.
void TNUXCheckComboBox::SetTextCore(const UnicodeString& AText)
{
    std::vector<UnicodeString> parts;
    WideExplodeString(AText, std::u16string_view(&FSeparator, 1), parts);
    FSettingText = true;
    FItems->BeginUpdate();
    try {
        for (Integer i = 0; i < FItems->Count(); ++i)
            FItems->GetItem(i)->SetChecked(false);
        for (const UnicodeString& part : parts) {
            TNUXCheckComboBoxItem* item;
            if (FItems->FindByText(part, item))
                item->SetChecked(true);
        }
    } catch (...) {
        FItems->EndUpdate();
        FSettingText = false;
        throw;
    }
    // FSettingText is cleared only after EndUpdate, because the deferred DoUpdate runs from there
    // and must still find it set.
    FItems->EndUpdate();
    FSettingText = false;
    UpdateText();
}

TClass TNUXCheckComboBox::GetDropDownFormClass() { return TNUXCheckComboBoxDropDownForm::StaticClass(); }

// --- Popup ----------------------------------------------------------------------------------

void TNUXCheckComboBoxDropDownForm::InitializePopup()
{
    TNUXCustomComboBoxDropDownForm::InitializePopup();
    TNUXTreeList* list = Control();
    list->SetStyleCheckBox(ComboBox()->StyleCheckBox());
    list->OptionsView()->SetCheckBoxes(true);
    list->OptionsView()->Columns()->SetAutoWidth(true);
    // The count is read once here, so the nodes must already be in the list; with one node or none
    // the columns stay hidden.
    list->OptionsView()->Columns()->SetVisible(list->RootNode()->ChildrenCount() > 1);
    list->Columns()->Add(u"");
    list->SetOnNodeChecked(TNUXTreeListNodeEvent(this, &TNUXCheckComboBoxDropDownForm::NodeChecked));
    list->SetOnUpdateState(TNotifyEvent(this, &TNUXCheckComboBoxDropDownForm::ListUpdateState));
}

void TNUXCheckComboBoxDropDownForm::PopulateList(TNUXTreeList* ATreeList)
{
    TNUXCheckComboBox* combo = ComboBox();
    if (combo->OnGetDisplayItemGroupName()) {
        ATreeList->SetOnGetNodeGroup(TNUXTreeListGetNodeGroupEvent(this, &TNUXCheckComboBoxDropDownForm::GetNodeGroup));
        ATreeList->OptionsBehavior()->SetGroups(true);
    }
    ATreeList->BeginUpdate();
    try {
        for (Integer i = 0; i < combo->Items()->Count(); ++i) {
            TNUXCheckComboBoxItem* item = combo->Items()->GetItem(i);
            // The handler works on a copy, so it alters the row in the popup and not the item's
            // own text.
            UnicodeString text = item->Text();
            combo->DoGetDisplayItemName(item, text);
            TNUXTreeListNode* node = ATreeList->RootNode()->AddChild({text});
            // The node keeps a plain pointer to its item; GetNodeGroup and NodeChecked cast it
            // back, so an item must not be deleted while its node is in use.
            node->SetData(item);
            node->SetTag(i);
            node->SetChecked(item->Checked());
        }
    } catch (...) {
        ATreeList->EndUpdate();
        throw;
    }
    ATreeList->EndUpdate();
}

void TNUXCheckComboBoxDropDownForm::GetNodeGroup(TObject*, TNUXTreeListNode* ANode, UnicodeString& AGroupName)
{
    ComboBox()->DoGetDisplayItemGroupName(static_cast<TNUXCheckComboBoxItem*>(ANode->Data()), AGroupName);
}

void TNUXCheckComboBoxDropDownForm::NodeChecked(TObject*, TNUXTreeListNode* ANode)
{
    // The item changes at once, not when the popup closes, and through DoUpdate so does the combo
    // box's text unless the items are locked. An equal value stops in SetChecked.
    static_cast<TNUXCheckComboBoxItem*>(ANode->Data())->SetChecked(ANode->Checked());
}

void TNUXCheckComboBoxDropDownForm::ItemClicked(TNUXTreeListSubClassHitTest* AHitTest)
{
    // A click on the check box itself is left to the list; toggling here as well would undo it.
    // Clicks elsewhere on the row end in NodeChecked too.
    if (AHitTest->HitAtNode() && !AHitTest->IsCheckable())
        AHitTest->Node()->SetChecked(!AHitTest->Node()->Checked());
}

void TNUXCheckComboBoxDropDownForm::ListUpdateState(TObject* Sender)
{
    // The combo box's items may be gone when the popup goes with it.
    if (!ComboBox()->Items())
        return;
    // The list's update lock is carried over to the items, so checking five nodes in one batch
    // rebuilds the text once. Each lock must be followed by one unlock, or the items' BeginUpdate
    // and EndUpdate no longer balance.
    if (static_cast<TNUXCompoundControlSubClass*>(Sender)->IsUpdateLocked())
        ComboBox()->Items()->BeginUpdate();
    else
        ComboBox()->Items()->EndUpdate();
}
