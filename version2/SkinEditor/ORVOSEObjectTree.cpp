/*
 * Fills a tree with the controls of the desktop frames and gives each control's row an image.
 * Rebuild lets every frame add its nodes, then sets the images and finds the selection again,
 * while RefreshImages repeats only the image pass. Rows lead back to their controls through the
 * node's Data, cast to TControl.
 */
#include "version2/SkinEditor/ORVOSEObjectTree.h"

#include "platform/classes/Resources.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSkinRuntime.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSEObjectTree)

namespace {

void SetImages(TORVOVirtualTreeViewNode* ANode)
{
    // A node whose Data is no control keeps its image, but its children are still visited.
    if (auto* control = dynamic_cast<TControl*>(ANode->Data))
        ANode->ImageIndex = ObjectTreeImage(control);
    for (Integer i = 0; i < ANode->ChildCount(); ++i)
        SetImages(ANode->Children(i));
}

} // namespace

Integer ObjectTreeImage(TControl* AControl)
{
    // Tested first, so a hidden container still gets 0.
    if (AControl->ControlStyle().Contains(csAcceptsControls))
        return 0;
    return AControl->Visible() && !IsEmptyRect(AControl->BoundsRect()) ? 1 : 2;
}

TORVOSEObjectTree::TORVOSEObjectTree(TComponent* AOwner) : TORVOVirtualTreeView(AOwner)
{
    auto* images = New<TImageList>(this);
    TBitmap strip;
    strip.LoadFromResourceName(HInstance, u"ORVOSE_TREE_IMAGES");
    images->Add(&strip);
    SetImageList(images);
}

void TORVOSEObjectTree::Rebuild(TControl* ASelected)
{
    BeginUpdate();
    Clear();
    for (TORVOSECustomDesktopFrame* frame : DesktopFrames())
        frame->FillTree(this);
    SetImages(Root());
    ExpandAll(true);
    EndUpdate();
    // Clear dropped the old rows, so the selection is found by control; nil selects nothing.
    SelectControl(ASelected);
}

void TORVOSEObjectTree::SelectControl(TControl* AControl)
{
    Select(AControl ? FindNode(AControl) : nullptr);
}

TControl* TORVOSEObjectTree::ControlAfter(TControl* AControl) const
{
    TORVOVirtualTreeViewNode* node = AControl ? FindNode(AControl) : nullptr;
    TORVOVirtualTreeViewNode* next = node ? NextVisible(node) : nullptr;
    return next ? dynamic_cast<TControl*>(next->Data) : nullptr;
}

void TORVOSEObjectTree::RefreshImages()
{
    SetImages(Root());
    Invalidate();
}

TControl* TORVOSEObjectTree::SelectedControl() const
{
    return Selected() ? dynamic_cast<TControl*>(Selected()->Data) : nullptr;
}

} // namespace v2
