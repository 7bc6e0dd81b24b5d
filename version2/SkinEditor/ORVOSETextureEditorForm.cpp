// The texture dialog: the picture on its canvas with the guides, the tool
// bar that loads, saves, copies, pastes and deletes it, and the view
// parameters that size it.
#include <algorithm>
#include <memory>

#include "Common/Common.ClipboardBitmap.h"
#include "platform/os/Files.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/MessageBoxFlags.h"
#include "version2/SkinEditor/ORVOSEDesignHelper.h"
#include "version2/SkinEditor/ORVOSEDialogControls.h"
#include "version2/SkinEditor/ORVOSEProperties.h"
#include "version2/SkinEditor/ORVOSETextureEditor.h"

#include "version2/Toolkit/MyDialogs.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoContainers.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/DrelvoEditors.h"
#include "version2/Toolkit/DrelvoEngine.h"
#include "version2/Toolkit/DrelvoGDIPlus.h"
#include "version2/Toolkit/DrelvoGraphics.h"
#include "version2/Toolkit/DrelvoLabel.h"
#include "version2/Toolkit/ORVOLangFile.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOBitmapProperty)

namespace {

constexpr const char16_t* OpenFilter = u"All Textures (*.bmp;*.png;*.jpg;*.gif)|*.bmp;*.png;*.jpg;*.gif;";
constexpr const char16_t* SaveFilter =
    u"Png Image (*.png)|*.png;|Bmp Image (*.bmp)|*.bmp;|Jpeg Image (*.jpg)|*.jpg;|";
// TColor keeps red in its low byte, so 255 is pure red.
constexpr TColor GuideColor = TColor(255);
constexpr TColor FormColor = TColor(14737379);

// The view parameters draw their own background and edges.
class TORVOBitmapViewParams : public TDrelvoPanel {
public:
    using TDrelvoPanel::TDrelvoPanel;

protected:
    void Paint() override
    {
        const TRect r = ClientRect();
        // The background goes first because it fills the whole client area; the edge lines are
        // drawn over it.
        FillRectWithColor(Canvas()->Handle(), r, EditorTheme()->GetColor(0));
        FillRectWithColor(Canvas()->Handle(), {r.Left, r.Top, r.Left + 1, r.Bottom}, clWhite);
        FillRectWithColor(Canvas()->Handle(), {r.Left, r.Bottom - 1, r.Right, r.Bottom}, TColor(8421504));
    }
};

// The 1-pixel white line above the tool bar.
class TORVOBitmapToolBarEdge : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;

protected:
    void Paint() override { FillRectWithColor(Canvas()->Handle(), ClientRect(), clWhite); }
};

TDrelvoSpin* PlaceSpin(TComponent* AOwner, TWinControl* AParent, const char16_t* AName, Integer ALeft, Integer ATop,
                       Integer AMax)
{
    auto* spin = Place<TDrelvoSpin>(AOwner, AParent, AName, ALeft, ATop, 60, 21);
    spin->SetMaxValue(AMax);
    return spin;
}

TCursor GuideCursor(TORVOTextureGuide AGuide)
{
    switch (AGuide) {
    case tgLeftTile:
    case tgRightTile: return crSizeAll;
    case tgLeftMargin:
    case tgRightMargin: return crHSplit;
    case tgTopMargin:
    case tgBottomMargin: return crVSplit;
    case tgSizeGrip: return crSizeNWSE;
    default: return crDefault;
    }
}

// With the dialog as owner, the message box blocks the dialog until it is closed.
void ShowError(HWND AOwner, const UnicodeString& AText)
{
    MessageBoxW(AOwner, AText, u"Bitmap Property", MB_OK | MB_ICONERROR);
}

} // namespace

TColor& TexturePreviewColor()
{
    // A function-local static, set up at the first call. The reference handed out lets ColorClick
    // write the new colour, and the next dialog's constructor reads it back.
    static TColor color = TColor(0x808080);
    return color;
}

