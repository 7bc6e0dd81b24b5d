/*
 * Keeps the skin-wide colours and popup-menu look in two shared objects, moves them between a skin
 * package and memory, and lets the user edit them in one dialog. SkinColors() and PopupMenuInfo()
 * each hand out a single static instance, which loading, saving and the dialog all work on.
 * ShowSkinColors copies the colours into the dialog's buttons and copies them back on Apply,
 * whereas menu fonts, textures, the border colour and the image list are changed in
 * PopupMenuInfo() at once. The menu painter draws from copies, so a change to the menu look shows
 * after ApplyToPainter and a repaint of the preview.
 */
#include "version2/SkinEditor/ORVOSESkinColors.h"

#include "platform/classes/Resources.h"
#include "platform/classes/Stream.h"
#include "platform/os/Files.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Menus.h"
#include "version2/SkinEditor/ORVOSEFontEditor.h"
#include "version2/SkinEditor/ORVOSESaveHelper.h"
#include "version2/SkinEditor/ORVOSkinPackageInfo.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoContainers.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/DrelvoEngine.h"
#include "version2/Toolkit/DrelvoMenuPainter.h"
#include "version2/Toolkit/MyDialogs.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSEPopupMenuInfo)
IMPLEMENT_CLASS(TORVOSESkinColors)

namespace {

// One row ties a colour's key in the skin settings to its default, the component name of its
// button and that button's caption.
struct TSkinColorInfo {
    const char16_t* Key;
    TColor Default;
    const char16_t* Name;
    const char16_t* Caption;
};

// In TORVOSESkinColor order; BMSelectionColor's default follows the content.
constexpr TSkinColorInfo ColorInfos[SkinColorCount] = {
    {u"InfoBorderColor", TColor(0x808080), u"bInfoBorderColor", u"Solid Border"},
    {u"InfoHintColor", TColor(0xFFFFFF), u"bInfoHintColor", u"Content 1"},
    {u"HintColor", TColor(0xFFFFFF), u"bHintColor", u"Content 2"},
    {u"LiteBorder", TColor(0xC0C0C0), u"bLiteBorder", u"Lite Border"},
    {u"HintText", TColor(0), u"bHintText", u"Normal Text"},
    {u"HintGrayText", TColor(0x808080), u"bHintGrayText", u"Gray Text"},
    {u"BMColorFont", TColor(0), u"bBMColorFont", u"Text: Line 1"},
    {u"BMColorFont2", TColor(0x808080), u"bBMColorFont2", u"Text: Line 2"},
    {u"BMColorContent", TColor(0xFFFFFF), u"bBMColorContent", u"Content"},
    {u"BMColorBorder", TColor(0x808080), u"bBMColorBorder", u"Solid Border"},
    {u"BMSelectionColor", TColor(0xE5E5E5), u"bBMSelectionColor", u"Selection"},
};

// Each colour must stand here exactly once, because Write goes by this list alone. A missing entry
// would still compile: the empty slot becomes zero, so scInfoBorderColor would be written twice
// and the left-out colour not at all.
constexpr TORVOSESkinColor WriteOrder[SkinColorCount] = {
    scBMColorBorder, scBMColorContent, scBMColorFont,   scBMColorFont2, scBMSelectionColor, scInfoBorderColor,
    scHintColor,     scInfoHintColor,  scHintGrayText,  scHintText,     scLiteBorder,
};

// The skin colours and the popup-menu fonts share this section, so a new key must differ from
// those of both groups.
constexpr const char16_t* FontsSection = u"Fonts";
constexpr const char16_t* BitmapFilter = u"Bitmaps (*.bmp);|*.bmp;";

// The chosen file name, or "" after a cancel.
UnicodeString ChooseBitmapFile(TComponent* AOwner, bool ASave)
{
    // The dialog belongs to AOwner but is freed here, so that repeated use does not pile up
    // dialogs until the owner goes.
    auto* dialog = New<TMyFileDialog>(AOwner);
    dialog->SaveDialog = ASave;
    dialog->SetFilter(BitmapFilter);
    // An opened file has to exist already. A save may name a new file, so there the dialog keeps
    // its own options.
    if (!ASave)
        dialog->SetOptions({ofHideReadOnly, ofFileMustExist, ofEnableSizing});
    // The name is copied out before the dialog that holds it is freed.
    const UnicodeString name = dialog->Execute() ? dialog->FileName() : UnicodeString();
    Free(dialog);
    return name;
}

void LoadBitmapFile(TBitmap* ABitmap, const UnicodeString& AFileName)
{
    // The stream lives on the stack, so the file is closed again on return and also when loading
    // throws.
    TFileStream stream(AFileName, fmOpenRead);
    ABitmap->LoadFromStream(&stream);
}

} // namespace

