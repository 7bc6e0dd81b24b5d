/*
 * Shows the options dialog: a menu of pages on the left, the chosen page's window in a container
 * on the right, and the buttons below. Reload has the frame registry create the page windows
 * inside the container and builds one menu row per window, so the container must be set first.
 * Selecting a row shows its window, hides the others and records the page in a variable that
 * outlives the dialog. Core messages rebuild the menu or enable the Apply button, and Apply has
 * the pages save and load again. Keys pressed inside a page go to that page before the form.
 */
#include "version3/SkinEditor/ORVOOptionsDialog.h"

#include <algorithm>

#include "platform/gfx/DC.h"
#include "platform/gfx/DrawText.h"
#include "platform/os/Locale.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTree.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"

namespace v3 {

namespace {

// Posted to itself after a localization: the background shows the focused
// page's caption again.
constexpr UINT WM_OPTIONS_UPDATE_CAPTION = WM_USER + 1;

// The dialog that ShowPage reuses. DoClose clears it before the form is freed, so a closing form
// and a newly opened one can exist side by side.
TORVOOptionsForm* FOptionsForm = nullptr;
// Kept when the dialog closes, so that the next one opens on the same page. At -1 FocusID finds no
// such row and takes the first one.
Integer FLastFocusedPage = -1;
std::function<void()> FAboutHandler, FAppliedHandler;

// Paints a whole row itself: background, caption, then a square bullet. Child rows are indented by
// one row height and lose the bold style.
class TORVOOptionsMenuPainter : public TNUXListViewPainter {
    DECLARE_CLASS(TORVOOptionsMenuPainter, TNUXListViewPainter)
public:
    using TNUXListViewPainter::TNUXListViewPainter;

