/*
 * Draws a sample popup menu with the current theme's menu style and keeps the form's minimum size
 * in step with that style. AfterConstruction hooks the style's change event; each change
 * recomputes the constraints, reports the bounds to the design helper and repaints. Painting runs
 * from PaintWindow through Paint, which composes the picture in an alpha layer, to the static
 * DrawSampleMenu, which needs only a style, a canvas and a rectangle. The form keeps no pointer to
 * the style: Menu() asks the skin manager for it at each call.
 */
#include "version3/SkinEditor/ORVOSE.ContextMenuPreview.h"

#include "platform/rtl/Geometry.h"
#include "platform/rtl/RtlMath.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEContextMenu, [](TClassBuilder<TORVOSEContextMenu>& c) {
    c.Property(u"Menu", &TORVOSEContextMenu::Menu);
    c.Property(u"ImageList", &TORVOSEContextMenu::ImageList);
    c.Implements<IPYXSchemaComplexProperty, IPYXSceneItem>();
})

namespace {

// For a separator DrawSampleMenu reads only the caption; the other fields have no effect.
struct TSampleRow {
    const char16_t* Caption; // nullptr: a separator
    bool Selected;
    bool Enabled;
    Integer Mark; // 0 none, 1 check, 2 radio
};

// Eight items and two separators. MinimumSize has these counts built into its numbers, so a row
// added here takes height from the list below unless the numbers there grow too.
constexpr TSampleRow SampleRows[] = {
    {u"Normal", false, true, 0},
    {u"Selected", true, true, 0},
    {u"Disabled", false, false, 0},
    {u"Disabled, Selected", true, false, 0},
    {nullptr, false, false, 0},
    {u"Checked", false, true, 1},
    {u"Checked, Selected", true, true, 1},
    {nullptr, false, false, 0},
    {u"Radio", false, true, 2},
    {u"Radio, Selected", true, true, 2},
};

// The sample list below the rows: the row's text and its background colour.
struct TSampleListRow {
    const char16_t* Caption;
    // An index for the style's GetColor, not a colour value.
    Integer Color;
};

constexpr TSampleListRow SampleList[] = {
    {u"Item 1", 7}, {u"Item 2", 8}, {u"Item 3 [Selected]", 9}, {u"Item 4 [Selected, Hover]", 10}};

// A clip that ends with the scope.
class TClip {
public:
    TClip(HDC DC, const TRect& R) : FDC(DC), FSaved(SaveDC(DC)) { IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom); }
    // RestoreDC brings back the whole saved state, not just the clip, so the text background mode
    // set inside such a scope is undone as well.
    ~TClip() { RestoreDC(FDC, FSaved); }

private:
    HDC FDC;
    int FSaved;
};

} // namespace

TORVOSEContextMenu::TORVOSEContextMenu(TComponent* AOwner, Integer Dummy) : TPYXForm(AOwner, Dummy) {}

void TORVOSEContextMenu::AfterConstruction()
{
    TPYXForm::AfterConstruction();
    Menu()->OnChanged = TNotifyEvent(this, &TORVOSEContextMenu::MenuStyleChanged);
    UpdateConstraints();
}

void TORVOSEContextMenu::BeforeDestruction()
{
    // Clears the event only while it still points to this form, so a handler that has since taken
    // its place survives. It comes before the base teardown, so no style change can call into a
    // half-destroyed form.
    if (TPYXSkinThemeStyleMenu* menu = Menu(); menu && menu->OnChanged == TNotifyEvent(this, &TORVOSEContextMenu::MenuStyleChanged))
        menu->OnChanged = {};
    TPYXForm::BeforeDestruction();
}

TPYXSkinThemeStyleMenu* TORVOSEContextMenu::Menu() const { return SkinEngineManager()->Theme()->GetMenuStyle(); }

TBitmap* TORVOSEContextMenu::ImageList() const { return SkinEngineManager()->Theme()->MenuImages(); }

TSize TORVOSEContextMenu::MinimumSize(TNUXStyleMenu* AStyle)
{
    // The eight sample items take part of the 19 heights; the other eleven, less the style's
    // borders, are left for the list. With items of 20 and separators of 6 the height is 19 * 20 +
    // 2 * 6 = 392 and the width 294.
    const Integer height = 19 * AStyle->ItemHeight() + 2 * AStyle->SeparatorHeight();
    return {MulDiv(height, 3, 4), height};
}

void TORVOSEContextMenu::UpdateConstraints()
{
    const TSize size = MinimumSize(Menu());
    Constraints()->SetMinHeight(size.cy);
    Constraints()->SetMinWidth(size.cx);
}

void TORVOSEContextMenu::MenuStyleChanged(TObject*)
{
    // The new minimum is set before the notice goes out, so whoever reacts to it already finds the
    // current constraints.
    UpdateConstraints();
    TPYXDesignHelper::NotifyBoundsChanged(this);
    Invalidate();
}

