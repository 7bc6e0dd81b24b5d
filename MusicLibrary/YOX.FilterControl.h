#pragma once
// The filter editor control: a field-filter group as a tree of rows. A
// condition row picks a field, an operation and one or two values; a group
// row picks a group operation and holds further rows, to any depth. Each
// row has three buttons: add a condition, add a group, remove. The control
// knows only a data provider, nothing of the music library.
//
// A row is removed from its own button's click, so the removal is posted:
// the message carries the row's identity, which the handler looks up among
// the live rows, and a control that goes drops what is pending.
#include <set>
#include <vector>

#include "MusicLibrary/DataLibrary/YOX.Core.h"
#include "NUX/Controls/NUX.UI.Editors.h"
#include "NUX/UI/NUX.UI.BaseControls.h"

class TNUXButton;
class TNUXComboBox;
class TNUXCustomTextEdit;
class TNUXImageList;
class TYOXCustomFilterControl;
class TYOXFilterControlGroupRow;

// The button images by DPI: 16 pixels below 144, 24 up to 191, then 32.
inline constexpr const char16_t* SFilterEditorImages = u"CUSTOMFILTER_EDITOR_IMAGES";
inline constexpr const char16_t* SFilterEditorImages150 = u"CUSTOMFILTER_EDITOR_IMAGES_150";
inline constexpr const char16_t* SFilterEditorImages200 = u"CUSTOMFILTER_EDITOR_IMAGES_200";

// The posted removal of a row; wParam is the row's identity.
inline constexpr UINT WM_YOX_FILTERCONTROL_REMOVEROW = 0x0400; // WM_USER

class TYOXFilterControlCustomRow : public TObject {
    DECLARE_CLASS(TYOXFilterControlCustomRow, TObject)
public:
    // Appended to AParent when given.
    TYOXFilterControlCustomRow(TYOXCustomFilterControl* AOwner, TYOXFilterControlGroupRow* AParent);
    // Leaves the parent (which may then remove itself), then frees the controls.
    ~TYOXFilterControlCustomRow() override;
    void AfterConstruction() override;

    // Takes the operation box's height at the area's top; the top moves
    // down by it and 5 more.
    virtual void Calculate(TRect& AArea);
    virtual bool IsAssigned() = 0;
    virtual void Localize(const UnicodeString& ASection);
    // Moves the row's controls to the end of the tab order, in layout order.
    virtual void UpdateTabOrder();

    Cardinal ID() const { return FID; }
    TYOXCustomFilterControl* Owner() const { return FOwner; }
    TYOXFilterControlGroupRow* Parent() const { return FParent; }
    TNUXComboBox* EditorOperation() const { return FEditorOperation; }
    TNUXButton* ButtonAdd() const { return FButtonAdd; }
    TNUXButton* ButtonAddGroup() const { return FButtonAddGroup; }
    TNUXButton* ButtonRemove() const { return FButtonRemove; }

protected:
    // The buttons from the area's right edge; the area's right moves left
    // of them and two row heights more.
    virtual void CalculateButtons(TRect& AArea);
    virtual void CalculateEditors(const TRect& AArea) = 0;
    // Where a new row goes after this one.
    virtual void InsertRow(TYOXFilterControlCustomRow* ARow);
    // A list box on the control, off-screen until laid out.
    TNUXComboBox* CreateListBox();
    void PlaceControl(TControl* AControl);
    Integer RowHeight() const;

    TNUXComboBox* FEditorOperation = nullptr;
    TYOXCustomFilterControl* FOwner;
    TYOXFilterControlGroupRow* FParent;

private:
    friend class TYOXFilterControlGroupRow;
    TNUXButton* CreateButton(Integer AImageIndex, void (TYOXFilterControlCustomRow::*AClick)(TObject*));
    void ButtonAddClick(TObject* ASender);
    void ButtonAddGroupClick(TObject* ASender);
    void ButtonRemoveClick(TObject* ASender);