    void DrawRow(TCanvas* ACanvas, const TRect& R, Integer AIndex) override
    {
        auto* menu = static_cast<TORVOOptionsMenu*>(ListView());
        TORVOOptionsMenuItem* row = menu->Row(AIndex);
        if (!row)
            return;
        TColor background = clWhite;
        // White stays unless the row is selected and the style table gives a real colour; clNone
        // and clDefault are no colours to fill with.
        if (row->IsSelected())
            if (const TColor selected = menu->StyleTable()->GetRowColorSelected(menu->Focused());
                selected != clNone && selected != clDefault)
                background = selected;
        FillRectWithColor(ACanvas->Handle(), R, background);
        const bool child = row->IsChild();
        // The row height is also the width of the indent and of the bullet's box. In a row 22 high
        // starting at 0, a top-level caption starts at 22; a child's box spans 22 to 44 and its
        // caption starts at 44.
        const Integer height = R.Height();
        TRect shifted = R;
        if (child)
            shifted.Left += height;
        TRect text = shifted;
        text.Left += height;
        ACanvas->Font()->Assign(menu->Font());
        ACanvas->Font()->SetColor(clBlack);
        ACanvas->Font()->SetStyle(child ? TFontStyles{} : TFontStyles{fsBold});
        ACanvas->Brush()->SetStyle(bsClear);
        SetBkMode(ACanvas->Handle(), TRANSPARENT);
        UnicodeString caption = row->Caption();
        RECT textRect{text.Left, text.Top, text.Right, text.Bottom};
        DrawText(ACanvas->Handle(), caption.c_str(), int(caption.size()), &textRect,
                 DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        const Integer size = child ? OptionsMenuChildBulletSize : OptionsMenuBulletSize;
        const TRect box{shifted.Left, shifted.Top, shifted.Left + height, shifted.Top + height};
        const Integer left = box.Left + (box.Width() - size) / 2;
        const Integer top = box.Top + (box.Height() - size) / 2;
        FillRectWithColor(ACanvas->Handle(), {left, top, left + size, top + size},
                          child ? OptionsMenuChildBulletColor : OptionsMenuBulletColor);
    }
};

// Top-level rows keep their places; each run of two or more child rows
// between them is sorted by caption, numbers compared as numbers.
class TORVOOptionsMenuSortHelper : public TNUXListViewCustomSortHelper {
    DECLARE_CLASS(TORVOOptionsMenuSortHelper, TNUXListViewCustomSortHelper)
public:
    Integer Compare(TNUXListViewItem* AItem1, TNUXListViewItem* AItem2) override
    {
        // Digits compare by value, so "Page 2" comes before "Page 10".
        return StrCmpLogicalW(static_cast<TORVOOptionsMenuItem*>(AItem1)->Caption(),
                              static_cast<TORVOOptionsMenuItem*>(AItem2)->Caption());
    }
    bool SortList(TNUXListViewItems* AItems) override
    {
        auto row = [AItems](Integer I) { return static_cast<TORVOOptionsMenuItem*>(AItems->GetItem(I)); };
        bool changed = false;
        // For the rows top, C, B, top the first pass finds an empty run and steps over row 0. The
        // next finds the run 1 to 2, swaps it into B, C and goes on at row 3. The step of at least
        // one is what gets the loop past a top-level row.
        for (Integer first = 0; first < AItems->Count();) {
            Integer last = first;
            while (last < AItems->Count() && row(last)->IsChild())
                ++last;
            if (last - first >= 2) {
                std::vector<TORVOOptionsMenuItem*> run;
                for (Integer i = first; i < last; ++i)
                    run.push_back(row(i));
                std::stable_sort(run.begin(), run.end(),
                                 [this](TORVOOptionsMenuItem* A, TORVOOptionsMenuItem* B) { return Compare(A, B) < 0; });
                for (Integer i = first; i < last; ++i)
                    if (AItems->Items(i) != run[size_t(i - first)]) {
                        // Places before i already hold their final rows, so the wanted row is at a
                        // later place of the same run and the displaced one moves there. No row
                        // leaves its run.
                        AItems->Exchange(i, AItems->IndexOf(run[size_t(i - first)]));
                        changed = true;
                    }
            }
            first = std::max(last, first + 1);
        }
        return changed;
    }
};

// A window that belongs to a control is switched through the control, so that its Visible property
// agrees with the screen; any other window is shown or hidden directly. A null handle is ignored.
void ShowOptionsFrameWindow(HWND AHandle, bool AVisible)
{
    if (!AHandle)
        return;
    if (TWinControl* control = FindControl(AHandle))
        control->SetVisible(AVisible);
    else
        ShowWindow(AHandle, AVisible ? SW_SHOW : SW_HIDE);
}

} // namespace

IMPLEMENT_CLASS(TORVOOptionsMenuItem)
IMPLEMENT_CLASS(TORVOOptionsMenuPainter)
IMPLEMENT_CLASS(TORVOOptionsMenuSortHelper)
IMPLEMENT_CLASS(TORVOOptionsDialogFrameContainer)
IMPLEMENT_CLASS(TORVOOptionsMenu, [](TClassBuilder<TORVOOptionsMenu>& c) { c.Implements<INUXLocalizationListener>(); })
IMPLEMENT_CLASS(TORVOOptionsCustomForm)
IMPLEMENT_CLASS(TORVOOptionsForm, [](TClassBuilder<TORVOOptionsForm>& c) { c.Implements<IORVOMessageHook>(); })

namespace {
// Lets the frame registry open a page by its frame without knowing the dialog.
void InitializeOptionsDialog()
{
    OptionsFramesSetShowHandler([](IUnknown* AFrame, bool ACreate) { TORVOOptionsForm::ShowPage(AFrame, ACreate); });
}
// The dialog goes first, while the handlers it may use still exist. The registry is touched only
// while its unit is still started.
void FinalizeOptionsDialog()
{
    Free(TORVOOptionsForm::Instance());
    FLastFocusedPage = -1;
    FAboutHandler = nullptr;
    FAppliedHandler = nullptr;
    if (IsUnitStarted(&ORVOOptionsDialogFramesUnit))
        OptionsFramesSetShowHandler(nullptr);
}
} // namespace

const TUnit ORVOOptionsDialogUnit = {"v3.ORVOOptionsDialog", &InitializeOptionsDialog, &FinalizeOptionsDialog};

// --- Menu rows ----------------------------------------------------------------------------

void TORVOOptionsMenuItem::Assign(const TBridgeOptionsFrame& AFrame, Integer AID)
{
    FHandle = AFrame.Handle;
    FFrame = AFrame.Frame;
    FID = AID;
    // Only a built-in frame not marked as a child becomes a top-level row; a plug-in's page is a
    // child whatever its own flag says.
    FChild = !AFrame.BuiltIn || AFrame.Child;
    UpdateCaption();
}

// The first call adds the caption as sub-item 0 and later calls replace it, so a change of
// language does not add further sub-items. A frame that fails to give its name is shown as "none".
void TORVOOptionsMenuItem::UpdateCaption()
{
    UnicodeString name;
    if (Failed(OptionsFrameName(FFrame, name)))
        name = u"none";
    if (GetSubItemCount() == 0)
        Add(name);
    else
        SetText(0, name);
}

UnicodeString TORVOOptionsMenuItem::Texts(Integer AIndex)
{
    UnicodeString text;
    if (AIndex < GetSubItemCount())
        GetText(AIndex, text);
    return text;
}

// --- Container ----------------------------------------------------------------------------

TORVOOptionsDialogFrameContainer::TORVOOptionsDialogFrameContainer(TComponent* AOwner) : TNUXPanel(AOwner)
{
    SetTabStop(true);
}

// The inherited handler comes first and may consume the key by setting it to 0. What is left goes
// to the form as a dialog key, and is consumed here if the form handled it.
void TORVOOptionsDialogFrameContainer::KeyDown(Word& Key, TShiftState Shift)
{
    TNUXPanel::KeyDown(Key, Shift);
    if (Key == 0 || ComponentState().Contains(csDesigning))
        return;
    if (auto* form = dynamic_cast<TORVOOptionsCustomForm*>(GetParentForm(this)))
        if (form->ContainerDialogKey(Key))
            Key = 0;
}

// --- Menu ---------------------------------------------------------------------------------

TORVOOptionsMenu::TORVOOptionsMenu(TComponent* AOwner) : TNUXListView(AOwner) {}

void TORVOOptionsMenu::AfterConstruction()
{
    TNUXListView::AfterConstruction();
    OptionsColumns()->SetVisible(false);
    OptionsView()->SetCells({});
    // DrawRow takes its indents from the row height, so changing this also moves the captions and
    // bullets sideways.
    OptionsContent()->SetItemHeight(22);
    TNUXLocalization::ListenerAdd(this);
    FListening = true;
}

// Stops the localization calls first, then lets go of the container while the list can still clear
// its rows and have the page windows destroyed.
void TORVOOptionsMenu::BeforeDestruction()
{
    if (FListening)
        TNUXLocalization::ListenerRemove(this);
    FListening = false;
    SetContainer(nullptr);
    TNUXListView::BeforeDestruction();
}

TNUXListViewPainterClass TORVOOptionsMenu::GetPainterClass()
{
    return TNUXListViewPainterClass::Of<TORVOOptionsMenuPainter>();
}

void TORVOOptionsMenu::DoGetClass(TNUXListViewItemClass& AItemClass)
{
    AItemClass = TNUXListViewItemClass::Of<TORVOOptionsMenuItem>();
}

bool TORVOOptionsMenu::CreateSortHelper(TNUXListViewCustomSortHelper*& AHelper)
{
    // Fewer than two rows need no sorting and get no helper. The caller owns the helper, as
    // ResortRows shows by freeing it.
    AHelper = GetItemCount() > 1 ? New<TORVOOptionsMenuSortHelper>() : nullptr;
    return AHelper != nullptr;
}

TORVOOptionsMenuItem* TORVOOptionsMenu::Row(Integer AIndex) const
{
    return static_cast<TORVOOptionsMenuItem*>(Items()->GetItem(AIndex));
}

TORVOOptionsMenuItem* TORVOOptionsMenu::FocusedRow() const { return static_cast<TORVOOptionsMenuItem*>(FocusedItem()); }

TORVOOptionsMenuItem* TORVOOptionsMenu::FindID(Integer AID) const
{
    for (Integer i = 0; i < GetItemCount(); ++i)
        if (Row(i)->ID() == AID)
            return Row(i);
    return nullptr;
}

TORVOOptionsMenuItem* TORVOOptionsMenu::FindFrame(IUnknown* AFrame) const
{
    for (Integer i = 0; i < GetItemCount(); ++i)
        if (Row(i)->Frame() == AFrame)
            return Row(i);
    return nullptr;
}

// Falls back to the first row when the ID is unknown, for instance when the page shown last is no
// longer there. Without any row nothing is selected.
void TORVOOptionsMenu::FocusID(Integer AID)
{
    TORVOOptionsMenuItem* row = FindID(AID);
    if (!row)
        row = Row(0);
    if (row)
        SelectOnly(row);
}

void TORVOOptionsMenu::ResortRows()
{
    TNUXListViewCustomSortHelper* helper = nullptr;
    if (CreateSortHelper(helper) && helper) {
        helper->Sort(this);
        Free(helper);
    }
}

// The rows go before the windows, as each row keeps the handle of its page's window.
void TORVOOptionsMenu::ClearRows()
{
    BeginUpdate();
    Clear();
    EndUpdate();
    // A dialog freed after the registry (at program end) has no windows to free.
    if (IsUnitStarted(&ORVOOptionsDialogFramesUnit))
        OptionsFramesDestroyHandles();
}

// The page windows were created for the old container, so they and their rows are dropped with it.
// The new one is only remembered and watched for its destruction; the caller has to call Reload to
// fill the menu.
void TORVOOptionsMenu::SetContainer(TORVOOptionsDialogFrameContainer* AContainer)
{
    if (AContainer == FContainer)
        return;
    if (FContainer) {
        FContainer->RemoveFreeNotification(this);
        ClearRows();
    }
    FContainer = AContainer;
    if (FContainer)
        FContainer->FreeNotification(this);
}

void TORVOOptionsMenu::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXListView::Notification(AComponent, Operation);
    // The container is being freed by someone else. The pointer is dropped before the rows are
    // cleared, so that nothing reaches the container through it.
    if (Operation == opRemove && AComponent == FContainer) {
        FContainer = nullptr;
        ClearRows();
    }
}

void TORVOOptionsMenu::Reload()
{
    if (!FContainer)
        return;
    // Read before the rows are rebuilt, since a selection change on the way would overwrite the
    // variable through DoSelectItem.
    const Integer lastPage = FLastFocusedPage;
    BeginUpdate();
    try {
        Clear();
        OptionsFramesCreateHandles(FContainer->Handle());
        // Built-in pages keep their own IDs and plug-in pages are numbered above the highest. With
        // built-in IDs 1, 2 and 5, two plug-in pages get 6 and 7. They are collected first because
        // that maximum is known only after the whole pass.
        Integer highestID = 0;
        std::vector<TBridgeOptionsFrame> plugins;
        for (Integer i = 0; i < OptionsFramesCount(); ++i) {
            const TBridgeOptionsFrame frame = OptionsFramesItem(i);
            // A frame whose window was not created has nothing to show and gets no row.
            if (!frame.Handle)
                continue;
            if (!frame.BuiltIn) {
                plugins.push_back(frame);
                continue;
            }
            static_cast<TORVOOptionsMenuItem*>(AddItem())->Assign(frame, frame.ID);
            highestID = std::max(highestID, frame.ID);
        }
        // Plug-in pages go right after the row of ID 2, each new one first.
        if (TORVOOptionsMenuItem* anchor = FindID(2))
            for (const TBridgeOptionsFrame& frame : plugins)
                static_cast<TORVOOptionsMenuItem*>(InsertItem(anchor->Index() + 1))->Assign(frame, ++highestID);
        // All windows start hidden; DoSelectItem at the end shows the focused one.
        for (Integer i = 0; i < GetItemCount(); ++i)
            ShowOptionsFrameWindow(Row(i)->Handle(), false);
    } catch (...) {
        // Balances BeginUpdate before the exception goes on; otherwise the list would stay locked
        // against updates.
        EndUpdate();
        throw;
    }
    EndUpdate();
    ResortRows();
    FocusID(lastPage);
    // Called outright, so that the focused page's window appears even if FocusID did not change
    // the selection.
    DoSelectItem();
}

void TORVOOptionsMenu::DoSelectItem()
{
    TNUXListView::DoSelectItem();
    TORVOOptionsMenuItem* focused = FocusedRow();
    // The other windows are hidden before the focused one is shown, so two pages do not overlap in
    // the container. Without a focused row every page is hidden and the remembered page stays as
    // it was.
    for (Integer i = 0; i < GetItemCount(); ++i)
        if (Row(i) != focused)
            ShowOptionsFrameWindow(Row(i)->Handle(), false);
    if (focused) {
        ShowOptionsFrameWindow(focused->Handle(), true);
        FLastFocusedPage = focused->ID();
    }
    OnFocusChanged(this);
}

void TORVOOptionsMenu::LangChanged()
{
    for (Integer i = 0; i < GetItemCount(); ++i)
        Row(i)->UpdateCaption();
    // The child rows are ordered by caption, so new captions can mean a new order.
    ResortRows();
    Invalidate();
}

// --- Keyboard bridge ----------------------------------------------------------------------

namespace {

constexpr Word VkOptionsExecute = 0x2B;

// The dialog-code bit of a key's class, 0 for a key without one.
LRESULT OptionsKeyClassBit(Word AKey)
{
    switch (AKey) {
    case VK_CANCEL:
    case VK_RETURN:
    case VK_ESCAPE:
    case VkOptionsExecute:
        return DLGC_WANTALLKEYS;
    case VK_TAB:
        return DLGC_WANTTAB;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        return DLGC_WANTARROWS;
    default:
        return 0;
    }
}

bool IsOptionsNavigationKey(Word AKey) { return OptionsKeyClassBit(AKey) == DLGC_WANTTAB || OptionsKeyClassBit(AKey) == DLGC_WANTARROWS; }

bool OptionsNavigatesBackwards(Word AKey, TShiftState AShift)
{
    return AKey == VK_LEFT || AKey == VK_UP || (AKey == VK_TAB && AShift.Contains(ssShift));
}

// The focused window's answer to WM_GETDLGCODE tells which key classes it wants for itself. An
// edit box that answers DLGC_WANTARROWS, for example, keeps Left and Right for its caret. Without
// a focus the answer is 0 and no key is held back.
LRESULT OptionsFocusedDialogCode() { return GetFocus() ? SendMessage(GetFocus(), WM_GETDLGCODE, 0, 0) : 0; }

} // namespace

// True for the container itself and for a window at any depth below it, including page windows
// that are not controls of this program. HandleAllocated is asked first because reading Handle
// could create the window.
bool TORVOOptionsCustomForm::FocusInContainer()
{
    TORVOOptionsDialogFrameContainer* container = FrameContainer();
    const HWND focus = GetFocus();
    return container && container->HandleAllocated() && focus &&
           (focus == container->Handle() || IsChild(container->Handle(), focus));
}

// Entry for keys that reach the container as plain key presses. Keys without a class, and keys the
// focused window wants, are left alone; the rest take the same path as a dialog key. Returns
// whether that path consumed the key.
bool TORVOOptionsCustomForm::ContainerDialogKey(Word AKey)
{
    const LRESULT bit = OptionsKeyClassBit(AKey);
    if (!bit || (OptionsFocusedDialogCode() & bit))
        return false;
    TMessage message{};
    message.Msg = CM_DIALOGKEY;
    message.WParam = AKey;
    CMDialogKey(message);
    return message.Result != 0;
}

void TORVOOptionsCustomForm::CMDialogChar(TMessage& Message)
{
    // For a page with a keyboard helper the helper's answer is final: a character it declines is
    // not tried against the form's own accelerators.
    if (FocusInContainer())
        if (IUnknown* frame = FocusedFrame(); OptionsFrameHasKeyboardHelper(frame)) {
            Message.Result = OptionsFrameDialogChar(frame, Integer(Message.WParam)) ? 1 : 0;
            return;
        }
    TNUXLocalizableForm::CMDialogChar(Message);
}

// Without the focus in a page that has a keyboard helper, this is the form's usual handling.
// Otherwise the focused window has first claim, then the page, and the form's tab order only when
// the page has no further control in that direction.
void TORVOOptionsCustomForm::CMDialogKey(TMessage& Message)
{
    IUnknown* frame = FocusedFrame();
    if (!FocusInContainer() || !OptionsFrameHasKeyboardHelper(frame)) {
        TNUXLocalizableForm::CMDialogKey(Message);
        return;
    }
    const Word key = Word(Message.WParam);
    const TShiftState shift = KeyboardStateToShiftState();
    if (const LRESULT bit = OptionsKeyClassBit(key); bit && (OptionsFocusedDialogCode() & bit)) {
        // Not handled here, so that the key goes on to the focused window.
        Message.Result = 0;
        return;
    }
    bool handled;
    // With Ctrl or Alt held, Tab and the arrows are no navigation and go to the page as ordinary
    // dialog keys in the next branch.
    if (IsOptionsNavigationKey(key) && !shift.Contains(ssAlt) && !shift.Contains(ssCtrl)) {
        const bool backwards = OptionsNavigatesBackwards(key, shift);
        handled = OptionsFrameSelectNextControl(frame, backwards, key == VK_TAB) || WalkTabOrder(backwards);
    } else if (OptionsFrameDialogKey(frame, key) || key != VK_ESCAPE) {
        handled = true; // every key but an Esc the page leaves
    } else {
        TNUXLocalizableForm::CMDialogKey(Message); // that Esc closes the dialog
        return;
    }
    Message.Result = handled ? 1 : 0;
}

// Moves the focus out of the page to the next stop of the form, starting from the container.
// Returns false when the container is not in the tab order or no stop could take the focus.
bool TORVOOptionsCustomForm::WalkTabOrder(bool ABackwards)
{
    TORVOOptionsDialogFrameContainer* container = FrameContainer();
    std::vector<TWinControl*> order;
    GetTabOrderList(order);
    // The container counts as one stop: the pages' controls are the frame's.
    std::vector<TWinControl*> stops;
    for (TWinControl* control : order)
        if (control == container || (!container->ContainsControl(control) && control->CanFocus() && control->TabStop()))
            stops.push_back(control);
    const auto start = std::find(stops.begin(), stops.end(), container);
    if (stops.empty() || start == stops.end())
        return false;
    const Integer count = Integer(stops.size());
    Integer index = Integer(start - stops.begin());
    // Adding count - 1 steps back without a negative remainder. With four stops and the container
    // at 1, forwards visits 2, 3, 0, 1 and backwards 0, 3, 2, 1. The container comes last, so with
    // no other stop the focus wraps to the page's first control.
    for (Integer step = 0; step < count; ++step) {
        index = (index + (ABackwards ? count - 1 : 1)) % count;
        TWinControl* control = stops[size_t(index)];
        if (control == container) {
            if (OptionsFrameSelectFirstControl(FocusedFrame()))
                return true;
            continue;
        }
        control->SetFocus();
        return true;
    }
    return false;
}

// --- Form ---------------------------------------------------------------------------------

TORVOOptionsForm::TORVOOptionsForm(TComponent* AOwner) : TORVOOptionsCustomForm(AOwner, 0)
{
    SetName(u"ORVOOptionsForm"); // not its caption: a name is no text to show
    SetCaption(u"Options");
    SetBorderStyle(bsDialog);
    SetBorderIcons({biSystemMenu});
    SetPosition(poMainFormCenter);
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);
    // The fixed layout below relies on this size. Menu and background leave margins of 8: 8 + 200
    // + 8 gives 216, and 216 + 496 gives 712 of 720. The buttons end at 446 + 26 = 472 of 480.
    SetClientWidth(720);
    SetClientHeight(480);

