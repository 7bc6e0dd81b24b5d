/*
 * Publishes the tree list's colours, textures, fonts and margins as style properties and draws the
 * parts of the tree with them. Tables tie each property name to a resource ID, and the position in
 * a table is the index that both the registration and InitializeResources use. The painter keeps
 * no style values of its own but asks the tree for its styles on each call. Its size and offset
 * methods serve measuring, the PrepareCanvas methods set the font and brush, and the Draw methods
 * then paint into the rectangle they are given.
 */
#include "NUX/Controls/NUX.UI.TreeList.SubClass.Painter.h"

#include "NUX/Controls/NUX.UI.Editors.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "platform/rtl/Geometry.h"

namespace {

// Name is the published property name and ID the key from which InitializeResources loads the
// default.
struct TTreeListResource {
    const char16_t* Name;
    const char16_t* ID;
};

// Colour indexes 0..15 in declaration order.
constexpr TTreeListResource TreeListColors[] = {
    {u"GridColor", u"TreeList.Colors.Grid"},
    {u"IncSearchColor", u"TreeList.Colors.IncSearch"},
    {u"IncSearchColorText", u"TreeList.Colors.IncSearchText"},
    {u"SelectionRectColor", u"TreeList.Colors.SelectionRect"},
    {u"GroupHeaderColor", u"TreeList.Colors.GroupHeader"},
    {u"GroupHeaderColorBorder", u"TreeList.Colors.GroupHeaderBorder"},
    {u"RowColor1", u"TreeList.Colors.Row1"},
    {u"RowColor2", u"TreeList.Colors.Row2"},
    {u"RowColorFocused", u"TreeList.Colors.RowFocused"},
    {u"RowColorFocusedText", u"TreeList.Colors.RowFocusedText"},
    {u"RowColorHovered", u"TreeList.Colors.RowHovered"},
    {u"RowColorHoveredText", u"TreeList.Colors.RowHoveredText"},
    {u"RowColorSelected", u"TreeList.Colors.RowSelected"},
    {u"RowColorSelectedInactive", u"TreeList.Colors.RowSelectedInactive"},
    {u"RowColorSelectedText", u"TreeList.Colors.RowSelectedText"},
    {u"RowColorSelectedTextInactive", u"TreeList.Colors.RowSelectedTextInactive"},
};
// The position is the texture's index, as with the colours. Moving an entry here means changing
// the texture calls in the registration as well.
constexpr TTreeListResource TreeListTextures[] = {
    {u"ColumnHeader", u"TreeList.Textures.ColumnHeader"},
    {u"ColumnHeaderSortingArrow", u"TreeList.Textures.ColumnHeaderSortingArrow"},
    {u"GroupHeaderExpandButton", u"TreeList.Textures.GroupHeaderExpandButton"},
    {u"RowExpandButton", u"TreeList.Textures.RowExpandButton"},
};
constexpr TTreeListResource TreeListFonts[] = {
    {u"ColumnHeaderFont", u"TreeList.Fonts.ColumnHeader"},
    {u"GroupHeaderFont", u"TreeList.Fonts.GroupHeader"},
};
constexpr TTreeListResource TreeListMargins[] = {
    {u"GroupHeaderContentOffsets", u"TreeList.Margins.GroupHeaderContentOffsets"},
    {u"RowContentOffsets", u"TreeList.Margins.RowContentOffsets"},
};

} // namespace

IMPLEMENT_CLASS(TNUXStyleTreeList, [](TClassBuilder<TNUXStyleTreeList>& c) {
    // Declaration order of the published properties.
    auto color = [&](Integer i) {
        // All colours share one getter and setter, and the index tells them which one is meant.
        // Index 4, for example, publishes GroupHeaderColor through GetColor(4).
        c.Property(TreeListColors[i].Name, &TNUXStyle::GetColor, &TNUXStyle::SetColor)
            .Index(i)
            .Stored(&TNUXStyle::IsColorStored);
    };
    auto texture = [&](Integer i) {
        c.Property(TreeListTextures[i].Name, &TNUXStyle::GetTexture, &TNUXStyle::SetTexture)
            .Index(i)
            .Stored(&TNUXStyle::IsTextureStored);
    };
    auto font = [&](Integer i) {
        c.Property(TreeListFonts[i].Name, &TNUXStyle::GetFont, &TNUXStyle::SetFont)
            .Index(i)
            .Stored(&TNUXStyle::IsFontStored);
    };
    auto margins = [&](Integer i) {
        c.Property(TreeListMargins[i].Name, &TNUXStyle::GetMargins, &TNUXStyle::SetMargins)
            .Index(i)
            .Stored(&TNUXStyle::IsMarginsStored);
    };
    // Each kind counts its own indexes from 0, so color(0) and texture(0) do not clash. The calls
    // mix the kinds only to give the properties their order.
    for (Integer i = 0; i < 4; ++i)
        color(i);
    texture(0);
    font(0);
    texture(1);
    color(4);
    color(5);
    margins(0);
    texture(2);
    font(1);
    for (Integer i = 6; i < 16; ++i)
        color(i);
    margins(1);
    texture(3);
    // Index 16 lies just past the colour table, so this property is registered by hand and gets
    // its default separately in InitializeResources.
    c.Property(u"FocusRectColor", &TNUXStyle::GetColor, &TNUXStyle::SetColor)
        .Index(16)
        .Stored(&TNUXStyle::IsColorStored);
})
IMPLEMENT_CLASS(TNUXTreeListSubClassPainter)

