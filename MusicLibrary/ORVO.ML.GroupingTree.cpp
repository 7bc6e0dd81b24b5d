/*
 * Turns the selected grouping of the library tree into file names for dragging and deletes it
 * through the data controller. BindData finds the "FileName" field first; without it the tree is
 * no drag source and GetFiles adds nothing. A drag then names itself in DoDropSourceStart and
 * collects its files in DoDropSourceGetData. For drawing, the sub-class creates its own style,
 * painter and chain of view infos, so that CalculateImage reserves the space that DrawImage fills
 * from the same texture.
 */
#include "MusicLibrary/ORVO.ML.GroupingTree.h"

#include "Media/ORVO.FileManager.h"
#include "MusicLibrary/DataLibrary/YOX.DataStorage.h"
#include "MusicLibrary/ORVO.MusicLibrary.Types.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.FileFormats.INI.h"

IMPLEMENT_CLASS(TORVOMLGroupingTreeViewStyle)
IMPLEMENT_CLASS(TORVOMLGroupingTreeSubClassPainter)
IMPLEMENT_CLASS(TORVOMLGroupingTreeSubClassContentNodeCellViewInfo)
IMPLEMENT_CLASS(TORVOMLGroupingTreeSubClassContentViewInfo)
IMPLEMENT_CLASS(TORVOMLGroupingTreeSubClassViewInfo)
IMPLEMENT_CLASS(TORVOMLGroupingTreeSubClass)

void TORVOMLGroupingTreeViewStyle::InitializeResources()
{
    inherited::InitializeResources();
    NodeImages()->InitailizeDefaults(u"MLGroupingTree.Textures.NodeImages");
}

// --- Painter and node cells -----------------------------------------------------------

TORVOMLGroupingTreeViewStyle* TORVOMLGroupingTreeSubClassPainter::Style() const
{
    // Gives null when the style is of another class; DrawImage then draws nothing.
    return dynamic_cast<TORVOMLGroupingTreeViewStyle*>(StyleTreeList());
}

void TORVOMLGroupingTreeSubClassPainter::DrawImage(TCanvas* ACanvas, const TRect& R, TCustomImageList*,
                                                   Integer AImageIndex, bool ASelected)
{
    TORVOMLGroupingTreeViewStyle* style = Style();
    if (IsEmptyRect(R) || AImageIndex < 0 || !style)
        return;
    // Frames lie in pairs, so picture 3 uses frame 6 when normal and frame 7 when selected. A
    // texture with an odd frame count would leave its last picture without a selected state.
    style->NodeImages()->Draw(ACanvas->Handle(), R, AImageIndex * 2 + (ASelected ? 1 : 0), 255);
}

void TORVOMLGroupingTreeSubClassContentNodeCellViewInfo::CalculateImage()
{
    auto* style = dynamic_cast<TORVOMLGroupingTreeViewStyle*>(Painter()->StyleTreeList());
    // Without the expected style the size is zero: the rectangle is empty, DrawImage skips it and
    // the text is not moved.
    const TSize size = style ? style->NodeImages()->FrameSize() : TSize{};
    const TRect cell = GetCellRect(0);
    // This is a reference, so the change below moves the text itself. The image's left edge has to
    // be taken before the margin grows.
    TRect& margins = FTextExtends.FirstCell;
    const Integer left = cell.Left + margins.Left;
    // Centres the picture vertically: a cell from 10 to 30 with a 16 pixel frame gives top 12 and
    // bottom 28.
    const Integer top = (cell.Top + cell.Bottom - size.cy) / 2;
    FImageRect = {left, top, left + size.cx, top + size.cy};
    if (size.cx != 0)
        margins.Left += size.cx + SubClass()->ScaleFactor()->Apply(5);
}

TNUXTreeListSubClassContentNodeCellViewInfo* TORVOMLGroupingTreeSubClassContentViewInfo::CreateNodeViewInfo()
{
    return New<TORVOMLGroupingTreeSubClassContentNodeCellViewInfo>(this);
}

TNUXTreeListSubClassContentViewInfo* TORVOMLGroupingTreeSubClassViewInfo::CreateContentViewInfo()
{
    return New<TORVOMLGroupingTreeSubClassContentViewInfo>(SubClass());
}

// --- Sub-class ------------------------------------------------------------------------

TNUXTreeListSubClassPainter* TORVOMLGroupingTreeSubClass::CreatePainter()
{
    return New<TORVOMLGroupingTreeSubClassPainter>(this);
}

TNUXStyleTreeList* TORVOMLGroupingTreeSubClass::CreateStyleTreeList()
{
    return New<TORVOMLGroupingTreeViewStyle>(this);
}

// First link of the chain: this view info creates the content view info, which creates the node
// cells that place the picture. Each link must be overridden for CalculateImage to be reached.
TNUXCompoundControlSubClassCustomViewInfo* TORVOMLGroupingTreeSubClass::CreateViewInfo()
{
    return New<TORVOMLGroupingTreeSubClassViewInfo>(this);
}