const char16_t* SkinColorKey(TORVOSESkinColor AColor)
{
    // The value is used as an index without a check, so it must be one of the eleven colours.
    return ColorInfos[AColor].Key;
}

TColor DarkenedSelectionColor(TColor AContent)
{
    // A system colour carries an index and no channels, so it is resolved to real red, green and
    // blue before the arithmetic. White gives 255 * 0.9 = 229.5, truncated to 229 or 0xE5, which
    // is the 0xE5E5E5 that the table lists as the selection's default.
    const COLORREF rgb = ColorToRGB(AContent);
    auto part = [](Integer AValue) { return Integer(AValue * 0.9); };
    return TColor(RGB(part(GetRValue(rgb)), part(GetGValue(rgb)), part(GetBValue(rgb))));
}

TORVOSESkinColorValues::TORVOSESkinColorValues()
{
    // The defaults make the values usable before a package has been read.
    for (Integer i = 0; i < SkinColorCount; ++i)
        Values[size_t(i)] = ColorInfos[i].Default;
}

void TORVOSESkinColorValues::Read(IORVOSkinPackageInfo* ASettings)
{
    // The order of the enum matters here: scBMColorContent is 8 and scBMSelectionColor is 10, so
    // the content colour of this skin is already in place when the selection's fallback is worked
    // out. With a content of 0xC0C0C0 and no stored selection, 192 * 0.9 = 172.8 gives 0xACACAC.
    // All eleven values are replaced, so nothing of the previous skin stays.
    for (Integer i = 0; i < SkinColorCount; ++i) {
        const TColor fallback = i == scBMSelectionColor ? DarkenedSelectionColor(Values[scBMColorContent])
                                                         : ColorInfos[i].Default;
        Values[size_t(i)] = ASettings->ReadColor(FontsSection, ColorInfos[i].Key, fallback);
    }
}

void TORVOSESkinColorValues::Write(IORVOSESaveHelper* AHelper) const
{
    // The selection is passed on like the others, even when it was derived from the content on
    // reading.
    for (TORVOSESkinColor color : WriteOrder)
        AHelper->WriteColor(FontsSection, ColorInfos[color].Key, Values[color]);
}

TORVOSESkinColorValues& SkinColors()
{
    // Built with the defaults on the first call. Callers get a reference to the one instance, so
    // what they assign is seen everywhere.
    static TORVOSESkinColorValues colors;
    return colors;
}

// --- Popup-menu settings ---------------------------------------------------------

TORVOSEPopupMenuInfo::TORVOSEPopupMenuInfo()
    : FFont(std::make_unique<TFont>()), FSelectedFont(std::make_unique<TFont>()),
      FDisabledFont(std::make_unique<TFont>()), FPainter(std::make_unique<TDrelvoMenuPainter>())
{
    // The selected and disabled fonts start as copies of the normal one, so the three differ in
    // nothing but the grey of disabled text. That colour is set after Assign, which would
    // otherwise overwrite it.
    StrToFont(u"Tahoma,0,12,0", FFont.get());
    FSelectedFont->Assign(FFont.get());
    FDisabledFont->Assign(FFont.get());
    FDisabledFont->SetColor(TColor(0x808080));
}

// Defaulted here and not in the header, where TDrelvoMenuPainter is just a forward declaration and
// unique_ptr could not delete it.
TORVOSEPopupMenuInfo::~TORVOSEPopupMenuInfo() = default;