TORVOBitmapProperty::TORVOBitmapProperty(TComponent* AOwner)
    : TORVOSEDialogForm(AOwner, 0), FTexture(New<TORVOTexture>())
{
    SetName(u"ORVOBitmapProperty");
    SetCaption(u"Bitmap Property");
    SetBorderStyle(bsSizeable);
    SetBorderIcons({biSystemMenu, biMaximize});
    SetPosition(poMainFormCenter);
    SetColor(FormColor);
    SetClientWidth(572);
    SetClientHeight(403);
    Constraints()->SetMinWidth(580);
    Constraints()->SetMinHeight(430);
    // With key preview on, FormKeyDown sees a key before the focused control does, so the
    // shortcuts also work while a spin box has the focus.
    SetKeyPreview(true);
    SetOnKeyDown(TKeyEvent(this, &TORVOBitmapProperty::FormKeyDown));

    auto* header = Place<TDrelvoFormHeader>(this, this, u"Header", 0, 0, 572, 55);
    header->SetAlign(alTop);
    header->SetCaption(u""); // the size and the warning stand at its right
    FSizeLabel = PlaceLabel(this, this, u"lbImageSize", FSizeFormat, 272, 8, 292);
    // Wide enough for the language's longer sentence.
    FWarning = PlaceLabel(this, this, u"lbWarning", u"Element don't support transparency!", 172, 28, 392);
    // Right-justified and anchored to the right edge, both texts keep their right end in place
    // when the form is widened or the text changes length.
    for (TDrelvoLabel* label : {FSizeLabel, FWarning}) {
        label->SetAlignment(taRightJustify);
        label->SetTransparent(true);
        label->SetAnchors({akTop, akRight});
    }

    BuildToolBar();
    BuildViewParams();

    FScrollBox = New<TScrollBox>(this);
    FScrollBox->SetName(u"ScrollBox");
    FScrollBox->SetParent(this);
    FScrollBox->SetAlign(alClient);
    // Each drag step repaints the canvas, and double buffering keeps those repaints from
    // flickering.
    FScrollBox->SetDoubleBuffered(true);
    FScrollBox->SetColor(TexturePreviewColor());
    FImage = New<TPaintBox>(this);
    FImage->SetName(u"Image");
    FImage->SetParent(FScrollBox);
    // The zero size is only a start: UpdateImageInfo gives the paint box the picture's size and
    // keeps this position of 8, 8.
    FImage->SetBounds(8, 8, 0, 0);
    // Without csDoubleClicks a quick second press arrives as an ordinary mouse-down, so it can
    // start a drag like the first.
    FImage->SetControlStyle(FImage->ControlStyle() - TControlStyle{csDoubleClicks});
    FImage->SetOnPaint(TNotifyEvent(this, &TORVOBitmapProperty::PaintImage));
    FImage->SetOnMouseDown(TMouseEvent(this, &TORVOBitmapProperty::ImageMouseDown));
    FImage->SetOnMouseMove(TMouseMoveEvent(this, &TORVOBitmapProperty::ImageMouseMove));
    FImage->SetOnMouseUp(TMouseEvent(this, &TORVOBitmapProperty::ImageMouseUp));
    // Must come last: it uses the tool buttons, the size label and the paint box, which all have
    // to exist by now. It also replaces the raw format text in the size label with real numbers.
    RefreshPicture();
}

TORVOBitmapProperty::~TORVOBitmapProperty()
{
    // The texture belongs to the dialog, so whoever needs the picture must take it before the
    // dialog is freed.
    Free(FTexture);
}

void TORVOBitmapProperty::BuildToolBar()
{
    FToolBar = Place<TDrelvoPanel>(this, this, u"Panel1", 0, 353, 572, 50);
    FToolBar->SetStyle(spsToolBar);
    FToolBar->SetAlign(alBottom);
    auto* edge = Place<TORVOBitmapToolBarEdge>(this, this, u"", 0, 352, 572, 1);
    // Placed at 352, one pixel above the tool bar's 353, and aligned to the same side, so it stays
    // on top of the bar when the form is resized.
    edge->SetAlign(alBottom);
    const TNotifyEvent click(this, &TORVOBitmapProperty::ButtonClick);
    TCustomImageList* images = NewToolBarImages(this);
    FLoadButton = PlaceToolButton(this, FToolBar, u"Button2", u"Load Picture", images, 3, 2);
    FSaveButton = PlaceToolButton(this, FToolBar, u"bSave", u"Save Picture", images, 2, 50);
    FDeleteButton = PlaceToolButton(this, FToolBar, u"bDelete", u"Delete Picture", images, 9, 98);
    FCopyButton = PlaceToolButton(this, FToolBar, u"bCopy", u"Copy", images, 4, 146);
    FPasteButton = PlaceToolButton(this, FToolBar, u"bPaste", u"Paste", images, 5, 194);
    for (TDrelvoButton* button : {FLoadButton, FSaveButton, FDeleteButton, FCopyButton, FPasteButton})
        button->SetOnClick(click);
    FColorButton = Place<TDrelvoButtonEx>(this, FToolBar, u"ButtonEx", 246, 2, 58, 46);
    FColorButton->SetExStyle(sbeColor);
    FColorButton->SetCaption(u"");
    FColorButton->SetColor(TexturePreviewColor());
    FColorButton->SetCursor(crHandPoint);
    FColorButton->SetHint(u"Canvas Color");
    FColorButton->SetShowHint(true);
    FColorButton->SetOnClick(TNotifyEvent(this, &TORVOBitmapProperty::ColorClick));
    FOkButton = PlaceToolButton(this, FToolBar, u"Button1", u"Ok", images, 6, 572 - 48);
    FOkButton->SetAnchors({akTop, akRight});
    // Ok has no click handler: the modal result alone ends ShowModal, and EditTextureProperty then
    // takes the values over.
    FOkButton->SetModalResult(mrOk);
}

