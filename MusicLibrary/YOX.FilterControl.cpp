/*
 * Shows a filter as a tree of control rows, lets the user edit it and writes it back as a filter.
 * Group rows hold an operation and child rows; data rows hold a field, an operation and up to two
 * value editors. Choosing a field fills the operations, and choosing an operation creates the
 * editors. Changes are made between BeginUpdate and EndUpdate and followed by Layout, which does
 * nothing while the control is locked. A row other than the root is removed through a posted
 * message that carries its ID.
 */
#include "MusicLibrary/YOX.FilterControl.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "MusicLibrary/DataLibrary/YOX.Core.Fields.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Window.h"

IMPLEMENT_CLASS(TYOXFilterControlCustomRow)
IMPLEMENT_CLASS(TYOXFilterControlDataRow)
IMPLEMENT_CLASS(TYOXFilterControlGroupRow)
IMPLEMENT_CLASS(TYOXCustomFilterControl)
IMPLEMENT_CLASS(TYOXFilterControl)

namespace {

constexpr Integer RowSpacing = 5;
constexpr Integer FieldBoxWidth = 250;
constexpr Integer OperationBoxWidth = 125;
// New controls wait above the visible area until Layout gives them their place.
constexpr Integer OffScreenTop = -1000;

// List items carry enumeration values and integers as their objects.
TObject* ItemObject(Integer AValue) { return reinterpret_cast<TObject*>(static_cast<intptr_t>(AValue)); }
// These object pointers are packed numbers and must never be dereferenced. The value 0 packs to a
// null pointer, so a missing selection is told by HasSelection, not by a null object.
Integer ItemValue(TObject* AObject) { return Integer(reinterpret_cast<intptr_t>(AObject)); }

bool IsNumber(const Variant& AValue)
{
    switch (AValue.VarType()) {
    case varInteger: case varDouble: case varShortInt: case varUInt32: case varInt64: case varUInt64:
        return true;
    default:
        return false;
    }
}

// The position in this table is the number in the key that Localize reads: entry 2, BETWEEN, is
// the fallback for Op2. Reordering the table would shift the names against those keys.
const char16_t* const OperationNameDefaults[10] = {u"=",  u"<>", u"BETWEEN",  u"<",      u"<=",
                                                   u">",  u">=", u"CONTAINS", u"BEGINS", u"ENDS"};

} // namespace

// --- TYOXFilterControlCustomRow ----------------------------------------------------

TYOXFilterControlCustomRow::TYOXFilterControlCustomRow(TYOXCustomFilterControl* AOwner,
                                                       TYOXFilterControlGroupRow* AParent)
    : FOwner(AOwner), FParent(AParent), FID(AOwner->NextRowID())
{
    if (FParent)
        FParent->FChildren.push_back(this);
}

void TYOXFilterControlCustomRow::AfterConstruction()
{
    inherited::AfterConstruction();
    FButtonAdd = CreateButton(0, &TYOXFilterControlCustomRow::ButtonAddClick);
    FButtonAddGroup = CreateButton(1, &TYOXFilterControlCustomRow::ButtonAddGroupClick);
    FButtonRemove = CreateButton(2, &TYOXFilterControlCustomRow::ButtonRemoveClick);
    FEditorOperation = CreateListBox();
    Localize(FOwner->LangSection());
}

TYOXFilterControlCustomRow::~TYOXFilterControlCustomRow()
{
    // Leaving the parent first keeps a dying row out of its list; this is also how Clear makes
    // progress. The root, and a row not yet inserted, have no parent.
    if (FParent)
        FParent->ChildRemoved(this);
    for (TControl* control : std::initializer_list<TControl*>{FEditorOperation, FButtonRemove, FButtonAddGroup, FButtonAdd})
        Free(control);
}

TNUXButton* TYOXFilterControlCustomRow::CreateButton(Integer AImageIndex,
                                                     void (TYOXFilterControlCustomRow::*AClick)(TObject*))
{
    auto* button = New<TNUXButton>(FOwner);
    button->SetImages(FOwner->Images());
    button->SetImageIndex(AImageIndex);
    button->SetShowHint(true);
    button->SetOnClick(TNotifyEvent(this, AClick));
    PlaceControl(button);
    return button;
}

TNUXComboBox* TYOXFilterControlCustomRow::CreateListBox()
{
    auto* box = New<TNUXComboBox>(FOwner);
    box->SetMode(cbmList);
    PlaceControl(box);
    return box;
}