// --- TNUXStyleTreeList ----------------------------------------------------------------

void TNUXStyleTreeList::InitializeResources()
{
    // The loop limits must match the table lengths: a new entry needs a higher limit here and a
    // call in the registration.
    for (Integer i = 0; i < 16; ++i)
        GetColor(i)->InitailizeDefaults(TreeListColors[i].ID, false);
    for (Integer i = 0; i < 4; ++i)
        GetTexture(i)->InitailizeDefaults(TreeListTextures[i].ID);
    // Fonts and margins share the loop because both tables have two entries. Margins also get a
    // default of 4 on each side.
    for (Integer i = 0; i < 2; ++i) {
        GetFont(i)->InitailizeDefaults(TreeListFonts[i].ID);
        GetMargins(i)->InitailizeDefaults(TreeListMargins[i].ID, TRect{4, 4, 4, 4});
    }
    FocusRectColor()->InitailizeDefaults(UnicodeString(), TColor(clDefault));
}

void TNUXStyleTreeList::DrawGroupHeader(TCanvas* ACanvas, const TRect& R, TNUXBorders ABorders)
{
    HDC dc = ACanvas->Handle();
    FillRectWithColor(dc, R, GroupHeaderColor()->AsColor());
    FillRectBorders(dc, R, GroupHeaderColorBorder()->AsColor(), ABorders, 1);
}

void TNUXStyleTreeList::DrawHeader(TCanvas* ACanvas, const TRect& R, TNUXBorders ABorders)
{
    ColumnHeader()->Draw(ACanvas->Handle(), R, 0, ABorders);
}

void TNUXStyleTreeList::DrawHeaderSortingArrow(TCanvas* ACanvas, const TRect& R, bool AAscending, bool AEnabled)
{
    // The texture holds four frames: 0 descending disabled, 1 descending enabled, 2 ascending
    // disabled, 3 ascending enabled.
    ColumnHeaderSortingArrow()->Draw(ACanvas->Handle(), R, 2 * Integer(AAscending) + Integer(AEnabled), 255);
}

TColor TNUXStyleTreeList::GetRowColor(bool AOdd)
{
    return (AOdd ? RowColor2() : RowColor1())->AsColor();
}

TColor TNUXStyleTreeList::GetRowColorSelected(bool AFocused)
{
    if (AFocused)
        return RowColorSelected()->AsColor();
    // Without the focus, the inactive colour is used, with the active one passed along as the
    // fallback for a colour left at its default. The text colour below follows the same rule, so
    // background and text stay a pair.
    return ResolveDefaultColor(RowColorSelectedInactive()->AsColor(), RowColorSelected()->AsColor());
}

TColor TNUXStyleTreeList::GetRowColorSelectedText(bool AFocused)
{
    if (AFocused)
        return RowColorSelectedText()->AsColor();
    return ResolveDefaultColor(RowColorSelectedTextInactive()->AsColor(), RowColorSelectedText()->AsColor());
}

// --- TNUXTreeListSubClassPainter --------------------------------------------------------

TNUXTreeListSubClassPainter::TNUXTreeListSubClassPainter(TNUXTreeListSubClass* ASubClass)
    : TNUXCompoundControlSubClassPersistent(ASubClass)
{
}

TNUXTreeListSubClass* TNUXTreeListSubClassPainter::SubClass() const
{
    return static_cast<TNUXTreeListSubClass*>(FSubClass);
}

TNUXStyleEditor* TNUXTreeListSubClassPainter::Style() const
{
    return SubClass()->Style();
}

TNUXStyleCheckBox* TNUXTreeListSubClassPainter::StyleCheckBox() const
{
    return SubClass()->StyleCheckBox();
}

TNUXStyleTreeList* TNUXTreeListSubClassPainter::StyleTreeList() const
{
    return SubClass()->StyleTreeList();
}