void TORVOBitmapProperty::BuildViewParams()
{
    FViewParams = Place<TORVOBitmapViewParams>(this, this, u"plViewParams", 377, 55, 195, 297);
    FViewParams->SetAlign(alRight);
    FViewParams->Padding()->SetLeft(5);
    FViewParams->Padding()->SetRight(5);

    // Every group is 185 wide, the panel's 195 less the padding of 5 on either side. They all
    // start at the same top and get their order at the end of this method.
    auto group = [&](const char16_t* AName, const char16_t* ACaption, Integer AHeight) {
        auto* box = Place<TDrelvoGroupBox>(this, FViewParams, AName, 5, 300, 185, AHeight);
        box->SetCaption(ACaption);
        box->SetAlign(alTop);
        return box;
    };
    FMarginsBox = group(u"gpMargines", u"Margines", 132);
    const TNotifyEvent marginChanged(this, &TORVOBitmapProperty::MarginChanged);
    // The array follows the field order of TRect (left, top, right, bottom), which MarginChanged
    // relies on when it builds a rectangle from the four values. On screen the boxes form a cross,
    // each on the side it controls.
    FMarginSpins[0] = PlaceSpin(this, FMarginsBox, u"seMargineLeft", 8, 48, 1000);
    FMarginSpins[1] = PlaceSpin(this, FMarginsBox, u"seMargineTop", 62, 22, 1000);
    FMarginSpins[2] = PlaceSpin(this, FMarginsBox, u"seMargineRight", 116, 48, 1000);
    FMarginSpins[3] = PlaceSpin(this, FMarginsBox, u"seMargineBottom", 62, 74, 1000);
    for (TDrelvoSpin* spin : FMarginSpins)
        spin->SetOnChange(marginChanged);
    PlaceButton(this, FMarginsBox, u"bResetMargines", u"Reset", 62, 100, 60)
        ->SetOnClick(TNotifyEvent(this, &TORVOBitmapProperty::ResetMarginsClick));

    FStretchGroup = group(u"gbStretchMode", u"Stretch Mode", 54);
    FStretchBox = Place<TDrelvoComboBox>(this, FStretchGroup, u"cbStretchMode", 8, 22, 169, 21);
    FStretchBox->SetStyle(mscbsDropDownList);
    // The position in this list is the stored stretch mode: Stretch is 0, Tile 1 and Center 2. A
    // new mode has to go at the end, and the upper limit in LoadTextureProperty has to grow with
    // it.
    for (const char16_t* mode : {u"Stretch", u"Tile", u"Center"})
        FStretchBox->AddItem(mode, nullptr);
    FStretchBox->SetItemIndex(0);
    FStretchBox->OnSelect = TNotifyEvent(this, &TORVOBitmapProperty::StretchSelected);

    FTileBox = group(u"gbTileParams", u"Tile Params", 80);
    PlaceLabel(this, FTileBox, u"lbLeft", u"Left", 8, 24, 40);
    PlaceLabel(this, FTileBox, u"lbRight", u"Right", 8, 50, 40);
    const TNotifyEvent tileChanged(this, &TORVOBitmapProperty::TileChanged);
    // In the order of the TORVOTileSpans values as TileChanged passes them: left start, left
    // length, right start, right length.
    FTileSpins[0] = PlaceSpin(this, FTileBox, u"seTileLeft", 52, 22, 15000);
    FTileSpins[1] = PlaceSpin(this, FTileBox, u"seTileLeftWidth", 116, 22, 15000);
    FTileSpins[2] = PlaceSpin(this, FTileBox, u"seTileRight", 52, 48, 15000);
    FTileSpins[3] = PlaceSpin(this, FTileBox, u"seTileRightWidth", 116, 48, 15000);
    for (TDrelvoSpin* spin : FTileSpins)
        spin->SetOnChange(tileChanged);
    // Top to bottom as listed: each later one aligns under the earlier.
    FMarginsBox->SetTop(0);
    FStretchGroup->SetTop(FMarginsBox->Height());
    FTileBox->SetTop(FStretchGroup->Top() + FStretchGroup->Height());
}

