/*
 * Implements the options pages that edit the loaded skin: its information, embedded fonts, hint
 * colours, tray icons and blur. Each page copies its part of the skin engine manager's data into
 * controls or a private working copy, lets the user change that, and writes it back only when the
 * page is saved. Live pages enter themselves in a common list, so that all loaded ones can be
 * reloaded together. The blur page also draws on the design desktop from the shared options
 * context, for its background colour and its preview.
 */
#include "version3/SkinEditor/ORVOSE.Options.Skin.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/DrawText.h"
#include "platform/os/Files.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "version3/Bridge/Bridge.SkinRuntime.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/Controls/NUX.Dialogs.h"
#include "version3/Controls/NUX.Editors.Memo.h"
#include "version3/Controls/NUX.Editors.Spin.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/Controls/NUX.ListView.h"
#include "version3/Controls/NUX.TrayIcon.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/SkinEditor/ORVOSE.ColorPalette.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.h"
#include "version3/SkinEditor/ORVOSE.ExportImport.h"
#include "version3/SkinEditor/ORVOSE.FontEditor.h"
#include "version3/SkinEditor/ORVOSE.Options.Editor.h"
#include "version3/SkinEditor/ORVOSE.PropertyEditors.h"
#include "version3/SkinEngine/PYX.Manager.Theme.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.Forms.h"
#include "version3/SkinEngine/PYX.Skins.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSESkinOptionsPage)
IMPLEMENT_CLASS(TORVOSESkinInfoForm)
IMPLEMENT_CLASS(TORVOSESkinFontsForm)
IMPLEMENT_CLASS(TORVOSESkinHintsForm)
IMPLEMENT_CLASS(TORVOSESkinTray)
IMPLEMENT_CLASS(TORVOSESkinBlurBehind)

namespace {

const char16_t SBitmapFilter[] = u"Bitmap Image (*.bmp)|*.bmp;";
const char16_t SFontFilter[] = u"TrueType Fonts (*.ttf)|*.ttf;";
// A TColor keeps blue in its high byte, so this value is pure blue.
constexpr TColor BlurRegionColor = TColor(0xFF0000);
// Out of 255, so the marked region is tinted by about 39 percent and the forms below stay visible.
constexpr Byte BlurRegionOpacity = 100;

// Makes the parent the owner as well, so the controls need no freeing in the pages' destructors. T
// must be a control that can be created from an owner alone.
template <class T>
T* SkinPageControl(TWinControl* AParent, const char16_t* AName, Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    auto* control = New<T>(AParent);
    control->SetName(AName);
    control->SetParent(AParent);
    control->SetBounds(ALeft, ATop, AWidth, AHeight);
    return control;
}

TNUXButton* SkinPageButton(TWinControl* AParent, const char16_t* AName, const UnicodeString& ACaption, Integer ALeft,
                       Integer ATop, const TNotifyEvent& AOnClick)
{
    auto* button = SkinPageControl<TNUXButton>(AParent, AName, ALeft, ATop, 100, 26);
    button->SetCaption(ACaption);
    button->SetOnClick(AOnClick);
    return button;
}

TNUXLabel* SkinPageLabel(TWinControl* AParent, const char16_t* AName, const UnicodeString& ACaption, Integer ALeft,
                     Integer ATop)
{
    auto* label = SkinPageControl<TNUXLabel>(AParent, AName, ALeft, ATop, 300, 16);
    label->SetAutoSize(false);
    label->SetCaption(ACaption);
    return label;
}

// The file the user picked, empty when cancelled.
UnicodeString SkinPagePickFile(TComponent* AOwner, const UnicodeString& AFilter, bool ASave, HWND AParent)
{
    // The deleter frees the dialog on every way out, an exception included. The file name is
    // copied into the result before that happens.
    std::unique_ptr<TNUXFileDialog, void (*)(TObject*)> dialog(New<TNUXFileDialog>(AOwner), &Free);
    dialog->SetFilter(AFilter);
    dialog->SetFilterIndex(1);
    return dialog->Execute(ASave, AParent) ? dialog->FileName() : UnicodeString();
}

TNUXSpinEdit* SkinPageSpin(TWinControl* AParent, const char16_t* AName, Integer ALeft, Integer ATop, Integer AMin,
                       Integer AMax)
{
    auto* spin = SkinPageControl<TNUXSpinEdit>(AParent, AName, ALeft, ATop, 70, 22);
    // The limits go in before the value, and the value starts at the minimum. No change handler is
    // attached yet, so a page under construction is not called back from here.
    spin->OptionsValue()->SetMinValue(AMin);
    spin->OptionsValue()->SetMaxValue(AMax);
    spin->SetValue(AMin);
    return spin;
}

} // namespace