// A skin stores one full font, MenuFont, and for the selected and disabled states a style and a
// colour. The normal font must therefore be read first, then copied to the other two, and their
// own style and colour laid over the copy. Swapping Assign with the setters would lose the state's
// look.
void TORVOSEPopupMenuInfo::LoadMenuSettings(IORVOSkinPackageInfo* ASettings)
{
    ASettings->LoadTexture(&FMenuTexture, u"menu", true);
    ASettings->LoadTexture(&FImageList, u"imglist", true);
    ASettings->ReadFont(FontsSection, u"MenuFont", FFont.get());
    StateColor = ASettings->ReadColor(FontsSection, u"BorderColor", clBlack);
    FSelectedFont->Assign(FFont.get());
    FSelectedFont->SetStyle(ASettings->ReadFontStyle(FontsSection, u"MenuFont_SelStyle"));
    FSelectedFont->SetColor(ASettings->ReadColor(FontsSection, u"MenuFont_Sel", clBlack));
    FDisabledFont->Assign(FFont.get());
    FDisabledFont->SetStyle(ASettings->ReadFontStyle(FontsSection, u"MenuFont_DisabledStyle"));
    FDisabledFont->SetColor(ASettings->ReadColor(FontsSection, u"MenuFont_Disabled", TColor(0x808080)));
    // The painter holds copies and would go on drawing the previous skin's menus without this.
    ApplyToPainter();
}

// The counterpart of LoadMenuSettings, and the keys must stay the same in both. Of the selected
// and disabled fonts just style and colour are written, since loading takes the rest from
// MenuFont.
void TORVOSEPopupMenuInfo::SaveMenuSettings(IORVOSESaveHelper* AHelper)
{
    AHelper->SaveTexture(u"menu", &FMenuTexture, false);
    AHelper->SaveTexture(u"imglist", &FImageList, false);
    AHelper->WriteFont(FontsSection, u"MenuFont", FFont.get());
    AHelper->WriteColor(FontsSection, u"BorderColor", StateColor);
    AHelper->WriteFontStyle(FontsSection, u"MenuFont_SelStyle", FSelectedFont->Style());
    AHelper->WriteColor(FontsSection, u"MenuFont_Sel", FSelectedFont->Color());
    AHelper->WriteFontStyle(FontsSection, u"MenuFont_DisabledStyle", FDisabledFont->Style());
    AHelper->WriteColor(FontsSection, u"MenuFont_Disabled", FDisabledFont->Color());
}

// Copies the current look into the painter and has to be called after a change to the menu
// texture, a font or StateColor. The normal font goes over whole, the other two as colour and
// style. The image list is not part of it, so the image list handlers do without this call.
void TORVOSEPopupMenuInfo::ApplyToPainter()
{
    FPainter->Bitmap()->Assign(&FMenuTexture);
    FPainter->Font()->Assign(FFont.get());
    FPainter->SelectedTextColor = FSelectedFont->Color();
    FPainter->SelectedStyle = FSelectedFont->Style();
    FPainter->DisabledColor = FDisabledFont->Color();
    FPainter->DisabledStyle = FDisabledFont->Style();
    FPainter->BorderColor = StateColor;
}

void TORVOSEPopupMenuInfo::ResetImageList()
{
    FImageList.LoadFromResourceName(HInstance, u"DEFAULT_IMAGE_LIST");
}

TORVOSEPopupMenuInfo* PopupMenuInfo()
{
    // Created on the first call. The constructor sets up the fonts but does not pass them to the
    // painter, which happens in ApplyToPainter.
    static TORVOSEPopupMenuInfo info;
    return &info;
}

// --- The dialog ------------------------------------------------------------------

void ShowSkinColors()
{
    auto* form = New<TORVOSESkinColors>(Application);
    try {
        // The buttons work on copies of the colours, so Cancel leaves SkinColors() as it was. The
        // menu settings have no such copy and keep what was changed while the dialog was open.
        form->LoadColors(SkinColors());
        if (form->ShowModal() == mrOk)
            form->StoreColors(SkinColors());
    } catch (...) {
        // The form is owned by Application and would otherwise stay until the program ends.
        Free(form);
        throw;
    }
    Free(form);
}

