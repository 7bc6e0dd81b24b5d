/*
 * Connects a table of tracks to file operations, totals, focus and group pictures. Fields are
 * looked up by name whenever the columns are rebuilt, and the row getters, the enumeration and the
 * sums all read through those pointers, which may be null. A file to focus is remembered in
 * FFileNameToFocus until a fetch has finished, with a counter that keeps it across fetches ending
 * inside a filter change. Group pictures come from a single background task that has to be
 * cancelled before the rows it refers to change, and a timer in the controller has them loaded
 * again after the look has changed.
 */
#include "MusicLibrary/ORVO.ML.Table.h"

#include <cmath>

#include "Media/KUB.FileInfo.h"
#include "Media/ORVO.FileManager.h"
#include "MusicLibrary/DataLibrary/YOX.Core.Fields.h"
#include "MusicLibrary/DataLibrary/YOX.DataStorage.GroupingTreePresets.h"
#include "MusicLibrary/ORVO.ML.Table.AlbumArt.h"
#include "MusicLibrary/ORVO.MusicLibrary.Types.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.TreeList.Options.h"
#include "NUX/Graphics/NUX.Graphics.FormattedText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/VariantArithmetic.h"

IMPLEMENT_CLASS(TORVOMLTableSubClass)
IMPLEMENT_CLASS(TORVOMLTableSubClassController)

void TORVOMLTableSubClass::AfterConstruction()
{
    inherited::AfterConstruction();
    OptionsBehavior()->SetDeleting(true);
    OptionsBehavior()->SetDropSource(true);
}

void TORVOMLTableSubClass::BeforeDestruction()
{
    // The task is stopped first, since until then it can still queue calls for this table;
    // Unsubscribe then drops the ones already queued.
    CancelAlbumArt();
    TNUXMainThread::Unsubscribe(this);
    inherited::BeforeDestruction();
}

TNUXCompoundControlSubClassController* TORVOMLTableSubClass::CreateController()
{
    return New<TORVOMLTableSubClassController>(this);
}

void TORVOMLTableSubClass::RecreateColumns()
{
    inherited::RecreateColumns();
    FFieldDuration = FindField(u"Duration");
    FFieldFileName = FindField(u"FileName");
    FFieldFileSize = FindField(u"FileSize");
    FFieldLabels = FindField(u"Labels");
    FFieldUserMark = FindField(u"UserMark");
    SetFieldKey(FindField(u"ID"));
}

void TORVOMLTableSubClass::GetRequiredFieldsForTable(TYOXFields* requiredFields)
{
    inherited::GetRequiredFieldsForTable(requiredFields);
    // These are the fields this class reads itself, and a name the table does not know is skipped.
    for (const char16_t* name : {u"Duration", u"FileName", u"FileSize", u"Labels", u"UserMark", u"ID"})
        if (TYOXField* field = FindField(name))
            requiredFields->Add(field);
}

UnicodeString TORVOMLTableSubClass::GetFileName(TNUXTreeListNode* ANode)
{
    return VarToStr(GetRawValue(ANode, FFieldFileName));
}

Variant TORVOMLTableSubClass::GetTrackID(TNUXTreeListNode* ANode) { return GetRawValue(ANode, FieldKey()); }

Variant TORVOMLTableSubClass::GetLabels(TNUXTreeListNode* ANode) { return GetRawValue(ANode, FFieldLabels); }

Integer TORVOMLTableSubClass::GetFileMark(TNUXTreeListNode* ANode)
{
    // A track without a stored mark counts as 0.
    const Variant mark = GetRawValue(ANode, FFieldUserMark);
    return mark.IsNull() || mark.IsEmpty() ? 0 : Integer(mark.AsInt64());
}

void TORVOMLTableSubClass::EnumFiles(const TORVOMLEnumFilesProc& AProc, bool ASelectedOnly)
{
    TNUXTreeListNode* root = RootNode();
    if (root->ChildrenCount() == 0)
        return;
    for (TNUXTreeListNode* node : *root->SubNodes())
        if (!ASelectedOnly || node->Selected())
            AProc(FieldKey() ? GetTrackID(node) : Variant(), GetFileName(node), node);
}

bool TORVOMLTableSubClass::FindByFileName(const UnicodeString& AFileName, TNUXTreeListNode*& ANode)
{
    ANode = nullptr;
    // Returning here keeps GetFileName from raising an exception for the missing field.
    if (!FFieldFileName)
        return false;
    // Depth first, a node before its children, so the first match in that order wins. It is a
    // std::function because the lambda has to call itself.
    std::function<bool(TNUXTreeListNode*)> find = [&](TNUXTreeListNode* parent) {
        if (parent->ChildrenCount() == 0)
            return false;
        for (TNUXTreeListNode* node : *parent->SubNodes()) {
            if (SameText(GetFileName(node), AFileName)) {
                ANode = node;
                return true;
            }
            if (find(node))
                return true;
        }
        return false;
    };
    return find(RootNode());
}

