/*
 * Paints a sample menu from the skin theme's menu style and exposes that style and the menu icons
 * as properties of a form. The theme is looked up at each access, so code that reads the style has
 * to cope with null. AfterConstruction subscribes to the style's resource collection,
 * ResourceChanged then refreshes size limits and picture, and BeforeDestruction unsubscribes.
 * PaintTo leads to PaintWindow, which has PaintPreview draw into an off-screen layer before
 * anything reaches the target. Saving and loading of properties happens only during a clipboard
 * operation.
 */
#include "SkinEditor/Dialogs/ORVOSE.ContextMenu.h"

#include <algorithm>
#include <memory>

#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/Graphics/NUX.Graphics.SkinImageSet.h"
#include "SkinEditor/ORVOSE.CopyPaste.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "platform/vcl/Menus.h"

IMPLEMENT_CLASS(TORVOSEContextMenu, [](TClassBuilder<TORVOSEContextMenu>& c) {
    // Getters and setters of both properties go through to the skin theme, so the form keeps no
    // style or icon set of its own.
    c.Property(u"Menu", &TORVOSEContextMenu::Menu, &TORVOSEContextMenu::SetMenu);
    c.Property(u"ImageList", &TORVOSEContextMenu::ImageList, &TORVOSEContextMenu::SetImageList);
    c.Implements<IPYXSceneItem>();
    c.Implements<IPYXSchemaStoring>();
    c.Implements<IPYXSchemaStoringCustomHandler>();
    c.Implements<INUXResourceChangeListener>();
})

namespace {

TPYXSkinTheme* Theme()
{
    TPYXManager* manager = SkinEngineManager();
    return manager ? manager->SkinTheme() : nullptr;
}

// The sample list's colours: a text colour left at the default reads as the
// list's plain text colour.
TColor ListTextColor(TPYXSkinThemeStyleMenu* AStyle, TNUXResourceColor* AColor)
{
    // There is no second fallback: if ColorListText is itself at the default, its AsColor is used
    // as it is.
    return (AlphaColorIsDefault(AColor->Value()) ? AStyle->ColorListText() : AColor)->AsColor();
}

} // namespace

TORVOSEContextMenu::TORVOSEContextMenu(TComponent* AOwner, Integer Dummy) : TPYXForm(AOwner, Dummy)
{
    SetName(SFormName);
    SetCaption(SFormName);
}

void TORVOSEContextMenu::AfterConstruction()
{
    TPYXForm::AfterConstruction();
    if (TPYXSkinThemeStyleMenu* menu = Menu()) {
        // The pointer is kept so that BeforeDestruction unsubscribes from the same object,
        // whatever Menu() returns by then. Without a style it stays null and the form hears no
        // changes.
        FStyleCollection = menu->StyleCollection();
        FStyleCollection->ListenerAdd(this);
        // The listener reports changes, while the free notification lets Notification clear the
        // pointer if the collection is destroyed first.
        FStyleCollection->FreeNotification(this);
    }
    // The limits must be set first, because the start size is read from them: a minimum of 232 by
    // 310 opens the form at 348 by 310.
    UpdateSizeLimits();
    SetBounds(Left(), Top(), Constraints()->MinWidth() * 3 / 2, Constraints()->MinHeight());
}

void TORVOSEContextMenu::BeforeDestruction()
{
    // Null here means that there was no style to subscribe to, or that the collection has already
    // gone.
    if (FStyleCollection) {
        FStyleCollection->ListenerRemove(this);
        FStyleCollection->RemoveFreeNotification(this);
        FStyleCollection = nullptr;
    }
    TPYXForm::BeforeDestruction();
}

void TORVOSEContextMenu::Notification(TComponent* AComponent, TOperation Operation)
{
    TPYXForm::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FStyleCollection)
        FStyleCollection = nullptr;
}

TPYXSkinThemeStyleMenu* TORVOSEContextMenu::Menu() const
{
    TPYXSkinTheme* theme = Theme();
    return theme ? theme->StyleMenu() : nullptr;
}

void TORVOSEContextMenu::SetMenu(TPYXSkinThemeStyleMenu* AValue)
{
    // Without a theme the assignment is dropped silently.
    if (TPYXSkinTheme* theme = Theme())
        theme->SetStyleMenu(AValue);
}

TNUXSkinImageSet* TORVOSEContextMenu::ImageList() const
{
    TPYXSkinTheme* theme = Theme();
    return theme ? theme->MenuIcons() : nullptr;
}

void TORVOSEContextMenu::SetImageList(TNUXSkinImageSet* AValue)
{
    if (TPYXSkinTheme* theme = Theme())
        theme->SetMenuIcons(AValue);
}