// --- Pages of the skin --------------------------------------------------------------------

namespace {
// Holds the pages that exist now, without owning them. The vector is created at the first call, so
// it does not depend on the order in which static objects are built.
std::vector<TORVOSESkinOptionsPage*>& SkinPages()
{
    static std::vector<TORVOSESkinOptionsPage*> pages;
    return pages;
}
} // namespace

TORVOSESkinOptionsPage::TORVOSESkinOptionsPage(TComponent* AOwner) : TORVOOptionsDialogCustomFrameWindow(AOwner)
{
    SkinPages().push_back(this);
}

// Without this, the next reload of all pages would follow a pointer to a destroyed page.
TORVOSESkinOptionsPage::~TORVOSESkinOptionsPage() { std::erase(SkinPages(), this); }

// Pages that have not been loaded yet are passed over; they read the skin when they are first
// loaded. A page's load must not create or destroy a skin page, since that would change the vector
// during the loop.
void TORVOSESkinOptionsPage::ReloadAll()
{
    for (TORVOSESkinOptionsPage* page : SkinPages())
        if (page->PageLoaded())
            page->PageLoad();
}

// An unchanged page writes nothing. This matters most for the fonts and tray pages, whose saves
// replace the skin's whole list or strip with their own copy, which may be older than the skin's.
void TORVOSESkinOptionsPage::PageSave()
{
    if (Changed())
        ConfigSave();
}

// --- Skin information ---------------------------------------------------------------------

TORVOSESkinInfoForm::TORVOSESkinInfoForm(TComponent* AOwner)
    : TORVOSESkinOptionsPage(AOwner), FPreview(New<TBitmap>())
{
    SetName(u"ORVOSESkinInfoForm");
    SetCaption(u"Information about skin");
    const TNotifyEvent changed(this, &TORVOSESkinInfoForm::OptionChanged);
    SkinPageLabel(this, u"L1", u"Skin name:", 8, 8);
    edSkinName = SkinPageControl<TNUXEdit>(this, u"edSkinName", 8, 26, 300, 23);
    edSkinName->SetOnChange(changed);
    SkinPageLabel(this, u"L2", u"Author:", 8, 56);
    edAuthorName = SkinPageControl<TNUXEdit>(this, u"edAuthorName", 8, 74, 300, 23);
    edAuthorName->SetOnChange(changed);
    SkinPageLabel(this, u"L3", u"Description:", 8, 104);
    edSkinDetails = SkinPageControl<TNUXMemo>(this, u"edSkinDetails", 8, 122, 300, 150);
    edSkinDetails->SetOnChange(changed);
    imPreview = SkinPageControl<TPaintBox>(this, u"imPreview", 320, 26, SkinPreviewWidth, SkinPreviewHeight);
    imPreview->SetOnPaint(TNotifyEvent(this, &TORVOSESkinInfoForm::PaintPreview));
    // Beside the memo the page leaves 158 pixels: the note wraps, a
    // translation's three lines among them.
    lbPreviewNote = SkinPageLabel(this, u"lbPreviewNote", u"Preview Image must be 120 x 90", 320, 122);
    lbPreviewNote->SetBounds(320, 122, 156, 48);
    lbPreviewNote->Style()->SetWordWrap(true);
    bOpen = SkinPageButton(this, u"bOpen", u"Open...", 320, 176, TNotifyEvent(this, &TORVOSESkinInfoForm::OpenClick));
    bSave = SkinPageButton(this, u"bSave", u"Save...", 320, 208, TNotifyEvent(this, &TORVOSESkinInfoForm::SaveClick));
}

TORVOSESkinInfoForm::~TORVOSESkinInfoForm() { Free(FPreview); }

