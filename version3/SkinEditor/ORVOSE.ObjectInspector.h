#pragma once
// The object inspector: the published properties of the selected skin object
// (and of nested helper objects no editor takes as a whole) as grouped,
// sorted rows of name and value. Which editor a row gets is decided by the
// registry of property-info classes; a class registered later wins.
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/TypeInfo.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Graphics.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Editors.DropDown.h"
#include "version3/Controls/NUX.ListView.h"
#include "version3/NUX/NUX.Classes.h"

namespace v3 {

class TORVOSEObjectInspector;

// One published property of one object. Instance is the object that owns
// the property (the nested object for nested rows); Prefix is "" at the top
// level, else the holding property's name and ".".
class TORVOSEPropertyInfo : public TNUXUnknownObject {
    DECLARE_CLASS(TORVOSEPropertyInfo, TNUXUnknownObject)
public:
    TORVOSEPropertyInfo(const TPropInfo* APropInfo, TObject* AInstance, const UnicodeString& APrefix);

    // Through TRTTIHelper; empty for a type it cannot render.
    virtual UnicodeString GetValue();
    virtual void SetValue(const UnicodeString& AValue);
    // The in-place editor of the value cell; nil when the cell is not
    // edited in place.
    virtual TWinControl* CreateEditor(const TNUXInplaceInfo& AParams);
    // True when it painted the value cell itself.
    virtual bool DrawValue(TCanvas* ACanvas, const TRect& R);

    UnicodeString GetFullName() const { return FPrefix + UnicodeString(FPropInfo->Name); }
    const TPropInfo* PropInfo() const { return FPropInfo; }
    TObject* Instance() const { return FInstance; }
    const UnicodeString& Prefix() const { return FPrefix; }

private:
    const TPropInfo* FPropInfo;
    TObject* FInstance;
    UnicodeString FPrefix;
};

// A registered info class: the class-level test and the virtual
// constructor. Every info class has
//     static bool IsSupported(const TPropInfo* APropInfo, TObject* AInstance);
struct TORVOSEPropertyInfoClass {
    TClass Class = nullptr;
    bool (*IsSupported)(const TPropInfo*, TObject*) = nullptr;
    TORVOSEPropertyInfo* (*Create)(const TPropInfo*, TObject*, const UnicodeString&) = nullptr;

