/*
 * Builds two modal editors in code: one for a filter with an optional limit and sort order, and
 * one derived from it that adds a sort template for playlists. The order of use is Initialize,
 * which creates the filter control for a data provider, then Load, ShowModal and, after OK, Save.
 * Load and Save mirror each other, so a value mapped one way in the first has to be mapped back in
 * the second. Each check box switches the editors beside it on and off through its click handler,
 * which the code also calls directly after setting the box.
 */
#include "MusicLibrary/ORVO.MusicLibrary.Dialogs.h"

#include <algorithm>
#include <memory>

#include "Core/ORVO.Dialogs.Data.h"
#include "MusicLibrary/ORVO.MusicLibrary.Preimage.h"
#include "MusicLibrary/YOX.FilterControl.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Image.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.ScrollBox.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "Playlists/ORVO.Playlists.Preimages.Folders.Dialog.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"

IMPLEMENT_CLASS(TORVOMLFilterEditorDialog)
IMPLEMENT_CLASS(TORVOMLPreimageDialog)

namespace {

constexpr Integer DialogWidth = 780;
constexpr Integer DialogHeight = 460;
constexpr Integer SortingHeight = 64;
// The height the derived dialog adds below the sorting rows; the base dialog does not use it.
constexpr Integer SortTemplateHeight = 70;

// Creates a control at a fixed place. AOwner is responsible for its lifetime, AParent for where it
// is shown, and the bounds are relative to AParent.
template <class T>
T* Place(TComponent* AOwner, TWinControl* AParent, Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    auto* control = New<T>(AOwner);
    control->SetParent(AParent);
    control->SetBounds(ALeft, ATop, AWidth, AHeight);
    return control;
}

TNUXPanel* PlainPanel(TComponent* AOwner, TWinControl* AParent, TAlign AAlign, Integer AHeight)
{
    auto* panel = New<TNUXPanel>(AOwner);
    panel->SetParent(AParent);
    panel->SetBorders({});
    panel->SetHeight(AHeight);
    panel->SetAlign(AAlign);
    return panel;
}

} // namespace

// --- TORVOMLFilterEditorDialog ------------------------------------------------------