    FMenu = New<TORVOOptionsMenu>(this);
    FMenu->SetName(u"Menu");
    FMenu->SetParent(this);
    FMenu->SetBounds(8, 8, 200, 426);
    FMenu->OnFocusChanged = TNotifyEvent(this, &TORVOOptionsForm::MenuFocusChanged);

    FBackground = New<TNUXGroupBox>(this);
    FBackground->SetName(u"Background");
    FBackground->SetParent(this);
    FBackground->SetBounds(216, 8, 496, 426);
    FContainer = New<TORVOOptionsDialogFrameContainer>(this);
    FContainer->SetName(u"Container");
    FContainer->SetParent(FBackground);
    FContainer->SetAlign(alClient);

    auto button = [this](const char16_t* AName, const char16_t* ACaption, Integer ALeft,
                         void (TORVOOptionsForm::*AClick)(TObject*)) {
        auto* b = New<TNUXButton>(this);
        b->SetName(AName);
        b->SetParent(this);
        b->SetBounds(ALeft, 446, 90, 26);
        b->SetCaption(ACaption);
        b->SetOnClick(TNotifyEvent(this, AClick));
        return b;
    };
    bAbout = button(u"bAbout", u"About", 8, &TORVOOptionsForm::AboutClick);
    bLang = button(u"bLang", u"Language", 104, &TORVOOptionsForm::LangClick);
    bOk = button(u"bOk", u"Apply", 526, &TORVOOptionsForm::OkClick);
    // Nothing to apply yet; FrameModified enables it.
    bOk->SetEnabled(false);
    bCancel = button(u"bCancel", u"Close", 622, &TORVOOptionsForm::CancelClick);

