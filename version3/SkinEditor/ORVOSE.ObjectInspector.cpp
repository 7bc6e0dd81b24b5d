/*
 * Shows the published properties of one component as a two-column list, name and value, and lets
 * the values be edited. Rebuild walks the object's properties through Populate, asks the registry
 * for an info class for each and gives each accepted property a row that owns its info. The info
 * reads and writes the live property, makes the in-place editor and may paint the value. Editing
 * goes two ways: in place in column 1, or through an external editor opened by the button that the
 * table view info keeps in the focused row, by a double click or by ExecuteEditor. A change made
 * through a row's SetText or Edit ends in Changed, which raises OnPropertyChanged and repaints.
 */
#include "version3/SkinEditor/ORVOSE.ObjectInspector.h"

#include <memory>
#include <set>

#include "platform/classes/Units.h"
#include "platform/os/Locale.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Forms.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.RTTI.h"

namespace v3 {

// The dialog info declares the external editor interface here. Supports looks for that interface
// to decide whether a row gets the button and whether Edit has something to run.
IMPLEMENT_CLASS(TORVOSEPropertyInfo)
IMPLEMENT_CLASS(TORVOSEStringPropertyInfo)
IMPLEMENT_CLASS(TORVOSEIntegerPropertyInfo)
IMPLEMENT_CLASS(TORVOSEComboPropertyInfo)
IMPLEMENT_CLASS(TORVOSEEnumPropertyInfo)
IMPLEMENT_CLASS(TORVOSESetPropertyInfo)
IMPLEMENT_CLASS(TORVOSEComponentPropertyInfo)
IMPLEMENT_CLASS(TORVOSEDialogPropertyInfo,
                [](TClassBuilder<TORVOSEDialogPropertyInfo>& c) { c.Implements<IORVOSEPropertyExternalEditor>(); })
IMPLEMENT_CLASS(TORVOSEObjectInspectorItem)
IMPLEMENT_CLASS(TORVOSEObjectInspectorViewInfo)
IMPLEMENT_CLASS(TORVOSEObjectInspector)

namespace {

// The in-place editors close themselves through the editor parameters,
// each once: Enter applies, Escape cancels; leaving a text applies it, a
// list left closed cancels.
class TORVOSEInplaceCloser {
public:
    void Attach(const TNUXInplaceInfo& AParams) { FParams = AParams; }
    void Apply(TObject* AEditor)
    {
        // The flag is set before the callback runs, so a focus loss caused by closing the editor
        // cannot apply or cancel a second time. It is never reset: one closer serves one edit.
        if (!std::exchange(FClosing, true))
            FParams.OnApply(AEditor);
    }
    void Cancel(TObject* AEditor)
    {
        if (!std::exchange(FClosing, true))
            FParams.OnCancel(AEditor);
    }
    void KeyDown(TObject* AEditor, Word& Key, TShiftState Shift)
    {
        if (Key == VK_RETURN)
            Apply(AEditor);
        else if (Key == VK_ESCAPE)
            Cancel(AEditor);
        // Passed on for every key, after Enter or Escape has already closed the edit.
        FParams.OnKeyDown(AEditor, Key, Shift);
    }

private:
    TNUXInplaceInfo FParams;
    bool FClosing = false;
};

class TORVOSEInplaceEdit : public TNUXEdit {
    DECLARE_CLASS(TORVOSEInplaceEdit, TNUXEdit)
public:
    using TNUXEdit::TNUXEdit;
    void Setup(const TNUXInplaceInfo& AParams)
    {
        FCloser.Attach(AParams);
        SetOnExit(TNotifyEvent(this, &TORVOSEInplaceEdit::EditorExit));
    }

protected:
    void KeyDown(Word& Key, TShiftState Shift) override
    {
        TNUXEdit::KeyDown(Key, Shift);
        // The base class runs first and may set the key to zero to mark it as handled; such a key
        // neither applies nor cancels.
        if (Key)
            FCloser.KeyDown(this, Key, Shift);
    }

private:
    void EditorExit(TObject*) { FCloser.Apply(this); }
    TORVOSEInplaceCloser FCloser;
};
IMPLEMENT_CLASS(TORVOSEInplaceEdit)

// A list of choices; choosing an entry applies at once. It never makes an
// inner edit, which would take the focus and then go.
class TORVOSEInplaceComboBox : public TNUXComboBox {
    DECLARE_CLASS(TORVOSEInplaceComboBox, TNUXComboBox)
public:
    using TNUXComboBox::TNUXComboBox;
    void Setup(const TNUXInplaceInfo& AParams)
    {
        SetMode(cbmList);
        FCloser.Attach(AParams);
        SetOnSelect(TNotifyEvent(this, &TORVOSEInplaceComboBox::Selected));
        SetOnExit(TNotifyEvent(this, &TORVOSEInplaceComboBox::EditorExit));
    }
    // The items are filled and selected before the editor shows.
    void InplaceSetValue(const UnicodeString&) override {}

protected:
    bool CanCreateInnerEdit() override { return false; }
    void KeyDown(Word& Key, TShiftState Shift) override
    {
        // Enter and Escape go to the closer and not to the combo box; all other keys go to the
        // combo box alone, so that the list can still be driven by keyboard.
        if (Key == VK_ESCAPE || Key == VK_RETURN)
            FCloser.KeyDown(this, Key, Shift);
        else
            TNUXComboBox::KeyDown(Key, Shift);
    }

private:
    void Selected(TObject*) { FCloser.Apply(this); }
    void EditorExit(TObject*)
    {
        // An open list takes the focus without the edit being over, so the exit counts as leaving
        // only while no drop-down form exists.
        if (!DropDownForm())
            FCloser.Cancel(this);
    }
    TORVOSEInplaceCloser FCloser;
};
IMPLEMENT_CLASS(TORVOSEInplaceComboBox)

// Applies when its list closes; its value is the checked names joined by ","
// (the set's text form).
class TORVOSEInplaceCheckComboBox : public TNUXCheckComboBox {
    DECLARE_CLASS(TORVOSEInplaceCheckComboBox, TNUXCheckComboBox)
public:
    using TNUXCheckComboBox::TNUXCheckComboBox;
    void Setup(const TNUXInplaceInfo& AParams)
    {
        FCloser.Attach(AParams);
        SetOnExit(TNotifyEvent(this, &TORVOSEInplaceCheckComboBox::EditorExit));
    }
    // With the first and third of three items checked, named A, B and C, this gives "A,C"; with
    // none checked it gives an empty text.
    UnicodeString InplaceGetValue() override
    {
        UnicodeString value;
        for (Integer i = 0; i < Items()->Count(); ++i)
            if (Items()->GetItem(i)->Checked())
                value += (value.empty() ? u"" : u",") + Items()->GetItem(i)->Text();
        return value;
    }
    void InplaceSetValue(const UnicodeString&) override {}
    void CloseDropDown() override
    {
        // Read before the base class closes the list, since the form is what tells a real close
        // from a call with nothing open. A list closed by the control's own destruction must not
        // apply either.
        const bool wasOpen = DropDownForm() != nullptr;
        TNUXCheckComboBox::CloseDropDown();
        if (wasOpen && !ComponentState().Contains(csDestroying))
            FCloser.Apply(this);
    }

protected:
    void KeyDown(Word& Key, TShiftState Shift) override
    {
        if (Key == VK_ESCAPE || Key == VK_RETURN)
            FCloser.KeyDown(this, Key, Shift);
        else
            TNUXCheckComboBox::KeyDown(Key, Shift);
    }

private:
    void EditorExit(TObject*)
    {
        // As in the plain combo box, an exit while the list is open is not the end of the edit.
        if (!DropDownForm())
            FCloser.Cancel(this);
    }
    TORVOSEInplaceCloser FCloser;
};
IMPLEMENT_CLASS(TORVOSEInplaceCheckComboBox)

// Borderless, as high as the cell, in the list's font.
template <class TEditor>
TEditor* MakeInplaceEditor(const TNUXInplaceInfo& AParams)
{
    auto* editor = New<TEditor>(AParams.Parent);
    editor->SetBorders(false);
    editor->SetAutoHeight(false);
    editor->SetParent(AParams.Parent);
    editor->SetBounds(AParams.Bounds.Left, AParams.Bounds.Top, AParams.Bounds.Width(), AParams.Bounds.Height());
    editor->Setup(AParams);
    return editor;
}

bool IsStringKind(TTypeKind AKind)
{
    return AKind == tkString || AKind == tkLString || AKind == tkWString || AKind == tkUString;
}

// A static inside a function exists from its first use on, so classes can be registered from other
// units whatever order their statics are built in.
std::unique_ptr<TORVOSEPropertyInfoManager>& RegistryInstance()
{
    static std::unique_ptr<TORVOSEPropertyInfoManager> instance;
    return instance;
}

// Registers the infos for the plain property kinds. The search runs from the newest class to the
// oldest, so a class registered after these takes precedence over them.
void InitializeObjectInspector()
{
    TORVOSEPropertyInfoManager* registry = PropertyInfoRegistry();
    registry->Register(TORVOSEPropertyInfoClass::Of<TORVOSEStringPropertyInfo>());
    registry->Register(TORVOSEPropertyInfoClass::Of<TORVOSEIntegerPropertyInfo>());
    registry->Register(TORVOSEPropertyInfoClass::Of<TORVOSEEnumPropertyInfo>());
    registry->Register(TORVOSEPropertyInfoClass::Of<TORVOSESetPropertyInfo>());
}

// Drops the registry with its classes; a later call of PropertyInfoRegistry would start a new,
// empty one.
void FinalizeObjectInspector() { RegistryInstance().reset(); }

// Group, then caption; both case-sensitive in the user's locale.
Integer CompareRows(void*, TNUXListViewItem* AItem1, TNUXListViewItem* AItem2)
{
    auto* row1 = static_cast<TORVOSEObjectInspectorItem*>(AItem1);
    auto* row2 = static_cast<TORVOSEObjectInspectorItem*>(AItem2);
    if (row1->Inspector()->GroupsVisible())
        if (const Integer byGroup = AnsiCompareStr(row1->GroupName(), row2->GroupName()))
            return byGroup;
    return AnsiCompareStr(row1->Caption(), row2->Caption());
}

// The dialog button lives in the table, which is no control.
class TORVOSEInspectorButtonOwner : public TNUXUnknownObject, public virtual INUXButtonOwner {
    DECLARE_CLASS(TORVOSEInspectorButtonOwner, TNUXUnknownObject)
public:
    // Owns the style and merely refers to the list view, to which it forwards repaints, updates
    // and the font.
    explicit TORVOSEInspectorButtonOwner(TNUXCustomListView* AListView)
        : FListView(AListView), FStyle(New<TNUXStyleButton>(nullptr))
    {
    }
    ~TORVOSEInspectorButtonOwner() override { Free(FStyle); }
    void InvalidateRect(const TRect& R) override { FListView->InvalidateRect(R); }
    void Update() override { FListView->Update(); }
    TFont* GetFont() override { return FListView->Font(); }
    TCustomImageList* GetImages() override { return nullptr; }
    TNUXStyleButton* GetStyle() override { return FStyle; }
    void FullRefresh() override { FListView->Invalidate(); }

private:
    TNUXCustomListView* FListView;
    TNUXStyleButton* FStyle;
};
IMPLEMENT_CLASS(TORVOSEInspectorButtonOwner, [](TClassBuilder<TORVOSEInspectorButtonOwner>& c) {
    c.Implements<INUXButtonOwner>();
})

// Column 1 of the focused row leaves room for the dialog button; an info
// may paint its value itself.
class TORVOSEObjectInspectorPainter : public TNUXListViewPainter {
    DECLARE_CLASS(TORVOSEObjectInspectorPainter, TNUXListViewPainter)
public:
    using TNUXListViewPainter::TNUXListViewPainter;
    // Only the value column is special; the name column and calls without a column go straight to
    // the base painter.
    void DrawCell(TCanvas* ACanvas, const TRect& R, Integer AIndex, TNUXListViewItem* AItem,
                  TNUXListViewColumn* AColumn, bool AFirst) override
    {
        if (!AColumn || AColumn->Index() != 1) {
            TNUXListViewPainter::DrawCell(ACanvas, R, AIndex, AItem, AColumn, AFirst);
            return;
        }
        auto* inspector = static_cast<TORVOSEObjectInspector*>(ListView());
        TRect cell = R;
        if (AItem == inspector->FocusedItem()) {
            TNUXButtonSubControl* button = inspector->ViewInfo()->Button();
            if (!IsEmptyRect(button->Bounds())) {
                // The value ends where the button begins. The button is then cut out of the clip
                // region, so that whatever is painted afterwards cannot cover it.
                cell.Right = button->Bounds().Left;
                button->Draw(ACanvas);
                ExcludeClipRectR(ACanvas->Handle(), button->Bounds());
            }
        }
        auto* row = static_cast<TORVOSEObjectInspectorItem*>(AItem);
        // DrawValue returning false means the info painted nothing, and the base painter draws the
        // cell's text in the same narrowed rectangle.
        if (!row->Info() || !row->Info()->DrawValue(ACanvas, cell))
            TNUXListViewPainter::DrawCell(ACanvas, cell, AIndex, AItem, AColumn, AFirst);
    }
};
IMPLEMENT_CLASS(TORVOSEObjectInspectorPainter)

} // namespace

// --- Infos -----------------------------------------------------------------------------------

TORVOSEPropertyInfo::TORVOSEPropertyInfo(const TPropInfo* APropInfo, TObject* AInstance, const UnicodeString& APrefix)
    : FPropInfo(APropInfo), FInstance(AInstance), FPrefix(APrefix)
{
}

// Read from the object at each call and not kept in the info, so a repaint is enough to show a
// value changed elsewhere.
UnicodeString TORVOSEPropertyInfo::GetValue() { return TRTTIHelper::GetPropValue(FInstance, FPropInfo); }

void TORVOSEPropertyInfo::SetValue(const UnicodeString& AValue) { TRTTIHelper::SetPropValue(FInstance, FPropInfo, AValue); }

// Null tells the inspector that this property has no in-place editor; derived infos override it.
TWinControl* TORVOSEPropertyInfo::CreateEditor(const TNUXInplaceInfo&) { return nullptr; }

// False leaves the painting to the list's painter.
bool TORVOSEPropertyInfo::DrawValue(TCanvas*, const TRect&) { return false; }

bool TORVOSEStringPropertyInfo::IsSupported(const TPropInfo* APropInfo, TObject*)
{
    return IsStringKind(APropInfo->PropType->Kind);
}

TWinControl* TORVOSEStringPropertyInfo::CreateEditor(const TNUXInplaceInfo& AParams)
{
    auto* editor = MakeInplaceEditor<TORVOSEInplaceEdit>(AParams);
    editor->SetNumbersOnly(DigitsOnly());
    return editor;
}

bool TORVOSEIntegerPropertyInfo::IsSupported(const TPropInfo* APropInfo, TObject*)
{
    return APropInfo->PropType->Kind == tkInteger || APropInfo->PropType->Kind == tkInt64;
}

// The items must be filled and selected here, because this editor ignores the value that
// InplaceSetValue brings.
TWinControl* TORVOSEComboPropertyInfo::CreateEditor(const TNUXInplaceInfo& AParams)
{
    auto* editor = MakeInplaceEditor<TORVOSEInplaceComboBox>(AParams);
    PopulateItems(editor);
    return editor;
}

bool TORVOSEEnumPropertyInfo::IsSupported(const TPropInfo* APropInfo, TObject*)
{
    return APropInfo->PropType->Kind == tkEnumeration;
}

void TORVOSEEnumPropertyInfo::PopulateItems(TNUXComboBox* AEditor)
{
    const TTypeInfo* type = PropInfo()->PropType;
    // Runs over the type's own range, which need not start at zero, and keeps each ordinal as the
    // entry's object.
    for (Int64 value = type->MinValue; value <= type->MaxValue; ++value)
        AEditor->AddItem(GetEnumName(type, value), reinterpret_cast<TObject*>(static_cast<intptr_t>(value)));
    // The entry is found by name and not by ordinal: in a type that runs from 1 to 3, the value 2
    // sits at index 1. This relies on GetValue giving the same names as GetEnumName.
    AEditor->SetItemIndex(AEditor->Items()->IndexOf(GetValue()));
}

bool TORVOSESetPropertyInfo::IsSupported(const TPropInfo* APropInfo, TObject*)
{
    return APropInfo->PropType->Kind == tkSet;
}

TWinControl* TORVOSESetPropertyInfo::CreateEditor(const TNUXInplaceInfo& AParams)
{
    auto* editor = MakeInplaceEditor<TORVOSEInplaceCheckComboBox>(AParams);
    PopulateItems(editor);
    return editor;
}

void TORVOSESetPropertyInfo::PopulateItems(TNUXCheckComboBox* AEditor)
{
    const TTypeInfo* element = PropInfo()->PropType->CompType;
    const Int64 value = GetOrdProp(Instance(), PropInfo());
    AEditor->Items()->BeginUpdate();
    // Bit e of the ordinal stands for element e: a value of 5, binary 101, checks elements 0 and
    // 2. The test for 31 comes first, so no higher bit is ever looked at.
    for (Int64 e = element->MinValue; e <= element->MaxValue; ++e)
        AEditor->Items()->Add(GetEnumName(element, e), e <= 31 && ((value >> e) & 1) != 0);
    AEditor->Items()->EndUpdate();
}

// A null reference, or an object that is not a component, reads as an empty text.
UnicodeString TORVOSEComponentPropertyInfo::GetValue()
{
    auto* component = dynamic_cast<TComponent*>(GetObjectProp(Instance(), PropInfo()));
    return component ? component->Name() : UnicodeString();
}

void TORVOSEComponentPropertyInfo::SetValue(const UnicodeString& AValue)
{
    // The empty text is the blank entry of the list and clears the reference.
    if (AValue.empty()) {
        SetObjectProp(Instance(), PropInfo(), nullptr);
        return;
    }
    TStringList candidates;
    EnumComponents(&candidates);
    const Integer index = candidates.IndexOf(AValue);
    // A name that is not among the candidates leaves the property as it was. The candidates are
    // gathered anew each time, so no stale object can be assigned from an earlier list.
    if (index >= 0)
        SetObjectProp(Instance(), PropInfo(), candidates.Objects(index));
}

void TORVOSEComponentPropertyInfo::PopulateItems(TNUXComboBox* AEditor)
{
    TStringList candidates;
    EnumComponents(&candidates);
    // Sorted before the blank entry is added, which keeps that entry at the top.
    candidates.Sort();
    AEditor->AddItem(u"", nullptr);
    for (Integer i = 0; i < candidates.Count(); ++i)
        AEditor->AddItem(candidates.Strings(i), candidates.Objects(i));
    // Selected by object and not by name; a null property meets the blank entry, whose object is
    // null.
    AEditor->SetItemIndex(AEditor->IndexOfObject(GetObjectProp(Instance(), PropInfo())));
}

// --- Registry --------------------------------------------------------------------------------

void TORVOSEPropertyInfoManager::Register(const TORVOSEPropertyInfoClass& AClass) { FClasses.push_back(AClass); }

// Goes from the last registered class back to the first, so a special info wins over the general
// one for the same kind. If none fits, the result is an empty class, which tests as false in
// Populate.
TORVOSEPropertyInfoClass TORVOSEPropertyInfoManager::FindClass(const TPropInfo* APropInfo, TObject* AInstance) const
{
    for (auto it = FClasses.rbegin(); it != FClasses.rend(); ++it)
        if (it->IsSupported(APropInfo, AInstance))
            return *it;
    return {};
}

// Creates the registry on first use, so callers need not wait for this unit's initialisation. The
// registry stays owned by the static pointer.
TORVOSEPropertyInfoManager* PropertyInfoRegistry()
{
    std::unique_ptr<TORVOSEPropertyInfoManager>& instance = RegistryInstance();
    if (!instance)
        instance = std::make_unique<TORVOSEPropertyInfoManager>();
    return instance.get();
}

const TUnit ORVOSEObjectInspectorUnit{"ORVOSE.ObjectInspector", InitializeObjectInspector, FinalizeObjectInspector};

// --- Rows ------------------------------------------------------------------------------------

TORVOSEObjectInspectorItem::~TORVOSEObjectInspectorItem() { Free(FInfo); }

void TORVOSEObjectInspectorItem::GetText(Integer AIndex, UnicodeString& AText)
{
    if (AIndex == 0)
        AText = Caption();
    else if (AIndex == 1 && FInfo)
        AText = FInfo->GetValue();
    else
        AText.clear();
}

// Column 0 is the property's name and cannot be written. The old value is not compared, so setting
// the same text again is reported as a change too.
void TORVOSEObjectInspectorItem::SetText(Integer AIndex, const UnicodeString& AText)
{
    if (AIndex != 1 || !FInfo)
        return;
    FInfo->SetValue(AText);
    Changed();
}

// Does nothing for a row whose info has no external editor; a false result from Execute means no
// change and raises no event.
void TORVOSEObjectInspectorItem::Edit()
{
    IORVOSEPropertyExternalEditor* editor = nullptr;
    if (FInfo && Supports(FInfo, IORVOSEPropertyExternalEditor::IID, reinterpret_cast<void**>(&editor)) &&
        editor->Execute())
        Changed();
}

void TORVOSEObjectInspectorItem::Changed()
{
    // Fetched before the event, because a handler may rebuild the list and free this row; after
    // the event nothing of the row is used.
    TORVOSEObjectInspector* inspector = Inspector();
    inspector->OnPropertyChanged(inspector, FInfo->Instance(), FInfo->PropInfo(), FInfo);
    inspector->Invalidate();
}

TORVOSEObjectInspector* TORVOSEObjectInspectorItem::Inspector() const
{
    return static_cast<TORVOSEObjectInspector*>(ListView());
}

// The part of the full name before its first dot: "Font.Name" gives "Font", while "Width" has no
// dot and gives an empty group.
UnicodeString TORVOSEObjectInspectorItem::GroupName() const
{
    const UnicodeString name = FInfo ? FInfo->GetFullName() : UnicodeString();
    const size_t dot = name.find(u'.');
    return dot == UnicodeString::npos ? UnicodeString() : name.substr(0, dot);
}

// The counterpart of GroupName: "Font.Name" gives "Name", and "Width" stays whole.
UnicodeString TORVOSEObjectInspectorItem::Caption() const
{
    const UnicodeString name = FInfo ? FInfo->GetFullName() : UnicodeString();
    const size_t dot = name.find(u'.');
    return dot == UnicodeString::npos ? name : name.substr(dot + 1);
}

// --- Table -----------------------------------------------------------------------------------

TORVOSEObjectInspectorViewInfo::TORVOSEObjectInspectorViewInfo(TNUXCustomListView* AListView)
    : TNUXListViewTableViewInfo(AListView), FButtonOwner(New<TORVOSEInspectorButtonOwner>(AListView)),
      FButton(New<TNUXButtonSubControl>(dynamic_cast<INUXButtonOwner*>(FButtonOwner)))
{
    FButton->SetCaption(u"\u2026");
    FButton->OnClick = TNotifyEvent(this, &TORVOSEObjectInspectorViewInfo::ButtonClick);
}

TORVOSEObjectInspectorViewInfo::~TORVOSEObjectInspectorViewInfo()
{
    // The button goes before its owner, since it was built on the owner's interface.
    Free(FButton);
    Free(FButtonOwner);
}

// Puts the button into the value cell of the focused row if that row's info has an external
// editor. Otherwise the rectangle stays empty, which is how the painter, the hit test and the
// cursor know that there is no button.
void TORVOSEObjectInspectorViewInfo::PlaceButton()
{
    auto* inspector = static_cast<TORVOSEObjectInspector*>(ListView());
    auto* row = static_cast<TORVOSEObjectInspectorItem*>(inspector->FocusedItem());
    TRect r{};
    void* editor = nullptr;
    if (row && row->Info() && Supports(row->Info(), IORVOSEPropertyExternalEditor::IID, &editor) &&
        inspector->Columns()->Count() > 1) {
        GetCellRect(row->Index(), 1, r);
        // A square at the cell's right end: a cell from 100 to 200 across and 20 to 40 down
        // shrinks to 102..198 and 22..38, and with a height of 16 the left edge becomes 182.
        r = RectInflate(r, -2, -2);
        r.Left = r.Right - r.Height();
    }
    FButton->Calculate(r, true);
}

void TORVOSEObjectInspectorViewInfo::Calculate(TRect& R, Byte AFlags)
{
    // The base class lays out the cells first; PlaceButton takes its rectangle from them.
    TNUXListViewTableViewInfo::Calculate(R, AFlags);
    PlaceButton();
}

void TORVOSEObjectInspectorViewInfo::HitTest(TNUXListViewHitInfo& AInfo)
{
    // Tested ahead of the cells, because the button lies inside one. The separate code keeps
    // MouseUpAt from starting the in-place editor and DblClickAt from opening the external one
    // again.
    if (!IsEmptyRect(FButton->Bounds()) && PtInRect(FButton->Bounds(), {AInfo.X, AInfo.Y})) {
        AInfo.Kind = ButtonHitCode;
        return;
    }
    TNUXListViewTableViewInfo::HitTest(AInfo);
}

TCursor TORVOSEObjectInspectorViewInfo::GetCursor(Integer X, Integer Y)
{
    if (!IsEmptyRect(FButton->Bounds()) && PtInRect(FButton->Bounds(), {X, Y}))
        return crHandPoint;
    return TNUXListViewTableViewInfo::GetCursor(X, Y);
}

void TORVOSEObjectInspectorViewInfo::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // The focus may have moved to another row since the last layout, so the button is placed again
    // before the point is tested.
    PlaceButton();
    FButton->MouseDown(Button, {X, Y});
    // A press on the button is kept from the table; any other press reaches both, and the button
    // can see that it was not meant.
    if (!PtInRect(FButton->Bounds(), {X, Y}))
        TNUXListViewTableViewInfo::MouseDown(Button, Shift, X, Y);
}

