/*
 * Builds the side panels of the editor's main window and the bars that resize them. In the zoom
 * panel, changes from the spin edit and the check box both go through SetZoom, which reads the
 * value back from the lens and brings the two controls in line with it. The lens's update event
 * feeds the colour picker while that is shown. The status panel stays hidden until ShowStatistics
 * fills it. A splitter keeps a pointer to its panel and changes that panel's width or height while
 * the left button drags it.
 */
#include "version2/SkinEditor/ORVOSEMainPanels.h"

#include <algorithm>

#include "platform/rtl/Format.h"
#include "version2/SkinEditor/ORVOSEDialogControls.h"
#include "version2/SkinEditor/ORVOSEZoom.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoEditors.h"
#include "version2/Toolkit/DrelvoLabel.h"
#include "version2/Toolkit/ORVOLangFile.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSEColorArea)
IMPLEMENT_CLASS(TORVOSESplitter)
IMPLEMENT_CLASS(TORVOSEZoomPanel)
IMPLEMENT_CLASS(TORVOSEStatusPanel)

namespace {

constexpr Integer PickerWidth = 124;
constexpr Integer SplitterSize = 4;
// What a dragged panel keeps at least.
constexpr Integer MinPanelSize = 24;

} // namespace

UnicodeString ColorRGBText(TColor AColor)
{
    // ColorToRGB turns system colours such as clBtnFace into real ones before the channels are
    // taken. The low byte is red, so TColor(0x0000FF) gives "RGB: 255, 0, 0".
    const Cardinal c = Cardinal(ColorToRGB(AColor));
    return Format(u"RGB: %d, %d, %d", {Integer(GetRValue(c)), Integer(GetGValue(c)), Integer(GetBValue(c))});
}

UnicodeString ColorHexText(TColor AColor)
{
    const Cardinal c = Cardinal(ColorToRGB(AColor));
    // Two digits for each channel, padded with zero: red 10, green 0, blue 255 gives "HEX:
    // 0A00FF".
    return Format(u"HEX: %.2X%.2X%.2X", {Integer(GetRValue(c)), Integer(GetGValue(c)), Integer(GetBValue(c))});
}

void TORVOSEColorArea::Paint()
{
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

// --- Splitter ------------------------------------------------------------------------

TORVOSESplitter::TORVOSESplitter(TComponent* AOwner, TControl* APanel) : TCustomControl(AOwner), FPanel(APanel)
{
    const TRect r = APanel->BoundsRect();
    const bool vertical = APanel->Align() == alLeft || APanel->Align() == alRight;
    SetCursor(vertical ? crHSplit : crVSplit);
    // Where the panel ends, so that the alignment puts the bar beside it.
    switch (APanel->Align()) {
    // A top panel that ends at 100 gets a bar from 100 to 104.
    case alTop: SetBounds(r.Left, r.Bottom, r.Width(), SplitterSize); break;
    case alBottom: SetBounds(r.Left, r.Top - SplitterSize, r.Width(), SplitterSize); break;
    case alLeft: SetBounds(r.Right, r.Top, SplitterSize, r.Height()); break;
    // Every alignment other than the three above is treated as right, here and in MouseMove.
    default: SetBounds(r.Left - SplitterSize, r.Top, SplitterSize, r.Height()); break;
    }
    SetParent(APanel->Parent());
    // The bar takes the panel's own alignment, so it moves along when the panel's size changes.
    SetAlign(APanel->Align());
}

void TORVOSESplitter::Paint()
{
    Canvas()->Brush()->SetColor(clBtnFace);
    Canvas()->FillRect(ClientRect());
}

void TORVOSESplitter::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    FDragging = true;
    // Kept in screen coordinates, because the bar moves with the panel it sizes and its client
    // coordinates shift during the drag.
    FStart = ClientToScreen({X, Y});
    const bool vertical = FPanel->Align() == alLeft || FPanel->Align() == alRight;
    FStartSize = vertical ? FPanel->Width() : FPanel->Height();
}

void TORVOSESplitter::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (!FDragging)
        return;
    const TPoint p = ClientToScreen({X, Y});
    // The room the other side keeps.
    const TWinControl* parent = FPanel->Parent();
    switch (FPanel->Align()) {
    case alTop:
        // The size is worked out from the start of the drag, not from the last move, so
        // overshooting a limit adds up no error. Starting at 100, 30 pixels down gives 130; in a
        // parent 400 high the result stays within 24 to 376.
        FPanel->SetHeight(std::clamp(FStartSize + p.Y - FStart.Y, MinPanelSize, parent->ClientHeight() - MinPanelSize));
        break;
    case alBottom:
        // The sign turns for bottom and right panels, which grow towards the top or left: from
        // 100, a move of -30 gives 130.
        FPanel->SetHeight(std::clamp(FStartSize - (p.Y - FStart.Y), MinPanelSize, parent->ClientHeight() - MinPanelSize));
        break;
    case alLeft:
        FPanel->SetWidth(std::clamp(FStartSize + p.X - FStart.X, MinPanelSize, parent->ClientWidth() - MinPanelSize));
        break;
    default:
        FPanel->SetWidth(std::clamp(FStartSize - (p.X - FStart.X), MinPanelSize, parent->ClientWidth() - MinPanelSize));
        break;
    }
}

void TORVOSESplitter::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    FDragging = false;
}

// --- Zoom panel ----------------------------------------------------------------------

