#pragma once
// The table view over the music library's tracks. It knows the library's
// fields by name, so it lists and enumerates the files of its rows, finds a
// file, keeps the focused file across a jump of the grouping filter, and
// keeps running totals of duration and size for all rows and for the
// selection.
#include "MusicLibrary/DataLibrary/YOX.TableView.h"
#include "NUX/Base/NUX.Threading.Pool.h"

#include <functional>

class TKUBCustomFileInfo;
class TNUXStringList;
class TNUXTimer;
class TORVOMLFileItems;

// Sender, the files, Allow (true beforehand).
using TORVOMLRemovePhysicallyConfirmationEvent =
    TEvent<void(TObject* Sender, TNUXStringList* AFiles, bool& AAllow)>;
using TORVOMLEnumFilesProc =
    std::function<void(const Variant& ATrackID, const UnicodeString& AFileName, TNUXTreeListNode* ANode)>;

class TORVOMLTableSubClass : public TYOXTableViewSubClass {
    DECLARE_CLASS(TORVOMLTableSubClass, TYOXTableViewSubClass)
public:
    using TYOXTableViewSubClass::TYOXTableViewSubClass;
    // Rows may be deleted and dragged out.
    void AfterConstruction() override;
    // The album-art task is cancelled and its queued answers dropped.
    void BeforeDestruction() override;

    // The row's values; without the field EInvalidArgument
    // "TYOXTableViewSubClass.GetRawValue".
    UnicodeString GetFileName(TNUXTreeListNode* ANode);
    Variant GetTrackID(TNUXTreeListNode* ANode);
    Variant GetLabels(TNUXTreeListNode* ANode);
    Integer GetFileMark(TNUXTreeListNode* ANode);
    bool IsFileMarksSupported() const { return FFieldUserMark != nullptr; }
    // The top-level rows in display order, only the selected ones when asked.
    void EnumFiles(const TORVOMLEnumFilesProc& AProc, bool ASelectedOnly);
    // The first node whose file name equals AFileName ignoring case.
    bool FindByFileName(const UnicodeString& AFileName, TNUXTreeListNode*& ANode);
    // Focuses the record's file; a file the grouping filter hides makes the
    // filter show the record's value of the preset's first level (or its
    // folder), and the fetch that follows focuses it.
    void FocusFile(TKUBCustomFileInfo* AFileInfo);
    // The rows as (track ID, file name); the caller frees the list.
    TORVOMLFileItems* GetFiles(bool ASelectedOnly);
    // Through the controller's file-deletion capability; nothing without it
    // or without a selection. From disk only after a yes: from
    // OnRemovePhysicallyConfirmation, or without a handler from the
    // standard question.
    void DeleteSelected(bool ARemovePhysically);
    void DeleteSelected() override { DeleteSelected(false); }
    bool IsDeleteSelectedSupported(bool APhysically);
    // Through the storage's mark capability.
    void SetMarkForSelectedFiles(Integer AMark);
    void DoSetNodeMark(TNUXTreeListNode* node, Single mark) override;
    // A run with a file name opens the file's folder.
    void DoBannerLinkClick(TNUXFormatedTextRun* run) override;
    // One album-art task at a time over the groups then on screen.
    void DoGroupPreviewRequest(TYOXTableViewGroup* group) override;
    // On the main thread: the picture of a group that is still shown.
    void AssignGroupPreview(TYOXTableViewGroup* AGroup, const TComPtr<IKUBImage>& AImage);
    // Waits for the running album-art task.
    void CancelAlbumArt();
    // The pictures are made again for a new look, a while after the last change.
    void ResetPainterCache() override;
    void SetTargetDPI(Integer AValue) override;
    bool IsAlbumArtRunning() const { return FAlbumArtRunning; }

    // The sums again, for all rows and for the selection.
    void UpdateTotals();
    void UpdateSelectionTotals();

    Double SelectedDuration() const { return FSelectedDuration; }
    Int64 SelectedFileSize() const { return FSelectedFileSize; }
    Double TotalDuration() const { return FTotalDuration; }
    Int64 TotalFileSize() const { return FTotalFileSize; }
    TYOXField* FieldFileName() const { return FFieldFileName; }

    // Asked before files are deleted from disk.
    const TORVOMLRemovePhysicallyConfirmationEvent& OnRemovePhysicallyConfirmation() const
    {
        return FOnRemovePhysicallyConfirmation;
    }
    void SetOnRemovePhysicallyConfirmation(const TORVOMLRemovePhysicallyConfirmationEvent& e)
    {
        FOnRemovePhysicallyConfirmation = e;
    }

    void GetRequiredFieldsForTable(TYOXFields* requiredFields) override;
    void FetchTableDataFinished(bool canceled) override;

protected:
    TNUXCompoundControlSubClassController* CreateController() override;
    void DoNodeDeleted(TNUXTreeListNode* ANode) override;
    void DoSelectionChanged() override;
    void ProcessChanges(TNUXCompoundControlChanges AChanges) override;
    // True deletes from disk; without a handler the standard question.
    virtual bool ConfirmRemovePhysically(TNUXStringList* AFiles);
    void RecreateColumns() override;
    void ViewModeChanged() override;
    // After a totals recomputation.
    virtual void TotalsChanged() {}

    // While raised, a fetch keeps the file to focus for the next one.
    Integer FFileNameToFocusLockCount = 0;
    UnicodeString FFileNameToFocus;

private:
    friend class TORVOMLTableSubClassController;
    // Rounded to a whole number after each addition.
    Int64 Sum(TYOXField* AField, bool ASelectedOnly);

    // In the thread that completes the task.
    void AlbumArtScannerComplete() { FAlbumArtRunning = false; }

    std::atomic<bool> FAlbumArtRunning{false};
    std::atomic<TNUXTaskHandle> FAlbumArtScanner{0};
    Double FSelectedDuration = 0;
    Int64 FSelectedFileSize = 0;
    Double FTotalDuration = 0;
    Int64 FTotalFileSize = 0;
    TORVOMLRemovePhysicallyConfirmationEvent FOnRemovePhysicallyConfirmation;
    TYOXField* FFieldDuration = nullptr;
    TYOXField* FFieldFileName = nullptr;
    TYOXField* FFieldFileSize = nullptr;
    TYOXField* FFieldLabels = nullptr;
    TYOXField* FFieldUserMark = nullptr;
};

// A grouping jump by a short link keeps the focused track focused when it
// is among the new rows.
class TORVOMLTableSubClassController : public TYOXTableViewSubClassController {
    DECLARE_CLASS(TORVOMLTableSubClassController, TYOXTableViewSubClassController)
public:
    using TYOXTableViewSubClassController::TYOXTableViewSubClassController;
    ~TORVOMLTableSubClassController() override;
    TORVOMLTableSubClass* SubClass() const { return static_cast<TORVOMLTableSubClass*>(FSubClass); }

    // 1000 ms after the last restart every group's picture is asked for
    // again; the timer exists only while it runs.
    void RestartThumbnailChangeTimer();
    void StopThumbnailChangeTimer();
    TNUXTimer* ThumbnailChangeAggregator() const { return FThumbnailChangeAggregator; }
    void ThumbnailChangeTimerHandler(TObject* Sender);

protected:
    void DoShortLinkClick(TNUXTreeListNode* node, Integer valueIndex, TNUXTreeListColumn* column) override;

private:
    TNUXTimer* FThumbnailChangeAggregator = nullptr;
};
