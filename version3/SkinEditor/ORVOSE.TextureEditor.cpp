/*
 * Lets a user edit a skin image in a modal dialog and offers that dialog from the property
 * inspector's rows. Execute loads a copy of the image, the controls and the mouse change that copy
 * or the dialog's own margins and tile sections, and the caller's image is written only after OK.
 * Margins and sections pass through SetMargins and SetTiles, which clamp them and write them back
 * to the edits; PushControls moves them into the copy before it is painted or handed back.
 * FUpdating is raised while code fills controls, so their handlers don't take this for user input.
 * Guide geometry and hit testing are free functions that work on a plain snapshot from Guides.
 */
#include "version3/SkinEditor/ORVOSE.TextureEditor.h"

#include <algorithm>
#include <cstring>

#include "Common/Common.ClipboardBitmap.h"
#include "platform/gfx/Paint.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Geometry.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/MessageBoxFlags.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Editors.DropDown.h"
#include "version3/Controls/NUX.Editors.Spin.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.Styles.h"
#include "version3/SkinEditor/ORVOSE.ExportImport.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSESkinImagePropertyEditor)
IMPLEMENT_CLASS(TORVOSESkinImagePropertyInfo)
IMPLEMENT_CLASS(TORVOSEacTexturePropertyInfo)

namespace {

// The upper bound of the margin and tile edits only; the values that count are clamped to the
// picture in SetMargins and SetTiles.
constexpr Integer SizeLimit = 15000;
constexpr Integer GripSide = 7;
constexpr TColor GuideColor = TColor(0x0000FF);
constexpr TColor CreamColor = TColor(0xF0FBFF);
constexpr Integer SizeMessage = 7;

// Makes a control owned by AOwner, which therefore frees it, and shown in AParent. ABounds holds
// edges, not a size: {115, 508, 205, 533} is 90 wide and 25 high.
template <class T>
T* Place(TComponent* AOwner, TWinControl* AParent, const char16_t* AName, TRect ABounds)
{
    auto* control = New<T>(AOwner);
    control->SetName(AName);
    control->SetParent(AParent);
    control->SetBounds(ABounds.Left, ABounds.Top, ABounds.Width(), ABounds.Height());
    return control;
}

// The handler is attached last, so setting the range and the first value doesn't call it.
// MarginChanged and TileChanged read all four of their edits, and while the first is being made
// the other three don't exist yet.
TNUXSpinEdit* PlaceSpin(TComponent* AOwner, TWinControl* AParent, const char16_t* AName, TRect ABounds,
                        Integer AMin, Integer AMax, const TNotifyEvent& AOnChange)
{
    auto* spin = Place<TNUXSpinEdit>(AOwner, AParent, AName, ABounds);
    spin->OptionsValue()->SetMinValue(AMin);
    spin->OptionsValue()->SetMaxValue(AMax);
    spin->SetValue(AMin);
    spin->SetOnChange(AOnChange);
    return spin;
}

Integer ValueOf(TNUXSpinEdit* AEdit)
{
    return AEdit->Value().AsInteger();
}

// Side margins move left and right, top and bottom ones up and down; a tile section gets the
// general move cursor although DragGuide moves it along one axis only.
TCursor HitCursor(TORVOSETextureHit AHit)
{
    switch (AHit) {
    case thTile1:
    case thTile2: return crSizeAll;
    case thGrip: return crSizeNWSE;
    case thLeftMargin:
    case thRightMargin: return crHSplit;
    case thTopMargin:
    case thBottomMargin: return crVSplit;
    default: return crDefault;
    }
}

} // namespace

// --- Guides --------------------------------------------------------------------------

TRect TextureMarginLine(TORVOSETextureHit ASide, const TORVOSETextureGuides& AGuides)
{
    // The lines lie just inside the middle part that the margins leave. In a frame from 0 to 100
    // with both side margins 10, the left line covers pixel 10 and the right line pixel 89. They
    // run across the whole box, not only across the frame.
    const TRect inner{AGuides.Frame.Left + AGuides.Margins.Left, AGuides.Frame.Top + AGuides.Margins.Top,
                      AGuides.Frame.Right - AGuides.Margins.Right, AGuides.Frame.Bottom - AGuides.Margins.Bottom};
    switch (ASide) {
    case thLeftMargin: return {inner.Left, 0, inner.Left + 1, AGuides.Box.cy};
    case thRightMargin: return {inner.Right - 1, 0, inner.Right, AGuides.Box.cy};
    case thTopMargin: return {0, inner.Top, AGuides.Box.cx, inner.Top + 1};
    case thBottomMargin: return {0, inner.Bottom - 1, AGuides.Box.cx, inner.Bottom};
    default: return {};
    }
}

// Any index other than 1 means the second section. The rectangle is cut along the tile axis only
// and keeps the frame's full extent across: start 10 and length 5 in a horizontal frame at 0 give
// 10 to 15.
TRect TextureTileSection(Integer AIndex, const TORVOSETextureGuides& AGuides)
{
    const Integer start = AIndex == 1 ? AGuides.Tiles.Start1 : AGuides.Tiles.Start2;
    const Integer length = AIndex == 1 ? AGuides.Tiles.Length1 : AGuides.Tiles.Length2;
    TRect r = AGuides.Frame;
    if (AGuides.VerticalTiles) {
        r.Top = AGuides.Frame.Top + start;
        r.Bottom = r.Top + length;
    } else {
        r.Left = AGuides.Frame.Left + start;
        r.Right = r.Left + length;
    }
    return r;
}

// The first match wins: the grip, then the margins in the order listed, then section 2 before
// section 1. So where the left and right lines overlap, the right one is taken. A margin line of
// one pixel is widened by 2 on each side to be easy to catch: a left line at pixel 10 answers from
// 8 to 12, since PtInRect leaves out the right and bottom edges.
TORVOSETextureHit HitTestTextureGuides(const TPoint& APoint, const TORVOSETextureGuides& AGuides)
{
    const TRect grip{AGuides.Box.cx - GripSide, AGuides.Box.cy - GripSide, AGuides.Box.cx, AGuides.Box.cy};
    if (PtInRect(grip, APoint))
        return thGrip;
    if (AGuides.ShowMargins)
        for (TORVOSETextureHit side : {thTopMargin, thRightMargin, thLeftMargin, thBottomMargin})
            if (PtInRect(RectInflate(TextureMarginLine(side, AGuides), 2, 2), APoint))
                return side;
    if (AGuides.ShowTiles) {
        if (PtInRect(RectInflate(TextureTileSection(2, AGuides), 1, 1), APoint))
            return thTile2;
        if (PtInRect(RectInflate(TextureTileSection(1, AGuides), 1, 1), APoint))
            return thTile1;
    }
    return thNone;
}