void TNUXTreeListSubClassPainter::DrawImage(TCanvas* ACanvas, const TRect& R, TCustomImageList* AImages,
                                            Integer AImageIndex, bool ASelected)
{
    ImageListDraw(ACanvas, R, AImages, true, AImageIndex);
}

void TNUXTreeListSubClassPainter::DrawCheckBox(TCanvas* ACanvas, const TRect& R, TCheckBoxState AState,
                                               bool AEnabled)
{
    // An empty rectangle means there is no check box to show, so nothing is drawn.
    if (!IsEmptyRect(R))
        StyleCheckBox()->Draw(ACanvas->Handle(), R, AState, AEnabled ? msbsNormal : msbsDisabled);
}

TSize TNUXTreeListSubClassPainter::GetCheckBoxSize()
{
    return StyleCheckBox()->Texture()->FrameSize();
}

void TNUXTreeListSubClassPainter::DrawColumnBackground(TCanvas* ACanvas, const TRect& R, TNUXBorders ABorders)
{
    StyleTreeList()->DrawHeader(ACanvas, R, ABorders);
}

void TNUXTreeListSubClassPainter::DrawColumnSortArrow(TCanvas* ACanvas, const TRect& R, bool AForward)
{
    // Passes the arrow as enabled every time, so of the four frames only 1 (descending) and 3
    // (ascending) are used here.
    StyleTreeList()->DrawHeaderSortingArrow(ACanvas, R, AForward, true);
}

TRect TNUXTreeListSubClassPainter::GetColumnContentOffsets()
{
    return StyleTreeList()->ColumnHeader()->ContentOffsets();
}

TSize TNUXTreeListSubClassPainter::GetColumnSortArrowSize()
{
    return StyleTreeList()->ColumnHeaderSortingArrow()->FrameSize();
}

void TNUXTreeListSubClassPainter::PrepareCanvasFontForSortingMark(TCanvas* ACanvas)
{
    PrepareCanvasForColumn(ACanvas);
    // Two thirds of the column font's height: -12 becomes -8. PrepareCanvasForColumn must run
    // first, as it sets the full font again; without it, repeated calls would shrink the text
    // further each time.
    ACanvas->Font()->SetHeight(MulDiv(ACanvas->Font()->Height(), 2, 3));
}

void TNUXTreeListSubClassPainter::PrepareCanvasForColumn(TCanvas* ACanvas)
{
    ACanvas->Brush()->SetStyle(bsSolid);
    StyleTreeList()->ColumnHeaderFont()->AssignTo(ACanvas->Font());
    // The brush ends up clear so that text drawn next does not paint over the background behind
    // it. The group and node versions do the same.
    ACanvas->Brush()->SetStyle(bsClear);
}

void TNUXTreeListSubClassPainter::DrawDropTarget(TCanvas* ACanvas, const TRect& R)
{
    if (!IsEmptyRect(R))
        FrameRectWithColor(ACanvas->Handle(), R, Style()->ColorText()->AsColor(), GetDropTargetBorderThin());
}

Integer TNUXTreeListSubClassPainter::GetDropTargetBorderThin()
{
    // The frame width grows with the scale factor: 3 at normal size, 6 at double size.
    return GetScaleFactor()->Apply(3);
}

void TNUXTreeListSubClassPainter::DrawGroupBackground(TCanvas* ACanvas, const TRect& R)
{
    // Only the top and bottom edges get a border, so the header has no lines at its left and right
    // ends.
    StyleTreeList()->DrawGroupHeader(ACanvas, R, TNUXBorders{mTop, mBottom});
}

void TNUXTreeListSubClassPainter::DrawGroupExpandButton(TCanvas* ACanvas, const TRect& R, bool AExpanded)
{
    StyleTreeList()->GroupHeaderExpandButton()->Draw(ACanvas->Handle(), R, Integer(AExpanded), 255);
}

TRect TNUXTreeListSubClassPainter::GetGroupContentOffsets()
{
    // The margins are scaled here, so callers must not scale them again. The default of 4 becomes
    // 8 at double size.
    return GetScaleFactor()->Apply(StyleTreeList()->GroupHeaderContentOffsets()->Value());
}

TSize TNUXTreeListSubClassPainter::GetGroupExpandButtonSize()
{
    return StyleTreeList()->GroupHeaderExpandButton()->FrameSize();
}

void TNUXTreeListSubClassPainter::PrepareCanvasForGroup(TCanvas* ACanvas)
{
    ACanvas->Brush()->SetStyle(bsSolid);
    StyleTreeList()->GroupHeaderFont()->AssignTo(ACanvas->Font());
    ACanvas->Brush()->SetStyle(bsClear);
}