TORVOTextureParts TORVOBitmapProperty::Parts() const
{
    // Visibility is the only record of which parts the property offers, so hiding one of these
    // controls also stops its guides from being painted and grabbed.
    return {FViewParams->Visible(), FTileBox->Visible(), FMarginsBox->Visible()};
}

Byte TORVOBitmapProperty::StretchMode() const
{
    // With nothing selected the index is -1, which a plain cast would turn into 255; it counts as
    // 0, Stretch, instead.
    return Byte(std::max<Integer>(FStretchBox->ItemIndex(), 0));
}

// Fills the dialog from the property without changing it. The picture has to be in FTexture before
// the margins and spans are set, because both are clamped to its size.
void TORVOBitmapProperty::LoadTextureProperty(TORVOSETextureProperty* AProperty)
{
    const Byte options = AProperty->Options();
    FViewParams->SetVisible(options & tpoViewParams);
    FTileBox->SetVisible(options & tpoTileParams);
    FMarginsBox->SetVisible(options & tpoMargins);
    // A property holds its picture either as a bitmap with alpha or as a plain texture. This
    // choice decides the warning and how PaintImage draws, and TakeDialog repeats the same test to
    // write back to the same place.
    FUseAlpha = AProperty->Bitmap() != nullptr;
    FWarning->SetVisible(!FUseAlpha);
    if (FUseAlpha) {
        TBitmap bitmap;
        AProperty->Bitmap()->AssignToBitmap(&bitmap);
        FTexture->Assign(&bitmap);
    } else {
        FTexture->Assign(AProperty->Texture());
    }
    SetMargins(AProperty->Margins);
    SetTileSpans(AProperty->TileSpans);
    // A stored mode above 2 has no row in the list and is shown as Center; Ok then stores 2.
    FStretchBox->SetItemIndex(std::min<Integer>(AProperty->StretchMode, 2));
    RefreshPicture();
}

// All margin changes by spin box, reset, drag or loading come through here, so the stored value,
// the spin boxes and the canvas stay in step. FUpdating stops the change events of the spin boxes
// from coming back in. Without it, going from 4, 4 to 10, 12 would fail: writing 10 to the left
// box would call MarginChanged, which would read the top box's old 4 and store it over the 12.
void TORVOBitmapProperty::SetMargins(const TRect& AMargins)
{
    if (FUpdating)
        return;
    FUpdating = true;
    // The right margin only gets what the left one leaves: at a width of 20, left 15 and right 10
    // become 15 and 5.
    FMargins = ClampMargins(AMargins, FTexture->Width(), FTexture->Height());
    ShowMargins();
    FUpdating = false;
    FImage->Invalidate();
}

// Works like SetMargins and shares its FUpdating flag, but needs only the picture's width, since a
// span always covers the full height.
void TORVOBitmapProperty::SetTileSpans(const TORVOTileSpans& ASpans)
{
    if (FUpdating)
        return;
    FUpdating = true;
    FSpans = ClampTileSpans(ASpans, FTexture->Width());
    ShowTileSpans();
    FUpdating = false;
    FImage->Invalidate();
}

void TORVOBitmapProperty::ShowMargins()
{
    FMarginSpins[0]->SetValue(FMargins.Left);
    FMarginSpins[1]->SetValue(FMargins.Top);
    FMarginSpins[2]->SetValue(FMargins.Right);
    FMarginSpins[3]->SetValue(FMargins.Bottom);
}

void TORVOBitmapProperty::ShowTileSpans()
{
    FTileSpins[0]->SetValue(FSpans.TileLeft);
    FTileSpins[1]->SetValue(FSpans.TileLeftWidth);
    FTileSpins[2]->SetValue(FSpans.TileRight);
    FTileSpins[3]->SetValue(FSpans.TileRightWidth);
}

