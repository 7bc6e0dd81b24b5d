#pragma once
// Where a skin control sits: the place dialog edits its anchors, offsets,
// size and z-order inside its layout container with a scaled preview; the
// parent dialog moves a control into another container, or a layout item
// under another item.
#include "platform/classes/Units.h"
#include "platform/vcl/ExtCtrls.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Editors.Spin.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/Controls/NUX.TreeView.h"
#include "version3/SkinEditor/ORVOSE.ObjectInspector.h"
#include "version3/SkinEditor/ORVOSE.PropertyEditors.h"
#include "version3/SkinEngine/PYX.Scene.Surface.h"

namespace v3 {

class TPYXControl;
class TPYXLayoutCustomItem;

class TORVOSEPlaceInfoPropertyEditor : public TORVOSEPropertyDialog {
    DECLARE_CLASS(TORVOSEPlaceInfoPropertyEditor, TORVOSEPropertyDialog)
public:
    explicit TORVOSEPlaceInfoPropertyEditor(TComponent* AOwner);
    ~TORVOSEPlaceInfoPropertyEditor() override;
    static bool Execute(TPYXControl* AControl);

    // An offset whose side is not anchored is the control's real distance
    // from that side of the container.
    void Load(TPYXControl* AControl);
    // Z-order, anchors, offsets, size: in that order.
    void Save(TPYXControl* AControl);
    void UpdateStates();
    // The control's rectangle scaled into the paint box; a container side
    // of 0 leaves only the frame.
    void PaintPreview(TCanvas* ACanvas, const TRect& R);
    // The rectangle the preview shows, in paint-box pixels; false when the
    // container has no area to scale from.
    bool PreviewRect(const TRect& ABox, TRect& ARect);

    TPaintBox* pbPreview;
    // Each generation's own form of its place editor, over its own control set.
    TNUXCheckBox* cbAnchorLeft;
    TNUXCheckBox* cbAnchorTop;
    TNUXCheckBox* cbAnchorRight;
    TNUXCheckBox* cbAnchorBottom;
    TNUXSpinEdit* seAnchorLeft;
    TNUXSpinEdit* seAnchorTop;
    TNUXSpinEdit* seAnchorRight;
    TNUXSpinEdit* seAnchorBottom;
    TNUXSpinEdit* seWidth;
    TNUXSpinEdit* seHeight;
    TNUXSpinEdit* seZOrder;
    TNUXLabel* W1;
    TNUXButton* btnOk;
    TNUXButton* btnCancel;
    TNUXButton* btnReset;

    bool WidthCanChange() const { return FWidthCanChange; }
    bool HeightCanChange() const { return FHeightCanChange; }

private:
    void AnchorClick(TObject* Sender);
    void ValueChanged(TObject*);
    void ResetClick(TObject*);
    void PreviewPaint(TObject*);

    TRect FContainerRect{};
    TSize FNaturalSize{};
    bool FWidthCanChange = true;
    bool FHeightCanChange = true;
    TPYXPlaceInfo* FPreviewPlaceInfo;
    bool FLoading = false;
};

// A control's place inside its container; a control without one has none.
class TORVOSEPlaceInfoPropertyInfo : public TORVOSEDialogPropertyInfo {
    DECLARE_CLASS(TORVOSEPlaceInfoPropertyInfo, TORVOSEDialogPropertyInfo)
public:
    using TORVOSEDialogPropertyInfo::TORVOSEDialogPropertyInfo;
    static bool IsSupported(const TPropInfo* APropInfo, TObject* AInstance);
    UnicodeString GetValue() override { return u"(TPYXPlaceInfo)"; }
    bool Execute() override;
};

// What the parent dialog asks of the moved object.
struct IORVOSEParentPropertyCustomAdapter : virtual IUnknown {
    DECLARE_INTERFACE(IORVOSEParentPropertyCustomAdapter, IUnknown, "{BC48FDE7-83ED-412E-A573-7A72F633A6D7}")
    virtual bool AcceptsAsParent(TPYXLayoutCustomItem* AItem) = 0;
    virtual TPYXLayoutCustomItem* CurrentParent() = 0;
    virtual void SetParent(TPYXLayoutCustomItem* AItem) = 0;
};

class TORVOSEParentPropertyCustomAdapter : public TNUXInterfacedObject,
                                           public virtual IORVOSEParentPropertyCustomAdapter {
    DECLARE_CLASS(TORVOSEParentPropertyCustomAdapter, TNUXInterfacedObject)
};

// Any layout container takes a skin control.
class TORVOSEParentPropertyControlAdapter : public TORVOSEParentPropertyCustomAdapter {
    DECLARE_CLASS(TORVOSEParentPropertyControlAdapter, TORVOSEParentPropertyCustomAdapter)
public:
    explicit TORVOSEParentPropertyControlAdapter(TPYXControl* AControl) : FControl(AControl) {}
    bool AcceptsAsParent(TPYXLayoutCustomItem* AItem) override;
    TPYXLayoutCustomItem* CurrentParent() override;
    void SetParent(TPYXLayoutCustomItem* AItem) override;

private:
    TPYXControl* FControl;
};

// The item's parent, or an item that is neither the item nor one of its
// descendants.
class TORVOSEParentPropertyLayoutItemAdapter : public TORVOSEParentPropertyCustomAdapter {
    DECLARE_CLASS(TORVOSEParentPropertyLayoutItemAdapter, TORVOSEParentPropertyCustomAdapter)
public:
    explicit TORVOSEParentPropertyLayoutItemAdapter(TPYXLayoutCustomItem* AItem) : FItem(AItem) {}
    bool AcceptsAsParent(TPYXLayoutCustomItem* AItem) override;
    TPYXLayoutCustomItem* CurrentParent() override;
    void SetParent(TPYXLayoutCustomItem* AItem) override;

private:
    TPYXLayoutCustomItem* FItem;
};

class TORVOSEParentPropertyEditor : public TORVOSEPropertyDialog {
    DECLARE_CLASS(TORVOSEParentPropertyEditor, TORVOSEPropertyDialog)
public:
    explicit TORVOSEParentPropertyEditor(TComponent* AOwner);
    // A node per form of the engine, below it the accepted items of its
    // layout; a refused item's children go under the nearest accepted one.
    void Fill(IORVOSEParentPropertyCustomAdapter* AAdapter);
    // OK only on a node that holds an item.
    void UpdateStates();

    TNUXTreeView* tvParents;
    TNUXButton* btnOk;
    TNUXButton* btnCancel;

private:
    void NodeSelected(TObject*, TNUXTreeViewNode*) { UpdateStates(); }
    void NodeDblClick(TObject*, TNUXTreeViewNode* ANode, bool& AHandled);
};

// False at once for anything but a skin control or a layout item; true when
// a new parent was applied.
bool ChangeParentDialogExecute(HWND AOwner, TObject* AObject);

// Registers the place info editor.
extern const TUnit ORVOSEPlaceEditorsUnit;

} // namespace v3