// Builds all controls in code, with the form as owner, so they are freed with it. The groups are
// 438 wide at left 8 in a client width of 454, which leaves a margin of 8 on both sides.
TORVOSESkinColors::TORVOSESkinColors(TComponent* AOwner) : TORVOSEDialogForm(AOwner, 0)
{
    SetName(u"ORVOSESkinColors");
    SetCaption(u"ORVO2: Skin Colors");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(454);
    SetClientHeight(455);
    SetColor(EditorTheme()->GetColor(0));

    // Bounds below are left, top, width and height.
    auto group = [this](const char16_t* AName, const char16_t* ACaption, TWinControl* AParent, TRect ABounds) {
        auto* box = New<TDrelvoGroupBox>(this);
        box->SetName(AName);
        box->SetParent(AParent);
        box->SetCaption(ACaption);
        box->SetBounds(ABounds.Left, ABounds.Top, ABounds.Right, ABounds.Bottom);
        return box;
    };
    // AClick may be empty, as for Apply and Cancel, which close the dialog through their modal
    // result.
    auto button = [this](const char16_t* AName, const char16_t* ACaption, TWinControl* AParent, TRect ABounds,
                         TNotifyEvent AClick) {
        auto* b = New<TDrelvoButton>(this);
        b->SetName(AName);
        b->SetParent(AParent);
        b->SetCaption(ACaption);
        b->SetCursor(crHandPoint);
        b->SetBounds(ABounds.Left, ABounds.Top, ABounds.Right, ABounds.Bottom);
        b->SetOnClick(AClick);
        return b;
    };
    // A preview keeps no picture of its own. Its handler draws from the current settings, so
    // Invalidate is enough to refresh it.
    auto preview = [this](TWinControl* AParent, TRect ABounds, TNotifyEvent APaint) {
        auto* panel = New<TDrelvoPanel>(this);
        panel->SetParent(AParent);
        panel->SetBounds(ABounds.Left, ABounds.Top, ABounds.Right, ABounds.Bottom);
        panel->OnPaint = APaint;
        return panel;
    };

    TDrelvoGroupBox* menuGroup = group(u"gbPopupMenu", u"Popup Menu", this, {8, 8, 438, 188});
    FMenuPreview = preview(menuGroup, {10, 20, 124, 126}, TNotifyEvent(this, &TORVOSESkinColors::PaintMenuPreview));
    FFontMenu = New<TPopupMenu>(this);
    auto item = [this](const char16_t* AName, const char16_t* ACaption, TNotifyEvent AClick) {
        auto* mi = New<TMenuItem>(this);
        mi->SetName(AName);
        mi->SetCaption(ACaption);
        mi->SetOnClick(AClick);
        FFontMenu->Items()->Add(mi);
    };
    item(u"miNormalFont", u"Normal Font", TNotifyEvent(this, &TORVOSESkinColors::NormalFontClick));
    item(u"miActiveFont", u"Active Font", TNotifyEvent(this, &TORVOSESkinColors::SelectedFontClick));
    item(u"miDisabledFont", u"Disabled Font", TNotifyEvent(this, &TORVOSESkinColors::DisabledFontClick));
    // A caption of "-" makes a separator, which needs neither a name nor a handler.
    item(u"", u"-", {});
    item(u"miStateColor", u"State Color", TNotifyEvent(this, &TORVOSESkinColors::StateColorClick));
    MenuPainter()->Attach(FFontMenu, nullptr);

    // A click on the button itself edits the normal font, the same as the first entry of its
    // drop-down menu.
    FFontButton = button(u"bFont", u"Font", menuGroup, {146, 20, 90, 25},
                         TNotifyEvent(this, &TORVOSESkinColors::NormalFontClick));
    FFontButton->SetStyle(sbsDropDown);
    FFontButton->SetDropDownMenu(FFontMenu);
    button(u"bOpenMenuTexture", u"Open", menuGroup, {242, 20, 90, 25},
           TNotifyEvent(this, &TORVOSESkinColors::MenuTextureOpen));
    button(u"bSaveMenuTexture", u"Save", menuGroup, {338, 20, 90, 25},
           TNotifyEvent(this, &TORVOSESkinColors::MenuTextureSave));

    TDrelvoGroupBox* imageGroup = group(u"gbImageList", u"Image List", menuGroup, {146, 56, 282, 112});
    FImageStrip = preview(imageGroup, {14, 22, 261, 16}, TNotifyEvent(this, &TORVOSESkinColors::PaintImageStrip));
    button(u"bLoadImageList", u"Load", imageGroup, {14, 70, 62, 25}, TNotifyEvent(this, &TORVOSESkinColors::ImageListOpen));
    FImageListSave = button(u"bSaveImageList", u"Save", imageGroup, {80, 70, 62, 25},
                            TNotifyEvent(this, &TORVOSESkinColors::ImageListSaveClick));
    FImageListRemove = button(u"bRemoveImageList", u"Remove", imageGroup, {146, 70, 62, 25},
                              TNotifyEvent(this, &TORVOSESkinColors::ImageListRemoveClick));
    button(u"bResetImageList", u"Reset", imageGroup, {212, 70, 62, 25},
           TNotifyEvent(this, &TORVOSESkinColors::ImageListResetClick));

    TDrelvoGroupBox* hintGroup = group(u"gbHintsColors", u"Hints Colors", this, {8, 202, 438, 118});
    TDrelvoGroupBox* bookmarkGroup = group(u"gbBookmarkColors", u"Bookmark Menu Colors", this, {8, 326, 438, 88});
    // Colours 0 to 5 go to the hints group and 6 to 10 to the bookmarks group, where counting
    // starts again at zero. Each group is a grid of three columns, 104 apart, with rows 30 apart.
    // For scBMSelectionColor, i is 10 and n is 4, so it lands in column 1, row 1, at left 114 and
    // top 52.
    for (Integer i = 0; i < SkinColorCount; ++i) {
        const bool hint = i <= scHintGrayText;
        const Integer n = hint ? i : i - scBMColorFont;
        auto* b = New<TDrelvoButtonEx>(this);
        b->SetName(ColorInfos[i].Name);
        b->SetParent(hint ? hintGroup : bookmarkGroup);
        b->SetExStyle(sbeColor);
        b->SetCaption(ColorInfos[i].Caption);
        b->SetCursor(crHandPoint);
        b->SetBounds(10 + (n % 3) * 104, 22 + (n / 3) * 30, 100, 25);
        // The handler just repaints the hint preview. The chosen colour stays in the button, where
        // StoreColors reads it, so the two bookmark text colours are stored without a handler as
        // well.
        const bool repaints = hint || i == scBMColorContent || i == scBMColorBorder || i == scBMSelectionColor;
        if (repaints)
            b->SetOnClick(TNotifyEvent(this, &TORVOSESkinColors::ColorClick));
        FColorButtons[size_t(i)] = b;
    }
    FHintPreview = preview(hintGroup, {322, 22, 113, 51}, TNotifyEvent(this, &TORVOSESkinColors::PaintHintPreview));

    FApplyButton = button(u"bApply", u"Apply", this, {250, 422, 95, 25}, {});
    FApplyButton->SetModalResult(mrOk);
    FCancelButton = button(u"bCancel", u"Cancel", this, {351, 422, 95, 25}, {});
    FCancelButton->SetModalResult(mrCancel);

    // This menu is not opened; PaintMenuPreview draws its items one by one. Positions count: index
    // 1 is painted as selected there, and 2, 5 and 6 are set below as disabled, checked and
    // radio-checked. A new caption in the middle would shift them.
    FDemoMenu = New<TPopupMenu>(this);
    for (const char16_t* caption : {u"Normal", u"Selected", u"Disabled", u"-", u"Normal", u"Checked", u"Radio Checked"}) {
        auto* mi = New<TMenuItem>(this);
        mi->SetCaption(caption);
        FDemoMenu->Items()->Add(mi);
    }
    FDemoMenu->Items()->Items(2)->SetEnabled(false);
    FDemoMenu->Items()->Items(5)->SetChecked(true);
    FDemoMenu->Items()->Items(6)->SetRadioItem(true);
    FDemoMenu->Items()->Items(6)->SetChecked(true);
    // Comes last because it touches the strip and the Save and Remove buttons, which must exist by
    // then.
    ImageListChanged();
}