// Restacks frames that lie side by side into one column, so the rows of a frame follow one another
// in the bitmap. Three frames of 16 by 10 go from a 48 by 10 strip to a 16 by 30 column. An image
// that is already vertical or has a single frame is left alone.
void OptimizeSkinImage(TNUXSkinImage* AImage)
{
    const Integer count = AImage->FrameCount();
    if (AImage->Layout() != mbslHorizontal || count <= 1)
        return;
    TBitmap strip;
    AImage->SaveToBitmap(&strip);
    // The copy below counts 4 bytes for a pixel, so both bitmaps must be in 32-bit format before
    // their scan lines are used.
    strip.SetPixelFormat(pf32bit);
    const TSize frame = AImage->GetFrameSize();
    TBitmap column;
    column.SetPixelFormat(pf32bit);
    column.SetSize(frame.cx, frame.cy * count);
    // Row y of frame i moves to row i * height + y. For 16 by 10 frames, row 2 of frame 1 is read
    // 1 * 16 * 4 = 64 bytes into strip row 2 and written to column row 12.
    for (Integer i = 0; i < count; ++i)
        for (Integer y = 0; y < frame.cy; ++y)
            std::memcpy(column.ScanLine(i * frame.cy + y), static_cast<Byte*>(strip.ScanLine(y)) + i * frame.cx * 4,
                        size_t(frame.cx) * 4);
    // Layout and frame count are set again after the load, so the result doesn't depend on what
    // loading a bitmap does to them. The count was read at the top, before the image changed.
    AImage->BeginUpdate();
    AImage->LoadFromBitmap(&column);
    AImage->SetLayout(mbslVertical);
    AImage->SetFrameCount(count);
    AImage->EndUpdate();
}

// One object for the whole program, made at the first call. The dialog reads it while it is being
// built and writes it back in BeforeDestruction, so the next dialog opens with the same check
// boxes and bounds.
TORVOSETextureEditorSettings& TextureEditorSettings()
{
    static TORVOSETextureEditorSettings settings;
    return settings;
}

// --- The dialog ----------------------------------------------------------------------

TORVOSESkinImagePropertyEditor::TORVOSESkinImagePropertyEditor(TComponent* AOwner)
    : TNUXLocalizableForm(AOwner, 0), FImage(New<TNUXSkinImage>())
{
    SetName(u"ORVOSESkinImagePropertyEditor");
    SetCaption(u"Bitmap Property");
    SetBorderStyle(bsSizeable);
    SetBorderIcons({biSystemMenu, biMaximize});
    // Lets the form see keys before the focused control does, which the shortcuts in KeyDown need.
    SetKeyPreview(true);
    // The rectangles in the Build methods are drawn up for this 640 by 540 area: the parameters
    // take 430 to 640 and the preview the rest, with alRight and alClient fitting both to the real
    // size.
    SetClientWidth(640);
    SetClientHeight(540);
    // Bounds are empty until a dialog has been closed once; up to then the dialog is centred on
    // the main form.
    if (const std::optional<TRect>& bounds = TextureEditorSettings().Bounds) {
        SetPosition(poDesigned);
        SetBoundsRect(*bounds);
    } else {
        SetPosition(poMainFormCenter);
    }

    auto* params = Place<TNUXPanel>(this, this, u"plParams", {430, 0, 640, 540});
    params->SetAlign(alRight);
    FOk = Place<TNUXButton>(this, params, u"bOk", {115, 508, 205, 533});
    FOk->SetCaption(u"OK");
    FOk->SetAnchors({akRight, akBottom});
    FOk->SetOnClick(TNotifyEvent(this, &TORVOSESkinImagePropertyEditor::ButtonClick));
    BuildFrames(params);
    BuildHitTest(params);
    BuildSizeParams(params);
    // The preview comes after the parameter groups, so no handler that touches FPreview may run
    // while they are built. That is why the Build methods set a control's first state before they
    // attach its handler.
    BuildPreview();
}

TORVOSESkinImagePropertyEditor::~TORVOSESkinImagePropertyEditor()
{
    // The working copy isn't a component and has no owner, unlike the controls, so it is freed
    // here.
    Free(FImage);
}

// Runs while the child controls still exist, which is needed to read the check boxes, and before
// the base class starts taking the form down. The settings are kept whether the dialog ended with
// OK or not.
void TORVOSESkinImagePropertyEditor::BeforeDestruction()
{
    TORVOSETextureEditorSettings& settings = TextureEditorSettings();
    settings.PreviewShowAllFrames = FPreviewAllFrames->Checked();
    settings.PreviewShowGrid = FShowGrid->Checked();
    settings.Bounds = BoundsRect();
    TNUXLocalizableForm::BeforeDestruction();
}

void TORVOSESkinImagePropertyEditor::BuildPreview()
{
    // The bar stands under the picture only, beside the parameters.
    auto* area = Place<TNUXPanel>(this, this, u"plPreview", {0, 0, 430, 540});
    area->SetAlign(alClient);
    auto* bottom = Place<TNUXPanel>(this, area, u"plBottom", {0, 510, 430, 540});
    bottom->SetAlign(alBottom);
    FShowGrid = Place<TNUXCheckBox>(this, bottom, u"cbShowGrid", {8, 6, 120, 24});
    FShowGrid->SetCaption(u"Show Grid");
    // Set before the handler is attached: RepaintClick leads to RefreshSize, which uses the size
    // label and the preview made further down.
    FShowGrid->SetChecked(TextureEditorSettings().PreviewShowGrid);
    FShowGrid->SetOnClick(TNotifyEvent(this, &TORVOSESkinImagePropertyEditor::RepaintClick));
    // Inside the bar's frame, and as wide as the bar lets it.
    FSizeLabel = Place<TNUXLabel>(this, bottom, u"lbSize", {130, 6, 422, 24});
    FSizeLabel->SetAnchors({akLeft, akTop, akRight});

    FScrollBox = New<TScrollBox>(this);
    FScrollBox->SetName(u"ScrollBox");
    FScrollBox->SetParent(area);
    FScrollBox->SetAlign(alClient);
    FScrollBox->SetColor(TextureEditorSettings().DesktopColor);
    FPreview = New<TPaintBox>(this);
    FPreview->SetName(u"Image");
    FPreview->SetParent(FScrollBox);
    // The size stays zero until SizeNatural gives the box the picture's size. The position is kept
    // by the later SetBounds calls, so the corner at 8, 8 is fixed.
    FPreview->SetBounds(8, 8, 0, 0);
    // Without this style a quick second press arrives as an ordinary one and can start a drag.
    FPreview->SetControlStyle(FPreview->ControlStyle() - TControlStyle{csDoubleClicks});
    FPreview->SetOnPaint(TNotifyEvent(this, &TORVOSESkinImagePropertyEditor::PaintPreview));
    FPreview->SetOnMouseDown(TMouseEvent(this, &TORVOSESkinImagePropertyEditor::PreviewMouseDown));
    FPreview->SetOnMouseMove(TMouseMoveEvent(this, &TORVOSESkinImagePropertyEditor::PreviewMouseMove));
    FPreview->SetOnMouseUp(TMouseEvent(this, &TORVOSESkinImagePropertyEditor::PreviewMouseUp));
}