void TYOXFilterControlCustomRow::PlaceControl(TControl* AControl)
{
    AControl->SetTop(OffScreenTop);
    AControl->SetParent(FOwner);
}

Integer TYOXFilterControlCustomRow::RowHeight() const { return FEditorOperation->Height(); }

void TYOXFilterControlCustomRow::Localize(const UnicodeString& ASection)
{
    FButtonAdd->SetHint(ReadLocalizedString(ASection, u"C", u"Add condition"));
    FButtonAddGroup->SetHint(ReadLocalizedString(ASection, u"G", u"Add group"));
    FButtonRemove->SetHint(ReadLocalizedString(ASection, u"R", u"Remove"));
}

// Takes one line off the top of AArea: with a height of 20 and a top of 0, the next row starts at
// 25. The buttons go first because they cut the right edge of the row, which the editors must
// respect.
void TYOXFilterControlCustomRow::Calculate(TRect& AArea)
{
    const Integer height = RowHeight();
    TRect row{AArea.Left, AArea.Top, AArea.Right, AArea.Top + height};
    CalculateButtons(row);
    CalculateEditors(row);
    AArea.Top += height + RowSpacing;
}

// Works from right to left. With a right edge of 600 and a height of 20 the buttons start at 580,
// 555 and 530, and right ends at 525. The editors then get 525 + 5 - 20 - 40 = 470 as their limit,
// which leaves 60 free pixels before the first button.
void TYOXFilterControlCustomRow::CalculateButtons(TRect& AArea)
{
    const Integer size = AArea.Height();
    Integer right = AArea.Right;
    for (TNUXButton* button : {FButtonRemove, FButtonAddGroup, FButtonAdd}) {
        button->SetBounds(right - size, AArea.Top, size, size);
        right -= size + RowSpacing;
    }
    AArea.Right = right + RowSpacing - size - 2 * size;
}

void TYOXFilterControlCustomRow::UpdateTabOrder()
{
    for (TWinControl* control : std::initializer_list<TWinControl*>{FButtonAdd, FButtonAddGroup, FButtonRemove})
        control->SetTabOrder(-1);
}

// Puts ARow right behind this row in the same group. It needs a parent, which is why the group row
// overrides it for the root.
void TYOXFilterControlCustomRow::InsertRow(TYOXFilterControlCustomRow* ARow) { FParent->Insert(ARow, this); }

void TYOXFilterControlCustomRow::ButtonAddClick(TObject*)
{
    FOwner->BeginUpdate();
    // Created without a parent, because a parent passed here would append the row at the end of
    // the group instead of placing it after this one.
    InsertRow(New<TYOXFilterControlDataRow>(FOwner, nullptr));
    FOwner->EndUpdate();
    FOwner->Layout();
}

void TYOXFilterControlCustomRow::ButtonAddGroupClick(TObject*)
{
    FOwner->BeginUpdate();
    auto* group = New<TYOXFilterControlGroupRow>(FOwner, nullptr);
    // The blank condition is given the group as its parent, so the group already has a child when
    // it is inserted.
    New<TYOXFilterControlDataRow>(FOwner, group);
    InsertRow(group);
    FOwner->EndUpdate();
    FOwner->Layout();
}

void TYOXFilterControlCustomRow::ButtonRemoveClick(TObject*) { FOwner->RemoveRow(this); }

// --- TYOXFilterControlDataRow --------------------------------------------------------

void TYOXFilterControlDataRow::AfterConstruction()
{
    FEditorField = CreateListBox();
    inherited::AfterConstruction();
    FOwner->PopulateFields(FEditorField);
    FEditorField->SetEnabled(FEditorField->Count() > 0);
    FEditorField->SetOnSelect(TNotifyEvent(this, &TYOXFilterControlDataRow::FieldSelect));
    FEditorOperation->SetEnabled(false);
    FEditorOperation->SetOnSelect(TNotifyEvent(this, &TYOXFilterControlDataRow::OperationSelect));
}

TYOXFilterControlDataRow::~TYOXFilterControlDataRow()
{
    ClearValueEditors();
    Free(FEditorField);
}

void TYOXFilterControlDataRow::ClearValueEditors()
{
    // Each member is cleared before its control is freed, so nothing that runs during the free can
    // reach a dying editor through the row.
    Free(std::exchange(FEditorValue2, nullptr));
    Free(std::exchange(FEditorValue1, nullptr));
}

