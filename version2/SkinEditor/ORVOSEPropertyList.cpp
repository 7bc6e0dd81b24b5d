/*
 * Shows the properties of one skin object as rows and lets the user edit them in place. LoadObject
 * clears the rows and asks the object for its properties, which come back through AddProperty;
 * each row then owns its property until DoDelete frees it. CreateEditor supplies an edit box or
 * drop-down, or runs the dialog at once, and DoEditApply turns the editor's state into a value
 * that SetValue stores and applies to the host. Both routes end in PropertyChanged, which
 * refreshes the row and fires the event.
 */
#include "version2/SkinEditor/ORVOSEPropertyList.h"

#include "platform/rtl/NumberText.h"
#include "version2/SkinEditor/ORVOSkinRuntime.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/DrelvoGraphics.h"
#include "version2/Toolkit/DrelvoEditors.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSEPropertyListView, [](TClassBuilder<TORVOSEPropertyListView>& c) {
    c.Implements<IORVOSEPropertySink>();
})

namespace {

// The drop-down's entries and the current one.
Integer FillChoices(TDrelvoComboBox* ACombo, TORVOSEProperty* AProperty)
{
    switch (AProperty->Kind()) {
    case pkParent: {
        TORVOSkinContainersList* containers = SkinContainers();
        for (Integer i = 0; i < containers->Count(); ++i)
            ACombo->AddItem(containers->Items(i)->Name(), containers->Items(i));
        // The container objects are stored with their names, because DoEditApply reads the chosen
        // object and not its index.
        return containers->IndexOf(dynamic_cast<TWinControl*>(AProperty->Object()));
    }
    case pkChoice: {
        // The cast is unchecked: a pkChoice property in this list must be a TORVOSEComboProperty.
        TORVOStringListW* items = static_cast<TORVOSEComboProperty*>(AProperty)->Items();
        for (Integer i = 0; i < items->Count(); ++i)
            ACombo->AddItem(items->GetString(i), nullptr);
        return AProperty->Value();
    }
    default:
        for (const UnicodeString& text : PropertyKindTexts(AProperty->Kind()))
            ACombo->AddItem(text, nullptr);
        return AProperty->Value();
    }
}

} // namespace

TORVOSEPropertyListView::TORVOSEPropertyListView(TComponent* AOwner) : TORVOVirtualListView(AOwner)
{
    Columns()->Add()->SetCaption(u"Name");
    Columns()->Add()->SetCaption(u"Value");
    if (!ComponentState().Contains(csDesigning))
        EditOptions()->SetEnabled(true);
}

TORVOSEProperty* TORVOSEPropertyListView::Property(Integer ARow) const
{
    // Any row outside the list, including -1 for no selection, gives null, so callers can pass
    // ItemIndex() directly.
    return ARow >= 0 && ARow < ItemCount() ? static_cast<TORVOSEProperty*>(GetItem(ARow)->Data) : nullptr;
}