void TORVOSEContextMenu::GetConstraints(TPYXConstraints& AConstraints)
{
    AConstraints.MinWidth = Constraints()->MinWidth();
    AConstraints.MinHeight = Constraints()->MinHeight();
    AConstraints.MaxWidth = Constraints()->MaxWidth();
    AConstraints.MaxHeight = Constraints()->MaxHeight();
}

void TORVOSEContextMenu::Paint(TCanvas* ACanvas)
{
    const TRect client = ClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    TNUXAlphaLayer layer(client.Width(), client.Height());
    layer.Reset();
    TCanvas* canvas = layer.BeginPaint();
    DrawSampleMenu(Menu(), canvas, layer.GetClientRect());
    layer.EndPaint(canvas);
    layer.DrawTo(ACanvas->Handle(), {0, 0});
}

void TORVOSEContextMenu::PaintWindow(HDC DC)
{
    TPYXForm::PaintWindow(DC);
    TCanvas canvas;
    canvas.SetHandle(DC);
    Paint(&canvas);
    // The device context belongs to the caller; the canvas lets go of it before its own destructor
    // runs.
    canvas.SetHandle(0);
}

void TORVOSEContextMenu::WndProc(TMessage& Message)
{
    if (TPYXDesignHelper::ProcessMessage(Message, this))
        return;
    TPYXForm::WndProc(Message);
}

void TORVOSEContextMenu::DrawSampleMenu(TNUXStyleMenu* AStyle, TCanvas* ACanvas, const TRect& R)
{
    HDC dc = ACanvas->Handle();
    AStyle->DrawBorder(ACanvas, R);
    const TRect inner = RectShrinkByMargins(R, AStyle->Borders()->MarginsToRect());
    const Integer itemHeight = AStyle->ItemHeight();
    Integer top = inner.Top;
    for (const TSampleRow& row : SampleRows) {
        if (!row.Caption) {
            AStyle->DrawSeparator(ACanvas, {inner.Left, top, inner.Right, top + AStyle->SeparatorHeight()});
            top += AStyle->SeparatorHeight();
            continue;
        }
        const TRect item{inner.Left, top, inner.Right, top + itemHeight};
        // Background first, then the mark in the gutter, then the caption, since each is painted
        // over the one before.
        AStyle->DrawBackground(ACanvas, item, row.Selected ? 1 : 0);
        if (row.Mark)
            AStyle->DrawCheckMark(ACanvas, {item.Left, item.Top, item.Left + AStyle->GutterWidth(), item.Bottom},
                                  row.Mark == 2, row.Selected ? 1 : 0);
        AStyle->DrawItem(ACanvas, item, row.Caption, 0, row.Selected, false, row.Enabled);
        top += itemHeight;
    }
    const TRect rest{inner.Left, top, inner.Right, inner.Bottom};
    // Besides the case of no room left, this stops a zero item height, with which the loop below
    // would never advance.
    if (rest.Height() <= 0 || itemHeight <= 0)
        return;
    {
        // The last strip may reach past the bottom: 215 pixels at an item height of 20 take eleven
        // strips, the last cut to 15.
        TClip clip(dc, rest);
        for (Integer y = rest.Top; y < rest.Bottom; y += itemHeight)
            AStyle->DrawBackground(ACanvas, {rest.Left, y, rest.Right, y + itemHeight}, 0);
    }
    // Only the left offset of the text is wanted, so that the list starts where the captions do
    // and the gutter stays free.
    const Integer textOffset = AStyle->ItemTextRect(rest).Left - rest.Left;
    const TRect frame = RectInflate({rest.Left + textOffset, rest.Top, rest.Right, rest.Bottom}, -2, -2);
    if (IsEmptyRect(frame))
        return;
    FrameRectWithColor(dc, frame, AStyle->GetColor(6));
    const TRect box = RectInflate(frame, -1, -1);
    FillRectWithColor(dc, box, AStyle->GetColor(7));
    // Each step goes one pixel further in: with the text at 30 the frame starts at 32, the fill at
    // 33 and the rows at 34.
    const TRect list = RectInflate(box, -1, -1);
    TClip clip(dc, box);
    // The colour is set after Assign, which would otherwise replace it with the style font's own.
    ACanvas->Font()->Assign(AStyle->Font());
    ACanvas->Font()->SetColor(AStyle->GetColor(11));
    SetBkMode(dc, TRANSPARENT);
    Integer y = list.Top;
    for (const TSampleListRow& row : SampleList) {
        const TRect r{list.Left, y, list.Right, y + itemHeight};
        FillRectWithColor(dc, r, AStyle->GetColor(row.Color));
        WideTextOut(dc, row.Caption, RectInflate(r, -2, -2), taLeftJustify, taVerticalCenter, true);
        y += itemHeight;
    }
}

} // namespace v3