// The loaded texts are remembered beside the edits, so that saving can tell which fields the user
// really changed. The picture is copied into FPreview, so opening another one does not touch the
// skin before the save.
void TORVOSESkinInfoForm::ConfigLoad()
{
    TPYXSkinDetails* details = SkinEngineManager()->Details();
    FLoadedName = details->Name;
    FLoadedAuthor = details->Author;
    FLoadedDescription = details->Description;
    FPreviewChanged = false;
    edSkinName->SetText(details->Name);
    edAuthorName->SetText(details->Author);
    edSkinDetails->SetText(details->Description);
    FPreview->Assign(details->Preview());
    // There is nothing to save to a file while the skin has no preview; opening a picture enables
    // the button again.
    bSave->SetEnabled(!FPreview->Empty());
    imPreview->Invalidate();
}

// Writes field by field. If only the author was edited, the name, description and picture in the
// skin stay as they are, even where they have changed since the load.
void TORVOSESkinInfoForm::ConfigSave()
{
    TPYXSkinDetails* details = SkinEngineManager()->Details();
    if (edSkinDetails->GetText() != FLoadedDescription)
        details->Description = edSkinDetails->GetText();
    if (edSkinName->Text() != FLoadedName)
        details->Name = edSkinName->Text();
    if (edAuthorName->Text() != FLoadedAuthor)
        details->Author = edAuthorName->Text();
    if (FPreviewChanged)
        details->Preview()->Assign(FPreview);
}

// Turns any picture that can be loaded into a 24-bit one of exactly the preview size. The
// proportions are not kept: an image twice as wide as the preview is squeezed to half its width.
void TORVOSESkinInfoForm::LoadPreview(const UnicodeString& AFileName)
{
    // The file is read into a bitmap of its own first. If opening or decoding throws, the current
    // preview, its changed flag and the page's state are as before.
    std::unique_ptr<TBitmap, void (*)(TObject*)> picture(New<TBitmap>(), &Free);
    {
        // The inner block closes the file as soon as it has been read, before the drawing starts.
        TNUXFileStream stream(AFileName, fmOpenRead | fmShareDenyWrite);
        picture->LoadFromStream(&stream);
    }
    FPreview->SetPixelFormat(pf24bit);
    FPreview->SetSize(SkinPreviewWidth, SkinPreviewHeight);
    FPreview->Canvas()->StretchDraw({0, 0, SkinPreviewWidth, SkinPreviewHeight}, picture.get());
    FPreviewChanged = true;
    bSave->SetEnabled(true);
    imPreview->Invalidate();
    Modified();
}

void TORVOSESkinInfoForm::OptionChanged(TObject*) { Modified(); }

void TORVOSESkinInfoForm::OpenClick(TObject*)
{
    if (const UnicodeString file = SkinPagePickFile(this, SBitmapFilter, false, Handle()); !file.empty())
        LoadPreview(file);
}

void TORVOSESkinInfoForm::SaveClick(TObject*)
{
    // The extension is replaced whatever the user typed, so "shot.png" is written as "shot.bmp",
    // which fits the format.
    if (const UnicodeString file = SkinPagePickFile(this, SBitmapFilter, true, Handle()); !file.empty())
        FPreview->SaveToFile(ChangeFileExt(file, u".bmp"));
}

void TORVOSESkinInfoForm::PaintPreview(TObject*)
{
    const TRect r = imPreview->ClientRect();
    // The frame is drawn first, so a picture of the full size covers it. With no picture, the grey
    // outline still shows where one belongs.
    FrameRectWithColor(imPreview->Canvas()->Handle(), r, TColor(0x808080));
    if (!FPreview->Empty())
        imPreview->Canvas()->Draw(0, 0, FPreview);
}

// --- Embedded fonts -----------------------------------------------------------------------

TORVOSESkinFontsForm::TORVOSESkinFontsForm(TComponent* AOwner)
    : TORVOSESkinOptionsPage(AOwner), FFonts(New<TPYXSkinFonts>(true))
{
    SetName(u"ORVOSESkinFontsForm");
    SetCaption(u"Embedded Fonts");
    FListView = SkinPageControl<TNUXListView>(this, u"ListView", 8, 8, 340, 300);
    FListView->OptionsColumns()->SetVisible(false);
    FListView->OptionsColumns()->SetAutoWidth(true);
    FListView->OptionsView()->SetCells({vlcVert});
    FListView->Columns()->Add();
    FListView->Columns()->Add();
    // Selecting a row matters only to the buttons: Remove Font depends on a focused row.
    FListView->OnSelectItem = TNUXListViewSelectItemEvent(this, &TORVOSESkinFontsForm::ListSelect);
    bAddFont = SkinPageButton(this, u"bAddFont", u"Add Font", 356, 8, TNotifyEvent(this, &TORVOSESkinFontsForm::AddClick));
    bRemoveFont = SkinPageButton(this, u"bRemoveFont", u"Remove Font", 356, 40,
                             TNotifyEvent(this, &TORVOSESkinFontsForm::RemoveClick));
    bClear = SkinPageButton(this, u"bClear", u"Clear All", 356, 72, TNotifyEvent(this, &TORVOSESkinFontsForm::ClearClick));
    // Comes last because it reads the list and sets two of the buttons, which must all exist by
    // now.
    UpdateButtons();
}