void TORVOSESkinImagePropertyEditor::BuildFrames(TWinControl* AParent)
{
    auto* box = Place<TNUXGroupBox>(this, AParent, u"gbTexture", {5, 5, 205, 160});
    box->SetCaption(u"Frames");
    const TNotifyEvent click(this, &TORVOSESkinImagePropertyEditor::ButtonClick);
    // The names are more than labels: ButtonClick chooses the action by them, and RefreshButtons
    // and RefreshSize look the buttons up by them. A changed name has to be changed there too.
    const struct {
        const char16_t* Name;
        const char16_t* Caption;
    } buttons[] = {{u"bOpen", u"Open"}, {u"bSave", u"Save"},     {u"bCopy", u"Copy"},
                   {u"bPaste", u"Paste"}, {u"bDelete", u"Delete"}, {u"bOptimize", u"Optimize"}};
    // Three buttons to a row, 63 pixels apart, and rows 28 apart. Button 4, the second in row two,
    // gets left 8 + 63 = 71 and top 22 + 28 = 50.
    for (Integer i = 0; i < 6; ++i) {
        auto* button = Place<TNUXButton>(this, box, buttons[i].Name,
                                         {8 + (i % 3) * 63, 22 + (i / 3) * 28, 68 + (i % 3) * 63, 46 + (i / 3) * 28});
        button->SetCaption(buttons[i].Caption);
        button->SetOnClick(click);
    }
    const TNotifyEvent frames(this, &TORVOSESkinImagePropertyEditor::FramesChanged);
    // Both spin edits share FramesChanged: a new total changes the image, and a new shown frame
    // needs only the repaint that comes at the end of it.
    FFrame = PlaceSpin(this, box, u"seFrame", {8, 80, 83, 102}, 1, 1, frames);
    Place<TNUXLabel>(this, box, u"lbFramesOf", {88, 82, 100, 100})->SetCaption(u"/");
    FFramesTotal = PlaceSpin(this, box, u"seFramesTotal", {104, 80, 180, 102}, 1, 1, frames);
    const TNotifyEvent layout(this, &TORVOSESkinImagePropertyEditor::LayoutClick);
    // The radio array is indexed by the layout value itself, so RefreshFrameControls can check the
    // right one without a search.
    FLayoutRadios[mbslHorizontal] = Place<TNUXRadioBox>(this, box, u"cbLayoutHorz", {8, 108, 92, 126});
    FLayoutRadios[mbslHorizontal]->SetCaption(u"Horizontal");
    FLayoutRadios[mbslVertical] = Place<TNUXRadioBox>(this, box, u"cbLayoutVert", {96, 108, 180, 126});
    FLayoutRadios[mbslVertical]->SetCaption(u"Vertical");
    for (TNUXRadioBox* radio : FLayoutRadios)
        radio->SetOnClick(layout);
    FPreviewAllFrames = Place<TNUXCheckBox>(this, box, u"cbPreviewAllFrames", {8, 130, 180, 148});
    FPreviewAllFrames->SetCaption(u"Preview all frames");
    FPreviewAllFrames->SetChecked(TextureEditorSettings().PreviewShowAllFrames);
    FPreviewAllFrames->SetOnClick(TNotifyEvent(this, &TORVOSESkinImagePropertyEditor::RepaintClick));
}

void TORVOSESkinImagePropertyEditor::BuildHitTest(TWinControl* AParent)
{
    auto* box = Place<TNUXGroupBox>(this, AParent, u"cHitTest", {5, 165, 205, 275});
    box->SetCaption(u"Hit Test");
    // The place in this table becomes the Tag, and HitTestClick turns the Tag into a mode, while
    // RefreshFrameControls uses the mode as an index. The rows must therefore keep the order of
    // the mode's values.
    const struct {
        const char16_t* Name;
        const char16_t* Caption;
    } radios[] = {{u"rbHitTestOpaque", u"Opaque"}, {u"rbHitTestMask", u"By Mask"},
                  {u"rbHitTestTransparent", u"Transparent"}};
    for (Integer i = 0; i < 3; ++i) {
        FHitTestRadios[i] = Place<TNUXRadioBox>(this, box, radios[i].Name, {8, 20 + i * 19, 120, 38 + i * 19});
        FHitTestRadios[i]->SetCaption(radios[i].Caption);
        FHitTestRadios[i]->SetTag(i);
        FHitTestRadios[i]->SetOnClick(TNotifyEvent(this, &TORVOSESkinImagePropertyEditor::HitTestClick));
    }
    FMaskLabel = Place<TNUXLabel>(this, box, u"lbMask", {8, 82, 96, 100});
    FMaskLabel->SetCaption(u"HitTest Mask:");
    FHitTestMask = PlaceSpin(this, box, u"seHitTestMask", {100, 80, 190, 102}, 1, 1,
                             TNotifyEvent(this, &TORVOSESkinImagePropertyEditor::HitTestMaskChanged));
}