void TORVOSEPropertyListView::LoadObject(IORVOSESkinObject* AObject)
{
    BeginUpdate();
    // EndUpdate must match BeginUpdate even when GetProperties throws. A null object just leaves
    // the list empty.
    try {
        Clear();
        if (AObject)
            AObject->GetProperties(this);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TORVOSEPropertyListView::AddProperty(TORVOSEProperty* AProperty)
{
    TORVOVirtualLVItem* item = AddItem();
    item->Data = AProperty;
    // The texts go in column order, name then value; PropertyChanged relies on the value being
    // text 1.
    item->AddText(AProperty->Name());
    item->AddText(AProperty->GetDisplayText());
}

void TORVOSEPropertyListView::DeleteProperty(const UnicodeString& AName)
{
    const Integer index = IndexOfText(AName);
    if (index >= 0)
        DeleteItem(index);
}

void TORVOSEPropertyListView::DoDelete(TORVOVirtualLVItem* AItem)
{
    // The inherited method runs while the property is still alive; only then is it freed and the
    // pointer cleared.
    TORVOVirtualListView::DoDelete(AItem);
    Free(static_cast<TORVOSEProperty*>(AItem->Data));
    AItem->Data = nullptr;
}

void TORVOSEPropertyListView::EditProperty(TORVOSEProperty* AProperty)
{
    if (!AProperty->HasDialogEditor())
        return;
    // The result is not looked at, so the row is refreshed and the event fired after a cancelled
    // dialog too. Apply is not called here; writing to the host is left to the registered editor.
    PropertyEditors()->Edit(AProperty);
    PropertyChanged(AProperty);
}

void TORVOSEPropertyListView::SetValue(TORVOSEProperty* AProperty, Integer AValue)
{
    if (AProperty->SetValue(AValue))
        AProperty->Apply();
}

void TORVOSEPropertyListView::SetValue(TORVOSEProperty* AProperty, TObject* AObject)
{
    if (AProperty->SetObject(AObject))
        AProperty->Apply();
}

void TORVOSEPropertyListView::PropertyChanged(TORVOSEProperty* AProperty)
{
    // Rows are matched by object and not by name, so another row with the same name keeps its
    // text.
    for (Integer i = 0; i < ItemCount(); ++i)
        if (Property(i) == AProperty)
            GetItem(i)->SetText(1, AProperty->GetDisplayText());
    Invalidate();
    if (OnPropertyChanged)
        OnPropertyChanged(this, AProperty);
}

bool TORVOSEPropertyListView::CreateEditor(const TMyInplaceParams& AParams, TWinControl*& AEditor)
{
    AEditor = nullptr;
    TORVOSEProperty* property = Property(AParams.RowIndex);
    if (!property || AParams.ColumnIndex != 1)
        return false;
    switch (property->Kind()) {
    case pkInteger: {
        auto* edit = New<TDrelvoEdit>(this);
        edit->SetVisible(false);
        edit->SetNumericOnly(true);
        edit->SetBoundsRect(AParams.Bounds);
        edit->SetParent(this);
        edit->SetOnKeyDown(AParams.OnEditorKeyDown);
        AEditor = edit;
        return true;
    }
    case pkColor:
    case pkFont:
    case pkTexture:
        // The dialog has already done the editing when this returns, so false tells the list that
        // there is no in-place editor.
        EditProperty(property);
        return false;
    default: {
        auto* combo = New<TDrelvoComboBox>(this);
        combo->SetVisible(false);
        combo->SetStyle(mscbsDropDownList);
        combo->SetBoundsRect(AParams.Bounds);
        combo->SetParent(this);
        // The current entry is selected before OnSelect is attached, so selecting it cannot set
        // off an apply.
        combo->SetItemIndex(FillChoices(combo, property));
        combo->OnSelect = AParams.OnApply;
        combo->SetOnKeyDown(AParams.OnEditorKeyDown);
        AEditor = combo;
        return true;
    }
    }
}

void TORVOSEPropertyListView::DoEditApply(Integer ARow, Integer AColumn, UnicodeString& AText)
{
    TORVOSEProperty* property = Property(ARow);
    if (!property)
        return;
    // The property is used again after SetValue, so a host must not remove this row while it
    // applies the value. Without a selection in the drop-down the value stays as it was.
    if (property->Kind() == pkInteger)
        SetValue(property, PropertyIntegerOf(AText));
    else if (auto* combo = dynamic_cast<TDrelvoComboBox*>(EditOptions()->Editor())) {
        if (property->Kind() == pkParent) {
            if (combo->HasSelection())
                SetValue(property, combo->SelectedObject());
        } else if (combo->ItemIndex() >= 0)
            SetValue(property, combo->ItemIndex());
    }
    // The typed text is replaced by the stored value's text before the inherited method gets it:
    // "abc" is stored as 0 and shown as "0".
    AText = property->GetDisplayText();
    TORVOVirtualListView::DoEditApply(ARow, AColumn, AText);
    PropertyChanged(property);
}

TRect TORVOSEPropertyListView::DialogButtonRect() const
{
    TORVOSEProperty* property = Property(ItemIndex());
    if (!property || !property->HasDialogEditor() || Columns()->Count() < 2)
        return {};
    const TRect cell = ViewInfo()->GetCellRect(ItemIndex(), Columns()->Items(1));
    if (cell.Height() <= 0 || cell.Width() <= cell.Height())
        return {};
    // A square as wide as the row is high: a cell from 100 to 220 across and 40 to 58 down gives a
    // button from 202 to 220. Cells no wider than they are high get none.
    return {cell.Right - cell.Height(), cell.Top, cell.Right, cell.Bottom};
}

void TORVOSEPropertyListView::Paint()
{
    TORVOVirtualListView::Paint();
    // Drawn after the inherited painting, so that the button lies on top of the value's text.
    const TRect r = DialogButtonRect();
    if (IsEmptyRect(r))
        return;
    HDC dc = Canvas()->Handle();
    FillRectWithColor(dc, r, clBtnFace);
    FrameRectSolid(dc, r, clGray);
    SetTextColor(dc, ColorToRGB(clBtnText));
    SetBkMode(dc, TRANSPARENT);
    WideDrawText(dc, u"...", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void TORVOSEPropertyListView::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // Uses the same rectangle as Paint, so the clickable area matches the drawn button. An empty
    // rectangle contains no point, hence the selected row has a property here. A hit is not passed
    // on to the inherited handler, while double clicks are.
    if (Button == mbLeft && !Shift.Contains(ssDouble) && PtInRect(DialogButtonRect(), TPoint{X, Y})) {
        if (!Focused() && CanFocus())
            SetFocus();
        EditProperty(Property(ItemIndex()));
        return;
    }
    TORVOVirtualListView::MouseDown(Button, Shift, X, Y);
}

} // namespace v2
