/*
 * Draws a sample of the skin theme's menu style and publishes that style and the menu icons as
 * properties of the form. The form holds no state of its own for them: the accessors go through
 * Theme(), so an edit made here lands in the theme. Painting runs from PaintWindow, which prepares
 * an off-screen layer, to PaintPreview, which works down the rectangle with one running top
 * coordinate. Loading and saving do their work only during a clipboard operation.
 */
#include "SkinEditor/ORVOSE.Providers.ContextMenu.h"

#include <algorithm>
#include <memory>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "SkinEditor/ORVOSE.CopyPaste.h"
#include "SkinEngine/PYX.Manager.Theme.h"
#include "SkinEngine/PYX.Manager.h"
#include "platform/vcl/Menus.h"

IMPLEMENT_CLASS(TORVOSEContextMenu, [](TClassBuilder<TORVOSEContextMenu>& c) {
    c.Implements<IPYXSchemaStoringCustomHandler>();
    c.Property(u"Menu", &TORVOSEContextMenu::Menu, &TORVOSEContextMenu::SetMenu);
    c.Property(u"ImageList", &TORVOSEContextMenu::ImageList, &TORVOSEContextMenu::SetImageList);
})

namespace {
// Looked up on each call rather than cached, so the accessors follow whatever theme object the
// manager returns at that moment.
TPYXSkinTheme* Theme() { return SkinEngineManager()->SkinTheme(); }

// A row of the sample: the item's text and its look.
struct TSampleRow {
    const char16_t* Text;
    bool Enabled;
    bool Selected;
};
} // namespace

TORVOSEContextMenu::TORVOSEContextMenu(TComponent* AOwner) : TPYXForm(AOwner, 0)
{
    // SaveToNode builds its property prefix from this name, which gives "ContextMenu.".
    SetName(SFormName);
    // The size comes from the menu style, so the skin theme must already have one when the form is
    // created.
    const TSize minimum = MinimumSize();
    SetBounds(0, 0, minimum.cx, minimum.cy);
}

TPYXSkinThemeStyleMenu* TORVOSEContextMenu::Menu() const { return Theme()->StyleMenu(); }

void TORVOSEContextMenu::SetMenu(TPYXSkinThemeStyleMenu* AValue) { Theme()->SetStyleMenu(AValue); }

TNUXSkinImageSet* TORVOSEContextMenu::ImageList() const { return Theme()->MenuIcons(); }

void TORVOSEContextMenu::SetImageList(TNUXSkinImageSet* AValue) { Theme()->SetMenuIcons(AValue); }

TSize TORVOSEContextMenu::MinimumSize()
{
    TPYXSkinThemeStyleMenu* style = Menu();
    // With items of 20 and separators of 6 this gives 15 * 20 + 2 * 6 = 312 high and 312 * 3 / 4 =
    // 234 wide. PaintPreview uses eight item rows and both separators; the other seven rows'
    // height, less the borders, is room for the sample list.
    const Integer height = 15 * style->ItemHeight() + 2 * style->SeparatorHeight();
    return {height * 3 / 4, height};
}

void TORVOSEContextMenu::Resize()
{
    TPYXForm::Resize();
    // The border, the filled rest and the list are all laid out from the client size, so a new
    // size needs the whole form painted again.
    Invalidate();
}

bool TORVOSEContextMenu::IsStored() { return ClipboardOperationActive; }

// The schema hands the form its node; its properties lie under "properties"
// as for any other object.
void TORVOSEContextMenu::LoadFromNode(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    if (!ClipboardOperationActive)
        return;
    // A node without "properties" is accepted and changes nothing.
    if (TNUXXMLNode* properties = ANode->FindNode("properties"))
        ASchema->LoadObjectProperties(this, properties);
}

void TORVOSEContextMenu::SaveToNode(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    if (ClipboardOperationActive)
        ASchema->SaveObjectProperties(this, ANode->Add("properties"), Name() + u".");
}

void TORVOSEContextMenu::PaintWindow(HDC DC)
{
    const TRect client = ClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    // Painted opaque into a layer of its own, then put onto the window.
    TNUXAlphaLayer layer(client);
    TCanvas canvas;
    // The canvas only borrows the layer's DC, so it is detached again before the layer is blended.
    canvas.SetHandle(layer.Handle());
    // The layer has its own origin at (0, 0); the client offset is applied only when the layer is
    // drawn to DC.
    PaintPreview(&canvas, TRect{0, 0, client.Width(), client.Height()});
    canvas.SetHandle(0);
    // GDI drawing does not maintain the alpha channel, so this has to follow the last drawing call
    // and precede the blend.
    layer.MakeOpaque();
    layer.DrawAlphaBlend(DC, TPoint{client.Left, client.Top}, 255);
}

