#pragma once
// The grouping-tree view over the music library: it knows the library's
// "FileName" field, so the selected grouping turns into its files (to drag
// them out, to delete them, for the skin control's file list), it names a
// dragged selection for the playlist that may receive it, and it draws node
// pictures from the style's NodeImages texture.
#include "MusicLibrary/DataLibrary/YOX.GroupingTreeView.AlphabeticIndex.h"
#include "MusicLibrary/DataLibrary/YOX.GroupingTreeView.h"

class TNUXStringList;

// Two frames per picture: normal, then selected.
class TORVOMLGroupingTreeViewStyle : public TYOXGroupingTreeViewStyle {
    DECLARE_CLASS(TORVOMLGroupingTreeViewStyle, TYOXGroupingTreeViewStyle)
public:
    using TYOXGroupingTreeViewStyle::TYOXGroupingTreeViewStyle;
    TNUXResourceTexture* NodeImages() { return GetTexture(20); }

protected:
    void InitializeResources() override;
};

class TORVOMLGroupingTreeSubClassPainter : public TNUXTreeListSubClassPainter {
    DECLARE_CLASS(TORVOMLGroupingTreeSubClassPainter, TNUXTreeListSubClassPainter)
public:
    using TNUXTreeListSubClassPainter::TNUXTreeListSubClassPainter;
    // Frame AImageIndex * 2 (+1 when selected) of NodeImages.
    void DrawImage(TCanvas* ACanvas, const TRect& R, TCustomImageList* AImages, Integer AImageIndex,
                   bool ASelected) override;
    TORVOMLGroupingTreeViewStyle* Style() const;
};

// The picture sits at the text offset, one NodeImages frame large; the text
// moves right by its width and 5 scaled pixels.
class TORVOMLGroupingTreeSubClassContentNodeCellViewInfo : public TNUXTreeListSubClassContentNodeCellViewInfo {
    DECLARE_CLASS(TORVOMLGroupingTreeSubClassContentNodeCellViewInfo, TNUXTreeListSubClassContentNodeCellViewInfo)
public:
    using TNUXTreeListSubClassContentNodeCellViewInfo::TNUXTreeListSubClassContentNodeCellViewInfo;

protected:
    void CalculateImage() override;
};

class TORVOMLGroupingTreeSubClassContentViewInfo : public TNUXTreeListSubClassContentViewInfo {
    DECLARE_CLASS(TORVOMLGroupingTreeSubClassContentViewInfo, TNUXTreeListSubClassContentViewInfo)
public:
    using TNUXTreeListSubClassContentViewInfo::TNUXTreeListSubClassContentViewInfo;

protected:
    TNUXTreeListSubClassContentNodeCellViewInfo* CreateNodeViewInfo() override;
};

class TORVOMLGroupingTreeSubClassViewInfo : public TYOXGroupingTreeViewSubClassViewInfo {
    DECLARE_CLASS(TORVOMLGroupingTreeSubClassViewInfo, TYOXGroupingTreeViewSubClassViewInfo)
public:
    using TYOXGroupingTreeViewSubClassViewInfo::TYOXGroupingTreeViewSubClassViewInfo;

protected:
    TNUXTreeListSubClassContentViewInfo* CreateContentViewInfo() override;
};

class TORVOMLGroupingTreeSubClass : public TYOXGroupingTreeViewSubClass {
    DECLARE_CLASS(TORVOMLGroupingTreeSubClass, TYOXGroupingTreeViewSubClass)
public:
    using TYOXGroupingTreeViewSubClass::TYOXGroupingTreeViewSubClass;

    // The files of the controller's grouping filter.
    void GetFiles(TNUXStringList* AFiles);
    // The "FileName" of every row that passes AFilter, in provider order.
    void GetFiles(TNUXStringList* AFiles, TYOXFilter* AFilter);
    // Through the controller's grouping-deletion capability; nothing without.
    void DeleteSelected() override;
    bool IsDeleteSelectedSupported();
    // A playlist made from a drop is named after this: the captions from the
    // top level down joined by " - ", or the node's own caption when it
    // groups by file name.
    UnicodeString GetDisplayPath(TNUXTreeListNode* ANode);

    TYOXField* FieldFileName() const { return FFieldFileName; }

    bool DoDropSourceStart(TNUXDropSourceActions& AAllowAction, TNUXIniFile* AConfig) override;
    void DoDropSourceGetData(TNUXDropSource* ASource, TNUXIniFile* AConfig) override;

protected:
    void BindData() override;
    TNUXTreeListSubClassPainter* CreatePainter() override;
    TNUXStyleTreeList* CreateStyleTreeList() override;
    TNUXCompoundControlSubClassCustomViewInfo* CreateViewInfo() override;

private:
    TYOXField* FFieldFileName = nullptr;
};