void TORVOSEObjectInspectorViewInfo::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    PlaceButton();
    FButton->MouseMove({X, Y});
    // Unlike a press or a release, a move always goes on to the table as well, even over the
    // button.
    TNUXListViewTableViewInfo::MouseMove(Shift, X, Y);
}

void TORVOSEObjectInspectorViewInfo::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    PlaceButton();
    // Settled before the button gets the release: its click may run an external editor, after
    // which the rows and the button may lie elsewhere.
    const bool overButton = PtInRect(FButton->Bounds(), {X, Y});
    FButton->MouseUp(Button, {X, Y});
    if (!overButton)
        TNUXListViewTableViewInfo::MouseUp(Button, Shift, X, Y);
}

void TORVOSEObjectInspectorViewInfo::DblClickAt(Integer X, Integer Y, const TNUXListViewHitInfo& AInfo)
{
    if (AInfo.Kind == ButtonHitCode)
        return;
    TNUXListViewTableViewInfo::DblClickAt(X, Y, AInfo);
    auto* inspector = static_cast<TORVOSEObjectInspector*>(ListView());
    // If the base class has begun an in-place edit, that edit stands; otherwise the focused row's
    // external editor opens, if it has one.
    if (!inspector->IsEditing())
        if (auto* row = static_cast<TORVOSEObjectInspectorItem*>(inspector->FocusedItem()))
            row->Edit();
}

