#pragma once
// The skin's music-library controls: the data views hosted as skin
// controls. The base gives the view the skin's styles and localization, a
// binding provider of its own (so the control offers pins) and the skin's
// drag-and-drop routing; "MLGroupingTree" shows the library's grouping tree
// with the pin "QuickSearch".
#include "MusicLibrary/ORVO.ML.GroupingTree.h"
#include "SkinEngine/Controls/PYX.Controls.CompoundControl.h"
#include "SkinEngine/Providers/PYX.Binding.h"

class TNUXStringList;

// Registers TPYXMusicLibraryGroupingTree and TPYXMusicLibraryTable for skin
// documents.
extern const TUnit PYXControlsMusicLibraryUnit;

class TPYXMusicLibraryCustomControl : public TPYXCustomCompoundControl,
                                      public virtual IPYXDropTarget,
                                      public virtual IPYXHandlersFocus {
    DECLARE_CLASS(TPYXMusicLibraryCustomControl, TPYXCustomCompoundControl)
public:
    explicit TPYXMusicLibraryCustomControl(TComponent* AOwner);
    ~TPYXMusicLibraryCustomControl() override;
    // The sub-class takes the skin theme's styles.
    void AfterConstruction() override;
    // IPYXBindingProvider is answered by the control's own provider.
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;

    void LocalizationChanged() override;
    void SchemaNotify(Integer AStage) override;
    // The view's state comes back from the controller's bookmarks.
    void SkinLoaded() override;
    // Typing goes to the incremental search.
    void WantSpecialKey(Word AKey, TShiftState AShift, bool& AWant) override;
    void FocusChanged() override { TPYXCustomCompoundControl::FocusChanged(); }

    // IPYXDropTarget: the tree list's own drop target follows the drag when
    // it has one; without one the view's drop-over check answers.
    void DragDrop(TNUXDropTarget* ASource, const TPoint& P) override;
    void DragEnter(TNUXDropTarget* ASource) override;
    void DragLeave(TNUXDropTarget* ASource) override;
    void DragOver(TNUXDropTarget* ASource, TShiftState AShift, bool& AAccept, TNUXDropAction& AAction,
                  const TPoint& P) override;

    TNUXBorders Borders() const;
    void SetBorders(TNUXBorders AValue);
    TNUXTreeListGridLines GridLines() const;
    void SetGridLines(TNUXTreeListGridLines AValue);
    TNUXStyleEditor* Style() const { return SubClass()->Style(); }
    void SetStyle(TNUXStyleEditor* AValue) { SubClass()->SetStyle(AValue); }
    TNUXStyleTreeList* StyleContent() const { return SubClass()->StyleTreeList(); }
    void SetStyleContent(TNUXStyleTreeList* AValue) { SubClass()->SetStyleTreeList(AValue); }
    TNUXStyleScrollBox* StyleScrollBox() const { return SubClass()->StyleScrollBox(); }
    void SetStyleScrollBox(TNUXStyleScrollBox* AValue) { SubClass()->SetStyleScrollBox(AValue); }
    TYOXDataController* DataController() const { return SubClass()->DataController(); }
    const TNUXTreeListDropEvent& OnDrop() const { return SubClass()->OnDrop(); }
    void SetOnDrop(const TNUXTreeListDropEvent& AValue) { SubClass()->SetOnDrop(AValue); }
    const TNUXTreeListDropOverEvent& OnDropOver() const { return SubClass()->OnDropOver(); }
    void SetOnDropOver(const TNUXTreeListDropOverEvent& AValue) { SubClass()->SetOnDropOver(AValue); }
    const TNotifyEvent& OnFocusedChanged() const { return SubClass()->OnFocusedNodeChanged(); }
    void SetOnFocusedChanged(const TNotifyEvent& AValue) { SubClass()->SetOnFocusedNodeChanged(AValue); }
    const TNUXTreeListNodeEvent& OnNodeDblClicked() const { return SubClass()->OnNodeDblClicked(); }
    void SetOnNodeDblClicked(const TNUXTreeListNodeEvent& AValue) { SubClass()->SetOnNodeDblClicked(AValue); }
    const TNotifyEvent& OnSelectionChanged() const { return SubClass()->OnSelectionChanged(); }
    void SetOnSelectionChanged(const TNotifyEvent& AValue) { SubClass()->SetOnSelectionChanged(AValue); }
    void SetDataController(TYOXDataController* AValue) { SubClass()->SetDataController(AValue); }

    TYOXCustomViewSubClass* SubClass() const
    {
        return static_cast<TYOXCustomViewSubClass*>(TPYXCustomCompoundControl::SubClass());
    }
    TPYXBindingProvider* Provider() const { return FHelper; }
    // Through the control's provider.
    void NotifyPin(const UnicodeString& APin);
    // A bound search edit that has the focus answers true; else the first
    // that takes the focus.
    bool StartQuickSearch();

private:
    TPYXBindingProvider* FHelper = nullptr;
};