void TORVOBitmapProperty::MarginChanged(TObject*)
{
    // A user's edit passes all four values on, and SetMargins writes the clamped result back, so
    // an entry that is too large is corrected in the box itself.
    if (!FUpdating)
        SetMargins({FMarginSpins[0]->Value(), FMarginSpins[1]->Value(), FMarginSpins[2]->Value(),
                    FMarginSpins[3]->Value()});
}

void TORVOBitmapProperty::TileChanged(TObject*)
{
    if (!FUpdating)
        SetTileSpans({FTileSpins[0]->Value(), FTileSpins[1]->Value(), FTileSpins[2]->Value(), FTileSpins[3]->Value()});
}

void TORVOBitmapProperty::ResetMarginsClick(TObject*)
{
    // An empty rectangle means four zero margins; SetMargins also puts the zeros into the spin
    // boxes.
    SetMargins({});
}

void TORVOBitmapProperty::StretchSelected(TObject*)
{
    // Nothing is stored here: PaintImage and TakeDialog read the mode from the combo box when they
    // need it.
    FImage->Invalidate();
}

void TORVOBitmapProperty::ColorClick(TObject*)
{
    // Written through the reference, so the colour outlives this dialog; the scroll box shows it
    // around the picture and through its transparent parts.
    TexturePreviewColor() = FColorButton->Color();
    FScrollBox->SetColor(TexturePreviewColor());
}

void TORVOBitmapProperty::ButtonClick(TObject* ASender)
{
    if (ASender == FLoadButton)
        LoadPicture();
    else if (ASender == FSaveButton)
        SavePicture();
    else if (ASender == FCopyButton)
        CopyPicture();
    else if (ASender == FPasteButton)
        PastePicture();
    else if (ASender == FDeleteButton)
        DeletePicture();
}

// The shift state must match exactly, so Ctrl+Shift+C is not taken as Ctrl+C. Save and copy also
// need their button enabled, which RefreshPicture allows only while there is a picture. A key that
// matches nothing leaves by the early return and reaches the focused control unchanged.
void TORVOBitmapProperty::FormKeyDown(TObject*, Word& AKey, TShiftState AShift)
{
    const bool ctrl = AShift == TShiftState{ssCtrl};
    if (AKey == VK_RETURN && AShift.Empty())
        SetModalResult(mrOk);
    else if (AKey == VK_ESCAPE && AShift.Empty())
        SetModalResult(mrCancel);
    else if (ctrl && AKey == 'O')
        LoadPicture();
    else if (ctrl && AKey == 'S' && FSaveButton->Enabled())
        SavePicture();
    else if (ctrl && AKey == 'C' && FCopyButton->Enabled())
        CopyPicture();
    else if (ctrl && AKey == 'V')
        PastePicture();
    else
        return;
    // Zeroing the key marks it as handled. Ctrl+V in a spin box therefore pastes a picture and not
    // text.
    AKey = 0;
}

void TORVOBitmapProperty::LoadPicture()
{
    auto* dialog = New<TOpenDialog>(this);
    dialog->SetFilter(OpenFilter);
    const bool chosen = dialog->Execute(Handle());
    // The name has to be read before the dialog is freed, and the cancel test comes after, so the
    // dialog is released on both ways out.
    const UnicodeString fileName = dialog->FileName();
    Free(dialog);
    if (!chosen)
        return;
    TDrelvoGDIPlusImage image(fileName);
    const HBITMAP bitmap = image.ToBitmapHandle();
    const bool taken = AssignBitmapHandle(FTexture, bitmap);
    // The handle is released here whether or not the texture took the picture, so this has to stay
    // after AssignBitmapHandle.
    if (bitmap)
        DeleteObject(bitmap);
    if (!taken) {
        ShowError(Handle(), Format(u"\"%s\" could not be read as a picture.", {fileName}));
        return;
    }
    RefreshPicture();
}