TPYXConstraints TORVOSEContextMenu::GetConstraints()
{
    TPYXConstraints result;
    if (TPYXSkinThemeStyleMenu* style = Menu()) {
        // With items of 20 and separators of 5 this gives 15 * 20 + 2 * 5 = 310, and a width of
        // 310 * 3 / 4 = 232 in integer division. Borders are not counted: seven items and four
        // list rows use eleven of the fifteen rows, and the other four leave space for borders and
        // margins.
        result.MinH = MinItemRows * style->ItemHeight() + MinSeparatorRows * style->SeparatorHeight();
        result.MinW = result.MinH * 3 / 4;
    }
    return result;
}

void TORVOSEContextMenu::UpdateSizeLimits()
{
    const TPYXConstraints limits = GetConstraints();
    Constraints()->SetMinWidth(limits.MinW);
    Constraints()->SetMinHeight(limits.MinH);
}

void TORVOSEContextMenu::ResourceChanged(TNUXResource*)
{
    // A change reported while the form is being destroyed must not start a new layout or repaint.
    if (ComponentState().Contains(csDestroying))
        return;
    // Item or separator heights may have changed, so the limits are renewed before the container
    // lays the form out again.
    UpdateSizeLimits();
    TPYXDesignHelper::ContainerRealign(this);
    Invalidate();
}

void TORVOSEContextMenu::PaintPreview(TCanvas* ACanvas, const TRect& R)
{
    TPYXSkinThemeStyleMenu* style = Menu();
    if (!style || R.Width() <= 0 || R.Height() <= 0)
        return;
    HDC dc = ACanvas->Handle();
    style->DrawBorder(ACanvas, R);
    const TRect borders = style->Borders()->Value();
    const TRect content{R.Left + borders.Left, R.Top + borders.Top, R.Right - borders.Right, R.Bottom - borders.Bottom};
    const Integer itemHeight = style->ItemHeight();
    const Integer gutter = style->ItemGutterWidth();
    // The running top edge: the two lambdas below draw at y and move it down, so the order of
    // their calls is the order on screen.
    Integer y = content.Top;

    enum TMark { mNone, mCheck, mRadio };
    const auto item = [&](const UnicodeString& AText, bool AEnabled, bool ASelected, TMark AMark) {
        const TRect row{content.Left, y, content.Right, y + itemHeight};
        style->DrawBackground(ACanvas, row, ASelected);
        style->DrawItem(ACanvas, row, AEnabled, false, ASelected, 0, AText);
        if (AMark != mNone) {
            // DrawItemImage takes the kind of mark from a menu item, so a temporary one is made.
            // It has no owner, hence the deleter that frees it at the end of the block.
            std::unique_ptr<TMenuItem, void (*)(TObject*)> mark(New<TMenuItem>(nullptr), [](TObject* P) { Free(P); });
            mark->SetRadioItem(AMark == mRadio);
            mark->SetChecked(true);
            style->DrawItemImage(ACanvas, {row.Left, row.Top, row.Left + gutter, row.Bottom}, ASelected, mark.get());
        }
        y += itemHeight;
    };
    const auto separator = [&] {
        style->DrawSeparator(ACanvas, {content.Left, y, content.Right, y + style->SeparatorHeight()});
        y += style->SeparatorHeight();
    };
    // With items of 20, separators of 5 and a content top of 0, the plain items fill 0 to 80, the
    // checked ones 85 to 125 and the radio ones 130 to 170, which makes listTop 170.
    item(u"Normal", true, false, mNone);
    item(u"Selected", true, true, mNone);
    item(u"Disabled", false, false, mNone);
    item(u"Disabled, Selected", false, true, mNone);
    separator();
    item(u"Checked", true, false, mCheck);
    item(u"Checked, Selected", true, true, mCheck);
    separator();
    item(u"Radio", true, false, mRadio);
    item(u"Radio, Selected", true, true, mRadio);

    // Kept because the loop below runs y on to the bottom of the content.
    const Integer listTop = y;
    // Plain background rows fill the remainder, the last one cut at the content's edge: with a
    // bottom of 300, a row starting at 290 is 10 high.
    for (; y < content.Bottom; y += itemHeight)
        style->DrawBackground(ACanvas, {content.Left, y, content.Right, std::min(y + itemHeight, content.Bottom)}, false);

    // The sample list, right of the gutter.
    const TRect list{content.Left + gutter + 2, listTop + 2, content.Right - 2, listTop + 2 + 4 * itemHeight + 2};
    // The frame takes one pixel on each side, so a width of 2 or less leaves no room for rows.
    if (list.Width() <= 2)
        return;
    FillRectWithColor(dc, list, style->ColorListRow1()->AsColor());
    FrameRectWithColor(dc, list, style->ColorListBorder()->AsColor());
    struct TRow {
        const char16_t* Text;
        TNUXResourceColor* Background;
        TNUXResourceColor* TextColor;
    } rows[] = {
        {u"Item 1", style->ColorListRow1(), style->ColorListText()},
        {u"Item 2", style->ColorListRow2(), style->ColorListText()},
        {u"Item 3 [Selected]", style->ColorListSelection(), style->ColorListTextSelection()},
        {u"Item 4 [Selected, Hover]", style->ColorListSelectionHot(), style->ColorListTextSelectionHot()},
    };
    style->AssignFontParams(ACanvas, false, true, false);
    SetBkMode(dc, TRANSPARENT);
    // Rows start inside the frame. The list's height of 4 * itemHeight + 2 is exactly four rows
    // plus the frame's top and bottom pixel.
    TRect row{list.Left + 1, list.Top + 1, list.Right - 1, list.Top + 1 + itemHeight};
    for (const TRow& r : rows) {
        FillRectWithColor(dc, row, r.Background->AsColor());
        ACanvas->Font()->SetColor(ListTextColor(style, r.TextColor));
        // SetTextColor expects a plain RGB value, so ColorToRGB first resolves system colour
        // constants.
        SetTextColor(dc, ColorToRGB(ListTextColor(style, r.TextColor)));
        DrawSingleLineText(dc, r.Text, {row.Left + 2, row.Top, row.Right - 2, row.Bottom}, taLeftJustify,
                           taVerticalCenter, false);
        row.Top += itemHeight;
        row.Bottom += itemHeight;
    }

    // Its scroll bar: the track over the full height, the thumb over the top third.
    TNUXResourceTexture* track = style->TextureScrollBar();
    // The bar is as wide as its texture's frame, and a width of zero leaves it out. It is drawn
    // last, over the right end of the rows; with 80 of height the thumb gets 80 / 3 = 26.
    const Integer barWidth = track->FrameWidth();
    if (barWidth > 0) {
        const TRect bar{list.Right - 1 - barWidth, list.Top + 1, list.Right - 1, list.Bottom - 1};
        track->Draw(dc, bar);
        style->TextureScrollBarThumb()->Draw(dc, {bar.Left, bar.Top, bar.Right, bar.Top + bar.Height() / 3});
    }
}

