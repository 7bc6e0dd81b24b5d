#pragma once
// The design desktop's frames (one borderless form per player window, placed
// on the desktop scroll box), the base of the editor's dialogs, and the
// designer's process-wide objects.
#include <vector>

#include "version2/SkinEditor/ORVO2SkinStatusController.h"
#include "version2/SkinEditor/ORVOSEProperties.h"
#include "version2/Toolkit/DrelvoBaseCtrls.h"

namespace v2 {

class TORVOVirtualTreeView;
class TORVOVirtualTreeViewNode;
class TORVOSECustomDesktopFrame;
class TORVOSEComponentInfo;

// Frees the property-editor registry, the component infos and the demo
// status controller at program end.
extern const TUnit ORVOSEDesignerUnit;

// The frames in creation order; a frame leaves when it is freed.
const std::vector<TORVOSECustomDesktopFrame*>& DesktopFrames();
// Owned; the object menu offers one item per info.
TORVOObjectList* ComponentInfos();
// The skin modes the main window sets and the frames and dialogs follow.
struct TORVOSEModes {
    bool AllInOneMode = false;
    bool DisableResizing = false;
};
TORVOSEModes& DesignerModes();
// Shows a demo track on every status element of the designer.
TORVO2SkinStatusController* DemoStatusController();

class TORVOSECustomDesktopFrame : public TMyForm {
    DECLARE_CLASS(TORVOSECustomDesktopFrame, TMyForm)
public:
    TORVOSECustomDesktopFrame(TComponent* AOwner, TWinControl* ADesktop);
    ~TORVOSECustomDesktopFrame() override;
    void AfterConstruction() override;

    virtual bool AllowsParentChange() { return true; }
    // Parents from [Parents], then the passes -1, 1 and 2.
    virtual void LoadFromPackage(IORVOSkinPackageInfo* ASettings);
    // The frame's own subtree.
    virtual void FillTree(TORVOVirtualTreeView* ATree);
    virtual void Realign() {}
    virtual void ModeChanged() {}

    // Always at (10, 10).
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Dispatch(TMessage& Message) override;

private:
    TWinControl* FDesktop;
};

// The control's node and, unless its tree item says it is not shown, its
// windowed children's in control order.
void AddTreeNodes(TORVOVirtualTreeView* ATree, TORVOVirtualTreeViewNode* AParent, TControl* AControl);

// The editor's dialogs translate themselves once shown; Esc cancels.
class TORVOSEDialogForm : public TMyForm {
    DECLARE_CLASS(TORVOSEDialogForm, TMyForm)
public:
    using TMyForm::TMyForm;
    void AfterConstruction() override;
    // A plain Return while the dialog is modal presses its default button,
    // unless the focused control keeps Return (a memo's new line).
    bool IsShortCut(TMessage& Message) override;
    // The first shown, enabled button that ends the dialog with Ok.
    TControl* DefaultButton() const;

protected:
    void Dispatch(TMessage& Message) override;
};

// Every component the form owns, from the form's section of the language.
void TranslateForm(TCustomForm* AForm);
void NotifyModeChanged();
// A windowed control inside a layout box is placed by the box.
bool CanMove(TControl* AControl);
bool CanResize(IORVOSESkinObject* AObject);
// The hint, else the component name.
UnicodeString DisplayName(TControl* AControl);

} // namespace v2