void TORVOBitmapProperty::SavePicture()
{
    if (FTexture->Empty())
        return;
    // The filter row gives the name its extension, and the overwrite
    // question is about that name.
    auto* dialog = New<TSaveDialog>(this);
    dialog->SetFilter(SaveFilter);
    dialog->SetOptions(dialog->Options() | OFN_OVERWRITEPROMPT);
    const UnicodeString name = ExecuteSaveDialog(dialog, Handle(), [](const UnicodeString& AName, Integer AFilter) {
        // Filter rows count from 1 in the order of SaveFilter: PNG, BMP, JPEG. With row 2 chosen,
        // "a.png" becomes "a.bmp". The switch below uses the same numbers, so a change to
        // SaveFilter has to be made in all three places.
        return ChangeFileExt(AName, AFilter == 2 ? u".bmp" : AFilter == 3 ? u".jpg" : u".png");
    });
    // Read before the dialog is freed, because the switch needs it afterwards.
    const Integer filter = dialog->FilterIndex();
    Free(dialog);
    if (name.empty())
        return;
    // Failure comes in two forms: an exception, reported with its message, or a false result from
    // the GDI+ image, reported at the end. For BMP, reaching the line after SaveToFile counts as
    // success. The catch block returns, so one failure shows one message.
    bool saved = false;
    try {
        switch (filter) {
        case 2:
            FTexture->SaveToFile(name);
            saved = true;
            break;
        case 3:
            saved = TDrelvoGDIPlusImage(FTexture, false).SaveToFile(name, gfJPEG);
            break;
        default:
            saved = TDrelvoGDIPlusImage(FTexture, false).SaveToFile(name, gfPNG);
            break;
        }
    } catch (const Exception& e) {
        ShowError(Handle(), Format(u"\"%s\" could not be written: %s", {name, e.Message()}));
        return;
    }
    if (!saved)
        ShowError(Handle(), Format(u"\"%s\" could not be written.", {name}));
}

void TORVOBitmapProperty::CopyPicture()
{
    CopyBitmapToClipboard(FTexture, Handle());
}

void TORVOBitmapProperty::PastePicture()
{
    // Only a successful paste refreshes the dialog; otherwise the picture, its size and the
    // buttons stay as they are.
    if (PasteBitmapFromClipboard(FTexture, Handle()))
        RefreshPicture();
}

void TORVOBitmapProperty::DeletePicture()
{
    // A size of 0 by 0 is how "no picture" is represented. RefreshPicture then finds the texture
    // empty and disables delete, copy and save, and Ok hands the empty picture to the property.
    FTexture->SetSize(0, 0);
    RefreshPicture();
}

void TORVOBitmapProperty::RefreshPicture()
{
    const bool picture = !FTexture->Empty();
    for (TDrelvoButton* button : {FDeleteButton, FCopyButton, FSaveButton})
        button->SetEnabled(picture);
    UpdateImageInfo();
    FImage->Invalidate();
}

// Fits everything to the current picture: the label's numbers, the canvas size, and the margins
// and spans, which may be too large for a smaller new picture. Setting the canvas to the picture's
// size also undoes any enlargement made with the size grip.
void TORVOBitmapProperty::UpdateImageInfo()
{
    FSizeLabel->SetCaption(Format(FSizeFormat, {FTexture->Width(), FTexture->Height()}));
    FImage->SetBounds(FImage->Left(), FImage->Top(), FTexture->Width(), FTexture->Height());
    FMargins = ClampMargins(FMargins, FTexture->Width(), FTexture->Height());
    FSpans = ClampTileSpans(FSpans, FTexture->Width());
}

void TORVOBitmapProperty::Dispatch(TMessage& Message)
{
    // The inherited handler runs first, so that a translated caption is already in the label when
    // it is read below.
    TORVOSEDialogForm::Dispatch(Message);
    // The language gives the size label its format, which the label then
    // shows filled in.
    if (Message.Msg == WM_TRANSLATE_FORM) {
        // Only a caption that still has its placeholder is taken as a format. Taking over a
        // filled-in one such as "Size (32 x 16)" would freeze those numbers for every later
        // picture.
        if (FSizeLabel->Caption().find(u"%d") != UnicodeString::npos)
            FSizeFormat = FSizeLabel->Caption();
        UpdateImageInfo();
    }
}

bool TORVOBitmapProperty::PaintsGuides() const
{
    // While the size grip is dragged the canvas can be larger than the picture, and it shows the
    // result of stretching inside a selection frame in place of the guides.
    return FDragKind != tgSizeGrip;
}