void TYOXFilterControlDataRow::SetValueEditors(TNUXCustomTextEdit* AValue1, TNUXCustomTextEdit* AValue2)
{
    ClearValueEditors();
    FEditorValue1 = AValue1;
    FEditorValue2 = AValue2;
}

TYOXField* TYOXFilterControlDataRow::Field() { return static_cast<TYOXField*>(FEditorField->SelectedObject()); }

bool TYOXFilterControlDataRow::HasOperation() { return FEditorOperation->HasSelection(); }

TYOXFieldFilterOperation TYOXFilterControlDataRow::Operation()
{
    return TYOXFieldFilterOperation(ItemValue(FEditorOperation->SelectedObject()));
}

bool TYOXFilterControlDataRow::IsAssigned() { return Field() && HasOperation(); }

void TYOXFilterControlDataRow::SelectField(TYOXField* AField)
{
    FEditorField->SetItemIndexWithNotify(FEditorField->IndexOfObject(AField), true);
}

// Picks only an operation offered for the field. If a filter asks for ffoContains on a numeric
// field, the search fails and the row keeps what FieldSelect chose, the first entry, ffoEquals.
void TYOXFilterControlDataRow::SelectOperation(TYOXFieldFilterOperation AOperation)
{
    const Integer index = FEditorOperation->IndexOfObject(ItemObject(Integer(AOperation)));
    if (index >= 0)
        FEditorOperation->SetItemIndexWithNotify(index, true);
}

// The operations depend on the field's type, so the list is rebuilt. Selecting entry 0 with
// notification leads to DoOperationChanged, which replaces the value editors; values entered for
// the previous field are dropped.
void TYOXFilterControlDataRow::FieldSelect(TObject*)
{
    FEditorOperation->Items()->Clear();
    FOwner->PopulateOperations(this, FEditorOperation);
    FEditorOperation->SetEnabled(FEditorOperation->Count() > 0);
    if (FEditorOperation->Count() > 0)
        FEditorOperation->SetItemIndexWithNotify(0, true);
    else
        ClearValueEditors();
}

void TYOXFilterControlDataRow::OperationSelect(TObject*) { FOwner->DoOperationChanged(this); }

void TYOXFilterControlDataRow::Load(const Variant& AValue1, const Variant& AValue2)
{
    for (auto [editor, value] : {std::pair{FEditorValue1, &AValue1}, std::pair{FEditorValue2, &AValue2}}) {
        if (!editor)
            continue;
        auto* box = dynamic_cast<TNUXComboBox*>(editor);
        if (box && IsNumber(*value)) {
            // The list is otherwise filled when the user enters or opens the box, so it has to be
            // filled here before the search. A stored 7 then selects the item whose object is 7; a
            // number missing from the list is handed to the editor as it is.
            FOwner->PopulateValues(this, box);
            const Integer index = box->IndexOfObject(ItemObject(value->AsInteger()));
            if (index >= 0) {
                box->SetItemIndex(index);
                continue;
            }
        }
        editor->SetValue(*value);
    }
}

// A missing editor gives null, which is what the second value becomes for operations other than
// ffoBetween. In an editable box, picking an item that stands for 12 saves the number 12, but
// altering its text afterwards saves what the editor holds. A list-only box yields null until
// something is selected.
Variant TYOXFilterControlDataRow::SaveValue(TNUXCustomTextEdit* AEditor)
{
    if (!AEditor)
        return Null();
    auto* box = dynamic_cast<TNUXComboBox*>(AEditor);
    if (box && box->Mode() == cbmList)
        return box->HasSelection() ? Variant(ItemValue(box->SelectedObject())) : Null();
    // A value picked from the list of an editable box is the item's, typed text is text.
    if (box && box->HasSelection() && box->Text() == box->Items()->Strings(box->ItemIndex()))
        return Variant(ItemValue(box->SelectedObject()));
    return AEditor->GetValue();
}

void TYOXFilterControlDataRow::Save(Variant& AValue1, Variant& AValue2)
{
    AValue1 = SaveValue(FEditorValue1);
    AValue2 = SaveValue(FEditorValue2);
}