void TORVOSESkinImagePropertyEditor::BuildSizeParams(TWinControl* AParent)
{
    auto* stretch = Place<TNUXGroupBox>(this, AParent, u"gbStretchMode", {5, 280, 205, 330});
    stretch->SetCaption(u"Stretch Mode");
    FStretchMode = Place<TNUXComboBox>(this, stretch, u"cbStretchMode", {8, 20, 180, 42});
    // The item index is cast to the stretch value in PushControls and set from it in LoadImage, so
    // the texts must keep the order of that type.
    for (const char16_t* mode : {u"Stretch", u"Tile", u"Center"})
        FStretchMode->Items()->Add(mode);
    FStretchMode->SetItemIndex(0);
    FStretchMode->SetOnSelect(TNotifyEvent(this, &TORVOSESkinImagePropertyEditor::RepaintClick));

    auto* size = Place<TNUXGroupBox>(this, AParent, u"gpSizeParams", {5, 335, 205, 500});
    size->SetCaption(u"Size Params");
    FSizeMode = Place<TNUXComboBox>(this, size, u"cbSizeMode", {8, 20, 180, 42});
    // Index 0 is margins and 1 is tile sections; LoadImage and ShowSizeMode rely on these numbers.
    for (const char16_t* mode : {u"Margins", u"Tile Params"})
        FSizeMode->Items()->Add(mode);
    FSizeMode->SetOnSelect(TNotifyEvent(this, &TORVOSESkinImagePropertyEditor::SizeModeSelect));

    // This panel and the tile panel take the same rectangle, and ShowSizeMode shows one of them at
    // a time. Which one is visible also decides what PushControls writes.
    FMarginsPanel = Place<TNUXPanel>(this, size, u"pMargins", {4, 46, 186, 126});
    const TNotifyEvent margin(this, &TORVOSESkinImagePropertyEditor::MarginChanged);
    // Indexes 0 to 3 are left, top, right and bottom, the order in which SetMargins fills the
    // edits and MarginChanged reads them.
    FMarginEdits[0] = PlaceSpin(this, FMarginsPanel, u"seMargineLeft", {4, 28, 62, 50}, 0, SizeLimit, margin);
    FMarginEdits[1] = PlaceSpin(this, FMarginsPanel, u"seMargineTop", {62, 4, 120, 26}, 0, SizeLimit, margin);
    FMarginEdits[2] = PlaceSpin(this, FMarginsPanel, u"seMargineRight", {120, 28, 178, 50}, 0, SizeLimit, margin);
    FMarginEdits[3] = PlaceSpin(this, FMarginsPanel, u"seMargineBottom", {62, 52, 120, 74}, 0, SizeLimit, margin);

    FTilePanel = Place<TNUXPanel>(this, size, u"pTilePoint", {4, 46, 186, 126});
    Place<TNUXLabel>(this, FTilePanel, u"lbTileMode", {4, 6, 60, 24})->SetCaption(u"Size By:");
    FTileMode = Place<TNUXComboBox>(this, FTilePanel, u"cbTileMode", {64, 4, 178, 26});
    for (const char16_t* mode : {u"Horizontal", u"Vertical"})
        FTileMode->Items()->Add(mode);
    FTileMode->SetOnSelect(TNotifyEvent(this, &TORVOSESkinImagePropertyEditor::TileModeSelect));
    const TNotifyEvent tile(this, &TORVOSESkinImagePropertyEditor::TileChanged);
    Place<TNUXLabel>(this, FTilePanel, u"lbTile1", {4, 32, 60, 50})->SetCaption(u"Section 1:");
    // Indexes 0 to 3 are start 1, length 1, start 2 and length 2. TileChanged passes them on in
    // this order as the fields of the sections.
    FTileEdits[0] = PlaceSpin(this, FTilePanel, u"seTile1", {64, 30, 120, 52}, 0, SizeLimit, tile);
    FTileEdits[1] = PlaceSpin(this, FTilePanel, u"seTile1Width", {122, 30, 178, 52}, 0, SizeLimit, tile);
    Place<TNUXLabel>(this, FTilePanel, u"lbTile2", {4, 58, 60, 76})->SetCaption(u"Section 2:");
    FTileEdits[2] = PlaceSpin(this, FTilePanel, u"seTile2", {64, 56, 120, 78}, 0, SizeLimit, tile);
    FTileEdits[3] = PlaceSpin(this, FTilePanel, u"seTile2Width", {122, 56, 178, 78}, 0, SizeLimit, tile);

    auto* reset = Place<TNUXButton>(this, size, u"bResetSizeInfo", {100, 130, 180, 154});
    reset->SetCaption(u"Reset");
    reset->SetOnClick(TNotifyEvent(this, &TORVOSESkinImagePropertyEditor::ResetClick));
}

// Finds a button by its component name; the result is null for an unknown name, and the callers
// use it without a test.
TNUXButton* TORVOSESkinImagePropertyEditor::Button(const UnicodeString& AName) const
{
    return dynamic_cast<TNUXButton*>(FindComponent(AName));
}

// Edits a copy, so without OK, or after an exception, AImage is as it was. Returns true only when
// the edited copy has been assigned to it. The dialog is freed on every way out.
bool TORVOSESkinImagePropertyEditor::Execute(TNUXSkinImage* AImage)
{
    auto* dialog = New<TORVOSESkinImagePropertyEditor>(nullptr);
    bool ok = false;
    try {
        dialog->LoadImage(AImage);
        ok = dialog->ShowModal() == mrOk;
        if (ok) {
            // Clamps both once more against the copy as it now is, then PushControls writes the
            // ones that belong to the visible panel. The assignment has to follow, since until
            // then the copy may lack the last edits.
            dialog->SetTiles(dialog->Tiles());
            dialog->SetMargins(dialog->Margins());
            dialog->PushControls();
            AImage->Assign(dialog->FImage);
        }
    } catch (...) {
        Free(dialog);
        throw;
    }
    Free(dialog);
    return ok;
}

// Fills the controls from the image in an order that matters: the copy first, because the limits
// and clamps are taken from it, then the mode lists, the frame controls and the panels, then
// sections and margins, and RefreshSize last, which clamps the stored values again.
void TORVOSESkinImagePropertyEditor::LoadImage(TNUXSkinImage* AImage)
{
    FImage->Assign(AImage);
    ++FUpdating;
    // No separate flag says which mode an image uses: an all-zero tile point means margins.
    // PushControls writes the same all-zero value when the margins panel is showing.
    FSizeMode->SetItemIndex(AImage->TilePoint() == TRect{} ? 0 : 1);
    FTileMode->SetItemIndex(AImage->TilePointMode());
    FStretchMode->SetItemIndex(AImage->StretchMode());
    --FUpdating;
    RefreshFrameControls();
    ShowSizeMode();
    // The rectangle is used as a carrier of four numbers: left and top are start and length of
    // section 1, right and bottom those of section 2.
    const TRect& tile = AImage->TilePoint();
    SetTiles({tile.Left, tile.Top, tile.Right, tile.Bottom});
    SetMargins(AImage->Margins());
    RefreshButtons();
    RefreshSize();
}