TORVOMLFilterEditorDialog::TORVOMLFilterEditorDialog(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    SetName(u"ORVOMLFilterEditorDialog");
    SetCaption(u"Filter");
    SetBorderStyle(bsSizeable);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetPosition(poOwnerFormCenter);
    SetClientWidth(DialogWidth);
    SetClientHeight(DialogHeight);
    // The right-hand positions are counted back from this width: at 780 the OK button spans 580 to
    // 672 and Cancel 680 to 772, which leaves 8 at the edge.
    const Integer W = ClientWidth();

    Background = NewDialogClientPanel(this);
    L1 = New<TNUXLabel>(this);
    L1->SetParent(Background);
    L1->SetAlign(alTop);
    L1->SetHeight(26);
    L1->Margins()->SetMargins(TRect{8, 8, 8, 4});
    L1->SetAlignWithMargins(true);
    L1->SetCaption(u"Objects that match the following conditions:");

    pnlButtons = PlainPanel(this, Background, alBottom, 42);
    btnOK = Place<TNUXButton>(this, pnlButtons, W - 200, 8, 92, 26);
    // Anchored right and not left, so the buttons keep their distance from the edge when the form
    // is resized.
    btnOK->SetAnchors({akRight, akTop});
    btnOK->SetDefault(true);
    btnCancel = Place<TNUXButton>(this, pnlButtons, W - 100, 8, 92, 26);
    btnCancel->SetAnchors({akRight, akTop});
    // Cancel closes the form through its modal result alone, while OK goes through acOK so that it
    // can be disabled when the filter cannot be applied.
    btnCancel->SetModalResult(mrCancel);
    ActionList1 = New<TActionList>(this);
    acOK = New<TAction>(this);
    acOK->SetActionList(ActionList1);
    acOK->SetOnExecute(TNotifyEvent(this, &TORVOMLFilterEditorDialog::acOKExecute));
    acOK->SetOnUpdate(TNotifyEvent(this, &TORVOMLFilterEditorDialog::acOKUpdate));
    btnOK->SetAction(acOK);

    pnlSorting = PlainPanel(this, Background, alBottom, SortingHeight);
    cbLimit = Place<TNUXCheckBox>(this, pnlSorting, 8, 6, 200, 22);
    cbLimit->SetCaption(u"Limit to:");
    cbLimit->SetOnClick(TNotifyEvent(this, &TORVOMLFilterEditorDialog::cbLimitClick));
    seLimit = Place<TNUXSpinEdit>(this, pnlSorting, 212, 5, 120, 24);
    seLimit->OptionsValue()->SetAssignedValues({seavMinValue, seavMaxValue});
    seLimit->OptionsValue()->SetMaxValue(Integer(0x7FFFFFFF));
    seLimit->SetValue(0);
    cbSortBy = Place<TNUXCheckBox>(this, pnlSorting, 8, 36, 200, 22);
    cbSortBy->SetCaption(u"Sort Objects:");
    cbSortBy->SetOnClick(TNotifyEvent(this, &TORVOMLFilterEditorDialog::cbSortByClick));
    cbbSortField = Place<TNUXComboBox>(this, pnlSorting, 212, 35, 250, 24);
    cbbSortField->SetMode(cbmList);
    icbSortDirection = Place<TNUXImageComboBox>(this, pnlSorting, 470, 35, 160, 24);
    // The icons are optional: without the shared dialog data the two directions are shown as text
    // only.
    if (dmDialogsData)
        icbSortDirection->SetImages(dmDialogsData->GetSmallImages(this));
    // The order of the entries matters, since Load and Save convert between the entry's index and
    // the sort direction by a shift of one.
    icbSortDirection->Items()->Add(u"Ascending", dsiSortAscending);
    icbSortDirection->Items()->Add(u"Descending", dsiSortDescending);
    icbSortDirection->SetItemIndex(0);
    // Hidden until Load meets a root group, the only kind that carries a limit and a sort order.
    pnlSorting->SetVisible(false);

    sbFilterControl = New<TNUXScrollBox>(this);
    sbFilterControl->SetParent(Background);
    sbFilterControl->SetAlign(alClient);
    sbFilterControl->Margins()->SetMargins(TRect{8, 0, 8, 4});
    sbFilterControl->SetAlignWithMargins(true);
    // Neither box is ticked yet, so these calls start with the limit and sort editors disabled.
    cbLimitClick(cbLimit);
    cbSortByClick(cbSortBy);
}

TORVOMLFilterEditorDialog::~TORVOMLFilterEditorDialog() = default;

void TORVOMLFilterEditorDialog::Localize()
{
    TNUXLocalizableForm::Localize();
    btnOK->SetCaption(TNUXDialogsStrs::ButtonCaptions[2]);
    // The action is linked to the button, so both are given the same text.
    acOK->SetCaption(TNUXDialogsStrs::ButtonCaptions[2]);
    btnCancel->SetCaption(TNUXDialogsStrs::ButtonCaptions[3]);
}

// Must run before Load and Save, which use FFilterControl without a check. It may be called again:
// the former control is freed and the field list is filled afresh.
void TORVOMLFilterEditorDialog::Initialize(TYOXDataProvider* ADataProvider)
{
    // The member is cleared before the old control is destroyed, so it never points to a dead one.
    Free(std::exchange(FFilterControl, nullptr));
    FFilterControl = New<TYOXFilterControl>(this, ADataProvider);
    FFilterControl->SetName(u"FilterControl");
    FFilterControl->SetParent(sbFilterControl);
    FFilterControl->SetTabOrder(0);
    FFilterControl->Margins()->SetMargins(TRect{0, 0, 3, 0});
    FFilterControl->SetAlignWithMargins(true);
    FFilterControl->SetAlign(alTop);
    FFilterControl->Localize(GetLangSection() + u"." + u"FilterControl");
    // Emptied first, or a second call would list the fields twice.
    cbbSortField->Items()->Clear();
    FFilterControl->PopulateFields(cbbSortField);
}