// At a scale of 100 percent and an area from 0 to 470, the field takes 0 to 250, the operation 255
// to 380, and 85 pixels remain from 385 on. Two value editors get (85 - 5) / 2 = 40 each, the
// second from 430. The clamps keep widths from going negative in a narrow control.
void TYOXFilterControlDataRow::CalculateEditors(const TRect& AArea)
{
    const TNUXScaleFactor* scale = FOwner->ScaleFactor();
    const Integer height = AArea.Height();
    Integer x = AArea.Left;
    FEditorField->SetBounds(x, AArea.Top, scale->Apply(FieldBoxWidth), height);
    x += scale->Apply(FieldBoxWidth) + RowSpacing;
    FEditorOperation->SetBounds(x, AArea.Top, scale->Apply(OperationBoxWidth), height);
    x += scale->Apply(OperationBoxWidth) + RowSpacing;
    const Integer rest = std::max(0, AArea.Right - x);
    if (FEditorValue2) {
        const Integer width = std::max(0, (rest - RowSpacing) / 2);
        FEditorValue1->SetBounds(x, AArea.Top, width, height);
        FEditorValue2->SetBounds(x + width + RowSpacing, AArea.Top, width, height);
    } else if (FEditorValue1)
        FEditorValue1->SetBounds(x, AArea.Top, rest, height);
}

void TYOXFilterControlDataRow::UpdateTabOrder()
{
    for (TWinControl* control : std::initializer_list<TWinControl*>{FEditorField, FEditorOperation})
        control->SetTabOrder(-1);
    for (TWinControl* control : std::initializer_list<TWinControl*>{FEditorValue1, FEditorValue2})
        if (control)
            control->SetTabOrder(-1);
    inherited::UpdateTabOrder();
}

// --- TYOXFilterControlGroupRow --------------------------------------------------------

void TYOXFilterControlGroupRow::AfterConstruction()
{
    inherited::AfterConstruction();
    FOwner->PopulateGroupOperations(FEditorOperation);
    FEditorOperation->SetItemIndex(0);
}

TYOXFilterControlGroupRow::~TYOXFilterControlGroupRow() { Clear(); }

void TYOXFilterControlGroupRow::Clear()
{
    // Each child's destructor takes it out of FChildren, which ends the loop. The flag stops
    // ChildRemoved from requesting the removal of a group that is only being emptied or is already
    // dying.
    FClearing = true;
    while (!FChildren.empty())
        Free(FChildren.back());
    FClearing = false;
}

// Runs from the child's destructor. RemoveRow posts a message for a nested group, so the group is
// not freed in the middle of its child's destruction. Removal can work its way outwards like this,
// one message per level, up to the root, which has no parent and stays.
void TYOXFilterControlGroupRow::ChildRemoved(TYOXFilterControlCustomRow* ARow)
{
    std::erase(FChildren, ARow);
    ARow->FParent = nullptr;
    // A nested group without conditions goes, as its remove button would do.
    if (FChildren.empty() && FParent && !FClearing)
        FOwner->RemoveRow(this);
}

// Moves ARow without going through ChildRemoved, so the group it leaves is not asked to go even if
// that empties it. With children A and B and AAfter being A, the result is A, ARow, B; a null or
// foreign AAfter appends.
void TYOXFilterControlGroupRow::Insert(TYOXFilterControlCustomRow* ARow, TYOXFilterControlCustomRow* AAfter)
{
    if (ARow->FParent)
        std::erase(ARow->FParent->FChildren, ARow);
    ARow->FParent = this;
    auto it = std::find(FChildren.begin(), FChildren.end(), AAfter);
    FChildren.insert(it == FChildren.end() ? it : it + 1, ARow);
}

// The add buttons of a nested group place the new row beside the group, in its parent; those of
// the root append to the root itself.
void TYOXFilterControlGroupRow::InsertRow(TYOXFilterControlCustomRow* ARow)
{
    if (FParent)
        inherited::InsertRow(ARow);
    else
        Insert(ARow, nullptr);
}

// Searches depth first and includes this group itself. Callers look rows up by ID because a row
// may be gone by the time a posted message arrives.
TYOXFilterControlCustomRow* TYOXFilterControlGroupRow::Find(Cardinal AID)
{
    if (ID() == AID)
        return this;
    for (TYOXFilterControlCustomRow* child : FChildren) {
        if (child->ID() == AID)
            return child;
        if (auto* group = dynamic_cast<TYOXFilterControlGroupRow*>(child))
            if (TYOXFilterControlCustomRow* found = group->Find(AID))
                return found;
    }
    return nullptr;
}