void TORVOBitmapProperty::PaintImage(TObject*)
{
    TCanvas* canvas = FImage->Canvas();
    const TRect client = FImage->ClientRect();
    const TSize size{client.Width(), client.Height()};
    // The texture draws by its own fields, so the dialog's current margins, spans and mode are
    // copied into it before each paint.
    FTexture->Margins = FMargins;
    FTexture->TileLeft = FSpans.TileLeft;
    FTexture->TileLeftWidth = FSpans.TileLeftWidth;
    FTexture->TileRight = FSpans.TileRight;
    FTexture->TileRightWidth = FSpans.TileRightWidth;
    FTexture->StretchMode = StretchMode();
    if (!FTexture->Empty()) {
        if (FUseAlpha) {
            // The picture is first drawn into a 32-bit layer of the canvas size, which has room
            // for an alpha channel; the blend then lets the canvas colour show through.
            TBitmap layer;
            layer.SetPixelFormat(pf32bit);
            layer.SetSize(size.cx, size.cy);
            FTexture->Draw(layer.Canvas(), client);
            // In its colours, blended by its alpha (not greyed as a disabled image).
            DrawBitmapOnDC(canvas->Handle(), 0, 0, &layer, true);
        } else {
            FTexture->Draw(canvas, client);
        }
    }
    if (!PaintsGuides()) {
        TORVOSEDesignHelper::DrawSelectionFrame(canvas, client);
        return;
    }
    const TORVOTextureParts parts = Parts();
    if (parts.Margins)
        for (TORVOTextureGuide guide : {tgLeftMargin, tgTopMargin, tgRightMargin, tgBottomMargin})
            FillRectWithColor(canvas->Handle(), MarginLineRect(guide, FMargins, size), GuideColor);
    if (parts.TileParams) {
        // FrameRect draws its outline with the brush, not the pen, so the guide colour goes into
        // the brush.
        canvas->Brush()->SetColor(GuideColor);
        if (FSpans.TileLeftWidth > 0)
            canvas->FrameRect(TileSpanRect(FSpans.TileLeft, FSpans.TileLeftWidth, size));
        if (FSpans.TileRightWidth > 0)
            canvas->FrameRect(TileSpanRect(FSpans.TileRight, FSpans.TileRightWidth, size));
    }
}

void TORVOBitmapProperty::ImageMouseDown(TObject*, TMouseButton AButton, TShiftState, Integer X, Integer Y)
{
    if (AButton != mbLeft)
        return;
    // The start point for the deltas in ImageMouseMove. A press beside every guide gives tgNone,
    // and moving the mouse then only changes the cursor.
    FLastPoint = {X, Y};
    FDragKind = HitTestGuides(FLastPoint, {FImage->Width(), FImage->Height()}, FMargins, FSpans, Parts());
}

void TORVOBitmapProperty::ImageMouseMove(TObject*, TShiftState, Integer X, Integer Y)
{
    if (FDragKind == tgNone) {
        const TORVOTextureGuide hit =
            HitTestGuides({X, Y}, {FImage->Width(), FImage->Height()}, FMargins, FSpans, Parts());
        FImage->SetCursor(GuideCursor(hit));
        return;
    }
    Integer dx = X - FLastPoint.X, dy = Y - FLastPoint.Y;
    if (FDragKind == tgSizeGrip)
        DragGrip(dx, dy);
    else
        DragGuide(dx, dy);
    // The last point advances only by what was really applied, so a guide stopped at its limit
    // waits for the mouse to come back. Take a left margin of 0 grabbed at x 1: moving to -9 asks
    // for -10, gets 0, and the point stays at 1. Moving on to 4 gives 3, and the margin becomes 3.
    // Adding the full delta would have made it 13.
    FLastPoint.X += dx;
    FLastPoint.Y += dy;
}