void TORVOMLFilterEditorDialog::Load(TYOXFieldFilterGroup* AFilter)
{
    FFilterControl->Load(AFilter);
    auto* root = dynamic_cast<TYOXFieldFilterRootGroup*>(AFilter);
    pnlSorting->SetVisible(root != nullptr);
    if (!root)
        return;
    // Above the buttons: bottom-aligned panels stack by their tops.
    pnlSorting->SetTop(pnlButtons->Top() - pnlSorting->Height());
    // A limit of 0 stands for no limit, so the box is ticked only for other values.
    cbLimit->SetChecked(root->Limit() != 0);
    cbLimitClick(cbLimit);
    seLimit->SetValue(Int64(root->Limit()));
    cbSortBy->SetChecked(root->SortByField() != nullptr);
    cbSortByClick(cbSortBy);
    cbbSortField->SetItemIndex(cbbSortField->IndexOfObject(root->SortByField()));
    // Direction 1 selects entry 0 and direction 2 entry 1. A direction of 0 would give -1 and is
    // raised to 0, so Ascending is shown.
    icbSortDirection->SetItemIndex(std::max(0, Integer(root->SortDirection()) - 1));
}

void TORVOMLFilterEditorDialog::Save(TYOXFieldFilterGroup* AFilter)
{
    FFilterControl->Save(AFilter);
    auto* root = dynamic_cast<TYOXFieldFilterRootGroup*>(AFilter);
    if (!root)
        return;
    // An unticked box saves 0 whatever the editor holds, and a negative entry such as -5 is raised
    // to 0 as well.
    const Int64 limit = cbLimit->Checked() ? std::max<Int64>(0, seLimit->Value().AsInt64()) : 0;
    // Clamped to the largest 32-bit value before the cast, which would otherwise drop the upper
    // bits.
    root->SetLimit(Cardinal(std::min<Int64>(limit, 0xFFFFFFFF)));
    auto* field = static_cast<TYOXField*>(cbbSortField->SelectedObject());
    // A ticked box without a chosen field counts as no sorting. In that case only the field is
    // cleared and the stored direction stays as it was.
    if (cbSortBy->Checked() && field) {
        root->SetSortByField(field);
        // The reverse of the shift in Load: entry 0 becomes direction 1, entry 1 direction 2.
        root->SetSortDirection(TNUXSortDirection(icbSortDirection->ItemIndex() + 1));
    } else
        root->SetSortByField(nullptr);
}

void TORVOMLFilterEditorDialog::cbLimitClick(TObject*) { seLimit->SetEnabled(cbLimit->Checked()); }

void TORVOMLFilterEditorDialog::cbSortByClick(TObject*)
{
    cbbSortField->SetEnabled(cbSortBy->Checked());
    icbSortDirection->SetEnabled(cbSortBy->Checked());
}

void TORVOMLFilterEditorDialog::acOKExecute(TObject*) { SetModalResult(mrOk); }

// The state is worked out again at each update of the action, so OK follows the edits without any
// change events from the filter control.
void TORVOMLFilterEditorDialog::acOKUpdate(TObject*) { acOK->SetEnabled(CanApply()); }

// --- TORVOMLPreimageDialog ------------------------------------------------------------

TORVOMLPreimageDialog::TORVOMLPreimageDialog(TComponent* AOwner) : TORVOMLFilterEditorDialog(AOwner)
{
    SetName(u"ORVOMLPreimageDialog");
    SetCaption(u"Playlist Settings");
    const Integer W = ClientWidth();
    // The base constructor has already filled the upper 64 units of this panel. It grows to 134
    // here, and the controls below are placed from SortingHeight downwards. Being on the same
    // panel, they are shown and hidden together with the limit and sort rows.
    pnlSorting->SetHeight(SortingHeight + SortTemplateHeight);
    bvlLine = Place<TNUXBevel>(this, pnlSorting, 8, SortingHeight + 2, W - 16, 2);
    bvlLine->SetAnchors({akLeft, akTop, akRight});
    L2 = Place<TNUXLabel>(this, pnlSorting, 8, SortingHeight + 8, W - 16, 18);
    L2->SetCaption(u"Sorting:");
    cbSortTemplate = Place<TNUXCheckBox>(this, pnlSorting, 8, SortingHeight + 28, 200, 22);
    cbSortTemplate->SetCaption(u"Sort by template");
    cbSortTemplate->SetOnClick(TNotifyEvent(this, &TORVOMLPreimageDialog::cbSortTemplateClick));
    edSortTemplate = Place<TNUXEdit>(this, pnlSorting, 212, SortingHeight + 27, W - 220, 24);
    edSortTemplate->SetAnchors({akLeft, akTop, akRight});
    PrepareSortTemplateEdit(edSortTemplate, this,
                            TNotifyEvent(this, &TORVOMLPreimageDialog::edSortTemplateButtons0Click));
    cbSortTemplateClick(cbSortTemplate);
}