// Takes everything about frames from the image anew and goes back to showing frame 1, so it suits
// a new picture rather than a changed setting. FUpdating is a counter, which lets SetTiles and
// other methods raise it inside one another.
void TORVOSESkinImagePropertyEditor::RefreshFrameControls()
{
    ++FUpdating;
    const Integer count = FImage->FrameCount();
    // A frame is at least one pixel long, so the strip's length along its layout is the highest
    // possible count: a 64 by 32 image allows 64 frames side by side but 32 stacked. The 1 covers
    // an empty image.
    const Integer maxFrames = std::max(1, FImage->Layout() == mbslVertical ? FImage->Height() : FImage->Width());
    // The limit goes in before the value, or the old limit could cut off a higher new count.
    FFramesTotal->OptionsValue()->SetMaxValue(maxFrames);
    FFramesTotal->SetValue(count);
    FLayoutRadios[FImage->Layout()]->SetChecked(true);
    FHitTestMask->OptionsValue()->SetMaxValue(count);
    // The edit counts frames from 1, the image from 0.
    FHitTestMask->SetValue(FImage->HitTestMaskFrameIndex() + 1);
    FHitTestRadios[FImage->HitTestMaskMode()]->SetChecked(true);
    FHitTestMask->SetEnabled(FImage->HitTestMaskMode() == htmMask);
    FMaskLabel->SetEnabled(FImage->HitTestMaskMode() == htmMask);
    FFrame->OptionsValue()->SetMaxValue(count);
    FFrame->SetValue(1);
    FFrame->SetEnabled(count > 1);
    // With a single frame both layouts mean the same, so the choice is closed.
    for (TNUXRadioBox* radio : FLayoutRadios)
        radio->SetEnabled(count > 1);
    --FUpdating;
}

// With no picture there is nothing to delete, copy or save. The shortcuts don't go through these
// buttons, so SavePicture and CopyPicture test for themselves.
void TORVOSESkinImagePropertyEditor::RefreshButtons()
{
    const bool picture = !FImage->GetEmpty();
    for (const char16_t* name : {u"bDelete", u"bCopy", u"bSave"})
        Button(name)->SetEnabled(picture);
}

// Gives the preview the size of one frame, or of the whole strip when all frames are shown, which
// also undoes any stretching done with the grip.
void TORVOSESkinImagePropertyEditor::SizeNatural()
{
    const bool all = FPreviewAllFrames->Checked();
    FPreview->SetBounds(FPreview->Left(), FPreview->Top(), all ? FImage->Width() : FImage->GetFrameWidth(),
                        all ? FImage->Height() : FImage->GetFrameHeight());
}

// The common end of each change to frames, layout or picture: it renews the size text, the preview
// box and the limits, then clamps sections and margins to the new measures. It leaves the shown
// frame alone where the new limit allows it, unlike RefreshFrameControls.
void TORVOSESkinImagePropertyEditor::RefreshSize()
{
    // A message that is missing comes as an empty text and gets the plain format instead. The
    // numbers are those of the whole image, not of one frame.
    UnicodeString format = ReadLocalizedMessage(SizeMessage);
    if (format.empty())
        format = u"%d x %d";
    FSizeLabel->SetCaption(Format(format, {FImage->Width(), FImage->Height()}));
    Button(u"bOptimize")->SetEnabled(FImage->Layout() == mbslHorizontal && FImage->FrameCount() > 1);
    SizeNatural();
    // Lowering a limit may change an edit's value, and the handlers must not take that for input.
    ++FUpdating;
    const Integer count = FImage->FrameCount();
    FFramesTotal->OptionsValue()->SetMaxValue(
        std::max(1, FImage->Layout() == mbslVertical ? FImage->Height() : FImage->Width()));
    FHitTestMask->OptionsValue()->SetMaxValue(count);
    FFrame->OptionsValue()->SetMaxValue(count);
    --FUpdating;
    // Values that fitted before may not fit now: a 64 pixel strip set to 4 frames leaves 16 pixels
    // a frame, so a left margin of 20 can't stay.
    SetTiles(FTiles);
    SetMargins(FMargins);
    FPreview->Invalidate();
}

void TORVOSESkinImagePropertyEditor::ShowSizeMode()
{
    const bool tiles = FSizeMode->ItemIndex() == 1;
    FTilePanel->SetVisible(tiles);
    FMarginsPanel->SetVisible(!tiles);
    FPreview->Invalidate();
}

// Writes the dialog's state into the working copy. Only the visible panel counts and the other
// setting is written as zero, but FTiles and FMargins keep their values, so switching the mode
// back brings them up again.
void TORVOSESkinImagePropertyEditor::PushControls()
{
    FImage->BeginUpdate();
    // The index is -1 when nothing is selected, which is taken as the first entry.
    FImage->SetStretchMode(TNUXSkinImageStretch(std::max(FStretchMode->ItemIndex(), 0)));
    FImage->SetTilePoint(FTilePanel->Visible() ? TRect{FTiles.Start1, FTiles.Length1, FTiles.Start2, FTiles.Length2}
                                               : TRect{});
    FImage->SetMargins(FMarginsPanel->Visible() ? FMargins : TRect{});
    FImage->EndUpdate();
}

// The one way in for margins, from the edits, the mouse, Reset and loading. The result is what the
// clamp to one frame allows, and it goes back into the edits, so they show the accepted numbers.
// FUpdating stops MarginChanged from calling this again for each edit. DragGuide reads FMargins
// afterwards to learn how much was accepted.
void TORVOSESkinImagePropertyEditor::SetMargins(const TRect& AMargins)
{
    FMargins = ClampTextureMargins(AMargins, FImage->GetFrameWidth(), FImage->GetFrameHeight());
    ++FUpdating;
    FMarginEdits[0]->SetValue(FMargins.Left);
    FMarginEdits[1]->SetValue(FMargins.Top);
    FMarginEdits[2]->SetValue(FMargins.Right);
    FMarginEdits[3]->SetValue(FMargins.Bottom);
    --FUpdating;
    FPreview->Invalidate();
}

// The same course as SetMargins, for the two sections along the axis named by the image's
// TilePointMode. The mode therefore has to be in the image before this runs.
void TORVOSESkinImagePropertyEditor::SetTiles(const TTextureTileSections& ATiles)
{
    const Integer side = FImage->TilePointMode() == tpmVertical ? FImage->Height() : FImage->Width();
    FTiles = ClampTextureTileSections(ATiles, side);
    ++FUpdating;
    FTileEdits[0]->SetValue(FTiles.Start1);
    FTileEdits[1]->SetValue(FTiles.Length1);
    FTileEdits[2]->SetValue(FTiles.Start2);
    FTileEdits[3]->SetValue(FTiles.Length2);
    --FUpdating;
    FPreview->Invalidate();
}