void TORVOSESkinColors::LoadColors(const TORVOSESkinColorValues& AColors)
{
    // The previews are not invalidated here, since ShowSkinColors calls this before the form is
    // shown.
    for (Integer i = 0; i < SkinColorCount; ++i)
        FColorButtons[size_t(i)]->SetColor(AColors.Values[size_t(i)]);
}

void TORVOSESkinColors::StoreColors(TORVOSESkinColorValues& AColors) const
{
    for (Integer i = 0; i < SkinColorCount; ++i)
        AColors.Values[size_t(i)] = FColorButtons[size_t(i)]->Color();
}

// AFont is one of PopupMenuInfo()'s own fonts and is edited in place. When EditFont returns false
// there is nothing to pass on, and the painter and preview stay as they are.
void TORVOSESkinColors::EditMenuFont(TFont* AFont)
{
    if (!EditFont(AFont, false))
        return;
    PopupMenuInfo()->ApplyToPainter();
    FMenuPreview->Invalidate();
}

void TORVOSESkinColors::StateColorClick(TObject*)
{
    auto* dialog = New<TColorDialog>(this);
    dialog->SetColor(PopupMenuInfo()->StateColor);
    // Both the answer and the colour are taken before the dialog is freed, and the colour is used
    // only if the answer was yes.
    const bool chosen = dialog->Execute(Handle());
    const TColor color = dialog->Color();
    Free(dialog);
    if (!chosen)
        return;
    PopupMenuInfo()->StateColor = color;
    PopupMenuInfo()->ApplyToPainter();
    FMenuPreview->Invalidate();
}