void TORVOSEObjectInspectorViewInfo::MouseUpAt(TMouseButton Button, TShiftState Shift, const TNUXListViewHitInfo& AInfo)
{
    TNUXListViewTableViewInfo::MouseUpAt(Button, Shift, AInfo);
    // A left release on a cell asks for an editor; CreateEditor then decides whether that cell
    // gets one.
    if (Button == mbLeft && AInfo.Kind == lvhtCell)
        ListView()->StartEditing();
}

void TORVOSEObjectInspectorViewInfo::ButtonClick(TObject*)
{
    if (auto* row = static_cast<TORVOSEObjectInspectorItem*>(ListView()->FocusedItem()))
        row->Edit();
}

// --- Inspector -------------------------------------------------------------------------------

TORVOSEObjectInspector::TORVOSEObjectInspector(TComponent* AOwner) : TNUXCustomListView(AOwner) {}

// Outside the designer the two columns, name and value, are added here; code that reads column 1
// counts on them.
void TORVOSEObjectInspector::AfterConstruction()
{
    TNUXCustomListView::AfterConstruction();
    OptionsBehavior()->SetCellsHint(true);
    OptionsBehavior()->SetInplaceEditing(true);
    OptionsColumns()->SetAutoWidth(true);
    OptionsContent()->SetItemHeight(RowHeight);
    if (!ComponentState().Contains(csDesigning)) {
        Columns()->Add();
        Columns()->Add();
    }
}