TYOXFieldFilterGroupOperation TYOXFilterControlGroupRow::Operation()
{
    return FEditorOperation->HasSelection() ? TYOXFieldFilterGroupOperation(ItemValue(FEditorOperation->SelectedObject()))
                                            : fgoOR;
}

void TYOXFilterControlGroupRow::SetOperation(TYOXFieldFilterGroupOperation AValue)
{
    FEditorOperation->SetItemIndex(FEditorOperation->IndexOfObject(ItemObject(Integer(AValue))));
}

bool TYOXFilterControlGroupRow::IsAssigned()
{
    return FEditorOperation->HasSelection() &&
           std::any_of(FChildren.begin(), FChildren.end(), [](auto* child) { return child->IsAssigned(); });
}

void TYOXFilterControlGroupRow::Calculate(TRect& AArea)
{
    inherited::Calculate(AArea);
    // Children are indented by twice the row height, 40 pixels for rows of 20. They work on a
    // separate rectangle of which only the new top is handed back, so the next sibling keeps its
    // own left edge.
    TRect children{AArea.Left + 2 * RowHeight(), AArea.Top, AArea.Right, AArea.Bottom};
    for (TYOXFilterControlCustomRow* child : FChildren)
        child->Calculate(children);
    AArea.Top = children.Top;
}

void TYOXFilterControlGroupRow::CalculateEditors(const TRect& AArea)
{
    FEditorOperation->SetBounds(AArea.Left, AArea.Top, FOwner->ScaleFactor()->Apply(OperationBoxWidth), AArea.Height());
}

void TYOXFilterControlGroupRow::Localize(const UnicodeString& ASection)
{
    inherited::Localize(ASection);
    for (TYOXFilterControlCustomRow* child : FChildren)
        child->Localize(ASection);
}

// Each control gets the same value, so the sequence of the calls carries the order: the group's
// operation, its buttons, then its children from top to bottom.
void TYOXFilterControlGroupRow::UpdateTabOrder()
{
    FEditorOperation->SetTabOrder(-1);
    inherited::UpdateTabOrder();
    for (TYOXFilterControlCustomRow* child : FChildren)
        child->UpdateTabOrder();
}

// --- TYOXCustomFilterControl ---------------------------------------------------------

TYOXCustomFilterControl::TYOXCustomFilterControl(TComponent* AOwner)
    : TNUXCustomControl(AOwner), FImages(New<TNUXImageList>(this))
{
}

void TYOXCustomFilterControl::AfterConstruction()
{
    inherited::AfterConstruction();
    // The images come first because the root's buttons take them on creation. The root is built
    // here and not in the constructor, since filling its operation box needs the derived class's
    // method.
    LoadImages();
    FRoot = New<TYOXFilterControlGroupRow>(this, nullptr);
    SetAutoSize(true);
}

void TYOXCustomFilterControl::BeforeDestruction()
{
    // A removal message still in the queue is ignored once its ID is gone from the set. The rows
    // free their own controls, so the root has to go before this control, their owner, destroys
    // what it owns.
    FPendingRemovals.clear();
    Free(std::exchange(FRoot, nullptr));
    inherited::BeforeDestruction();
}

TYOXCustomFilterControl::~TYOXCustomFilterControl() = default;

void TYOXCustomFilterControl::LoadImages()
{
    struct TVariant {
        const char16_t* Name;
        Integer Size, DPI;
    };
    // Takes the largest set not above the target, or the smallest one: 120 DPI uses the 16 pixel
    // images, 168 the 24 pixel ones and 240 the 32 pixel ones.
    const TVariant variant = FTargetDPI >= 192   ? TVariant{SFilterEditorImages200, 32, 192}
                             : FTargetDPI >= 144 ? TVariant{SFilterEditorImages150, 24, 144}
                                                 : TVariant{SFilterEditorImages, 16, 96};
    FImages->Clear();
    FImages->SetSize(variant.Size);
    FImages->SetSourceDPI(variant.DPI);
    FImages->LoadFromResource(HInstance, variant.Name);
}

void TYOXCustomFilterControl::SetTargetDPI(Integer AValue)
{
    inherited::SetTargetDPI(AValue);
    FTargetDPI = AValue;
    LoadImages();
    Layout();
}

// Calls may nest; only the outermost one turns painting off, and only if a window exists.
void TYOXCustomFilterControl::BeginUpdate()
{
    if (FLockCount++ == 0 && HandleAllocated())
        SendMessage(Handle(), WM_SETREDRAW, 0, 0);
}