// Works in two stages. A file already among the nodes is focused at once; otherwise the grouping
// filter is moved to where the file should be, and FetchTableDataFinished focuses it when the new
// rows are there.
void TORVOMLTableSubClass::FocusFile(TKUBCustomFileInfo* AFileInfo)
{
    if (!AFileInfo)
        return;
    TNUXTreeListNode* node;
    if (FindByFileName(AFileInfo->FileName(), node)) {
        SetFocusedNode(node);
        return;
    }
    SetFocusedNode(nullptr);
    TYOXDataController* controller = DataController();
    auto* preset =
        controller ? dynamic_cast<TYOXDataStorageGroupingTreePresetStandard*>(controller->GroupingTreePreset()) : nullptr;
    if (!preset || preset->LevelCount() == 0)
        return;
    // Only the outermost grouping level decides the filter. For a preset that starts with Artist,
    // a file by "Abc" gives the filter Artist = "Abc".
    TYOXField* field = preset->LevelField(0);
    UnicodeString value;
    const UnicodeString& name = field->Name();
    if (SameText(name, u"Album"))
        value = AFileInfo->Album();
    else if (SameText(name, u"AlbumArtist"))
        value = AFileInfo->AlbumArtist();
    else if (SameText(name, u"Artist"))
        value = AFileInfo->Artist();
    else if (SameText(name, u"Year"))
        value = AFileInfo->Date();
    else if (SameText(name, u"Genre"))
        value = AFileInfo->Genre();
    else {
        // Any other first level falls back to filtering the file name field by the folder of the
        // file.
        field = FFieldFileName;
        value = WideExtractFilePath(AFileInfo->FileName());
    }
    if (!field)
        return;
    Variant filterValue = value;
    // Such a field is filtered by the index of the text in its string list, not by the text
    // itself.
    if (auto* indexed = dynamic_cast<TYOXIndexedStringField*>(field)) {
        // A text the library does not know matches no row.
        Integer index = -1;
        if (!indexed->Strings()->GetIndex(std::u16string_view(value), index))
            index = -1;
        filterValue = index;
    }
    // Raised around the filter change so that a fetch ending inside SetGroupingFilter leaves the
    // name in place; the first fetch to end with the counter back at 0 clears it. It is a counter
    // and not a flag because DoShortLinkClick raises it too.
    ++FFileNameToFocusLockCount;
    try {
        FFileNameToFocus = AFileInfo->FileName();
        controller->SetGroupingFilter(field, filterValue);
    } catch (...) {
        --FFileNameToFocusLockCount;
        throw;
    }
    --FFileNameToFocusLockCount;
}

TORVOMLFileItems* TORVOMLTableSubClass::GetFiles(bool ASelectedOnly)
{
    auto* items = New<TORVOMLFileItems>(ASelectedOnly ? SelectedCount() : RootNode()->ChildrenCount());
    // The caller owns the list only once it is returned, so it is freed here when the enumeration
    // throws.
    try {
        EnumFiles([items](const Variant& AID, const UnicodeString& AFileName, TNUXTreeListNode*) { items->Add(AID, AFileName); },
                  ASelectedOnly);
    } catch (...) {
        Free(items);
        throw;
    }
    return items;
}

bool TORVOMLTableSubClass::IsDeleteSelectedSupported(bool APhysically)
{
    TComPtr<IORVOMLDataControllerDeleteFiles> deletion;
    return DataController() && Supports(DataController(), deletion) && deletion->IsDeleteFilesSupported(APhysically);
}

bool TORVOMLTableSubClass::ConfirmRemovePhysically(TNUXStringList* AFiles)
{
    // Stays true unless the handler changes it, so a handler that does nothing lets the deletion
    // go ahead. With a handler set, the message box is not shown.
    bool allow = true;
    if (FOnRemovePhysicallyConfirmation)
        FOnRemovePhysicallyConfirmation(this, AFiles, allow);
    else
        allow = NUXMessageBox(0, u"Delete the selected files from the disk?", u"", MB_YESNO | MB_ICONQUESTION) == IDYES;
    return allow;
}