    TNUXButton* FButtonAdd = nullptr;
    TNUXButton* FButtonAddGroup = nullptr;
    TNUXButton* FButtonRemove = nullptr;
    Cardinal FID;
};

class TYOXFilterControlDataRow : public TYOXFilterControlCustomRow {
    DECLARE_CLASS(TYOXFilterControlDataRow, TYOXFilterControlCustomRow)
public:
    using TYOXFilterControlCustomRow::TYOXFilterControlCustomRow;
    ~TYOXFilterControlDataRow() override;
    void AfterConstruction() override;

    bool IsAssigned() override;
    void UpdateTabOrder() override;

    // A value goes into a value-list box as the item with that integer,
    // else as the editor's value.
    void Load(const Variant& AValue1, const Variant& AValue2);
    // Null for a missing editor.
    void Save(Variant& AValue1, Variant& AValue2);
    // Frees both value editors.
    void ClearValueEditors();
    // With notification: the operations, then the editors follow.
    void SelectField(TYOXField* AField);
    void SelectOperation(TYOXFieldFilterOperation AOperation);

    TYOXField* Field();
    bool HasOperation();
    TYOXFieldFilterOperation Operation();
    TNUXComboBox* EditorField() const { return FEditorField; }
    TNUXCustomTextEdit* EditorValue1() const { return FEditorValue1; }
    TNUXCustomTextEdit* EditorValue2() const { return FEditorValue2; }
    void SetValueEditors(TNUXCustomTextEdit* AValue1, TNUXCustomTextEdit* AValue2);

protected:
    void CalculateEditors(const TRect& AArea) override;

private:
    void FieldSelect(TObject* ASender);
    void OperationSelect(TObject* ASender);
    static Variant SaveValue(TNUXCustomTextEdit* AEditor);

    TNUXComboBox* FEditorField = nullptr;
    TNUXCustomTextEdit* FEditorValue1 = nullptr;
    TNUXCustomTextEdit* FEditorValue2 = nullptr;
};

class TYOXFilterControlGroupRow : public TYOXFilterControlCustomRow {
    DECLARE_CLASS(TYOXFilterControlGroupRow, TYOXFilterControlCustomRow)
public:
    using TYOXFilterControlCustomRow::TYOXFilterControlCustomRow;
    ~TYOXFilterControlGroupRow() override;
    void AfterConstruction() override;

    // Then the children, indented by two row heights.
    void Calculate(TRect& AArea) override;
    bool IsAssigned() override;
    void Localize(const UnicodeString& ASection) override;
    void UpdateTabOrder() override;

    // Frees every child.
    void Clear();
    // Appends when AAfter is nil or not a child.
    void Insert(TYOXFilterControlCustomRow* ARow, TYOXFilterControlCustomRow* AAfter);
    TYOXFilterControlCustomRow* Find(Cardinal AID);

    Integer Count() const { return Integer(FChildren.size()); }
    TYOXFilterControlCustomRow* Children(Integer AIndex) const { return FChildren.at(size_t(AIndex)); }
    TYOXFieldFilterGroupOperation Operation();
    void SetOperation(TYOXFieldFilterGroupOperation AValue);

protected:
    void CalculateEditors(const TRect& AArea) override;
    void InsertRow(TYOXFilterControlCustomRow* ARow) override;

private:
    friend class TYOXFilterControlCustomRow;
    void ChildRemoved(TYOXFilterControlCustomRow* ARow);

    std::vector<TYOXFilterControlCustomRow*> FChildren; // owned
    bool FClearing = false;
};

class TYOXCustomFilterControl : public TNUXCustomControl {
    DECLARE_CLASS(TYOXCustomFilterControl, TNUXCustomControl)
public:
    explicit TYOXCustomFilterControl(TComponent* AOwner);
    // The root row, auto-size, the button images for the DPI.
    void AfterConstruction() override;
    // Pending removals are dropped.
    void BeforeDestruction() override;
    ~TYOXCustomFilterControl() override;