void TYOXCustomFilterControl::EndUpdate()
{
    if (--FLockCount > 0)
        return;
    // This has to wait for the count to reach 0, as CanAutoSize refuses while locked. Painting is
    // still off during the resize; the Invalidate afterwards makes up for what was not drawn.
    AdjustSize();
    if (HandleAllocated()) {
        SendMessage(Handle(), WM_SETREDRAW, 1, 0);
        Invalidate();
    }
}

bool TYOXCustomFilterControl::CanAutoSize(Integer&, Integer& NewHeight)
{
    if (FLockCount > 0)
        return false;
    NewHeight = FContentHeight;
    return true;
}

void TYOXCustomFilterControl::CreateParams(TCreateParams& Params)
{
    inherited::CreateParams(Params);
    // With these styles Windows would repaint the whole control whenever its size changes.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TYOXCustomFilterControl::Resize()
{
    inherited::Resize();
    Layout();
}

// Callers must release their own lock first, or the call has no effect. FContentHeight is stored
// before EndUpdate, which adjusts the size from it. It follows from the row heights and not from
// the control's height, so a Resize caused by the adjustment arrives at the same value.
void TYOXCustomFilterControl::Layout()
{
    if (!FRoot || FLockCount > 0)
        return;
    BeginUpdate();
    TRect area = ClientRect();
    FRoot->Calculate(area);
    FRoot->UpdateTabOrder();
    FContentHeight = area.Top;
    EndUpdate();
}

bool TYOXCustomFilterControl::IsEmpty()
{
    for (Integer i = 0; i < FRoot->Count(); ++i)
        if (FRoot->Children(i)->IsAssigned())
            return false;
    return true;
}

void TYOXCustomFilterControl::Localize(const UnicodeString& ASection)
{
    inherited::Localize(ASection);
    if (FRoot)
        FRoot->Localize(ASection);
}

// The root is only emptied. Another row is removed later, because the request may come from the
// click handler of a button that the row owns, or from a child being destroyed; freeing the row
// here would destroy objects still in use.
void TYOXCustomFilterControl::RemoveRow(TYOXFilterControlCustomRow* ARow)
{
    if (ARow == FRoot) {
        BeginUpdate();
        FRoot->Clear();
        EndUpdate();
        Layout();
        return;
    }
    if (ComponentState().Contains(csDestroying))
        return;
    FPendingRemovals.insert(ARow->ID());
    PostMessage(Handle(), WM_YOX_FILTERCONTROL_REMOVEROW, WPARAM(ARow->ID()), 0);
}

void TYOXCustomFilterControl::WndProc(TMessage& Message)
{
    if (Message.Msg != WM_YOX_FILTERCONTROL_REMOVEROW) {
        inherited::WndProc(Message);
        return;
    }
    // A row freed meanwhile (with its group, or by an earlier message) is
    // no longer found.
    const Cardinal id = Cardinal(Message.WParam);
    // Only an ID requested through RemoveRow is accepted, and only once: a second message for the
    // same row finds nothing to erase.
    if (!FPendingRemovals.erase(id) || !FRoot)
        return;
    TYOXFilterControlCustomRow* row = FRoot->Find(id);
    if (!row || row == FRoot)
        return;
    BeginUpdate();
    Free(row);
    EndUpdate();
    Layout();
}

// --- Value editors ---------------------------------------------------------------------

TYOXFilterControlEditorKind TYOXFilterControlEditorKind::Of(TYOXField* AField, TYOXFieldFilterOperation AOperation)
{
    TYOXFilterControlEditorKind kind;
    if (!AField)
        return kind;
    const TYOXFieldType type = AField->GetFieldType();
    // Dates are recognised by class before the type is looked at, so a date field whose type is
    // numeric still gets the date mask.
    if (dynamic_cast<TYOXDateTimeField*>(AField))
        kind.InputMask = eimDateAndTime;
    else if (type == TYOXFieldType::ftInteger)
        kind.InputMask = eimInteger;
    else if (type == TYOXFieldType::ftDouble)
        kind.InputMask = eimFloat;
    const bool hasDisplayText = bool(AField->DisplayTextProvider());
    // A field with a display text provider gets a list without free entry, an ftTextIndexed field
    // without one gets a list that also takes typed text, and other fields get a plain edit.
    kind.ValueList = type == TYOXFieldType::ftTextIndexed || hasDisplayText;
    kind.FreeEntry = !hasDisplayText;
    kind.TwoEditors = AOperation == ffoBetween;
    return kind;
}

// --- TYOXFilterControl -------------------------------------------------------------------

TYOXFilterControl::TYOXFilterControl(TComponent* AOwner, TYOXDataProvider* ADataProvider)
    : TYOXCustomFilterControl(AOwner), FDataProvider(ADataProvider)
{
    for (Integer i = 0; i < 10; ++i)
        FOperationNames[i] = OperationNameDefaults[i];
}

void TYOXFilterControl::Localize(const UnicodeString& ASection)
{
    inherited::Localize(ASection);
    for (Integer i = 0; i < 10; ++i)
        FOperationNames[i] = ReadLocalizedString(ASection, u"Op" + IntToStr(i), OperationNameDefaults[i]);
}

void TYOXFilterControl::PopulateFields(TNUXComboBox* ABox)
{
    if (!FDataProvider)
        return;
    std::vector<TYOXField*> fields;
    for (TYOXField* field : *FDataProvider->Fields())
        if (!field->Attributes().Contains(dfaInternal))
            fields.push_back(field);
    // Fields with equal captions keep the provider's order. The item objects here are real field
    // pointers, not packed numbers, so the fields must outlive their use by the rows.
    std::stable_sort(fields.begin(), fields.end(), [](TYOXField* a, TYOXField* b) {
        return WideCompareLogical(a->Caption(), b->Caption(), true) < 0;
    });
    for (TYOXField* field : fields)
        ABox->AddItem(field->Caption(), field);
}

void TYOXFilterControl::PopulateGroupOperations(TNUXComboBox* ABox)
{
    const std::pair<const char16_t*, TYOXFieldFilterGroupOperation> operations[] = {
        {u"OR", fgoOR}, {u"AND", fgoAND}, {u"NOT OR", fgoNOTOR}, {u"NOT AND", fgoNOTAND}};
    for (const auto& [text, operation] : operations)
        ABox->AddItem(text, ItemObject(Integer(operation)));
}

void TYOXFilterControl::PopulateOperations(TYOXFilterControlDataRow* ARow, TNUXComboBox* ABox)
{
    TYOXField* field = ARow->Field();
    if (!field)
        return;
    const TYOXFilterControlEditorKind kind = TYOXFilterControlEditorKind::Of(field, ffoEquals);
    std::vector<TYOXFieldFilterOperation> operations;
    if (kind.InputMask != eimText)
        operations = {ffoEquals,   ffoNotEquals,         ffoBetween,    ffoLessThan,
                      ffoLessThanOrEquals, ffoGreaterThan, ffoGreaterThanOrEquals};
    else {
        // The partial matches are offered only where text can be typed. ffoEquals stays first in
        // both lists because FieldSelect selects entry 0.
        operations = {ffoEquals, ffoNotEquals};
        if (kind.FreeEntry)
            operations.insert(operations.end(), {ffoContains, ffoBeginsWith, ffoEndsWith});
    }
    for (TYOXFieldFilterOperation operation : operations)
        ABox->AddItem(OperationName(operation), ItemObject(Integer(operation)));
}

// Builds fresh editors each time, even for the same kind, and SetValueEditors frees the old ones.
// The change comes from the row's field or operation box, so no value editor is freed inside its
// own handler.
void TYOXFilterControl::DoOperationChanged(TYOXFilterControlDataRow* ARow)
{
    BeginUpdate();
    const TYOXFilterControlEditorKind kind = TYOXFilterControlEditorKind::Of(ARow->Field(), ARow->Operation());
    auto makeEditor = [&]() -> TNUXCustomTextEdit* {
        TNUXCustomTextEdit* editor;
        if (kind.ValueList) {
            auto* box = New<TNUXComboBox>(this);
            box->SetMode(kind.FreeEntry ? cbmEdit : cbmList);
            // The tag carries the row ID, by which ValuesNeeded finds the row again. Entering the
            // box and dropping it down both ask for the values; PopulateValues leaves a box that
            // already has items alone.
            box->SetTag(NativeInt(ARow->ID()));
            box->SetOnDropDown(TNotifyEvent(this, &TYOXFilterControl::ValuesNeeded));
            box->SetOnEnter(TNotifyEvent(this, &TYOXFilterControl::ValuesNeeded));
            editor = box;
        } else
            editor = New<TNUXEdit>(this);
        editor->SetInputMask(kind.InputMask);
        editor->SetTop(-1000);
        editor->SetParent(this);
        return editor;
    };
    TNUXCustomTextEdit* value1 = makeEditor();
    ARow->SetValueEditors(value1, kind.TwoEditors ? makeEditor() : nullptr);
    EndUpdate();
    Layout();
}

void TYOXFilterControl::ValuesNeeded(TObject* ASender)
{
    auto* box = static_cast<TNUXComboBox*>(ASender);
    if (auto* row = dynamic_cast<TYOXFilterControlDataRow*>(Root()->Find(Cardinal(box->Tag()))))
        PopulateValues(row, box);
}

void TYOXFilterControl::PopulateValues(TYOXFilterControlDataRow* ARow, TNUXComboBox* ABox)
{
    TYOXField* field = ARow->Field();
    if (ABox->Count() > 0 || !field || !FDataProvider)
        return;
    TYOXUniqueValues values;
    FDataProvider->PopulateFieldValues(field, &values);
    std::vector<std::pair<UnicodeString, Integer>> items;
    // Only numbers fit into an item's object, so other values are skipped. The sort below goes by
    // the displayed text, not by the number.
    for (const Variant& value : values)
        if (IsNumber(value))
            items.emplace_back(field->GetDisplayValue(value), value.AsInteger());
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return WideCompareLogical(a.first, b.first, true) < 0; });
    ABox->Items()->BeginUpdate();
    for (const auto& [text, value] : items)
        ABox->AddItem(text, ItemObject(value));
    ABox->Items()->EndUpdate();
}