    template <class T>
    static TORVOSEPropertyInfoClass Of()
    {
        return {T::StaticClass(), &T::IsSupported,
                [](const TPropInfo* AProp, TObject* AInstance, const UnicodeString& APrefix) -> TORVOSEPropertyInfo* {
                    return New<T>(AProp, AInstance, APrefix);
                }};
    }
    explicit operator bool() const { return Class != nullptr; }
};

// Borderless edit; Enter applies, Escape and leaving close.
class TORVOSEStringPropertyInfo : public TORVOSEPropertyInfo {
    DECLARE_CLASS(TORVOSEStringPropertyInfo, TORVOSEPropertyInfo)
public:
    using TORVOSEPropertyInfo::TORVOSEPropertyInfo;
    static bool IsSupported(const TPropInfo* APropInfo, TObject* AInstance);
    TWinControl* CreateEditor(const TNUXInplaceInfo& AParams) override;

protected:
    virtual bool DigitsOnly() const { return false; }
};

class TORVOSEIntegerPropertyInfo : public TORVOSEStringPropertyInfo {
    DECLARE_CLASS(TORVOSEIntegerPropertyInfo, TORVOSEStringPropertyInfo)
public:
    using TORVOSEStringPropertyInfo::TORVOSEStringPropertyInfo;
    static bool IsSupported(const TPropInfo* APropInfo, TObject* AInstance);

protected:
    bool DigitsOnly() const override { return true; }
};

// A borderless list-mode combo; choosing an entry applies at once.
class TORVOSEComboPropertyInfo : public TORVOSEPropertyInfo {
    DECLARE_CLASS(TORVOSEComboPropertyInfo, TORVOSEPropertyInfo)
public:
    using TORVOSEPropertyInfo::TORVOSEPropertyInfo;
    TWinControl* CreateEditor(const TNUXInplaceInfo& AParams) override;
    virtual void PopulateItems(TNUXComboBox* AEditor) = 0;
};

// The enumeration's names from the lowest to the highest ordinal.
class TORVOSEEnumPropertyInfo : public TORVOSEComboPropertyInfo {
    DECLARE_CLASS(TORVOSEEnumPropertyInfo, TORVOSEComboPropertyInfo)
public:
    using TORVOSEComboPropertyInfo::TORVOSEComboPropertyInfo;
    static bool IsSupported(const TPropInfo* APropInfo, TObject* AInstance);
    void PopulateItems(TNUXComboBox* AEditor) override;
};

// A check combo of the element type's names; elements above 31 are never
// checked.
class TORVOSESetPropertyInfo : public TORVOSEPropertyInfo {
    DECLARE_CLASS(TORVOSESetPropertyInfo, TORVOSEPropertyInfo)
public:
    using TORVOSEPropertyInfo::TORVOSEPropertyInfo;
    static bool IsSupported(const TPropInfo* APropInfo, TObject* AInstance);
    // Its value is the checked names joined by ",", the set's text form.
    TWinControl* CreateEditor(const TNUXInplaceInfo& AParams) override;
    virtual void PopulateItems(TNUXCheckComboBox* AEditor);
};

// A reference to one of the candidate components, by name; "" is none.
class TORVOSEComponentPropertyInfo : public TORVOSEComboPropertyInfo {
    DECLARE_CLASS(TORVOSEComponentPropertyInfo, TORVOSEComboPropertyInfo)
public:
    using TORVOSEComboPropertyInfo::TORVOSEComboPropertyInfo;
    UnicodeString GetValue() override;
    // A name that is no candidate changes nothing.
    void SetValue(const UnicodeString& AValue) override;
    // An empty entry, then the candidates sorted.
    void PopulateItems(TNUXComboBox* AEditor) override;
    // Candidate names, each with its component as the list object.
    virtual void EnumComponents(TStrings* AList) = 0;
};

// A value edited in a dialog behind the row's "…" button.
struct IORVOSEPropertyExternalEditor : virtual IUnknown {
    DECLARE_INTERFACE(IORVOSEPropertyExternalEditor, IUnknown, "{9A94BC1D-ED91-4D19-A11F-337DF49D5B52}")
    // True when the value was changed.
    virtual bool Execute() = 0;
};

class TORVOSEDialogPropertyInfo : public TORVOSEPropertyInfo, public virtual IORVOSEPropertyExternalEditor {
    DECLARE_CLASS(TORVOSEDialogPropertyInfo, TORVOSEPropertyInfo)
public:
    using TORVOSEPropertyInfo::TORVOSEPropertyInfo;
    // Runs the dialog on the current value; writes back and answers true
    // only when it closed with OK.
    bool Execute() override = 0;
};

// The registry: info classes in registration order.
class TORVOSEPropertyInfoManager {
public:
    void Register(const TORVOSEPropertyInfoClass& AClass);
    // The last registered class that supports the property, else none.
    TORVOSEPropertyInfoClass FindClass(const TPropInfo* APropInfo, TObject* AInstance) const;
    const std::vector<TORVOSEPropertyInfoClass>& Classes() const { return FClasses; }

private:
    std::vector<TORVOSEPropertyInfoClass> FClasses;
};

// The one registry, made on first use; freed when ORVOSEObjectInspectorUnit stops.
TORVOSEPropertyInfoManager* PropertyInfoRegistry();

// Registers the string, integer, enumeration and set infos.
extern const TUnit ORVOSEObjectInspectorUnit;

// One row; it owns its info. Column 0 is the caption, column 1 the value.
class TORVOSEObjectInspectorItem : public TNUXListViewItem {
    DECLARE_CLASS(TORVOSEObjectInspectorItem, TNUXListViewItem)
public:
    explicit TORVOSEObjectInspectorItem(TNUXCustomListView* AListView) : TNUXListViewItem(AListView) {}
    ~TORVOSEObjectInspectorItem() override;

    Integer GetSubItemCount() override { return 2; }
    void GetText(Integer AIndex, UnicodeString& AText) override;
    // Column 1: the info's SetValue, then Changed.
    void SetText(Integer AIndex, const UnicodeString& AText) override;

    // The dialog when the info has one; reports a change it made.
    void Edit();
    // OnPropertyChanged, then a repaint.
    void Changed();