// Serves the total and the shown frame alike. It doesn't call RefreshFrameControls, since that
// would set the shown frame back to 1 just after the user had chosen another.
void TORVOSESkinImagePropertyEditor::FramesChanged(TObject*)
{
    if (FUpdating)
        return;
    const Integer count = ValueOf(FFramesTotal);
    FImage->SetFrameCount(count);
    ++FUpdating;
    FFrame->OptionsValue()->SetMaxValue(count);
    FFrame->SetEnabled(count > 1);
    for (TNUXRadioBox* radio : FLayoutRadios)
        radio->SetEnabled(count > 1);
    --FUpdating;
    RefreshSize();
}

void TORVOSESkinImagePropertyEditor::LayoutClick(TObject*)
{
    if (FUpdating)
        return;
    // Both radios come here, so the state of one tells the layout. RefreshSize follows because the
    // frame size and the highest frame count depend on it.
    FImage->SetLayout(FLayoutRadios[mbslHorizontal]->Checked() ? mbslHorizontal : mbslVertical);
    RefreshSize();
}

void TORVOSESkinImagePropertyEditor::HitTestMaskChanged(TObject*)
{
    if (!FUpdating)
        FImage->SetHitTestMaskFrameIndex(ValueOf(FHitTestMask) - 1);
}

void TORVOSESkinImagePropertyEditor::HitTestClick(TObject* ASender)
{
    if (FUpdating)
        return;
    // The Tag was set to the mode's number in BuildHitTest. The mask frame can be chosen only in
    // the mask mode.
    const auto mode = TNUXSkinImageHitTestMode(static_cast<TComponent*>(ASender)->Tag());
    FImage->SetHitTestMaskMode(mode);
    FHitTestMask->SetEnabled(mode == htmMask);
    FMaskLabel->SetEnabled(mode == htmMask);
}

void TORVOSESkinImagePropertyEditor::SizeModeSelect(TObject*)
{
    ShowSizeMode();
}

// Turns the axis first and then clamps the sections again, because their limit is now the other
// side of the image.
void TORVOSESkinImagePropertyEditor::TileModeSelect(TObject*)
{
    FImage->SetTilePointMode(TNUXSkinImageTilePointMode(std::max(FTileMode->ItemIndex(), 0)));
    SetTiles(FTiles);
}

// An event tells only that one edit changed, so all four are read; the three untouched ones still
// hold the accepted values that SetMargins wrote.
void TORVOSESkinImagePropertyEditor::MarginChanged(TObject*)
{
    if (!FUpdating)
        SetMargins({ValueOf(FMarginEdits[0]), ValueOf(FMarginEdits[1]), ValueOf(FMarginEdits[2]),
                    ValueOf(FMarginEdits[3])});
}

void TORVOSESkinImagePropertyEditor::TileChanged(TObject*)
{
    if (!FUpdating)
        SetTiles({ValueOf(FTileEdits[0]), ValueOf(FTileEdits[1]), ValueOf(FTileEdits[2]), ValueOf(FTileEdits[3])});
}

// Clears both settings, whichever panel is showing, and both setters repaint the preview.
void TORVOSESkinImagePropertyEditor::ResetClick(TObject*)
{
    SetTiles({});
    SetMargins({});
}

// Does more than repaint: the "Preview all frames" box changes the preview's size, which
// RefreshSize renews. A new stretch mode reaches the image through PushControls in the paint that
// follows.
void TORVOSESkinImagePropertyEditor::RepaintClick(TObject*)
{
    if (!FUpdating)
        RefreshSize();
}

// One handler for the OK button and the six picture buttons. Setting the modal result ends
// ShowModal, and Execute then takes over the edited copy.
void TORVOSESkinImagePropertyEditor::ButtonClick(TObject* ASender)
{
    const UnicodeString name = static_cast<TComponent*>(ASender)->Name();
    if (ASender == FOk)
        SetModalResult(mrOk);
    else if (name == u"bOpen")
        OpenPicture();
    else if (name == u"bSave")
        SavePicture();
    else if (name == u"bCopy")
        CopyPicture();
    else if (name == u"bPaste")
        PastePicture();
    else if (name == u"bDelete")
        DeletePicture();
    else if (name == u"bOptimize")
        Optimize();
}

void TORVOSESkinImagePropertyEditor::KeyDown(Word& Key, TShiftState Shift)
{
    // Ctrl must be the only modifier, so Ctrl+Shift+O goes on to the base class. The letters are
    // virtual key codes, which are the capitals whatever the case typed. A key set to 0 counts as
    // handled and goes no further.
    if (Shift == TShiftState{ssCtrl}) {
        switch (Key) {
        case 'O': OpenPicture(); Key = 0; return;
        case 'S': SavePicture(); Key = 0; return;
        case 'C': CopyPicture(); Key = 0; return;
        case 'V': PastePicture(); Key = 0; return;
        case VK_RETURN: SetModalResult(mrOk); Key = 0; return;
        default: break;
        }
    }
    TNUXLocalizableForm::KeyDown(Key, Shift);
}

// Returns false when the user cancels or the load fails; a failure is shown in a message box and
// doesn't leave this method.
bool TORVOSESkinImagePropertyEditor::OpenPicture()
{
    try {
        if (!LoadSkinImageFromFileDialog(FImage, Handle()))
            return false;
    } catch (const Exception& e) {
        MessageBoxW(Handle(), e.Message(), Caption(), MB_OK | MB_ICONERROR);
        return false;
    }
    // The frame controls come first, since they take count, layout and mask from the new picture;
    // RefreshSize then fits the old sections and margins to it.
    RefreshFrameControls();
    RefreshButtons();
    RefreshSize();
    return true;
}

void TORVOSESkinImagePropertyEditor::SavePicture()
{
    // Ctrl+S gets here even when the button is disabled.
    if (FImage->GetEmpty())
        return;
    try {
        SaveSkinImageAsPngDialog(FImage, Handle());
    } catch (const Exception& e) {
        MessageBoxW(Handle(), e.Message(), Caption(), MB_OK | MB_ICONERROR);
    }
}

void TORVOSESkinImagePropertyEditor::CopyPicture()
{
    if (FImage->GetEmpty())
        return;
    TBitmap bitmap;
    FImage->SaveToBitmap(&bitmap);
    CopyBitmapToClipboard(&bitmap, Handle());
}

// Without a bitmap on the clipboard the method leaves before the picture is touched.
void TORVOSESkinImagePropertyEditor::PastePicture()
{
    TBitmap bitmap;
    if (!PasteBitmapFromClipboard(&bitmap, Handle()))
        return;
    FImage->LoadFromBitmap(&bitmap);
    RefreshFrameControls();
    RefreshButtons();
    RefreshSize();
}

void TORVOSESkinImagePropertyEditor::DeletePicture()
{
    FImage->Clear();
    RefreshFrameControls();
    RefreshButtons();
    RefreshSize();
}