// One lock spans the whole rebuild: Layout calls made while the rows are being filled return at
// once, and the final one does the work.
void TYOXFilterControl::Load(TYOXFieldFilterGroup* AFilter)
{
    BeginUpdate();
    Root()->Clear();
    Root()->SetOperation(AFilter->Operation);
    LoadGroup(Root(), AFilter);
    EndUpdate();
    Layout();
}

void TYOXFilterControl::LoadGroup(TYOXFilterControlGroupRow* ARow, TYOXFieldFilterGroup* AFilter)
{
    for (Integer i = 0; i < AFilter->Count(); ++i) {
        TYOXCustomFieldFilter* child = AFilter->Filters(i);
        if (auto* group = dynamic_cast<TYOXFieldFilterGroup*>(child)) {
            auto* row = New<TYOXFilterControlGroupRow>(this, ARow);
            row->SetOperation(group->Operation);
            LoadGroup(row, group);
        } else if (auto* filter = dynamic_cast<TYOXFieldFilter*>(child)) {
            auto* row = New<TYOXFilterControlDataRow>(this, ARow);
            // The order is fixed, because Load fills the editors that the two selections create;
            // the rows' values would have nowhere to go before that.
            row->SelectField(filter->Field());
            row->SelectOperation(filter->Operation());
            row->Load(filter->Value, filter->Value2());
        }
    }
}