void TORVOBitmapProperty::DragGuide(Integer& ADX, Integer& ADY)
{
    // The change is made on copies and goes through SetMargins or SetTileSpans, which clamp it,
    // update the spin boxes and repaint.
    TRect m = FMargins;
    TORVOTileSpans s = FSpans;
    switch (FDragKind) {
    case tgLeftMargin: m.Left += ADX; break;
    // Right and bottom margins shrink when their line moves right or down, hence the minus here
    // and the swapped difference below. With a right margin of 3, a move of 5 asks for -2, is held
    // at 0, and reports 3.
    case tgRightMargin: m.Right -= ADX; break;
    case tgTopMargin: m.Top += ADY; break;
    case tgBottomMargin: m.Bottom -= ADY; break;
    case tgLeftTile: s.TileLeft += ADX; break;
    case tgRightTile: s.TileRight += ADX; break;
    default: return;
    }
    const TRect before = FMargins;
    const TORVOTileSpans spansBefore = FSpans;
    if (FDragKind == tgLeftTile || FDragKind == tgRightTile)
        SetTileSpans(s);
    else
        SetMargins(m);
    // Reports the movement that survived the clamping. The other axis is set to 0, since a guide
    // moves along one axis only.
    switch (FDragKind) {
    case tgLeftMargin: ADX = FMargins.Left - before.Left, ADY = 0; break;
    case tgRightMargin: ADX = before.Right - FMargins.Right, ADY = 0; break;
    case tgTopMargin: ADY = FMargins.Top - before.Top, ADX = 0; break;
    case tgBottomMargin: ADY = before.Bottom - FMargins.Bottom, ADX = 0; break;
    case tgLeftTile: ADX = FSpans.TileLeft - spansBefore.TileLeft, ADY = 0; break;
    // Only tgRightTile can get here; the first switch has already returned for every kind it does
    // not list.
    default: ADX = FSpans.TileRight - spansBefore.TileRight, ADY = 0; break;
    }
}

void TORVOBitmapProperty::DragGrip(Integer& ADX, Integer& ADY)
{
    // The canvas never gets smaller than the picture. With a picture 40 wide and a canvas of 50, a
    // move of -20 gives 40 and a reported delta of -10. When tile spans are offered, the height
    // stays at the picture's and only the width can be dragged.
    const Integer width = std::max(FImage->Width() + ADX, FTexture->Width());
    const Integer height = FTileBox->Visible() ? FTexture->Height() : std::max(FImage->Height() + ADY, FTexture->Height());
    // The deltas need the old size, so they are worked out before SetBounds.
    ADX = width - FImage->Width();
    ADY = height - FImage->Height();
    FImage->SetBounds(FImage->Left(), FImage->Top(), width, height);
    FImage->Invalidate();
}

void TORVOBitmapProperty::ImageMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer)
{
    // Clearing the drag kind brings the guides back in the repaint below, and UpdateImageInfo
    // returns a canvas stretched by the grip to the picture's size.
    FDragKind = tgNone;
    UpdateImageInfo();
    FImage->Invalidate();
}

namespace {

// What Ok confirmed: the picture and its sizing, clamped to it.
void TakeDialog(TORVOSETextureProperty* AProperty, TORVOBitmapProperty* ADialog)
{
    TORVOTexture* texture = ADialog->Texture();
    const TRect margins = ClampMargins(ADialog->Margins(), texture->Width(), texture->Height());
    const TORVOTileSpans spans = ClampTileSpans(ADialog->TileSpans(), texture->Width());
    // The same test as in LoadTextureProperty, so the picture goes back to the kind of holder it
    // came from.
    if (AProperty->Bitmap())
        AProperty->Bitmap()->AssignFromBitmap(texture);
    else
        AProperty->Texture()->Assign(texture);
    AProperty->Margins = margins;
    AProperty->TileSpans = spans;
    AProperty->StretchMode = ADialog->StretchMode();
    // Comes last, so that the picture, margins, spans and mode are all in place when they are
    // applied.
    AProperty->Apply();
}

} // namespace

bool EditTextureProperty(TORVOSEProperty* AProperty)
{
    // The cast gives null for any other kind of property, and also for a null pointer; both end in
    // false without opening a dialog.
    auto* property = dynamic_cast<TORVOSETextureProperty*>(AProperty);
    if (!property)
        return false;
    auto* dialog = New<TORVOBitmapProperty>(nullptr);
    bool confirmed = false;
    try {
        // The dialog works on its own picture and sizing, so leaving it by anything but Ok needs
        // no undo.
        dialog->LoadTextureProperty(property);
        confirmed = dialog->ShowModal() == mrOk;
        if (confirmed)
            TakeDialog(property, dialog);
    } catch (...) {
        // The dialog has no owner that would free it, so it is freed here before the exception
        // travels on, and below on the normal way out.
        Free(dialog);
        throw;
    }
    Free(dialog);
    return confirmed;
}

void RegisterTexturePropertyEditor()
{
    // From here on, editing a property of kind pkTexture can lead to EditTextureProperty, so this
    // has to run before such a property is edited.
    PropertyEditors()->Register(pkTexture, EditTextureProperty);
}

} // namespace v2