// Lets the object go while the inspector is still whole, since this unregisters the free
// notification, empties the list and raises OnPopulated.
void TORVOSEObjectInspector::BeforeDestruction()
{
    SetInspectedObject(nullptr);
    TNUXCustomListView::BeforeDestruction();
}

// Setting the same object again does nothing; to show a changed set of properties, Rebuild must be
// called. The free notification is moved from the old object to the new one, so that Notification
// hears when the inspected object goes.
void TORVOSEObjectInspector::SetInspectedObject(TComponent* AObject)
{
    if (AObject == FInspectedObject)
        return;
    if (FInspectedObject)
        FInspectedObject->RemoveFreeNotification(this);
    FInspectedObject = AObject;
    if (FInspectedObject)
        FInspectedObject->FreeNotification(this);
    Rebuild();
}

void TORVOSEObjectInspector::Rebuild()
{
    // Closed before the rows are cleared, because an open editor belongs to one of them.
    CloseEditor();
    BeginUpdate();
    try {
        Clear();
        if (FInspectedObject)
            Populate(FInspectedObject, u"");
    } catch (...) {
        // Each BeginUpdate needs its EndUpdate, even when reading a property throws; otherwise the
        // list would stay locked.
        EndUpdate();
        throw;
    }
    EndUpdate();
    FGroupsVisible = true;
    std::set<UnicodeString> groups;
    for (Integer i = 0; i < GetItemCount(); ++i)
        groups.insert(Row(i)->GroupName());
    // Groups are hidden only when all rows fall into the nameless one. A list with "Width" and
    // "Font.Name" shows them, and so does the setting for an empty list, where the set has no
    // entry at all.
    if (groups.size() == 1 && groups.begin()->empty())
        FGroupsVisible = false;
    // The order matters: sorting uses the visibility just found, grouping then meets rows of one
    // group side by side, and the event comes when the list is complete.
    CustomSort(&CompareRows, nullptr);
    Regroup();
    OnPopulated(this);
}