TORVOSEZoomPanel::TORVOSEZoomPanel(TComponent* AOwner, TComponent* AForm) : TDrelvoPanel(AOwner)
{
    auto* top = New<TDrelvoPanel>(this);
    top->SetParent(this);
    top->SetAlign(alTop);
    top->SetHeight(26);
    FZoomLabel = PlaceLabel(AForm, top, u"LabelZoom", u"Zoom:", 4, 4, 56);
    FZoomEdit = Place<TDrelvoSpin>(AForm, top, u"seZoom", 62, 2, 46, 21);
    FZoomEdit->SetMinValue(2);
    FZoomEdit->SetMaxValue(10);
    FZoomEdit->SetValue(2);
    // Attached after the starting value is set, because ZoomChange uses FLens, which is created
    // further down.
    FZoomEdit->SetOnChange(TNotifyEvent(this, &TORVOSEZoomPanel::ZoomChange));
    FShowCells = Place<TDrelvoCheckBox>(AForm, top, u"cbShowCells", 114, 4, 104, 17);
    FShowCells->SetCaption(u"Show Cells");
    FShowCells->SetOnClick(TNotifyEvent(this, &TORVOSEZoomPanel::ShowCellsClick));
    FPicker = New<TDrelvoPanel>(this);
    FPicker->SetParent(this);
    FPicker->SetAlign(alRight);
    FPicker->SetWidth(PickerWidth);
    // Unnamed: no language sets their texts.
    FRGB = New<TDrelvoLabel>(this);
    FRGB->SetParent(FPicker);
    FRGB->SetBounds(2, 2, PickerWidth - 4, 17);
    FHex = New<TDrelvoLabel>(this);
    FHex->SetParent(FPicker);
    FHex->SetBounds(2, 20, PickerWidth - 4, 17);
    FSample = New<TORVOSEColorArea>(this);
    FSample->SetParent(FPicker);
    FSample->SetBounds(2, 40, PickerWidth - 4, 48);
    FLens = New<TORVOSEZoom>(this);
    FLens->SetParent(this);
    FLens->SetAlign(alClient);
    FLens->OnUpdate = TNotifyEvent(this, &TORVOSEZoomPanel::LensUpdate);
    SetPickerVisible(false);
    // Comes last, as it needs the lens, the spin edit and the check box to exist.
    SetZoom(2);
}

void TORVOSEZoomPanel::SetZoom(Integer AValue)
{
    FLens->SetZoom(AValue);
    // The lens has the last word on the zoom, so the spin edit is set from it. Writing only a
    // differing value also ends the round from SetValue through ZoomChange back to here.
    if (FZoomEdit->Value() != FLens->Zoom())
        FZoomEdit->SetValue(FLens->Zoom());
    // At zoom 2 the box is disabled but keeps its check mark, so the grid returns by itself when
    // the zoom goes to 3.
    FShowCells->SetEnabled(FLens->Zoom() > 2);
    FLens->SetShowCells(FShowCells->Enabled() && FShowCells->Checked());
}

void TORVOSEZoomPanel::SetPickerVisible(bool AValue)
{
    FPickerVisible = AValue;
    FPicker->SetVisible(AValue);
}

void TORVOSEZoomPanel::ShowColor(TColor AColor)
{
    FRGB->SetCaption(ColorRGBText(AColor));
    FHex->SetCaption(ColorHexText(AColor));
    FSample->SetColor(AColor);
    FSample->Invalidate();
}

void TORVOSEZoomPanel::ZoomChange(TObject*) { SetZoom(FZoomEdit->Value()); }

// The zoom stays as it is; going through SetZoom keeps the rule for the cells in one place.
void TORVOSEZoomPanel::ShowCellsClick(TObject*) { SetZoom(FLens->Zoom()); }

void TORVOSEZoomPanel::LensUpdate(TObject*)
{
    // While the picker is hidden, the colour under the cursor is not even read.
    if (FPickerVisible)
        ShowColor(FLens->GetColorAtCursor());
}

// --- Status panel --------------------------------------------------------------------

TORVOSEStatusPanel::TORVOSEStatusPanel(TComponent* AOwner) : TDrelvoPanel(AOwner)
{
    FNames = New<TDrelvoLabel>(this);
    FNames->SetParent(this);
    FNames->SetWordWrap(true);
    FNames->SetBounds(8, 4, 110, 48);
    FSizes = New<TDrelvoLabel>(this);
    FSizes->SetParent(this);
    FSizes->SetWordWrap(true);
    FSizes->SetBounds(120, 4, 100, 48);
    SetHeight(56);
    SetVisible(false);
}

const UnicodeString& TORVOSEStatusPanel::Names() const { return FNames->Caption(); }

const UnicodeString& TORVOSEStatusPanel::Sizes() const { return FSizes->Caption(); }

void TORVOSEStatusPanel::ShowStatistics(const TORVOSESaveStatistics& AStatistics)
{
    // Each name belongs to the size on the same line of FSizes, so both lists must keep the same
    // order.
    FNames->SetCaption(GetLangMessage(5) + u"\r\n" + GetLangMessage(1) + u"\r\n" + GetLangMessage(2));
    // With a DataSize of 900 and SavedBytes of 100, the first line shows 1000, the second 100 and
    // the third PackedSize.
    FSizes->SetCaption(FormatFileSize(AStatistics.DataSize + AStatistics.SavedBytes, true) + u"\r\n" +
                       FormatFileSize(AStatistics.SavedBytes, true) + u"\r\n" +
                       FormatFileSize(AStatistics.PackedSize, true));
    SetVisible(true);
}

} // namespace v2