void TORVOSEContextMenu::PaintWindow(HDC DC)
{
    const TRect content = GetContentRect();
    const Integer width = content.Width(), height = content.Height();
    if (width <= 0 || height <= 0)
        return;
    // Drawing into a layer means that the target receives the finished picture in one step instead
    // of each fill and text in turn.
    TNUXAlphaLayer layer(width, height);
    PaintPreview(layer.Canvas(), layer.ClientRect());
    // GDI drawing such as text output does not maintain the alpha channel, so alpha is made opaque
    // before blending; otherwise those parts could come out transparent.
    layer.MakeOpaque();
    layer.DrawAlphaBlend(DC, TPoint{0, 0}, 255);
}

void TORVOSEContextMenu::PaintTo(TCanvas* ACanvas)
{
    ACanvas->Lock();
    // Unlocking in a destructor releases the canvas even when painting throws.
    struct TUnlock {
        TCanvas* Canvas;
        ~TUnlock() { Canvas->Unlock(); }
    } unlock{ACanvas};
    PaintWindow(ACanvas->Handle());
}

void TORVOSEContextMenu::WndProc(TMessage& Message)
{
    // While designing, the helper sees each message first, and one it reports as processed never
    // reaches the form's own handling.
    if (TPYXDesignHelper::IsDesigning() && TPYXDesignHelper::ProcessMessage(Message, this))
        return;
    TPYXForm::WndProc(Message);
}

bool TORVOSEContextMenu::IsStored() { return ClipboardOperationActive; }

void TORVOSEContextMenu::SaveToNode(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    if (!ClipboardOperationActive)
        return;
    TNUXXMLNode* properties = ANode->Add("properties");
    ASchema->SaveObjectProperties(this, properties, {});
}

void TORVOSEContextMenu::LoadFromNode(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    if (!ClipboardOperationActive)
        return;
    // A node without "properties" leaves the current values as they are.
    if (TNUXXMLNode* properties = ANode->FindNode("properties"))
        ASchema->LoadObjectProperties(this, properties);
}