void TORVOSESkinColors::MenuTextureOpen(TObject*)
{
    // An empty name means a cancel. If loading throws, the two calls after it are skipped and the
    // painter keeps the picture it had.
    if (const UnicodeString name = ChooseBitmapFile(this, false); !name.empty()) {
        LoadBitmapFile(PopupMenuInfo()->MenuTexture(), name);
        PopupMenuInfo()->ApplyToPainter();
        FMenuPreview->Invalidate();
    }
}

void TORVOSESkinColors::MenuTextureSave(TObject*)
{
    // The extension is forced to match the format, so "menu.png" or plain "menu" is saved as
    // "menu.bmp".
    if (const UnicodeString name = ChooseBitmapFile(this, true); !name.empty())
        PopupMenuInfo()->MenuTexture()->SaveToFile(ChangeFileExt(name, u".bmp"));
}

void TORVOSESkinColors::ImageListOpen(TObject*)
{
    if (const UnicodeString name = ChooseBitmapFile(this, false); !name.empty()) {
        LoadBitmapFile(PopupMenuInfo()->ImageList(), name);
        ImageListChanged();
    }
}

void TORVOSESkinColors::ImageListSaveClick(TObject*)
{
    if (const UnicodeString name = ChooseBitmapFile(this, true); !name.empty())
        PopupMenuInfo()->ImageList()->SaveToFile(ChangeFileExt(name, u".bmp"));
    ImageListChanged();
}

void TORVOSESkinColors::ImageListRemoveClick(TObject*)
{
    // A picture of size zero stands for having no image list: Empty() then turns Save and Remove
    // off, and the strip is painted plain white.
    PopupMenuInfo()->ImageList()->SetSize(0, 0);
    ImageListChanged();
}

void TORVOSESkinColors::ImageListResetClick(TObject*)
{
    PopupMenuInfo()->ResetImageList();
    ImageListChanged();
}

// To be called after each change to the image list, so that Save and Remove are offered just while
// there is a picture and the strip is redrawn.
void TORVOSESkinColors::ImageListChanged()
{
    const bool any = !PopupMenuInfo()->ImageList()->Empty();
    FImageListSave->SetEnabled(any);
    FImageListRemove->SetEnabled(any);
    FImageStrip->Invalidate();
}