    lbProfile = New<TNUXLabel>(this);
    lbProfile->SetName(u"lbProfile");
    lbProfile->SetParent(this);
    lbProfile->SetBounds(204, 451, 310, 16);
    lbProfile->SetCursor(crHandPoint);
}

void TORVOOptionsForm::AfterConstruction()
{
    // While the count is above 0 FrameModified does nothing, so pages that report a change while
    // being loaded do not enable the Apply button.
    ++FLockCount;
    try {
        TORVOOptionsCustomForm::AfterConstruction();
        // Must come before Reload, which returns at once without a container.
        FMenu->SetContainer(FContainer);
        FMenu->Reload();
        bAbout->SetEnabled(bool(FAboutHandler));
        OptionsFramesNotify(ORVO_OFN_LOAD);
        // Hooked last, when the menu is filled and the pages are loaded. FHooked remembers
        // success, so that only a hook that was set is removed.
        if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher())
            FHooked = Succeeded(dispatcher->Hook(this));
    } catch (...) {
        --FLockCount;
        throw;
    }
    --FLockCount;
}

// Unhooks first, so that no core message reaches a form being taken apart, then detaches the menu
// while the container still exists. The instance is cleared only if it is this form, as a newer
// dialog may have taken its place.
void TORVOOptionsForm::BeforeDestruction()
{
    if (FHooked)
        if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher())
            dispatcher->Unhook(this);
    FHooked = false;
    FMenu->SetContainer(nullptr);
    if (FOptionsForm == this)
        FOptionsForm = nullptr;
    TORVOOptionsCustomForm::BeforeDestruction();
}