TORVOSESkinFontsForm::~TORVOSESkinFontsForm() { Free(FFonts); }

// The page works on its own font collection. Adding, removing and clearing change only that copy
// until the page is saved.
void TORVOSESkinFontsForm::ConfigLoad()
{
    FFonts->Assign(SkinEngineManager()->Fonts());
    RefreshList();
}

void TORVOSESkinFontsForm::ConfigSave() { SkinEngineManager()->Fonts()->Assign(FFonts); }

// Rebuilds all rows from the collection in its own order, so row i shows font i. Removing relies
// on this match. The update bracket lets the list take all the rows as one change.
void TORVOSESkinFontsForm::RefreshList()
{
    FListView->BeginUpdate();
    FListView->Clear();
    for (Integer i = 0; i < FFonts->Count(); ++i) {
        TNUXListViewItem* row = FListView->AddItem();
        row->Add(FFonts->GetItem(i)->FileName());
        row->Add(FFonts->GetItem(i)->Name());
    }
    FListView->EndUpdate();
    UpdateButtons();
}

void TORVOSESkinFontsForm::UpdateButtons()
{
    // Clear All needs at least one row, while Remove Font needs a focused one. Both are worked out
    // again after each rebuild and each selection.
    bClear->SetEnabled(FListView->GetItemCount() > 0);
    bRemoveFont->SetEnabled(FListView->FocusedItem() != nullptr);
}

void TORVOSESkinFontsForm::ListSelect(TObject*, TNUXListViewItem*) { UpdateButtons(); }

void TORVOSESkinFontsForm::AddFont(const UnicodeString& AFileName)
{
    // The list is rebuilt from the collection rather than given one more row, so it shows what the
    // collection really holds after the call.
    FFonts->Add(AFileName);
    RefreshList();
    Modified();
}

void TORVOSESkinFontsForm::AddClick(TObject*)
{
    if (const UnicodeString file = SkinPagePickFile(this, SFontFilter, false, Handle()); !file.empty())
        AddFont(file);
}

void TORVOSESkinFontsForm::RemoveClick(TObject*)
{
    TNUXListViewItem* row = FListView->FocusedItem();
    if (!row)
        return;
    // The row's index serves as the font's index. The row pointer must not be used after this
    // point, because the refresh clears the list.
    FFonts->Delete(row->Index());
    RefreshList();
    Modified();
}

void TORVOSESkinFontsForm::ClearClick(TObject*)
{
    FFonts->Clear();
    RefreshList();
    Modified();
}

// --- Hints --------------------------------------------------------------------------------

namespace {
// (note x, note y, pick x, pick y) of the four items, and the hint-style
// colour each stands for: frame, text, gradient start, gradient end.
struct THintItem {
    // The note is where an item's marker stands and the pick is the spot on the sample it points
    // to, both in pixels of the picker.
    Integer NoteX, NoteY, PickX, PickY, StyleColor;
};
// The item's position and its style colour differ: item 1, the text, is style colour 3, while
// items 2 and 3, the gradient, are style colours 1 and 2. Use StyleColor for the style and the
// position for the picker and the sample.
constexpr THintItem HintItems[4] = {{15, 15, 100, 65, 0}, {15, 75, 60, 75, 3}, {220, 15, 180, 68, 1},
                                    {220, 130, 180, 86, 2}};
} // namespace