// Afterwards the layout is vertical, so RefreshSize disables the button. When OptimizeSkinImage
// had nothing to do, the calls below only renew the controls.
void TORVOSESkinImagePropertyEditor::Optimize()
{
    OptimizeSkinImage(FImage);
    RefreshFrameControls();
    RefreshButtons();
    RefreshSize();
}

// --- Preview -------------------------------------------------------------------------

TORVOSETextureGuides TORVOSESkinImagePropertyEditor::Guides() const
{
    TORVOSETextureGuides guides;
    guides.Box = {FPreview->Width(), FPreview->Height()};
    guides.Frame = {0, 0, guides.Box.cx, guides.Box.cy};
    // With all frames in view the guides belong to the first one: 4 frames side by side in a box
    // 200 wide give a frame from 0 to 50. The count is tested because it is the divisor.
    if (FPreviewAllFrames->Checked() && FImage->FrameCount() > 0) {
        if (FImage->Layout() == mbslVertical)
            guides.Frame.Bottom = guides.Box.cy / FImage->FrameCount();
        else
            guides.Frame.Right = guides.Box.cx / FImage->FrameCount();
    }
    guides.ShowMargins = FMarginsPanel->Visible();
    guides.ShowTiles = FTilePanel->Visible();
    guides.Margins = FMargins;
    guides.Tiles = FTiles;
    guides.VerticalTiles = FImage->TilePointMode() == tpmVertical;
    return guides;
}

// Draws the picture, then the guides or, during a grip drag, the resize frame. The working copy is
// brought up to date first, so the picture shows the margins, sections and stretch mode now set.
void TORVOSESkinImagePropertyEditor::PaintPreview(TObject*)
{
    PushControls();
    TCanvas* canvas = FPreview->Canvas();
    const TRect box = FPreview->ClientRect();
    const Integer count = FImage->FrameCount();
    if (!FImage->GetEmpty()) {
        if (FPreviewAllFrames->Checked()) {
            // Multiplying before dividing lets each cell begin where the last one ended, with the
            // remainder shared out: 3 frames in 100 pixels cover 0 to 33, 33 to 66 and 66 to 100.
            for (Integer i = 0; i < count; ++i) {
                TRect cell = box;
                if (FImage->Layout() == mbslVertical) {
                    cell.Top = box.Height() * i / count;
                    cell.Bottom = box.Height() * (i + 1) / count;
                } else {
                    cell.Left = box.Width() * i / count;
                    cell.Right = box.Width() * (i + 1) / count;
                }
                FImage->Draw(canvas->Handle(), cell, i);
            }
        } else {
            FImage->Draw(canvas->Handle(), box, ValueOf(FFrame) - 1);
        }
    }
    if (!FShowGrid->Checked())
        return;
    canvas->Brush()->SetColor(GuideColor);
    // While the grip is dragged the resize frame replaces the guides, hence the return at the end
    // of this branch.
    if (FDragKind == thGrip) {
        canvas->Brush()->SetColor(clBlack);
        canvas->FrameRect(box);
        // Every other pixel of the outline inverted over it.
        const TRect outline = RectInflate(box, -1, -1);
        const HDC dc = canvas->Handle();
        // A COLORREF has a zero top byte, so the mask removes the bits that the complement sets
        // there: white FFFFFF becomes 000000.
        auto invert = [dc](Integer X, Integer Y) { SetPixel(dc, X, Y, ~GetPixel(dc, X, Y) & 0xFFFFFF); };
        for (Integer x = outline.Left; x < outline.Right; x += 2) {
            invert(x, outline.Top);
            invert(x, outline.Bottom - 1);
        }
        for (Integer y = outline.Top; y < outline.Bottom; y += 2) {
            invert(outline.Left, y);
            invert(outline.Right - 1, y);
        }
        for (const TPoint& corner : {TPoint{box.Left, box.Top}, TPoint{box.Right - 5, box.Top},
                                     TPoint{box.Left, box.Bottom - 5}, TPoint{box.Right - 5, box.Bottom - 5}}) {
            const TRect square{corner.X, corner.Y, corner.X + 5, corner.Y + 5};
            canvas->Brush()->SetColor(clBlack);
            canvas->FillRect(square);
            canvas->Brush()->SetColor(CreamColor);
            canvas->FrameRect(square);
        }
        return;
    }
    const TORVOSETextureGuides guides = Guides();
    if (guides.ShowMargins)
        for (TORVOSETextureHit side : {thLeftMargin, thRightMargin, thTopMargin, thBottomMargin})
            canvas->FillRect(TextureMarginLine(side, guides));
    // A section of zero length is unused and gets no frame.
    if (guides.ShowTiles) {
        if (FTiles.Length1 > 0)
            canvas->FrameRect(TextureTileSection(1, guides));
        if (FTiles.Length2 > 0)
            canvas->FrameRect(TextureTileSection(2, guides));
    }
}

void TORVOSESkinImagePropertyEditor::PreviewMouseDown(TObject*, TMouseButton AButton, TShiftState, Integer X,
                                                      Integer Y)
{
    if (AButton != mbLeft)
        return;
    // Drags are measured from this point. A press that hits nothing leaves the kind at thNone, and
    // PreviewMouseMove then goes on choosing the cursor.
    FLastPoint = {X, Y};
    FDragKind = HitTestTextureGuides(FLastPoint, Guides());
}

void TORVOSESkinImagePropertyEditor::PreviewMouseMove(TObject*, TShiftState, Integer X, Integer Y)
{
    if (FDragKind == thNone) {
        FPreview->SetCursor(HitCursor(HitTestTextureGuides({X, Y}, Guides())));
        return;
    }
    // The reference point follows only by what was accepted. If a margin is already 0 and the
    // mouse goes 10 further out, nothing is accepted and the point stays, so the line moves again
    // only once the mouse is back at it.
    const TPoint delta{X - FLastPoint.X, Y - FLastPoint.Y};
    const TPoint accepted = FDragKind == thGrip ? DragGrip(delta) : DragGuide(delta);
    FLastPoint.X += accepted.X;
    FLastPoint.Y += accepted.Y;
}