void TORVOOptionsForm::Localize()
{
    TORVOOptionsCustomForm::Localize();
    // The pages are told only once the menu has its container; before that there are no page
    // windows of this dialog.
    if (FMenu && FMenu->Container())
        OptionsFramesNotify(ORVO_OFN_LANGUAGE);
    lbProfile->SetCaption(ReadLocalizedMessage(74));
    UnicodeString profile;
    if (Succeeded(CoreGetFolder(0, profile)))
        lbProfile->SetURL(profile);
    // The menu renews its captions as a localization listener of its own, perhaps after this call.
    // A posted message is handled later, when the focused row has its new caption. Without a
    // window nothing can be posted, so the caption is set directly.
    if (HandleAllocated())
        PostMessage(Handle(), WM_OPTIONS_UPDATE_CAPTION, 0, 0);
    else
        UpdateBackgroundCaption();
}

void TORVOOptionsForm::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_OPTIONS_UPDATE_CAPTION) {
        UpdateBackgroundCaption();
        return;
    }
    TORVOOptionsCustomForm::Dispatch(Message);
}

void TORVOOptionsForm::UpdateBackgroundCaption()
{
    TORVOOptionsMenuItem* row = FMenu->FocusedRow();
    FBackground->SetCaption(row ? row->Caption() : UnicodeString());
}