TORVOSESkinHintsForm::TORVOSESkinHintsForm(TComponent* AOwner) : TORVOSESkinOptionsPage(AOwner)
{
    SetName(u"ORVOSESkinHintsForm");
    SetCaption(u"Information about skin");
    Hints = SkinPageControl<TORVOSEPicker>(this, u"Hints", 8, 8, 300, 160);
    // Items are added in table order, so picker item i belongs to HintItems[i]. Loading, saving
    // and painting all depend on it.
    for (const THintItem& place : HintItems) {
        TORVOSEPickerItem* item = Hints->Items()->Add();
        item->SetNoteX(place.NoteX);
        item->SetNoteY(place.NoteY);
        item->SetPickX(place.PickX);
        item->SetPickY(place.PickY);
    }
    Hints->OnItemClick = TORVOSEPickerItemClickEvent(this, &TORVOSESkinHintsForm::ItemClick);
    Hints->OnPaint = TNotifyEvent(this, &TORVOSESkinHintsForm::PaintSample);
}

// Each item shows the theme's colour, and the same value is kept for the comparison at saving.
void TORVOSESkinHintsForm::ConfigLoad()
{
    TNUXStyleHint* style = SkinEngineManager()->Theme()->StyleHint();
    for (Integer i = 0; i < 4; ++i) {
        FLoadedColors[i] = style->GetColor(HintItems[i].StyleColor);
        Hints->Items()->GetItem(i)->SetColor(FLoadedColors[i]);
    }
    Hints->Invalidate();
}

void TORVOSESkinHintsForm::ConfigSave()
{
    TNUXStyleHint* style = SkinEngineManager()->Theme()->StyleHint();
    // Only a colour that differs from the loaded one is written, so opening and applying the page
    // does not set the theme's other colours anew.
    for (Integer i = 0; i < 4; ++i)
        if (Hints->Items()->GetItem(i)->Color() != FLoadedColors[i])
            style->SetColor(HintItems[i].StyleColor, Hints->Items()->GetItem(i)->Color());
}

void TORVOSESkinHintsForm::ItemClick(TObject*, TORVOSEPickerItem* AItem)
{
    // The dialog edits this local copy, so the item keeps its old colour when the user cancels.
    TColor color = AItem->Color();
    if (!EditColorDialog(color))
        return;
    AItem->SetColor(color);
    Modified();
}

// Paints a sample hint from the items' present colours, so a choice can be judged before it is
// saved. The page's own caption serves as the hint's text.
void TORVOSESkinHintsForm::PaintSample(TObject*)
{
    TCanvas* canvas = Hints->Canvas();
    const HDC dc = canvas->Handle();
    // Centres a box of 150 by 25 pixels. In the picker's first size of 300 by 160 that gives left
    // 75 and top 67, and the pick points of the table lie around this box.
    const Integer left = (Hints->Width() - 150) / 2, top = (Hints->Height() - 25) / 2;
    const TRect r{left, top, left + 150, top + 25};
    // Takes the picker's item number, not the style's: 0 frame, 1 text, 2 and 3 the two ends of
    // the gradient.
    auto color = [this](Integer AItem) { return Hints->Items()->GetItem(AItem)->Color(); };
    // The gradient goes down before the frame, which would otherwise be painted over at the edges.
    FillRectGradient(dc, r, color(2), color(3));
    FrameRectWithColor(dc, r, color(0));
    canvas->Font()->Assign(Screen->HintFont());
    canvas->Font()->SetColor(color(1));
    // The empty brush and the transparent mode keep the text from painting a solid background over
    // the gradient.
    canvas->Brush()->SetStyle(bsClear);
    SetBkMode(dc, TRANSPARENT);
    RECT text{r.Left + 8, r.Top + 4, r.Right - 8, r.Bottom - 4};
    UnicodeString caption = Caption();
    DrawText(dc, caption.c_str(), int(caption.size()), &text, DT_WORDBREAK | DT_NOPREFIX);
}

// --- Tray ---------------------------------------------------------------------------------

