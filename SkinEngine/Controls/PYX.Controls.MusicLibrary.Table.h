#pragma once
// "MLTable": the music library's tracks for the current grouping filter as
// a plain table, with group details or as album thumbnails, with the pins
// "Count", "Duration", "GroupMode", "QuickSearch" and "Size".
#include "MusicLibrary/DataLibrary/YOX.TableView.Painter.h"
#include "MusicLibrary/ORVO.ML.Table.h"
#include "Playlists/ORVO.Playlists.Settings.h"
#include "SkinEngine/Controls/PYX.Controls.MusicLibrary.h"

DECLARE_ENUM(TPYXMusicLibraryGetFilesOption, mlgfoCheckExists, mlgfoCollapseVirtualFiles, mlgfoSelected)
using TPYXMusicLibraryGetFilesOptions = TSet<TPYXMusicLibraryGetFilesOption>;

class TPYXMusicLibraryTableSubClassPainter : public TYOXTableViewSubClassPainter {
    DECLARE_CLASS(TPYXMusicLibraryTableSubClassPainter, TYOXTableViewSubClassPainter)
public:
    using TYOXTableViewSubClassPainter::TYOXTableViewSubClassPainter;
    // Each scaled by the skin's text scaling.
    void PrepareCanvasForColumn(TCanvas* ACanvas) override;
    void PrepareCanvasForGroup(TCanvas* ACanvas) override;
    void PrepareCanvasForNode(TCanvas* ACanvas, Integer AAbsoluteVisibleNodeIndex) override;
    using TYOXTableViewSubClassPainter::PrepareCanvasForNode;
};

class TPYXMusicLibraryTableSubClassController : public TORVOMLTableSubClassController {
    DECLARE_CLASS(TPYXMusicLibraryTableSubClassController, TORVOMLTableSubClassController)
public:
    using TORVOMLTableSubClassController::TORVOMLTableSubClassController;
    // The column menu is scaled as the skin form the control is on.
    void ShowColumnsOrderCustomizationMenu(const TPoint& P) override;

protected:
    TNUXCompoundControlSubClassHintController* CreateHintController() override;
};

class TPYXMusicLibraryTableSubClass : public TORVOMLTableSubClass {
    DECLARE_CLASS(TPYXMusicLibraryTableSubClass, TORVOMLTableSubClass)
public:
    using TORVOMLTableSubClass::TORVOMLTableSubClass;
    using TORVOMLTableSubClass::RestoreBookmark;

protected:
    void BindData() override;
    TNUXCompoundControlSubClassController* CreateController() override;
    TNUXTreeListSubClassPainter* CreatePainter() override;
    void TotalsChanged() override;
    void ViewModeChanged() override;

private:
    void NotifyPin(const UnicodeString& APin);
};

class TPYXMusicLibraryTable : public TPYXMusicLibraryCustomControl, public virtual IORVOPlaylistSettingsListener {
    DECLARE_CLASS(TPYXMusicLibraryTable, TPYXMusicLibraryCustomControl)
public:
    explicit TPYXMusicLibraryTable(TComponent* AOwner);
    ~TPYXMusicLibraryTable() override;
    void AfterConstruction() override;

    // "Count", "Duration" and "Size" follow the viewer's options.
    void SettingsChanged(TORVOPlaylistSettingsChanges AChanges) override;
    void SchemaNotify(Integer AStage) override;
    // Among the thumbnails the arrow keys move in the grid.
    void WantSpecialKey(Word AKey, TShiftState AShift, bool& AWant) override;

    // ".GroupMode", ".GroupDetailsAreaWidth", ".Zoom", then the column sets.
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem);
    // The rows' file names in row order; virtual files collapsed to their
    // container and missing files left out when asked.
    void GetFiles(TNUXStringList* AFiles, TPYXMusicLibraryGetFilesOptions AOptions);

    // Whether the pins show the selection's figures rather than all rows'.
    bool SelectionFiguresApply();
    Integer DisplayedCount();
    Double DisplayedDuration();
    Int64 DisplayedFileSize();

    // Among the thumbnails a collapsed group's first node.
    TNUXTreeListNode* FocusedNode() const;
    UnicodeString FocusedNodeFileName() const;
    bool HasSelection() const { return SubClass()->HasSelection(); }
    TYOXTableViewMode ViewMode() const { return SubClass()->ViewMode(); }
    void SetViewMode(TYOXTableViewMode AValue);
    TYOXStyleTableView* StyleContent() const { return static_cast<TYOXStyleTableView*>(SubClass()->StyleTreeList()); }
    void SetStyleContent(TYOXStyleTableView* AValue) { SubClass()->SetStyleTreeList(AValue); }
    TYOXTableViewFilterBoxStyle* StyleFilterBox() const { return SubClass()->StyleFilterBox(); }
    void SetStyleFilterBox(TYOXTableViewFilterBoxStyle* AValue) { SubClass()->SetStyleFilterBox(AValue); }
    TPYXMusicLibraryTableSubClass* SubClass() const
    {
        return static_cast<TPYXMusicLibraryTableSubClass*>(TPYXMusicLibraryCustomControl::SubClass());
    }
    const TNotifyEvent& OnCustomizeGroupDetails() const { return SubClass()->OnCustomizeGroupDetails(); }
    void SetOnCustomizeGroupDetails(const TNotifyEvent& AValue) { SubClass()->SetOnCustomizeGroupDetails(AValue); }
    const TYOXTableViewNodeContextPopupEvent& OnNodeContextPopup() const { return SubClass()->OnNodeContextPopup(); }
    void SetOnNodeContextPopup(const TYOXTableViewNodeContextPopupEvent& AValue)
    {
        SubClass()->SetOnNodeContextPopup(AValue);
    }
    const TORVOMLRemovePhysicallyConfirmationEvent& OnRemovePhysicallyConfirmation() const
    {
        return SubClass()->OnRemovePhysicallyConfirmation();
    }
    void SetOnRemovePhysicallyConfirmation(const TORVOMLRemovePhysicallyConfirmationEvent& AValue)
    {
        SubClass()->SetOnRemovePhysicallyConfirmation(AValue);
    }

protected:
    TNUXCompoundControlSubClass* CreateSubClass() override;
};