void TORVOSEContextMenu::PaintPreview(TCanvas* ACanvas, const TRect& R)
{
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    TPYXSkinThemeStyleMenu* style = Menu();
    HDC dc = ACanvas->Handle();
    style->DrawBorder(ACanvas, R);
    const TRect content = RectShrinkByMargins(R, style->Borders()->Value());
    const Integer itemHeight = style->ItemHeight();
    const Integer gutter = style->ItemGutterWidth();
    // Shared by the lambdas below, which capture it by reference and move it down; the order of
    // the calls is therefore the order on screen.
    Integer top = content.Top;

    // Returns the row it drew because top has already moved on to the next one, and marked() still
    // needs the rectangle.
    const auto item = [&](const UnicodeString& AText, bool AEnabled, bool ASelected) {
        const TRect row{content.Left, top, content.Right, top + itemHeight};
        style->DrawBackground(ACanvas, row, ASelected);
        style->DrawItem(ACanvas, row, AEnabled, false, ASelected, 0, AText);
        top += itemHeight;
        return row;
    };
    const auto separator = [&] {
        style->DrawSeparator(ACanvas, TRect{content.Left, top, content.Right, top + style->SeparatorHeight()});
        top += style->SeparatorHeight();
    };
    // A checked item's mark, drawn by the style as for a real menu item.
    const auto release = [](TMenuItem* AItem) { Free(AItem); };
    // One menu item serves all four marked rows: it stays checked and only its radio flag changes.
    // The deleter frees it on the early return below as well.
    std::unique_ptr<TMenuItem, decltype(release)> mark(New<TMenuItem>(nullptr), release);
    mark->SetChecked(true);
    const auto marked = [&](const UnicodeString& AText, bool ASelected, bool ARadio) {
        // The row comes first, since its background would otherwise cover the mark in the gutter.
        const TRect row = item(AText, true, ASelected);
        mark->SetRadioItem(ARadio);
        style->DrawItemImage(ACanvas, TRect{row.Left, row.Top, row.Left + gutter, row.Bottom}, ASelected, mark.get());
    };

    item(u"Normal", true, false);
    item(u"Selected", true, true);
    item(u"Disabled", false, false);
    item(u"Disabled, Selected", false, true);
    separator();
    marked(u"Checked", false, false);
    marked(u"Checked, Selected", true, false);
    separator();
    marked(u"Radio", false, true);
    marked(u"Radio, Selected", true, true);

    // The rest in the items' background, with a sample list right of the
    // gutter.
    const Integer restTop = top;
    // The last band is cut at the content's edge: with items of 20, a band from 300 in content
    // ending at 312 is 12 high.
    for (; top < content.Bottom; top += itemHeight)
        style->DrawBackground(ACanvas, TRect{content.Left, top, content.Right, std::min(top + itemHeight, content.Bottom)}, false);
    const TRect list{content.Left + gutter + 2, restTop + 2, content.Right - 2,
                     std::min(restTop + 2 + 4 * itemHeight + 2, content.Bottom - 2)};
    // The frame takes one pixel on each side, so a size of 2 or less leaves nothing inside.
    if (list.Width() <= 2 || list.Height() <= 2)
        return;
    FrameRectWithColor(dc, list, style->ColorListBorder()->AsColor());
    const TRect inner = RectInflate(list, -1, -1);
    FillRectWithColor(dc, inner, style->ColorListRow1()->AsColor());
    struct TListRow {
        const char16_t* Text;
        TNUXResourceColor* Background;
        TNUXResourceColor* TextColor;
    };
    const TListRow rows[] = {
        {u"Item 1", style->ColorListRow1(), style->ColorListText()},
        {u"Item 2", style->ColorListRow2(), style->ColorListText()},
        {u"Item 3 [Selected]", style->ColorListSelection(), style->ColorListTextSelection()},
        {u"Item 4 [Selected, Hover]", style->ColorListSelectionHot(), style->ColorListTextSelectionHot()},
    };
    TNUXResourceTexture* track = style->TextureScrollBar();
    // Capped so that rowsArea never gets a negative width in a narrow list.
    const Integer trackWidth = std::min(track->FrameWidth(), inner.Width());
    const TRect rowsArea{inner.Left, inner.Top, inner.Right - trackWidth, inner.Bottom};
    style->AssignFontParams(ACanvas, false, true, false);
    Integer rowTop = rowsArea.Top;
    for (const TListRow& row : rows) {
        // Rows that do not fit are cut at the bottom, and the first one with no height left ends
        // the loop.
        const TRect r{rowsArea.Left, rowTop, rowsArea.Right, std::min(rowTop + itemHeight, rowsArea.Bottom)};
        if (r.Height() <= 0)
            break;
        FillRectWithColor(dc, r, row.Background->AsColor());
        // A text colour left at its default is the list's text colour.
        TNUXResourceColor* text = row.TextColor->Value() == TAlphaColorNone ? style->ColorListText() : row.TextColor;
        // SetTextColor needs a plain RGB value, so system colours are resolved first.
        SetTextColor(dc, ColorToRGB(text->AsColor()));
        DrawSingleLineText(dc, row.Text, RectInflate(r, -2, 0), taLeftJustify, taVerticalCenter, false);
        rowTop += itemHeight;
    }
    if (trackWidth > 0) {
        const TRect bar{inner.Right - trackWidth, inner.Top, inner.Right, inner.Bottom};
        track->Draw(dc, bar, 0);
        style->TextureScrollBarThumb()->Draw(dc, TRect{bar.Left, bar.Top, bar.Right, bar.Top + bar.Height() / 3}, 0);
    }
}