    TORVOSEPropertyInfo* Info() const { return FInfo; }
    void SetInfo(TORVOSEPropertyInfo* AInfo) { FInfo = AInfo; }
    TORVOSEObjectInspector* Inspector() const;
    // The full name up to the first dot, "" without one.
    UnicodeString GroupName() const;
    // The full name after the first dot, or all of it.
    UnicodeString Caption() const;

private:
    TORVOSEPropertyInfo* FInfo = nullptr;
};

// The table with the dialog button of the focused row.
class TORVOSEObjectInspectorViewInfo : public TNUXListViewTableViewInfo {
    DECLARE_CLASS(TORVOSEObjectInspectorViewInfo, TNUXListViewTableViewInfo)
public:
    // The hit code over the dialog button.
    static constexpr Integer ButtonHitCode = 10;

    explicit TORVOSEObjectInspectorViewInfo(TNUXCustomListView* AListView);
    ~TORVOSEObjectInspectorViewInfo() override;

    void Calculate(TRect& R, Byte AFlags) override;
    void HitTest(TNUXListViewHitInfo& AInfo) override;
    TCursor GetCursor(Integer X, Integer Y) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DblClickAt(Integer X, Integer Y, const TNUXListViewHitInfo& AInfo) override;
    void MouseUpAt(TMouseButton Button, TShiftState Shift, const TNUXListViewHitInfo& AInfo) override;

    // The focused row's value cell deflated by 2 and squared at its right,
    // when that row has a dialog; else empty.
    void PlaceButton();
    TNUXButtonSubControl* Button() const { return FButton; }

private:
    void ButtonClick(TObject*);

    TNUXUnknownObject* FButtonOwner;
    TNUXButtonSubControl* FButton;
};

using TORVOSEObjectInspectorPropertyAddEvent =
    TEvent<void(TObject* Sender, TObject* AObject, const TPropInfo* APropInfo, bool& AAllow)>;
using TORVOSEObjectInspectorPropertyChangedEvent =
    TEvent<void(TObject* Sender, TObject* AObject, const TPropInfo* APropInfo, TORVOSEPropertyInfo* AProperty)>;

class TORVOSEObjectInspector : public TNUXCustomListView {
    DECLARE_CLASS(TORVOSEObjectInspector, TNUXCustomListView)
public:
    static constexpr Integer RowHeight = 22;

    explicit TORVOSEObjectInspector(TComponent* AOwner);
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Any component or nil; rebuilds when it differs.
    void SetInspectedObject(TComponent* AObject);
    TComponent* InspectedObject() const { return FInspectedObject; }
    // The first row captioned so, ignoring case; nil when none.
    TORVOSEObjectInspectorItem* FindItem(const UnicodeString& AText) const;
    // FindItem, then its dialog.
    void ExecuteEditor(const UnicodeString& AText);
    // Clears and fills the rows again.
    void Rebuild();
    TORVOSEObjectInspectorItem* Row(Integer AIndex) const
    {
        return static_cast<TORVOSEObjectInspectorItem*>(Items()->GetItem(AIndex));
    }
    bool GroupsVisible() const { return FGroupsVisible; }
    TORVOSEObjectInspectorViewInfo* ViewInfo() const { return static_cast<TORVOSEObjectInspectorViewInfo*>(Table()); }

    TNotifyEvent OnPopulated;
    TORVOSEObjectInspectorPropertyAddEvent OnPropertyAdd;
    TORVOSEObjectInspectorPropertyChangedEvent OnPropertyChanged;

protected:
    TNUXListViewTableViewInfo* CreateTableViewInfo() override;
    TNUXListViewPainterClass GetPainterClass() override;
    void DoGetClass(TNUXListViewItemClass& AItemClass) override;
    bool IsGroupingEnabled() override { return FGroupsVisible; }
    void GetItemGroupName(TNUXListViewItem* AItem, UnicodeString& AName) override;
    // Column 1 of the focused row only, made by the row's info.
    bool CreateEditor(const TNUXInplaceInfo& AParams, TWinControl*& AEditor) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // Rows for the object's properties, and those of its nested
    // non-component objects under their holding property's name.
    void Populate(TObject* AObject, const UnicodeString& APrefix);

    TComponent* FInspectedObject = nullptr;
    bool FGroupsVisible = true;
};

} // namespace v3