// Returns true only after OK. On any other result the preimage is left untouched, because the
// controls are written back by Save alone.
bool TORVOMLPreimageDialog::Execute(TORVOMLPlaylistPreimage* APreimage, HWND AOwnerWnd)
{
    // When the window handle belongs to no known control, the application becomes the owner.
    TComponent* owner = FindControl(AOwnerWnd);
    // The deleter frees the form on each way out, including the early return and an exception from
    // Load or Save.
    std::unique_ptr<TORVOMLPreimageDialog, void (*)(TObject*)> dialog(
        New<TORVOMLPreimageDialog>(owner ? owner : static_cast<TComponent*>(Application)), &Free);
    dialog->Initialize(APreimage->DataStorage());
    dialog->Load(APreimage);
    if (dialog->ShowModal() != mrOk)
        return false;
    dialog->Save(APreimage);
    return true;
}

void TORVOMLPreimageDialog::Initialize(TORVOMLCustomDataStorage* ADataSource)
{
    TORVOMLFilterEditorDialog::Initialize(ADataSource->DataProvider());
    // Stored before UpdateCaption, which puts the name into the title.
    FProviderName = WideLowerCase(ADataSource->GetCaption());
    UpdateCaption();
}

void TORVOMLPreimageDialog::Load(TORVOMLPlaylistPreimage* APreimage)
{
    TORVOMLFilterEditorDialog::Load(APreimage->GetFilter());
    edSortTemplate->SetText(APreimage->SortTemplate());
    // The box has no stored state of its own: it is ticked exactly when the preimage has a
    // template.
    cbSortTemplate->SetChecked(!APreimage->SortTemplate().empty());
    cbSortTemplateClick(cbSortTemplate);
}

void TORVOMLPreimageDialog::Save(TORVOMLPlaylistPreimage* APreimage)
{
    TORVOMLFilterEditorDialog::Save(APreimage->GetFilter());
    // Unticking the box discards the template on saving, even though its text is still in the
    // editor, and the next Load then shows the box unticked.
    APreimage->SetSortTemplate(cbSortTemplate->Checked() ? edSortTemplate->Text() : UnicodeString());
}

void TORVOMLPreimageDialog::Localize()
{
    TORVOMLFilterEditorDialog::Localize();
    if (L2)
        L2->SetCaption(ReadLocalizedString(u"OptionsFrameSort", u"L1", L2->Caption()));
    UpdateCaption();
}

// Called from both Initialize and Localize, since the title depends on the provider as well as on
// the language. A storage titled "My Library" gives "Playlist Settings - my library"; before
// Initialize the name is empty and the plain title is used.
void TORVOMLPreimageDialog::UpdateCaption()
{
    const UnicodeString caption = ReadLocalizedString(u"ORVOMLPreimageDialog", u"Caption", u"Playlist Settings");
    SetCaption(FProviderName.empty() ? caption : caption + u" - " + FProviderName);
}

void TORVOMLPreimageDialog::cbSortTemplateClick(TObject*) { edSortTemplate->SetEnabled(cbSortTemplate->Checked()); }

void TORVOMLPreimageDialog::edSortTemplateButtons0Click(TObject* Sender) { PopupPlaylistItemMacros(Sender); }
