#pragma once
// The table view over the music library's tracks. It knows the library's
// fields by name, so it lists and enumerates the files of its rows, finds a
// file, keeps the focused file across a jump of the grouping filter, and
// keeps running totals of duration and size for all rows and for the
// selection.
#include "MusicLibrary/DataLibrary/YOX.TableView.h"

#include <functional>

class TNUXStringList;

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
    void DoSelectionChanged() override;
    void RecreateColumns() override;
    // After a totals recomputation.
    virtual void TotalsChanged() {}

    // While raised, a fetch keeps the file to focus for the next one.
    Integer FFileNameToFocusLockCount = 0;
    UnicodeString FFileNameToFocus;

private:
    friend class TORVOMLTableSubClassController;
    // Rounded to a whole number after each addition.
    Int64 Sum(TYOXField* AField, bool ASelectedOnly);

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
    TORVOMLTableSubClass* SubClass() const { return static_cast<TORVOMLTableSubClass*>(FSubClass); }

protected:
    void DoShortLinkClick(TNUXTreeListNode* node, Integer valueIndex, TNUXTreeListColumn* column) override;
};