namespace {
// The list's image as an icon; an empty icon when there is none.
void IconFromList(TNUXImageList* AList, Integer AIndex, TIcon* AIcon)
{
    std::unique_ptr<TBitmap, void (*)(TObject*)> image(New<TBitmap>(), &Free);
    // A strip with fewer frames than the chosen number ends here, as does a list with no picture
    // at all. The index is checked before the list is asked for the image.
    if (AIndex < 0 || AIndex >= AList->Count() || !AList->GetBitmap(AIndex, image.get())) {
        AIcon->SetHandle(0);
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image->Width();
    // A negative height makes the bitmap run from the top row down, so row y of the image goes to
    // row y of the memory without being flipped.
    info.bmiHeader.biHeight = -image->Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP handle = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
    if (!handle) {
        AIcon->SetHandle(0);
        return;
    }
    // Rows of 32-bit pixels need no padding, so each starts at y * width * 4: with a width of 16,
    // row 2 begins at byte 128. The source rows must hold 4 bytes per pixel as well.
    for (Integer y = 0; y < image->Height(); ++y)
        std::memcpy(static_cast<Byte*>(bits) + size_t(y) * size_t(image->Width()) * 4, image->ScanLine(y),
                    size_t(image->Width()) * 4);
    AIcon->SetHandle(HICON(handle));
}
} // namespace

TORVOSESkinTray::TORVOSESkinTray(TComponent* AOwner)
    : TORVOSESkinOptionsPage(AOwner), FStrip(New<TNUXBitmap>())
{
    SetName(u"ORVOSESkinTray");
    SetCaption(u"Others");
    SkinPageControl<TNUXBevel>(this, u"bvTrayIcons", 8, 8, 260, 40);
    // Sits 2 pixels inside the bevel on every side: 260 by 40 outside leaves 256 by 36.
    pbTrayIcons = SkinPageControl<TPaintBox>(this, u"pbTrayIcons", 10, 10, 256, 36);
    pbTrayIcons->SetOnPaint(TNotifyEvent(this, &TORVOSESkinTray::PaintStrip));
    btnOpen = SkinPageButton(this, u"btnOpen", u"Open...", 276, 8, TNotifyEvent(this, &TORVOSESkinTray::OpenClick));
    btnSave = SkinPageButton(this, u"btnSave", u"Save...", 276, 40, TNotifyEvent(this, &TORVOSESkinTray::SaveClick));
    btnTest = SkinPageControl<TNUXGroupBox>(this, u"btnTest", 8, 80, 260, 60);
    btnTest->SetCaption(u"Тест");
    btnTest->SetCheckBoxMode(msgcbToggleEnableState);
    // The state is set before the handler is attached. The handler uses the frame spin edit and
    // the tray icon, which do not exist yet.
    btnTest->SetCheckBoxState(false);
    btnTest->SetOnCheckBoxStateChanged(TNotifyEvent(this, &TORVOSESkinTray::TestChanged));
    lbFrame = SkinPageLabel(btnTest, u"lbFrame", u"Кадр:", 8, 28);
    lbFrame->SetWidth(60);
    // Frames count from 0, so the test can choose among four, 0 to 3.
    seFrame = SkinPageSpin(btnTest, u"seFrame", 72, 24, 0, 3);
    seFrame->SetOnChange(TNotifyEvent(this, &TORVOSESkinTray::FrameChanged));
    // The page owns the frame label, so that the language reaches it inside the group.
    btnTest->RemoveComponent(lbFrame);
    // Only the owner changes. The group stays the label's parent, so it is still shown and placed
    // inside it.
    InsertComponent(lbFrame);
    tiIcon = New<TNUXTrayIcon>(this);
    tiIcon->SetName(u"tiIcon");
    tiIcon->SetHint(u"ORVO Skin Editor - Test");
    // The test icon stays out of the tray until the user ticks the group's check box.
    tiIcon->SetEnabled(false);
    ilTrayIcons = New<TNUXImageList>(this);
    ilTrayIcons->SetName(u"ilTrayIcons");
    ilTrayIcons->SetColorDepth(cd32Bit);
}

TORVOSESkinTray::~TORVOSESkinTray() { Free(FStrip); }

void TORVOSESkinTray::ConfigLoad()
{
    // The strip is a working copy of the theme's picture, which stays unchanged until the page is
    // saved.
    FStrip->Assign(SkinEngineManager()->Theme()->TrayIcons());
    pbTrayIcons->Invalidate();
}

void TORVOSESkinTray::ConfigSave() { SkinEngineManager()->Theme()->TrayIcons()->Assign(FStrip); }

void TORVOSESkinTray::OpenClick(TObject*)
{
    // The dialog puts the chosen picture straight into the working strip. When it reports no
    // choice, there is nothing to repaint or to mark.
    if (!OpenTextureFileDialog(FStrip, Handle()))
        return;
    pbTrayIcons->Invalidate();
    Modified();
}

void TORVOSESkinTray::SaveClick(TObject*) { SaveBitmapAsPngDialog(FStrip, true, Handle()); }

void TORVOSESkinTray::PaintStrip(TObject*)
{
    // The cast holds because the constructor creates the strip as a TNUXBitmap. The whole strip is
    // stretched to the paint box, so its proportions on the page are not those of the file.
    if (!FStrip->Empty())
        static_cast<TNUXBitmap*>(FStrip)->DrawStretch(pbTrayIcons->Canvas(), pbTrayIcons->ClientRect());
}

// Cuts the strip into the image list anew at each call, so the icon comes from the strip as it is
// now and not from an earlier one. A frame the list does not have gives an empty icon.
void TORVOSESkinTray::ShowFrame(Integer AFrame)
{
    ilTrayIcons->LoadFromBitmap(FStrip);
    IconFromList(ilTrayIcons, AFrame, tiIcon->Icon());
    tiIcon->SetIcon(tiIcon->Icon());
}

// Switching the test on also shows a balloon with the icon's hint. The frame is set in both
// directions, so the icon is up to date whichever way the box went. None of this marks the page,
// as the test is not part of the skin.
void TORVOSESkinTray::TestChanged(TObject*)
{
    const bool on = btnTest->CheckBoxState();
    tiIcon->SetEnabled(on);
    if (on)
        tiIcon->BalloonHint(u"Test", tiIcon->Hint(), 1);
    ShowFrame(SpinValue(seFrame));
}

void TORVOSESkinTray::FrameChanged(TObject*) { ShowFrame(SpinValue(seFrame)); }

// --- Blur ---------------------------------------------------------------------------------

TORVOSESkinBlurBehind::TORVOSESkinBlurBehind(TComponent* AOwner)
    : TORVOSESkinOptionsPage(AOwner), FPreview(New<TBitmap>())
{
    SetName(u"ORVOSESkinBlurBehind");
    SetCaption(u"Others");
    cbBlurBehind = SkinPageControl<TNUXCheckBox>(this, u"cbBlurBehind", 8, 8, 400, 20);
    cbBlurBehind->SetCaption(u"Blur Behind (for Windows 7 or Higher)");
    cbBlurBehind->SetOnClick(TNotifyEvent(this, &TORVOSESkinBlurBehind::BlurChanged));
    lbSensitivity = SkinPageLabel(this, u"lbSensitivity", u"Mask Sensitivity:", 8, 38);
    lbSensitivity->SetWidth(120);
    seSensitivity = SkinPageSpin(this, u"seSensitivity", 132, 34, 1, 255);
    // 128 is the middle of the range until the skin's value is loaded. It is set before the change
    // handler is attached, since that handler builds the preview with controls created further
    // down.
    seSensitivity->SetValue(128);
    seSensitivity->SetOnChange(TNotifyEvent(this, &TORVOSESkinBlurBehind::SensitivityChanged));
    sbScrollArea = SkinPageControl<TScrollBox>(this, u"sbScrollArea", 8, 64, 460, 320);
    sbScrollArea->SetAnchors({akLeft, akTop, akRight, akBottom});
    // Starts with no size; building the preview gives it the desktop's size, and the scroll box
    // then scrolls over it.
    imDisplay = SkinPageControl<TPaintBox>(sbScrollArea, u"imDisplay", 0, 0, 0, 0);
    imDisplay->SetOnPaint(TNotifyEvent(this, &TORVOSESkinBlurBehind::PaintPreview));
    UpdateControls();
}

TORVOSESkinBlurBehind::~TORVOSESkinBlurBehind() { Free(FPreview); }

// The controls are updated before the preview is built, because the preview takes its background
// from the scroll box's colour, which the update sets.
void TORVOSESkinBlurBehind::ConfigLoad()
{
    TPYXManagerBlurSettings* blur = SkinEngineManager()->Blur();
    FLoadedEnabled = blur->Enabled();
    FLoadedSensitivity = Integer(blur->MaskSensitivity());
    seSensitivity->SetValue(FLoadedSensitivity);
    cbBlurBehind->SetChecked(FLoadedEnabled);
    UpdateControls();
    BuildPreview();
}

// Compares with the loaded values, so just the changed one of the two settings is written. The
// spin edit's limits of 1 and 255 keep its value within the byte.
void TORVOSESkinBlurBehind::ConfigSave()
{
    TPYXManagerBlurSettings* blur = SkinEngineManager()->Blur();
    if (cbBlurBehind->Checked() != FLoadedEnabled)
        blur->SetEnabled(cbBlurBehind->Checked());
    if (SpinValue(seSensitivity) != FLoadedSensitivity)
        blur->SetMaskSensitivity(Byte(SpinValue(seSensitivity)));
}

// Brings the other controls in line with the check box. It reads only the box, never the skin, so
// it also fits a change that has not been saved.
void TORVOSESkinBlurBehind::UpdateControls()
{
    const bool on = cbBlurBehind->Checked();
    imDisplay->SetVisible(on);
    lbSensitivity->SetEnabled(on);
    sbScrollArea->SetEnabled(on);
    seSensitivity->SetEnabled(on);
    TORVOSEDesignDesktop* desktop = ORVOSEOptionsContext().DesignDesktop;
    // The preview stands on the design desktop's colour while blur is on. With blur off, or
    // without a desktop, the area looks like an ordinary button face.
    sbScrollArea->SetColor(on && desktop ? desktop->Color() : clBtnFace);
}

void TORVOSESkinBlurBehind::BlurChanged(TObject*)
{
    UpdateControls();
    BuildPreview();
    Modified();
}

void TORVOSESkinBlurBehind::SensitivityChanged(TObject*)
{
    // The background colour does not depend on the sensitivity, so the controls need no update
    // here, only the mask and the picture.
    BuildPreview();
    Modified();
}

// Draws the desktop's forms into one layer, derives the blur region from it, then paints
// background, forms and tinted region into FPreview. Without a desktop, or with one that has no
// area, it returns and the last preview stays.
void TORVOSESkinBlurBehind::BuildPreview()
{
    TORVOSEDesignDesktop* desktop = ORVOSEOptionsContext().DesignDesktop;
    if (!desktop)
        return;
    const Integer width = desktop->ClientWidth(), height = desktop->ClientHeight();
    if (width <= 0 || height <= 0)
        return;
    std::unique_ptr<TNUXAlphaLayer, void (*)(TObject*)> layer(New<TNUXAlphaLayer>(width, height), &Free);
    TCanvas* canvas = layer->BeginPaint();
    TPYXFormList* forms = SkinEngineManager()->Forms();
    for (Integer i = 0; i < forms->Count(); ++i) {
        TPYXForm* form = forms->GetItem(i);
        // Takes the visible forms placed directly on the desktop that have a layer to draw. Forms
        // later in the list are drawn over earlier ones.
        if (form->Visible() && form->Parent() == desktop && form->Layer())
            form->Layer()->DrawTo(canvas->Handle(), {form->Left(), form->Top()});
    }
    layer->EndPaint(canvas);
    // The mask is made while the layer holds nothing but the forms. With the background painted in
    // first, the forms' own transparency could no longer be told from it.
    const HRGN region = TPYXMaskHelper::CreateBlurMask(layer.get(), Byte(SpinValue(seSensitivity)));

    FPreview->SetPixelFormat(pf32bit);
    FPreview->SetSize(width, height);
    const HDC dc = FPreview->Canvas()->Handle();
    FillRectWithColor(dc, {0, 0, width, height}, sbScrollArea->Color());
    layer->DrawTo(dc, {0, 0});
    // The mask may give no region, and then the preview shows just the forms.
    if (region) {
        std::unique_ptr<TNUXAlphaLayer, void (*)(TObject*)> red(New<TNUXAlphaLayer>(width, height), &Free);
        TCanvas* redCanvas = red->BeginPaint();
        FillRectWithColor(redCanvas->Handle(), {0, 0, width, height}, BlurRegionColor);
        red->EndPaint(redCanvas);
        // Makes every pixel of the tint fully opaque, so that the constant opacity alone decides
        // its strength.
        red->MakeOpaque();
        // The clip limits the tint to the blur region, though the layer drawn is as large as the
        // whole preview. It must be lifted again, or later drawing into FPreview through this
        // context would be cut to the old region.
        SelectClipRgn(dc, region);
        red->DrawAlphaBlend(dc, {0, 0, width, height}, BlurRegionOpacity);
        SelectClipRgn(dc, 0);
        // Selecting a clip region copies it, so the region is still this method's to delete.
        DeleteObject(region);
    }
    // The paint box follows the desktop's size, so the picture is drawn unscaled and the scroll
    // box reaches all of it.
    imDisplay->SetBounds(0, 0, width, height);
    imDisplay->Invalidate();
}

void TORVOSESkinBlurBehind::PaintPreview(TObject*)
{
    if (!FPreview->Empty())
        imDisplay->Canvas()->Draw(0, 0, FPreview);
}

} // namespace v3