void TORVOMLGroupingTreeSubClass::BindData()
{
    // Looked up again at every binding, so the pointer becomes null when the controller or the
    // field is gone and dragging is switched off with it.
    FFieldFileName = DataController() ? FindField(u"FileName") : nullptr;
    OptionsBehavior()->SetDropSource(FFieldFileName != nullptr);
    inherited::BindData();
}

void TORVOMLGroupingTreeSubClass::GetFiles(TNUXStringList* AFiles)
{
    if (DataController())
        GetFiles(AFiles, DataController()->GroupingFilter());
}

void TORVOMLGroupingTreeSubClass::GetFiles(TNUXStringList* AFiles, TYOXFilter* AFilter)
{
    TYOXDataProvider* provider = DataController() ? DataController()->DataStorage()->DataProvider() : nullptr;
    if (!provider || !FFieldFileName)
        return;
    // Names are added to what the list already holds. The extra capacity only saves reallocations
    // and is no limit.
    AFiles->SetCapacity(AFiles->Capacity() + 4096);
    TYOXFields fields;
    // Only this one column is requested, yet the cell is still addressed by the field's own index,
    // not by its place in this list.
    fields.Add(FFieldFileName);
    const size_t index = size_t(FFieldFileName->Index());
    provider->PopulateData(
        [&](TYOXDataTableRow*& row) { AFiles->Add(VarToStr(row->Cells[index])); }, AFilter, &fields);
}

void TORVOMLGroupingTreeSubClass::DeleteSelected()
{
    TComPtr<IORVOMLDataControllerDeleteGrouping> deletion;
    if (!DataController() || !Supports(DataController(), deletion))
        return;
    // The update lock must be released on both paths, so the handler ends it before passing the
    // exception on.
    DataController()->BeginUpdate();
    try {
        deletion->DeleteGrouping(DataController()->GroupingFilter());
        inherited::DeleteSelected();
    } catch (...) {
        DataController()->EndUpdate();
        throw;
    }
    DataController()->EndUpdate();
}

bool TORVOMLGroupingTreeSubClass::IsDeleteSelectedSupported()
{
    TComPtr<IORVOMLDataControllerDeleteGrouping> deletion;
    return DataController() && Supports(DataController(), deletion);
}

UnicodeString TORVOMLGroupingTreeSubClass::GetDisplayPath(TNUXTreeListNode* ANode)
{
    auto* node = dynamic_cast<TYOXGroupingTreeViewNode*>(ANode);
    if (!node || !node->Node)
        return {};
    // A file-name node already identifies the track by itself, so its parents are left out.
    if (node->Node->Value.Field && node->Node->Value.Field->GetFieldType() == TYOXFieldType::ftFileName)
        return node->Values(0);
    UnicodeString path;
    // Climbs from the node and puts each caption in front: "Album", then "Artist - Album", then
    // "Rock - Artist - Album". The root has no parent, which ends the loop and keeps its caption
    // out.
    for (TNUXTreeListNode* n = ANode; n && n->Parent(); n = n->Parent())
        path = path.empty() ? n->Values(0) : n->Values(0) + u" - " + path;
    return path;
}

bool TORVOMLGroupingTreeSubClass::DoDropSourceStart(TNUXDropSourceActions& AAllowAction, TNUXIniFile* AConfig)
{
    const bool handled = inherited::DoDropSourceStart(AAllowAction, AConfig);
    // The name is written whatever the inherited call answered. With no focused node it is an
    // empty string.
    if (AConfig)
        AConfig->WriteString(u"ORVO:Playlists", u"Name", GetDisplayPath(FocusedNode()));
    return handled;
}

void TORVOMLGroupingTreeSubClass::DoDropSourceGetData(TNUXDropSource* ASource, TNUXIniFile* AConfig)
{
    TNUXStringList* files = New<TNUXStringList>();
    try {
        // Set only when a letter of the alphabetic index is being dragged. The files then come
        // from a filter on that letter alone, not from the selected grouping.
        auto* letter = dynamic_cast<TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellDragObject*>(
            Controller()->DragAndDropController()->DragObject());
        if (letter && DataController() && DataController()->DataStorage()->DataProvider()) {
            TYOXFilter filter(DataController()->DataStorage()->DataProvider());
            filter.AlphabeticIndex().SetField(DataController()->AlphabeticIndexField());
            filter.AlphabeticIndex().SetValue(letter->ViewInfo()->Value());
            GetFiles(files, &filter);
        } else
            GetFiles(files);
        // With no files the source is left unprepared. The list is freed here on both paths, so
        // PrepareDropSource must not be relied on to free it.
        if (files->Count() > 0)
            FileManagerInstance()->PrepareDropSource(files, ASource);
    } catch (...) {
        Free(files);
        throw;
    }
    Free(files);
}