void TNUXTreeListSubClassPainter::DrawNodeBackground(TCanvas* ACanvas, const TRect& R,
                                                     Integer AAbsoluteVisibleNodeIndex)
{
    // The colour comes from the tree by the node's place among the visible nodes.
    // PrepareCanvasForNode asks for the text colour with the same kind of index, so both must be
    // given the same value for one row.
    FillRectWithColor(ACanvas->Handle(), R, SubClass()->StyleGetNodeBackgroundColor(AAbsoluteVisibleNodeIndex));
}

void TNUXTreeListSubClassPainter::DrawNodeExpandButton(TCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                       bool ASelected)
{
    TNUXResourceTexture* texture = StyleTreeList()->RowExpandButton();
    Integer frame = Integer(AExpanded);
    // Frames 0 and 1 are collapsed and expanded; 2 and 3 are the same for a selected row. A
    // texture with fewer than four frames lacks the selected pair, so the selection is ignored and
    // frame stays 0 or 1.
    if (texture->FrameCount() >= 4)
        frame += 2 * Integer(ASelected);
    texture->Draw(ACanvas->Handle(), R, frame, 255);
}

void TNUXTreeListSubClassPainter::DrawNodeSeparatorHorz(TCanvas* ACanvas, const TRect& R)
{
    // Each row draws only its bottom line and each cell only its right one, so neighbours do not
    // draw the shared edge twice.
    FillRectBorders(ACanvas->Handle(), R, StyleTreeList()->GridColor()->AsColor(), TNUXBorders{mBottom}, 1);
}

void TNUXTreeListSubClassPainter::DrawNodeSeparatorVert(TCanvas* ACanvas, const TRect& R)
{
    FillRectBorders(ACanvas->Handle(), R, StyleTreeList()->GridColor()->AsColor(), TNUXBorders{mRight}, 1);
}

Integer TNUXTreeListSubClassPainter::GetLevelOffset()
{
    // The indent of one tree level is the expand button's width plus a scaled gap of 5: a button 9
    // wide gives 14 at normal size. Only the gap is scaled here.
    return GetNodeExpandButtonSize().cx + GetScaleFactor()->Apply(5);
}

TRect TNUXTreeListSubClassPainter::GetNodeContentOffsets()
{
    return GetScaleFactor()->Apply(StyleTreeList()->RowContentOffsets()->Value());
}

TSize TNUXTreeListSubClassPainter::GetNodeExpandButtonSize()
{
    return StyleTreeList()->RowExpandButton()->FrameSize();
}

void TNUXTreeListSubClassPainter::PrepareCanvasForNode(TCanvas* ACanvas, Integer AAbsoluteVisibleNodeIndex)
{
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Font()->Assign(SubClass()->Font());
    ACanvas->Font()->SetColor(SubClass()->StyleGetNodeTextColor(AAbsoluteVisibleNodeIndex));
    ACanvas->Brush()->SetStyle(bsClear);
}

void TNUXTreeListSubClassPainter::DrawSelectionRect(TCanvas* ACanvas, const TRect& R)
{
    if (IsEmptyRect(R))
        return;
    const TColor color = StyleTreeList()->SelectionRectColor()->AsColor();
    // The fill is see-through, so the rows below stay readable. The solid frame is drawn after it,
    // or the fill would tint the frame.
    FillRectGdip(ACanvas->Handle(), R, AlphaColorFromColor(color, 100));
    FrameRectWithColor(ACanvas->Handle(), R, color);
}

void TNUXTreeListSubClassPainter::DrawText(TCanvas* ACanvas, const UnicodeString& AText, TAlignment AAlignment,
                                           const TRect& R, bool AIncSearchHighlight)
{
    HDC dc = ACanvas->Handle();
    // The length stays 0 when the caller wants no highlight or no search text is set, and the text
    // is then drawn plainly.
    const Integer length =
        AIncSearchHighlight ? Integer(SubClass()->NavigationController()->IncSearchText().size()) : 0;
    if (length > 0) {
        TNUXStyleTreeList* style = StyleTreeList();
        // The highlight covers the characters from 0 up to length, which fits IncSearch, since it
        // matches only the start of a value. The search text "ab" marks the first two characters.
        // The text itself is not compared again here, so the caller must ask for the highlight
        // only on a cell that matches.
        DrawTextWithHighlight(dc, AText, R, AAlignment, taVerticalCenter, true, 0, length,
                              style->IncSearchColor()->AsColor(), style->IncSearchColorText()->AsColor());
    } else
        DrawSingleLineText(dc, AText, R, AAlignment, taVerticalCenter, true);
}