void TORVOMLTableSubClass::DeleteSelected(bool ARemovePhysically)
{
    TComPtr<IORVOMLDataControllerDeleteFiles> deletion;
    if (SelectedCount() == 0 || !DataController() || !Supports(DataController(), deletion))
        return;
    // The list is taken before anything is deleted, because the names and IDs are read from the
    // rows that are about to go.
    std::unique_ptr<TORVOMLFileItems, void (*)(TORVOMLFileItems*)> items(GetFiles(true),
                                                                          [](TORVOMLFileItems* p) { Free(p); });
    if (ARemovePhysically && !ConfirmRemovePhysically(items->AsFiles()))
        return;
    DataController()->BeginUpdate();
    try {
        // The files go first and the rows after them: if DeleteFiles throws, the rows stay in the
        // table.
        deletion->DeleteFiles(items.get(), ARemovePhysically);
        // The base class must be named here. A plain DeleteSelected() would reach this class's
        // override, which calls DeleteSelected(false) and so would recurse.
        TYOXTableViewSubClass::DeleteSelected();
    } catch (...) {
        DataController()->EndUpdate();
        throw;
    }
    DataController()->EndUpdate();
    UpdateTotals();
}

void TORVOMLTableSubClass::DoSetNodeMark(TNUXTreeListNode* node, Single mark)
{
    // The mark capability is looked for on the data storage, while the deletion capability is
    // looked for on the controller.
    TComPtr<IORVOMLDataStorageSetMark> marks;
    if (DataController() && Supports(DataController()->DataStorage(), marks))
        marks->SetMark(GetTrackID(node), GetFileName(node), mark);
}

void TORVOMLTableSubClass::SetMarkForSelectedFiles(Integer AMark)
{
    if (!IsFileMarksSupported() || !DataController())
        return;
    // Both updates are opened around the whole loop and closed in reverse order, also when a mark
    // fails; marks set before the failure are not taken back.
    BeginUpdate();
    DataController()->BeginUpdate();
    try {
        for (Integer i = 0; i < SelectedCount(); ++i)
            DoSetNodeMark(Selected(i), Single(AMark));
    } catch (...) {
        DataController()->EndUpdate();
        EndUpdate();
        throw;
    }
    DataController()->EndUpdate();
    EndUpdate();
}

void TORVOMLTableSubClass::DoBannerLinkClick(TNUXFormatedTextRun* run)
{
    if (run && !run->Link().empty())
        FileManagerInstance()->OpenFileFolder(run->Link());
}

void TORVOMLTableSubClass::DoGroupPreviewRequest(TYOXTableViewGroup* group)
{
    // A request made while a task runs is dropped, not queued.
    if (FAlbumArtRunning || !DataController())
        return;
    // The new task reads the current thumbnail size, so a pending timer is no longer needed; left
    // running, it would reset the pictures this task brings.
    if (auto* controller = dynamic_cast<TORVOMLTableSubClassController*>(Controller()))
        controller->StopThumbnailChangeTimer();
    auto* task = New<TORVOMLTableSubClassAlbumArtLoadTask>(this, group ? group->Index() : 0);
    // The task may end before Run answers; the flag, not the handle, says
    // whether one runs.
    FAlbumArtRunning = true;
    // Raising the flag only after Run could overwrite the reset made by a quick task, and every
    // later request would then be turned away.
    FAlbumArtScanner = TaskDispatcher()->Run(
        task, TNUXThreadMethod(this, &TORVOMLTableSubClass::AlbumArtScannerComplete), tmcmAsync);
}

void TORVOMLTableSubClass::AssignGroupPreview(TYOXTableViewGroup* AGroup, const TComPtr<IKUBImage>& AImage)
{
    // The group may have been destroyed since the request, so AGroup is dereferenced only after it
    // has been found among the present groups.
    for (Integer i = 0; i < GroupCount(); ++i)
        if (Groups(i) == AGroup) {
            AGroup->Preview = AImage;
            AGroup->PreviewState = gpsAssigned;
            Invalidate();
            return;
        }
}

void TORVOMLTableSubClass::CancelAlbumArt()
{
    // The flag is tested because the handle keeps its last value after a task has ended.
    if (FAlbumArtRunning)
        TaskDispatcher()->Cancel(FAlbumArtScanner.load(), true);
}

void TORVOMLTableSubClass::ResetPainterCache()
{
    if (auto* controller = dynamic_cast<TORVOMLTableSubClassController*>(Controller()))
        controller->RestartThumbnailChangeTimer();
    inherited::ResetPainterCache();
}

void TORVOMLTableSubClass::SetTargetDPI(Integer AValue)
{
    inherited::SetTargetDPI(AValue);
    // Not while the view is still being made.
    if (Controller() && Painter())
        ResetPainterCache();
}

void TORVOMLTableSubClass::ViewModeChanged()
{
    inherited::ViewModeChanged();
    if (auto* controller = dynamic_cast<TORVOMLTableSubClassController*>(Controller()))
        controller->RestartThumbnailChangeTimer();
}

void TORVOMLTableSubClass::DoNodeDeleted(TNUXTreeListNode* ANode)
{
    // The task holds plain pointers to rows and groups, so it must have ended before the node
    // goes.
    CancelAlbumArt();
    inherited::DoNodeDeleted(ANode);
}