void TORVOOptionsForm::MenuFocusChanged(TObject*) { UpdateBackgroundCaption(); }

IUnknown* TORVOOptionsForm::FocusedFrame()
{
    TORVOOptionsMenuItem* row = FMenu->FocusedRow();
    return row ? row->Frame() : nullptr;
}

// Saves all pages, loads them again so that they show what was stored, then tells the core and the
// applied handler. FLockCount ignores change reports meanwhile, and FApplyCount makes DoClose
// refuse to close a form whose method is still running.
void TORVOOptionsForm::Apply()
{
    ++FApplyCount;
    ++FLockCount;
    try {
        bOk->SetEnabled(false);
        OptionsFramesNotify(ORVO_OFN_SAVE);
        OptionsFramesNotify(ORVO_OFN_LOAD);
        CoreSendMessage(ORVO_EVENT_OPTIONS_SAVED, 1, nullptr);
        if (FAppliedHandler)
            FAppliedHandler();
        bOk->SetEnabled(false);
    } catch (...) {
        // Both counts must come back down on an exception too, or the Apply button would stay
        // disabled and the dialog could no longer be closed.
        --FLockCount;
        --FApplyCount;
        throw;
    }
    --FLockCount;
    --FApplyCount;
}

void TORVOOptionsForm::FrameModified()
{
    if (FLockCount == 0)
        bOk->SetEnabled(true);
}