// Adds a row for each property with a matching info class and descends into objects that have
// none. Called by Rebuild with an empty prefix, then by itself with the name of the nested
// property.
void TORVOSEObjectInspector::Populate(TObject* AObject, const UnicodeString& APrefix)
{
    std::vector<const TPropInfo*> properties;
    Integer count = 0;
    TRTTIHelper::GetPropList(AObject, properties, count);
    for (const TPropInfo* prop : properties) {
        if (TORVOSEPropertyInfoClass cls = PropertyInfoRegistry()->FindClass(prop, AObject)) {
            bool allow = true;
            // The handler may refuse a property by clearing the flag; it is then left out
            // altogether and not searched for nested ones.
            OnPropertyAdd(this, AObject, prop, allow);
            if (allow) {
                auto* row = static_cast<TORVOSEObjectInspectorItem*>(AddItem());
                // From here on the row owns the info and frees it in its destructor. Until this
                // call the row has none, which is why its methods allow for null.
                row->SetInfo(cls.Create(prop, AObject, APrefix));
            }
        } else if (prop->PropType->Kind == tkClass) {
            auto* nested = dynamic_cast<TPersistent*>(GetObjectProp(AObject, prop));
            // A nested component is an object in its own right and is not opened up; following
            // such references could also lead round in circles. The prefix names just the nearest
            // property, so a font inside another object is still grouped as "Font".
            if (nested && !dynamic_cast<TComponent*>(nested))
                Populate(nested, UnicodeString(prop->Name) + u".");
        }
    }
}