// Its hint window's font follows the skin's text scaling.
class TPYXMusicLibrarySubClassHintController : public TNUXTreeListSubClassHintController {
    DECLARE_CLASS(TPYXMusicLibrarySubClassHintController, TNUXTreeListSubClassHintController)
public:
    using TNUXTreeListSubClassHintController::TNUXTreeListSubClassHintController;

protected:
    TNUXHintWindow* CreateHintWindow() override;
};

// The pin "QuickSearch" of both controls.
class TPYXMusicLibraryCustomQuickSearchService : public TPYXBindingProviderCustomService,
                                                 public virtual IPYXBindingServiceSearchEdit {
    DECLARE_CLASS(TPYXMusicLibraryCustomQuickSearchService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    void GetTextHint(UnicodeString& AText) override;
    // The focused node's next or previous sibling; without a focused node
    // the root's first child.
    void SelectNext(bool AGoForward) override;
    void SetFocus() override;

    TYOXCustomViewSubClass* SubClass() const;
};

class TPYXMusicLibraryGroupingTreeServiceQuickSearch : public TPYXMusicLibraryCustomQuickSearchService {
    DECLARE_CLASS(TPYXMusicLibraryGroupingTreeServiceQuickSearch, TPYXMusicLibraryCustomQuickSearchService)
public:
    using TPYXMusicLibraryCustomQuickSearchService::TPYXMusicLibraryCustomQuickSearchService;
    // The tree's search string, which filters the tree.
    void GetText(UnicodeString& AText) override;
    void TextChanged(const UnicodeString& AText) override;
};

// --- Grouping tree ----------------------------------------------------------------------

class TPYXMusicLibraryGroupingTreeSubClassPainter : public TORVOMLGroupingTreeSubClassPainter {
    DECLARE_CLASS(TPYXMusicLibraryGroupingTreeSubClassPainter, TORVOMLGroupingTreeSubClassPainter)
public:
    using TORVOMLGroupingTreeSubClassPainter::TORVOMLGroupingTreeSubClassPainter;
    // Each scaled by the skin's text scaling.
    void PrepareCanvasForColumn(TCanvas* ACanvas) override;
    void PrepareCanvasForGroup(TCanvas* ACanvas) override;
    void PrepareCanvasForNode(TCanvas* ACanvas, Integer AAbsoluteVisibleNodeIndex) override;
    using TORVOMLGroupingTreeSubClassPainter::PrepareCanvasForNode;
};

class TPYXMusicLibraryGroupingTreeSubClassController : public TYOXGroupingTreeViewSubClassController {
    DECLARE_CLASS(TPYXMusicLibraryGroupingTreeSubClassController, TYOXGroupingTreeViewSubClassController)
public:
    using TYOXGroupingTreeViewSubClassController::TYOXGroupingTreeViewSubClassController;

protected:
    TNUXCompoundControlSubClassHintController* CreateHintController() override;
};

class TPYXMusicLibraryGroupingTreeSubClass : public TORVOMLGroupingTreeSubClass {
    DECLARE_CLASS(TPYXMusicLibraryGroupingTreeSubClass, TORVOMLGroupingTreeSubClass)
public:
    using TORVOMLGroupingTreeSubClass::TORVOMLGroupingTreeSubClass;
    using TORVOMLGroupingTreeSubClass::RestoreBookmark;

protected:
    void BindData() override;
    TNUXCompoundControlSubClassController* CreateController() override;
    TNUXTreeListSubClassPainter* CreatePainter() override;
};

class TPYXMusicLibraryGroupingTree : public TPYXMusicLibraryCustomControl {
    DECLARE_CLASS(TPYXMusicLibraryGroupingTree, TPYXMusicLibraryCustomControl)
public:
    explicit TPYXMusicLibraryGroupingTree(TComponent* AOwner);

    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem);
    // The files of the grouping filter in natural order.
    void GetFiles(TNUXStringList* AFiles);
    // A skin older than 4.50 loses the horizontal scroll-bar textures.
    void SchemaNotify(Integer AStage) override;

    bool HasSelection() const { return SubClass()->HasSelection(); }
    TPYXMusicLibraryGroupingTreeSubClass* SubClass() const
    {
        return static_cast<TPYXMusicLibraryGroupingTreeSubClass*>(TPYXMusicLibraryCustomControl::SubClass());
    }

protected:
    TNUXCompoundControlSubClass* CreateSubClass() override;
};

// The skin control that owns a view's sub-class: the sub-class's owner.
TPYXMusicLibraryCustomControl* MusicLibraryControlOf(TNUXCompoundControlSubClass* ASubClass);
// The canvas font scaled by the running skin's text scaling.
void ApplyMusicLibraryTextScaling(TCanvas* ACanvas);