void TORVOOptionsForm::CoreMessage(Cardinal AMessage, Integer, void*, HRESULT&)
{
    // A changed set of frames rebuilds the menu, and Reload returns to the page shown last if its
    // ID is still found.
    if (AMessage == ORVO_EVENT_OPTIONS_FRAMES_CHANGED)
        FMenu->Reload();
    else if (AMessage == ORVO_EVENT_OPTIONS_FRAME_MODIFIED)
        FrameModified();
}

void TORVOOptionsForm::OkClick(TObject*) { Apply(); }
void TORVOOptionsForm::CancelClick(TObject*) { Close(); }
// Selects the page of ID 1, or the first row when there is none.
void TORVOOptionsForm::LangClick(TObject*) { FMenu->FocusID(1); }

void TORVOOptionsForm::AboutClick(TObject*)
{
    if (FAboutHandler)
        FAboutHandler();
}

void TORVOOptionsForm::DoClose(TCloseAction& Action)
{
    TORVOOptionsCustomForm::DoClose(Action);
    // Overrides whatever the inherited method chose: closing frees the form, except during Apply,
    // when it stays open.
    Action = FApplyCount > 0 ? caNone : caFree;
    // Freed once the message loop gets to it: opened again before that, the
    // dialog is a new one, not this one vanishing under the designer.
    if (Action == caFree && FOptionsForm == this)
        FOptionsForm = nullptr;
}