// Applies a movement through SetTiles or SetMargins and returns the part that survived the clamp,
// as a movement of the mouse. The other axis is returned as 0.
TPoint TORVOSESkinImagePropertyEditor::DragGuide(const TPoint& ADelta)
{
    if (FDragKind == thTile1 || FDragKind == thTile2) {
        const bool vertical = FImage->TilePointMode() == tpmVertical;
        const Integer along = vertical ? ADelta.Y : ADelta.X;
        TTextureTileSections tiles = FTiles;
        // Refers into the local copy; FTiles itself changes only through SetTiles, and comparing
        // it with the old start gives the accepted distance.
        Integer& start = FDragKind == thTile1 ? tiles.Start1 : tiles.Start2;
        const Integer before = start;
        start += along;
        SetTiles(tiles);
        const Integer moved = (FDragKind == thTile1 ? FTiles.Start1 : FTiles.Start2) - before;
        return vertical ? TPoint{0, moved} : TPoint{moved, 0};
    }
    TRect m = FMargins;
    switch (FDragKind) {
    case thLeftMargin: m.Left += ADelta.X; break;
    case thTopMargin: m.Top += ADelta.Y; break;
    // Right and bottom margins grow against the mouse's direction, so the sign is turned here and
    // turned back in the result: margin 10 dragged 3 to the right becomes 7, and 10 - 7 = 3 is
    // returned.
    case thRightMargin: m.Right -= ADelta.X; break;
    case thBottomMargin: m.Bottom -= ADelta.Y; break;
    default: return {};
    }
    const TRect before = FMargins;
    SetMargins(m);
    // Only the four margin kinds reach this point, so default stands for the bottom one.
    switch (FDragKind) {
    case thLeftMargin: return {FMargins.Left - before.Left, 0};
    case thTopMargin: return {0, FMargins.Top - before.Top};
    case thRightMargin: return {before.Right - FMargins.Right, 0};
    default: return {0, before.Bottom - FMargins.Bottom};
    }
}

// Stretches the preview box to show how the image behaves at larger sizes; the image's own size
// doesn't change. It can't go below the natural size: natural width 32, present width 40 and a
// movement of -20 give 32, so -8 is accepted.
TPoint TORVOSESkinImagePropertyEditor::DragGrip(const TPoint& ADelta)
{
    const bool all = FPreviewAllFrames->Checked();
    const TSize natural{all ? FImage->Width() : FImage->GetFrameWidth(),
                        all ? FImage->Height() : FImage->GetFrameHeight()};
    const bool tiles = FTilePanel->Visible();
    const bool vertical = FImage->TilePointMode() == tpmVertical;
    // With tile sections in use the box stretches only along the tile axis, width for horizontal
    // and height for vertical; with margins both directions are open.
    const Integer width = !tiles || !vertical ? std::max(natural.cx, FPreview->Width() + ADelta.X) : FPreview->Width();
    const Integer height = !tiles || vertical ? std::max(natural.cy, FPreview->Height() + ADelta.Y) : FPreview->Height();
    const TPoint accepted{width - FPreview->Width(), height - FPreview->Height()};
    FPreview->SetBounds(FPreview->Left(), FPreview->Top(), width, height);
    FPreview->Invalidate();
    return accepted;
}

// Releasing a button ends the drag and puts the box back to its natural size, so a stretched
// preview lasts only as long as the grip is held. Moved margins and sections stay.
void TORVOSESkinImagePropertyEditor::PreviewMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer)
{
    FDragKind = thNone;
    SizeNatural();
    FPreview->Invalidate();
}

// --- Inspector rows ------------------------------------------------------------------------------

namespace {

constexpr TColor EmptyImageTextColor = TColor(0x808080);

// The kind is tested first because only a class property holds an object to fetch. The result is
// also null when the property is empty or holds another type.
template <class T>
T* PropertyObjectOf(const TPropInfo* APropInfo, TObject* AInstance)
{
    return APropInfo->PropType->Kind == tkClass ? dynamic_cast<T*>(GetObjectProp(AInstance, APropInfo)) : nullptr;
}

// The default painting, in grey for an empty image.
bool DrawImageValue(TCanvas* ACanvas, const TNUXSkinImage* AImage)
{
    if (!AImage || AImage->GetEmpty())
        ACanvas->Font()->SetColor(EmptyImageTextColor);
    return false;
}

// Makes both inspector rows known to the registry; the unit object at the end of the file carries
// this function.
void InitializeTextureEditor()
{
    TORVOSEPropertyInfoManager* registry = PropertyInfoRegistry();
    registry->Register(TORVOSEPropertyInfoClass::Of<TORVOSESkinImagePropertyInfo>());
    registry->Register(TORVOSEPropertyInfoClass::Of<TORVOSEacTexturePropertyInfo>());
}

} // namespace

// Goes by the object the property holds now, not by its declared type, so an empty property isn't
// offered here.
bool TORVOSESkinImagePropertyInfo::IsSupported(const TPropInfo* APropInfo, TObject* AInstance)
{
    return PropertyObjectOf<TNUXSkinImage>(APropInfo, AInstance) != nullptr;
}

TNUXSkinImage* TORVOSESkinImagePropertyInfo::Image()
{
    return PropertyObjectOf<TNUXSkinImage>(PropInfo(), Instance());
}

bool TORVOSESkinImagePropertyInfo::DrawValue(TCanvas* ACanvas, const TRect&)
{
    return DrawImageValue(ACanvas, Image());
}

// False without an image or when the dialog was left without OK, and true once the image has been
// changed.
bool TORVOSESkinImagePropertyInfo::Execute()
{
    TNUXSkinImage* image = Image();
    return image && TORVOSESkinImagePropertyEditor::Execute(image);
}

bool TORVOSEacTexturePropertyInfo::IsSupported(const TPropInfo* APropInfo, TObject* AInstance)
{
    return PropertyObjectOf<TNUXTexture>(APropInfo, AInstance) != nullptr;
}

// Not a plain getter: it marks the texture as assigned, so that an edit applies to the texture's
// own image. DrawValue therefore fetches the texture by itself.
TNUXSkinImage* TORVOSEacTexturePropertyInfo::Image()
{
    auto* texture = PropertyObjectOf<TNUXTexture>(PropInfo(), Instance());
    if (!texture)
        return nullptr;
    texture->SetAssigned(true);
    return texture->Image();
}

bool TORVOSEacTexturePropertyInfo::DrawValue(TCanvas* ACanvas, const TRect&)
{
    // Painting leaves an inherited texture as it is.
    auto* texture = PropertyObjectOf<TNUXTexture>(PropInfo(), Instance());
    // A missing texture is passed on as a null image, which is painted grey like an empty one.
    return DrawImageValue(ACanvas, texture ? texture->GetActualImage() : nullptr);
}

// Hands InitializeTextureEditor to the unit mechanism; nothing else in this file calls it, and
// without it the two rows would not be registered here.
const TUnit ORVOSETextureEditorUnit{"ORVOSE.TextureEditor", InitializeTextureEditor, nullptr};

} // namespace v3

