#pragma once
// The options dialog's parts: the page tree (one node per frame that has a
// window), the container that holds the page windows, and the dialog base
// that steers the keyboard between the tree and the pages.
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.Sorter.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "SkinEditor/Options/ORVOOptionsDialogClasses.h"

class TORVOCustomOptionsDialogFrames;
class TORVOOptionsDialogFrameContainer;

// The ID of the page that was focused last; -1 before any. It survives the
// dialog, which reopens on that page.
extern Integer OptionsDialogLastFocusedID;

class TORVOOptionsMenuItem : public TNUXTreeListNode {
    DECLARE_CLASS(TORVOOptionsMenuItem, TNUXTreeListNode)
public:
    using TNUXTreeListNode::TNUXTreeListNode;

    // The frame's name, "none" when it has none.
    UnicodeString GetValue(Integer Index) override;
    Integer GetValuesCount() override { return 1; }

    IORVOOptionsDialogFrame* Frame() const { return FFrame.Get(); }
    void SetFrame(IORVOOptionsDialogFrame* AValue) { FFrame = AValue; }
    Integer ID() const { return FID; }
    void SetID(Integer AValue) { FID = AValue; }
    bool IsBuiltIn() const;
    HWND WindowHandle() const { return FWindowHandle; }
    void SetWindowHandle(HWND AValue) { FWindowHandle = AValue; }
    // The place among its siblings when it was added.
    Integer Order() const { return FOrder; }
    void SetOrder(Integer AValue) { FOrder = AValue; }

private:
    TComPtr<IORVOOptionsDialogFrame> FFrame;
    Integer FID = 0;
    HWND FWindowHandle = 0;
    Integer FOrder = 0;
};

// Top-level pages keep their order; children go by caption in natural order
// ignoring case, ties by their order.
class TORVOOptionsMenuSubClassSorter : public TNUXTreeListSubClassSorter {
    DECLARE_CLASS(TORVOOptionsMenuSubClassSorter, TNUXTreeListSubClassSorter)
public:
    using TNUXTreeListSubClassSorter::TNUXTreeListSubClassSorter;
    bool IsSortingRequired() override { return true; }
    Integer Compare(TNUXTreeListNode* ALeft, TNUXTreeListNode* ARight) override;
};

class TORVOOptionsMenuSubClass : public TNUXTreeListSubClass {
    DECLARE_CLASS(TORVOOptionsMenuSubClass, TNUXTreeListSubClass)
public:
    using TNUXTreeListSubClass::TNUXTreeListSubClass;

protected:
    TNUXTreeListSubClassSorter* CreateSorter() override;
    // Shows the focused node's page and hides every other.
    void DoFocusedNodeChanged() override;
    void DoGetNodeClass(TNUXTreeListNodeClass& AClass) override;
    void DoGetNodeCellStyle(TNUXTreeListNode* ANode, TNUXTreeListColumn* AColumn, TFontStyles& AFontStyles,
                            TAlignment& ATextAlignment) override;
    // A leaf gets a square left of its caption: grey at the top level,
    // orange below.
    bool DoCustomDrawNodeCellValue(TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode,
                                   const UnicodeString& ADisplayValue, Integer AValueIndex,
                                   TAlignment AValueAlignment) override;
};

class TORVOOptionsMenu : public TNUXCustomTreeList, public virtual INUXLocalizationListener {
    DECLARE_CLASS(TORVOOptionsMenu, TNUXCustomTreeList)
public:
    explicit TORVOOptionsMenu(TComponent* AOwner);
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Finalizes a previous binding, then reloads.
    void Initialize(TORVOCustomOptionsDialogFrames* AFrames, TORVOOptionsDialogFrameContainer* AContainer);
    // Every page window goes.
    void Finalize();
    void Reload();
    TORVOOptionsMenuItem* FindByID(Integer AID) const;
    TORVOOptionsMenuItem* FindByFrame(IORVOOptionsDialogFrame* AFrame) const;
    // One more than the largest ID in the tree.
    Integer GetIDForNewFrame() const;
    TORVOOptionsMenuItem* FocusedItem() const { return dynamic_cast<TORVOOptionsMenuItem*>(FocusedNode()); }
    // The page of the ID becomes the focused node; false when there is none.
    bool SelectByID(Integer AID);

    void LangChanged() override;

    TORVOOptionsDialogFrameContainer* FrameContainer() const { return FFrameContainer; }
    TORVOCustomOptionsDialogFrames* Frames() const { return FFrames; }

protected:
    TNUXCompoundControlSubClass* CreateSubClass() override;
    void SetFocusOnClick() override;

private:
    TORVOOptionsDialogFrameContainer* FFrameContainer = nullptr;
    TORVOCustomOptionsDialogFrames* FFrames = nullptr;
    bool FListening = false;
};

// Every child window fills it.
class TORVOOptionsDialogFrameContainer : public TNUXPanel {
    DECLARE_CLASS(TORVOOptionsDialogFrameContainer, TNUXPanel)
public:
    using TNUXPanel::TNUXPanel;

protected:
    void AlignControls(TControl* AControl, TRect& Rect) override;
};

// Tab and the arrows between the tree and the pages; a page whose frame
// steers the keyboard itself (IORVOOptionsFrameKeyboardHelper) gets its keys
// while the focus is inside the container.
class TORVOOptionsCustomForm : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOOptionsCustomForm, TNUXLocalizableForm)
public:
    using TNUXLocalizableForm::TNUXLocalizableForm;

    virtual TORVOOptionsMenuItem* GetActiveFrameItem() = 0;
    virtual TORVOOptionsDialogFrameContainer* GetFrameContainer() = 0;

protected:
    void CMDialogKey(TMessage& Message) override;
    void CMDialogChar(TMessage& Message) override;

private:
    bool FocusInContainer();
    // The next control of the dialog that takes the focus, the container
    // and what lies on it counted as one stop; nil when none.
    TWinControl* NextControlPastContainer(bool AForward);
    // The active page's helper, when it has one.
    TComPtr<IORVOOptionsFrameKeyboardHelper> ActiveHelper();
};