// Null as soon as the dialog has been closed, even if the form itself is not freed yet.
TORVOOptionsForm* TORVOOptionsForm::Instance() { return FOptionsForm; }
Integer TORVOOptionsForm::LastFocusedPage() { return FLastFocusedPage; }
void TORVOOptionsForm::SetAppliedHandler(std::function<void()> AHandler) { FAppliedHandler = std::move(AHandler); }

void TORVOOptionsForm::SetAboutHandler(std::function<void()> AHandler)
{
    FAboutHandler = std::move(AHandler);
    // Updates a dialog already open; one created later reads the handler in AfterConstruction.
    if (FOptionsForm)
        FOptionsForm->bAbout->SetEnabled(bool(FAboutHandler));
}

void TORVOOptionsForm::ShowPage(Integer AID)
{
    if (!FOptionsForm)
        FOptionsForm = New<TORVOOptionsForm>(Application);
    // A negative ID means the page shown last. On the very first use that is -1 as well, so
    // FocusID ends at the first row.
    FOptionsForm->FMenu->FocusID(AID < 0 ? FLastFocusedPage : AID);
    FOptionsForm->ShowAndActivate();
    if (FOptionsForm->FMenu->CanFocus())
        FOptionsForm->FMenu->SetFocus();
}

// Without a dialog and without ACreate nothing happens. A missing dialog is opened at the last
// page and then moved to the frame's row. One already open only changes its page and is not
// brought to the front; a frame without a row leaves the page unchanged.
void TORVOOptionsForm::ShowPage(IUnknown* AFrame, bool ACreate)
{
    if (!FOptionsForm && !ACreate)
        return;
    if (!FOptionsForm)
        ShowPage(-1);
    if (TORVOOptionsMenuItem* row = FOptionsForm->FMenu->FindFrame(AFrame))
        FOptionsForm->FMenu->SelectOnly(row);
}

} // namespace v3