void TYOXFilterControl::Save(TYOXFieldFilterGroup* AFilter)
{
    AFilter->BeginUpdate();
    try {
        AFilter->DeleteAll();
        AFilter->Operation = Root()->Operation();
        SaveGroup(Root(), AFilter);
    } catch (...) {
        AFilter->EndUpdate();
        throw;
    }
    AFilter->EndUpdate();
}

void TYOXFilterControl::SaveGroup(TYOXFilterControlGroupRow* ARow, TYOXFieldFilterGroup* AFilter)
{
    for (Integer i = 0; i < ARow->Count(); ++i) {
        TYOXFilterControlCustomRow* child = ARow->Children(i);
        // Blank rows and groups without a usable condition are left out. A root with one complete
        // row, one blank row and a group holding only a blank row is saved as a single condition.
        if (!child->IsAssigned())
            continue;
        if (auto* group = dynamic_cast<TYOXFilterControlGroupRow*>(child)) {
            TYOXFieldFilterGroup* nested = AFilter->AddGroup();
            nested->Operation = group->Operation();
            SaveGroup(group, nested);
        } else if (auto* data = static_cast<TYOXFilterControlDataRow*>(child)) {
            Variant value1, value2;
            data->Save(value1, value2);
            AFilter->Add(data->Field(), value1, data->Operation(), value2);
        }
    }
}