void TORVOMLTableSubClass::ProcessChanges(TNUXCompoundControlChanges AChanges)
{
    // A structure change can replace the rows and groups the task points to, hence the cancel
    // before the inherited work.
    if (AChanges & sccStruct)
        CancelAlbumArt();
    inherited::ProcessChanges(AChanges);
}

// Returns 0 for a missing field and skips empty values. The sum is rounded at each step, so
// fractions do not add up: 10.4 and 10.4 give 10, then 20.4 becomes 20, where rounding once at the
// end would give 21.
Int64 TORVOMLTableSubClass::Sum(TYOXField* AField, bool ASelectedOnly)
{
    if (!AField)
        return 0;
    Int64 sum = 0;
    auto add = [&](TNUXTreeListNode* node) {
        const Variant value = GetRawValue(node, AField);
        if (!value.IsNull() && !value.IsEmpty())
            sum = Int64(std::nearbyint(VarAdd(Variant(sum), value).AsDouble()));
    };
    if (ASelectedOnly) {
        for (Integer i = 0; i < SelectedCount(); ++i)
            add(Selected(i));
    } else if (RootNode()->ChildrenCount() > 0)
        for (TNUXTreeListNode* node : *RootNode()->SubNodes())
            add(node);
    return sum;
}

void TORVOMLTableSubClass::UpdateSelectionTotals()
{
    FSelectedDuration = Double(Sum(FFieldDuration, true));
    FSelectedFileSize = Sum(FFieldFileSize, true);
    TotalsChanged();
}

void TORVOMLTableSubClass::UpdateTotals()
{
    FTotalDuration = Double(Sum(FFieldDuration, false));
    FTotalFileSize = Sum(FFieldFileSize, false);
    // Runs last because it calls TotalsChanged, which thus fires once with all four totals up to
    // date.
    UpdateSelectionTotals();
}

void TORVOMLTableSubClass::DoSelectionChanged()
{
    inherited::DoSelectionChanged();
    UpdateSelectionTotals();
}

void TORVOMLTableSubClass::FetchTableDataFinished(bool canceled)
{
    inherited::FetchTableDataFinished(canceled);
    // This also runs after a cancelled fetch. With the counter at 0 the name is dropped even when
    // no row matched, so later fetches leave the focus alone.
    if (!FFileNameToFocus.empty()) {
        TNUXTreeListNode* node;
        if (FindByFileName(FFileNameToFocus, node))
            SetFocusedNode(node);
        if (FFileNameToFocusLockCount == 0)
            FFileNameToFocus.clear();
    }
    UpdateTotals();
}

TORVOMLTableSubClassController::~TORVOMLTableSubClassController() { FreeAndNil(FThumbnailChangeAggregator); }

// Each call pushes the moment back: changes at 0, 400 and 900 ms lead to one run at about 1900 ms.
void TORVOMLTableSubClassController::RestartThumbnailChangeTimer()
{
    if (!FThumbnailChangeAggregator)
        FThumbnailChangeAggregator = TNUXTimer::CreateEx(
            TNotifyEvent(this, &TORVOMLTableSubClassController::ThumbnailChangeTimerHandler), 1000);
    else
        FThumbnailChangeAggregator->Restart();
}

void TORVOMLTableSubClassController::StopThumbnailChangeTimer() { FreeAndNil(FThumbnailChangeAggregator); }

void TORVOMLTableSubClassController::ThumbnailChangeTimerHandler(TObject*)
{
    // Dropping the timer makes it fire once; the next change creates a new one.
    FreeAndNil(FThumbnailChangeAggregator);
    TORVOMLTableSubClass* table = SubClass();
    for (Integer i = 0; i < table->GroupCount(); ++i) {
        auto* group = static_cast<TYOXTableViewGroup*>(table->Groups(i));
        group->Preview = nullptr;
        // The undefined state makes the groups count as not yet loaded, and the repaint below has
        // their pictures requested again.
        group->PreviewState = gpsUndefined;
    }
    table->Invalidate();
}

void TORVOMLTableSubClassController::DoShortLinkClick(TNUXTreeListNode* node, Integer valueIndex,
                                                      TNUXTreeListColumn* column)
{
    TORVOMLTableSubClass* table = SubClass();
    ++table->FFileNameToFocusLockCount;
    try {
        // The name is read before the inherited call, since the jump can replace the rows along
        // with the focused node. With nothing focused, an earlier name stays as it is.
        if (TNUXTreeListNode* focused = table->FocusedNode(); focused && table->FieldFileName())
            table->FFileNameToFocus = table->GetFileName(focused);
        inherited::DoShortLinkClick(node, valueIndex, column);
    } catch (...) {
        --table->FFileNameToFocusLockCount;
        throw;
    }
    --table->FFileNameToFocusLockCount;
}