    void BeginUpdate();
    void EndUpdate();
    // True when no child of the root is assigned.
    bool IsEmpty();
    using TNUXCustomControl::Localize;
    void Localize(const UnicodeString& ASection) override;
    // The root empties; any other row is freed from a posted message.
    void RemoveRow(TYOXFilterControlCustomRow* ARow);
    // Lays the rows out over the client area and sizes the control.
    void Layout();

    TNUXImageList* Images() const { return FImages; }
    TYOXFilterControlGroupRow* Root() const { return FRoot; }
    Integer TargetDPI() const { return FTargetDPI; }
    bool IsUpdateLocked() const { return FLockCount > 0; }
    // Removals posted and not handled yet.
    Integer PendingRemovalCount() const { return Integer(FPendingRemovals.size()); }
    Cardinal NextRowID() { return ++FLastRowID; }

    // What a subclass fills in.
    virtual void DoOperationChanged(TYOXFilterControlDataRow* ARow) {}
    virtual void PopulateFields(TNUXComboBox* ABox) {}
    virtual void PopulateGroupOperations(TNUXComboBox* ABox) {}
    virtual void PopulateOperations(TYOXFilterControlDataRow* ARow, TNUXComboBox* ABox) {}
    virtual void PopulateValues(TYOXFilterControlDataRow* ARow, TNUXComboBox* ABox) {}

    void WndProc(TMessage& Message) override;

protected:
    bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
    void CreateParams(TCreateParams& Params) override;
    void Resize() override;
    void SetTargetDPI(Integer AValue) override;

private:
    void LoadImages();

    TNUXImageList* FImages;
    TYOXFilterControlGroupRow* FRoot = nullptr;
    Integer FLockCount = 0;
    Integer FContentHeight = 0;
    Integer FTargetDPI = 96;
    Cardinal FLastRowID = 0;
    std::set<Cardinal> FPendingRemovals;
};

// Value-editor kind of a field and an operation.
struct TYOXFilterControlEditorKind {
    TNUXEditInputMask InputMask = eimText;
    bool ValueList = false;
    bool FreeEntry = true;
    bool TwoEditors = false;

    static TYOXFilterControlEditorKind Of(TYOXField* AField, TYOXFieldFilterOperation AOperation);
};

class TYOXFilterControl : public TYOXCustomFilterControl {
    DECLARE_CLASS(TYOXFilterControl, TYOXCustomFilterControl)
public:
    TYOXFilterControl(TComponent* AOwner, TYOXDataProvider* ADataProvider);

    // Then the operation names from keys "Op0".."Op9".
    void Localize(const UnicodeString& ASection) override;
    // Rebuilds the rows from the group (its operation and children).
    void Load(TYOXFieldFilterGroup* AFilter);
    // Replaces the group's children by the assigned rows.
    void Save(TYOXFieldFilterGroup* AFilter);

    void DoOperationChanged(TYOXFilterControlDataRow* ARow) override;
    // The fields without dfaInternal, by caption in logical order.
    void PopulateFields(TNUXComboBox* ABox) override;
    void PopulateGroupOperations(TNUXComboBox* ABox) override;
    void PopulateOperations(TYOXFilterControlDataRow* ARow, TNUXComboBox* ABox) override;
    void PopulateValues(TYOXFilterControlDataRow* ARow, TNUXComboBox* ABox) override;

    TYOXDataProvider* DataProvider() const { return FDataProvider; }
    const UnicodeString& OperationName(TYOXFieldFilterOperation AOperation) const
    {
        return FOperationNames[size_t(AOperation)];
    }

private:
    void LoadGroup(TYOXFilterControlGroupRow* ARow, TYOXFieldFilterGroup* AFilter);
    void SaveGroup(TYOXFilterControlGroupRow* ARow, TYOXFieldFilterGroup* AFilter);
    void ValuesNeeded(TObject* ASender);

    TYOXDataProvider* FDataProvider;
    UnicodeString FOperationNames[10];
};