// Searches column 0, so the text wanted is the caption without its group.
TORVOSEObjectInspectorItem* TORVOSEObjectInspector::FindItem(const UnicodeString& AText) const
{
    return static_cast<TORVOSEObjectInspectorItem*>(Items()->FindItem(AText, 0));
}

void TORVOSEObjectInspector::ExecuteEditor(const UnicodeString& AText)
{
    if (TORVOSEObjectInspectorItem* row = FindItem(AText))
        row->Edit();
}

TNUXListViewTableViewInfo* TORVOSEObjectInspector::CreateTableViewInfo()
{
    return New<TORVOSEObjectInspectorViewInfo>(this);
}

TNUXListViewPainterClass TORVOSEObjectInspector::GetPainterClass()
{
    return TNUXListViewPainterClass::Of<TORVOSEObjectInspectorPainter>();
}

// The static casts from list items to inspector rows rest on this class being the one that is
// created.
void TORVOSEObjectInspector::DoGetClass(TNUXListViewItemClass& AItemClass)
{
    AItemClass = TNUXListViewItemClass::Of<TORVOSEObjectInspectorItem>();
}

void TORVOSEObjectInspector::GetItemGroupName(TNUXListViewItem* AItem, UnicodeString& AName)
{
    AName = static_cast<TORVOSEObjectInspectorItem*>(AItem)->GroupName();
}

// Gives an editor only for the value cell of the focused row. False means there is none, be it for
// the wrong cell or because the info offers none.
bool TORVOSEObjectInspector::CreateEditor(const TNUXInplaceInfo& AParams, TWinControl*& AEditor)
{
    AEditor = nullptr;
    TORVOSEObjectInspectorItem* row = Row(AParams.RowIndex);
    if (AParams.ColumnIndex == 1 && row && row == FocusedItem() && row->Info())
        AEditor = row->Info()->CreateEditor(AParams);
    return AEditor != nullptr;
}

void TORVOSEObjectInspector::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXCustomListView::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FInspectedObject) {
        // Cleared directly and not through SetInspectedObject, which would call back into the
        // component that is being removed. The rebuild then drops the rows whose infos still point
        // to it.
        FInspectedObject = nullptr;
        Rebuild();
    }
}

} // namespace v3
