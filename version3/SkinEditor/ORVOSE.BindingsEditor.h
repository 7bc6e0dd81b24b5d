#pragma once
// The bindings editor: one control's bindings as a diagram on the visual
// binding surface, the control's pins on the left, the providers' services
// on the right and the links between them. The diagram is loaded from the
// collection and replaces its content only on OK; providers come from the
// "Add Provider" dialog, a link's expression and template from the link
// editor. The inspector opens it for a "Bindings" row.
#include <vector>

#include "platform/classes/Units.h"
#include "platform/rtl/Set.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/SkinEditor/ORVOSE.ObjectInspector.h"
#include "version3/SkinEditor/ORVOSE.VisualBindingSurface.h"

class TAction;
class TActionList;
class TMenuItem;

namespace v3 {

class TNUXButton;
class TNUXPopup;
class TPYXBindings;

// What a provider's named service supports, in the order of its hint lines.
DECLARE_ENUM(TORVOSEBindingService, bsAction, bsActionSlider, bsActionScroll, bsAccessibility, bsDataInteger,
             bsDataBoolean, bsDataText, bsDataTextEx, bsDataImage, bsHint, bsContextMenu)
using TORVOSEBindingServices = TSet<TORVOSEBindingService>;

// The pin kind of an action pin in a pin list.
inline constexpr Integer ORVOSEActionPinType = 1;

// An action of a dialog's list, owned by the dialog.
TAction* AddDialogAction(TActionList* AList, const UnicodeString& AName, const UnicodeString& ACaption,
                         TShortCut AShortCut, const TNotifyEvent& AExecute);

class TORVOSEBindingPropertyEditorHelper {
public:
    TORVOSEBindingPropertyEditorHelper() = delete;

    // None for a component that is no binding provider.
    static TORVOSEBindingServices EnumServices(TComponent* AComponent, const UnicodeString& AService);
    // "Services: ", then a line for each kind it supports.
    static UnicodeString EnumServicesForHint(TComponent* AComponent, const UnicodeString& AService);
    static UnicodeString ServiceHintText(TORVOSEBindingService AService);
    // The pins of the component's own bindings, sorted, each with its pin
    // kind as object; none without a "Bindings" property.
    static void GetTargetPins(TComponent* AComponent, TNUXStringList* APins);
    // 0 when the link's target pin is not found.
    static Integer GetTargetPinType(TORVOSEVisualBindingLink* ALink);
    // A slider's small step or a scroll service's line size.
    static bool ActionSliderGetScrollDelta(TORVOSEVisualBindingLink* ALink, Double& AValue);
};

class TORVOSEBindingPropertyEditor : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSEBindingPropertyEditor, TNUXLocalizableForm)
public:
    static constexpr const char16_t* SCorruptedLinkNote = u"Note: one of links is corrupted and will be removed";

    explicit TORVOSEBindingPropertyEditor(TComponent* AOwner);

    // The collection's update is held while the dialog runs and ended
    // whatever happens; its content is replaced on OK only.
    static bool Execute(TPYXBindings* ABindings);

    // The diagram of the collection; corrupted links are noted, reported
    // in one error dialog and left out. Links the diagram cannot draw (a
    // source that is no binding provider, a pin it does not offer) are kept
    // aside as they are.
    void Load(TPYXBindings* ABindings);
    // The collection becomes the links kept aside, then the diagram's links
    // in the surface's order.
    void Apply();
    // A box for a binding provider that has none yet.
    void AddSource(TComponent* AComponent);
    // Through the link editor; true on OK.
    bool EditLink(TORVOSEVisualBindingLink* ALink);
    // The hint over a link or a source row, else AHint as it is.
    void GetHint(TORVOSEVisualBindingHitTest* AHitTest, UnicodeString& AHint);
    void UpdateActions();
    // miEdit while it is visible, else miAdd.
    TMenuItem* DefaultItem() const;

    const TNUXStringList& Notes() const { return FNotes; }
    TPYXBindings* Bindings() const { return FBindings; }

    TORVOSEVisualBindingSurface* vbDisplay;
    TNUXButton* btnAdd;
    TNUXButton* btnClear;
    TNUXButton* btnDelete;
    TNUXButton* btnOk;
    TNUXButton* btnCancel;
    TActionList* alActions;
    TAction* acAdd;
    TAction* acEdit;
    TAction* acDelete;
    TAction* acApply;
    TNUXPopup* pmContext;
    TMenuItem* miEdit;
    TMenuItem* miAdd;
    TMenuItem* miDelete;

private:
    void AddExecute(TObject*);
    void EditExecute(TObject*);
    void DeleteExecute(TObject*);
    void ApplyExecute(TObject*);
    void SelectionChanged(TObject*) { UpdateActions(); }
    void ContextPopup(TObject*) { UpdateActions(); }
    void SurfaceDblClick(TObject*);
    void SurfaceHint(TObject*, TORVOSEVisualBindingHitTest* AHitTest, UnicodeString& AHint) { GetHint(AHitTest, AHint); }
    void SurfaceDirection(TObject*, TORVOSEVisualBindingLink* ALink, TORVOSEVisualBindingLinkDirections& ADirections);

    struct THiddenLink {
        TComponent* Source;
        UnicodeString SourcePin, TargetPin, Expression, TextFormat;
    };

    TPYXBindings* FBindings = nullptr;
    std::vector<THiddenLink> FHiddenLinks;
    TNUXStringList FNotes;
};

// "(TPYXBindings)", grey while the collection is empty; its dialog is the
// bindings editor.
class TORVOSEBindingPropertyInfo : public TORVOSEDialogPropertyInfo {
    DECLARE_CLASS(TORVOSEBindingPropertyInfo, TORVOSEDialogPropertyInfo)
public:
    using TORVOSEDialogPropertyInfo::TORVOSEDialogPropertyInfo;
    // A class-type property holding a TPYXBindings.
    static bool IsSupported(const TPropInfo* APropInfo, TObject* AInstance);
    UnicodeString GetValue() override { return u"(TPYXBindings)"; }
    void SetValue(const UnicodeString&) override {}
    bool DrawValue(TCanvas* ACanvas, const TRect& R) override;
    bool Execute() override;

    TPYXBindings* Bindings() const;
};

// Registers the binding info: after ORVOSEPropertyEditorsUnit, before the
// font editor's unit.
extern const TUnit ORVOSEBindingsEditorUnit;

} // namespace v3