void TORVOSESkinColors::ColorClick(TObject*)
{
    FHintPreview->Invalidate();
}

// Draws a hint in two halves, with normal text above the light line and grey text below. Colours
// come from the buttons and not from SkinColors(), so choices show before Apply.
void TORVOSESkinColors::PaintHintPreview(TObject*)
{
    TCanvas* canvas = FHintPreview->Canvas();
    auto color = [this](TORVOSESkinColor AColor) { return FColorButtons[size_t(AColor)]->Color(); };
    // The canvas gets a copy of the form's font, so the colours set further down do not reach the
    // form.
    canvas->Font()->Assign(Font());
    TRect r = FHintPreview->ClientRect();
    // The gradient fills the whole area, so the frame and the dividing line have to be drawn after
    // it.
    FillGradientV(canvas, r, color(scInfoHintColor), color(scHintColor));
    FrameRectSolid(canvas->Handle(), r, color(scInfoBorderColor));
    r = RectInflate(r, -1, -1);
    // From here r is the upper half inside the frame. A client area of 113 by 51 leaves 49 rows
    // inside; half of that is 24, so r covers rows 1 to 24 and the light line takes row 24.
    r.Bottom = r.Top + r.Height() / 2;
    FillRectWithColor(canvas->Handle(), {r.Left, r.Bottom - 1, r.Right, r.Bottom}, color(scLiteBorder));
    // A clear brush lets the text be drawn without a background, so the gradient shows through.
    canvas->Brush()->SetStyle(bsClear);
    TRect text = RectInflate(r, -3, -3);
    constexpr UINT format = DT_SINGLELINE | DT_VCENTER;
    canvas->Font()->SetColor(color(scHintText));
    WideDrawText(canvas->Handle(), u"Normal Text", text, format);
    // Moves the text box into the lower half. With r 24 high it shifts by 25, from rows 4 to 21
    // down to rows 29 to 46.
    text = RectOffset(text, 0, r.Height() + 1);
    canvas->Font()->SetColor(color(scHintGrayText));
    WideDrawText(canvas->Handle(), u"Gray Text", text, format);
}

// Uses the skin's own painter on the demo items, stacked from the top of the panel by their
// measured heights, so the preview follows the same drawing code as a real menu of the skin.
void TORVOSESkinColors::PaintMenuPreview(TObject*)
{
    TCanvas* canvas = FMenuPreview->Canvas();
    TDrelvoMenuPainter* painter = PopupMenuInfo()->Painter();
    const TRect client = FMenuPreview->ClientRect();
    FillRectWithColor(canvas->Handle(), client, Color());
    Integer top = client.Top;
    for (Integer i = 0; i < FDemoMenu->Items()->Count(); ++i) {
        TMenuItem* item = FDemoMenu->Items()->Items(i);
        // MeasureItem may change both, but just the height is used: an item is drawn across the
        // full width of the panel.
        Integer width = client.Width(), height = 0;
        painter->MeasureItem(item, canvas, width, height);
        TOwnerDrawState state;
        // No real menu tracks the mouse here, so the selected state is given by position. Disabled
        // comes from the item, and check marks are left to the painter, which is handed the item
        // itself.
        if (i == 1)
            state.Include(odSelected);
        if (!item->Enabled())
            state.Include(odDisabled);
        painter->DrawItem(item, canvas, {client.Left, top, client.Right, top + height}, state);
        top += height;
    }
}

void TORVOSESkinColors::PaintImageStrip(TObject*)
{
    TCanvas* canvas = FImageStrip->Canvas();
    // Cleared first, so that an old strip does not remain visible after Remove or beside a shorter
    // new one.
    FillRectWithColor(canvas->Handle(), FImageStrip->ClientRect(), clWhite);
    if (TORVOTexture* list = PopupMenuInfo()->ImageList(); !list->Empty())
        list->DrawAt(canvas, 0, 0);
}

} // namespace v2
