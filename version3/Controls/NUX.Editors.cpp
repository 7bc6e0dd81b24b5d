// The edit shell, its buttons, the inner edit and the text and search edits.
#include "version3/Controls/NUX.Editors.h"

#include <algorithm>

#include "Common/Common.Controls.h"
#include "Common/Common.Edits.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/HintWindow.h"
#include "platform/win/MessageCore.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

// Draws a styled edit with optional buttons at its right end and hosts a platform edit inside it
// for the typing. Calculate drives the layout: the border first, then the buttons from the right,
// then the content, and the inner edit last. The inner edit hands its keys and mouse events to the
// shell, so their handlers belong on the shell. The text edits keep text and settings in their own
// fields and push them inward, so they work before an inner edit exists. The search edit adds a
// one-shot timer, restarted when its text changes.
IMPLEMENT_CLASS(TNUXEditButtonSubControl)
IMPLEMENT_CLASS(TNUXEditButton, [](TClassBuilder<TNUXEditButton>& c) {
    using B = TNUXEditButton;
    c.Property(u"Caption", &B::Caption, &B::SetCaption);
    c.Property(u"Enabled", &B::Enabled, &B::SetEnabled).Default(true);
    c.Property(u"Hint", &B::Hint, &B::SetHint);
    c.Property(u"ImageIndex", &B::ImageIndex, &B::SetImageIndex).Default(-1);
    c.Property(u"Visible", &B::Visible, &B::SetVisible).Default(true);
    c.Property(u"Width", &B::Width, &B::SetWidth).Default(18);
    c.Property(u"OnClick", &B::OnClick, &B::SetOnClick);
})
IMPLEMENT_CLASS(TNUXEditButtons)
IMPLEMENT_CLASS(TNUXCustomEdit, [](TClassBuilder<TNUXCustomEdit>& c) { c.Implements<INUXButtonOwner, INUXButtonEdit>(); })
IMPLEMENT_CLASS(TNUXInnerEdit, [](TClassBuilder<TNUXInnerEdit>& c) { c.Implements<INUXInnerControl>(); })
IMPLEMENT_CLASS(TNUXCustomTextEdit, [](TClassBuilder<TNUXCustomTextEdit>& c) { c.Implements<INUXInplaceControl>(); })
IMPLEMENT_CLASS(TNUXEditSearchMode, [](TClassBuilder<TNUXEditSearchMode>& c) {
    using S = TNUXEditSearchMode;
    c.Property(u"Active", &S::Active, &S::SetActive).Default(false);
    c.Property(u"Delay", &S::Delay, &S::SetDelay).Default(500);
})
IMPLEMENT_CLASS(TNUXEdit, [](TClassBuilder<TNUXEdit>& c) {
    using E = TNUXEdit;
    c.Property(u"AutoHeight", &E::AutoHeight, &E::SetAutoHeight).Default(true);
    c.Property(u"Borders", &E::Borders, &E::SetBorders).Default(true);
    c.Property(u"Buttons", &E::Buttons, &E::SetButtons);
    c.Property(u"ButtonsImages", &E::ButtonsImages, &E::SetButtonsImages);
    c.Property(u"Color").Default(clWindow);
    c.Property(u"MaxLength", &E::MaxLength, &E::SetMaxLength).Default(0);
    c.Property(u"NumbersOnly", &E::NumbersOnly, &E::SetNumbersOnly).Default(false);
    c.Property(u"PasswordChar", &E::PasswordChar, &E::SetPasswordChar).Default(false);
    c.Property(u"ReadOnly", &E::ReadOnly, &E::SetReadOnly).Default(false);
    c.Property(u"SearchMode", &E::SearchMode, &E::SetSearchMode);
    c.Property(u"Style", &E::Style, &E::SetStyle);
    c.Property(u"StyleButton", &E::StyleButton, &E::SetStyleButton);
    c.Property(u"Text", &E::Text, &E::SetText);
    c.Property(u"TextHint", &E::TextHint, &E::SetTextHint);
    c.Property(u"OnChange", &E::OnChange, &E::SetOnChange);
    c.Property(u"OnSearch", &E::OnSearch, &E::SetOnSearch);
})

UINT NUXCloseInplaceMessage()
{
    // Registered on first use and kept. The same name gives the same number throughout the Windows
    // session, outside the range that controls use for private messages.
    static const UINT message = RegisterWindowMessage(u"WM_DRELVO_CLOSE_INPLACE");
    return message;
}

// --- Edit buttons ---------------------------------------------------------------------------

// Not one with version 4's: the width here is not scaled, and the caption shows only without an image.

void TNUXEditButtonSubControl::StateChanged()
{
    TNUXButtonSubControl::StateChanged();
    // The buttons share one window, so the hint of the last one is dropped when the mouse enters
    // another; CMHintShow can then supply the new text.
    if (State() == msbsHover && Application)
        Application->CancelHint();
}

TNUXEditButton::TNUXEditButton(TCollection* ACollection) : TCollectionItem(ACollection)
{
    // In a collection of another class the button has no edit, and its sub-control gets a null
    // owner.
    auto* buttons = dynamic_cast<TNUXEditButtons*>(ACollection);
    FSubControl = New<TNUXEditButtonSubControl>(buttons ? static_cast<INUXButtonOwner*>(buttons->Edit()) : nullptr);
    FSubControl->OnClick = TNotifyEvent(this, &TNUXEditButton::SubControlClick);
}

TNUXEditButton::~TNUXEditButton() { Free(FSubControl); }

void TNUXEditButton::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TNUXEditButton*>(Source);
    if (!source) {
        TCollectionItem::Assign(Source);
        return;
    }
    FCaption = source->FCaption;
    FHint = source->FHint;
    FSubControl->SetImageIndex(source->ImageIndex());
    FVisible = source->FVisible;
    FWidth = source->FWidth;
    // The fields are copied directly, so the collection is told once, below. The caption comes
    // after the image index, which decides whether it shows.
    UpdateSubControlCaption();
    Changed(true);
}

// Cuts the button's slice off the right of W and leaves the rest to the next one. With W.Right 120
// and width 18 the button gets 102..120 and W.Right becomes 102. A hidden button gets an empty
// rectangle and takes no room; a disabled edit disables its buttons as well.
void TNUXEditButton::Calculate(TRect& W, bool AEditEnabled)
{
    const Integer width = FVisible ? FWidth : 0;
    FSubControl->Calculate({W.Right - width, W.Top, W.Right, W.Bottom}, FEnabled && AEditEnabled);
    W.Right -= width;
}

void TNUXEditButton::UpdateSubControlCaption()
{
    FSubControl->SetCaption(ImageIndex() < 0 ? FCaption : UnicodeString());
}

void TNUXEditButton::SetCaption(const UnicodeString& AValue)
{
    if (FCaption != AValue) {
        FCaption = AValue;
        UpdateSubControlCaption();
        Changed(false);
    }
}

void TNUXEditButton::SetEnabled(bool AValue)
{
    if (FEnabled != AValue) {
        FEnabled = AValue;
        Changed(false);
    }
}

void TNUXEditButton::SetImageIndex(Integer AValue)
{
    FSubControl->SetImageIndex(AValue);
    UpdateSubControlCaption();
}

void TNUXEditButton::SetVisible(bool AValue)
{
    if (FVisible != AValue) {
        FVisible = AValue;
        Changed(true);
    }
}

void TNUXEditButton::SetWidth(Integer AValue)
{
    if (FWidth != AValue) {
        FWidth = AValue;
        Changed(true);
    }
}

void TNUXEditButton::SubControlClick(TObject*)
{
    if (FOnClick)
        FOnClick(this);
}

TNUXEditButtons::TNUXEditButtons(INUXButtonEdit* AEdit) : TCollection(TNUXEditButton::StaticClass()), FEdit(AEdit) {}

TNUXEditButton* TNUXEditButtons::Add(const UnicodeString& ACaption)
{
    // The cast holds because the constructor gave the collection TNUXEditButton as its item class.
    auto* button = static_cast<TNUXEditButton*>(TCollection::Add());
    button->SetCaption(ACaption);
    return button;
}

TNUXEditButton* TNUXEditButtons::Find(const TPoint& P) const { return FindEditButton(*this, P); }

TPersistent* TNUXEditButtons::GetOwner() const { return FEdit ? FEdit->GetEditControl() : nullptr; }

// Item is null when the whole collection changed, but one button's change gets the same full
// layout: a new width moves its neighbours.
void TNUXEditButtons::Update(TCollectionItem* Item)
{
    TCollection::Update(Item);
    if (FEdit)
        FEdit->FullRefresh();
}

// --- The shell ------------------------------------------------------------------------------

// Not one with version 4's: the inner edit here goes through a posted close message; the buttons' steps are Common.Edits.

TNUXCustomEdit::TNUXCustomEdit(TComponent* AOwner) : TNUXCustomControl(AOwner)
{
    FStyle = New<TNUXStyleEditor>(this);
    FButtons = New<TNUXEditButtons>(static_cast<INUXButtonEdit*>(this));
    FButtonsImagesLink = New<TChangeLink>();
    FButtonsImagesLink->OnChange = TNotifyEvent(this, &TNUXCustomEdit::ButtonsImagesChanged);
    TControlStyle style = ControlStyle();
    // Paint fills the whole client area, so nothing behind the control need be drawn first.
    style.Include(csOpaque);
    SetControlStyle(style);
    SetTabStop(true);
}

TNUXCustomEdit::~TNUXCustomEdit()
{
    // Detaches the link from the image list while both still exist; the link itself is freed next.
    SetButtonsImages(nullptr);
    Free(FButtonsImagesLink);
    Free(FStyleButton);
    Free(FButtons);
    Free(FStyle);
}

void TNUXCustomEdit::AfterConstruction()
{
    // Not in the constructor, where a virtual call would miss the override of a derived class such
    // as the spin edit. It also has to precede SetBounds, since a derived layout may measure the
    // button style.
    FStyleButton = CreateStyleButton();
    TNUXCustomControl::AfterConstruction();
    SetBounds(Left(), Top(), 121, 21);
}

void TNUXCustomEdit::BeforeDestruction()
{
    // A posted close would reach a window that is gone: free it now.
    FreeInnerEdit();
    TNUXCustomControl::BeforeDestruction();
}

TNUXStyleButton* TNUXCustomEdit::CreateStyleButton() { return New<TNUXStyleEditorButton>(this); }

void TNUXCustomEdit::PrepareCanvas(TCanvas* ACanvas)
{
    ACanvas->Font()->Assign(Font());
    ACanvas->Font()->SetColor(FStyle->GetTextColor(Enabled()));
    ACanvas->Brush()->SetColor(FStyle->GetContentColor(Enabled()));
}

// While loading, OnChange stays silent but the control is still repainted.
void TNUXCustomEdit::Changed()
{
    if (!IsLoading(this) && FOnChange)
        FOnChange(this);
    Invalidate();
}

// Posting lets the inner edit finish the event it may be handling before it is freed. Without a
// handle there is no queue to post to, so the message is carried out at once.
void TNUXCustomEdit::DestroyInnerEdit()
{
    if (HandleAllocated())
        PostMessage(Handle(), NUXCloseInplaceMessage(), 0, 0);
    else
        Perform(NUXCloseInplaceMessage(), 0, 0);
}

void TNUXCustomEdit::FreeInnerEdit()
{
    FreeAndNil(FInnerEdit);
    Invalidate();
}

void TNUXCustomEdit::WndProc(TMessage& Message)
{
    if (Message.Msg == NUXCloseInplaceMessage())
        FreeInnerEdit();
    TNUXCustomControl::WndProc(Message);
}

void TNUXCustomEdit::InitializeInnerEdit()
{
    if (HandleAllocated()) {
        MSG queued;
        // Drops closes still waiting in the queue; one left there would free the inner edit that
        // is about to be made or kept.
        while (PeekMessage(&queued, Handle(), NUXCloseInplaceMessage(), NUXCloseInplaceMessage(), PM_REMOVE)) {
        }
    }
    // Calling this again is harmless: an existing inner edit is kept as it is, with its handlers.
    if (FInnerEdit || !CanCreateInnerEdit())
        return;
    FInnerEdit = CreateInnerEdit();
    if (!FInnerEdit)
        return;
    // The parent comes first: the inner edit finds its shell through it.
    FInnerEdit->SetParent(this);
    PositionInnerEdit();
    FInnerEdit->SetOnEnter(TNotifyEvent(this, &TNUXCustomEdit::InnerEditEnter));
    FInnerEdit->SetOnExit(TNotifyEvent(this, &TNUXCustomEdit::InnerEditExit));
    UpdateInnerEditColors();
    FInnerEdit->SetAnchors({akLeft, akTop, akRight, akBottom});
}

void TNUXCustomEdit::InnerEditEnter(TObject*)
{
    // The focus really sits in the child window, so its enter is reported as the shell's own, with
    // the shell as sender.
    if (OnEnter())
        OnEnter()(this);
}

void TNUXCustomEdit::InnerEditExit(TObject*)
{
    if (OnExit())
        OnExit()(this);
}

void TNUXCustomEdit::UpdateInnerEditColors()
{
    if (!FInnerEdit)
        return;
    FInnerEdit->SetColor(FStyle->GetContentColor(Enabled()));
    FInnerEdit->Font()->Assign(Font());
    // After Assign, which would overwrite the colour with that of the shell's font.
    FInnerEdit->Font()->SetColor(FStyle->GetTextColor(Enabled()));
}

void TNUXCustomEdit::CalculateInnerEditRect(TRect& R)
{
    const TRect client = ClientRect();
    R = {client.Left + 2, client.Top + 2, client.Right - 2, client.Bottom - 2};
}

void TNUXCustomEdit::PositionInnerEdit()
{
    if (!FInnerEdit)
        return;
    TRect r;
    CalculateInnerEditRect(r);
    PlaceInnerEditor(FInnerEdit, r, true);
}

Integer TNUXCustomEdit::GetTextHeight() { return FontTextHeight(Font()); }

// For 121 by 21 with borders and one button 18 wide: the border leaves 1,1,120,20, the button
// takes 102..120, and the content gets 2,2,101,19. The content is calculated before the inner edit
// is placed, because an override may show or hide parts that the inner rectangle depends on.
void TNUXCustomEdit::Calculate(TRect R)
{
    if (FBorders)
        R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
    CalculateButtons(R);
    if (FBorders)
        R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
    CalculateContent(R);
    PositionInnerEdit();
}

// A text height of 13 gives 21 with borders and 17 without.
void TNUXCustomEdit::CalculateAutoHeight(Integer& AHeight) { AHeight = GetTextHeight() + (FBorders ? 8 : 4); }

void TNUXCustomEdit::CalculateButtons(TRect& R)
{
    // From last to first, since each takes the right end of what is left: of two buttons the
    // second lies at the edge and the first to its left.
    for (Integer i = FButtons->Count() - 1; i >= 0; --i)
        FButtons->GetItem(i)->Calculate(R, Enabled());
}

void TNUXCustomEdit::DrawEditorBackground(TCanvas* ACanvas, const TRect& R)
{
    ACanvas->Brush()->SetColor(FStyle->GetContentColor(Enabled()));
    ACanvas->FillRect(R);
    const TColor border = FStyle->GetColor(0);
    // The frame goes over the fill, and clNone as the border colour leaves it out while the layout
    // still keeps its room.
    if (FBorders && border != clNone) {
        ACanvas->Brush()->SetColor(border);
        ACanvas->FrameRect(R);
    }
}

void TNUXCustomEdit::Paint()
{
    DrawEditorBackground(Canvas(), ClientRect());
    DrawContent(Canvas());
    ForEachEditButton(*FButtons, [this](auto* AButton) { AButton->Draw(Canvas()); });
}

// The shell counts as focused while its inner edit has the focus, although the window focus is
// then not its own.
bool TNUXCustomEdit::Focused() { return TNUXCustomControl::Focused() || (FInnerEdit && FInnerEdit->Focused()); }

void TNUXCustomEdit::FullRefresh()
{
    // While destroying, the parts a layout touches may already be freed.
    if (!IsDestroying(this))
        Calculate(ClientRect());
    Invalidate();
}

// Lays out again even when the bounds stay the same, so other methods call it with the current
// bounds to apply a new font, border or auto height. With auto height the height passed in is
// replaced, except while loading, when the streamed one stands.
void TNUXCustomEdit::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    if (FAutoHeight && !IsLoading(this))
        CalculateAutoHeight(AHeight);
    TNUXCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (!IsDestroying(this))
        Calculate(ClientRect());
}

void TNUXCustomEdit::SetAutoHeight(bool AValue)
{
    if (FAutoHeight != AValue) {
        FAutoHeight = AValue;
        SetBounds(Left(), Top(), Width(), Height());
    }
}

void TNUXCustomEdit::SetBorders(bool AValue)
{
    if (FBorders != AValue) {
        FBorders = AValue;
        SetBounds(Left(), Top(), Width(), Height());
        Realign();
        FullRefresh();
    }
}

void TNUXCustomEdit::SetButtonsImages(TCustomImageList* AValue)
{
    // The link's change refreshes the edit (only its repaint while destroying).
    SetImageListReference(AValue, FButtonsImages, FButtonsImagesLink, this);
}

void TNUXCustomEdit::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FButtonsImages) {
        // The list is going away, so the reference is dropped without another call to it.
        FButtonsImages = nullptr;
        FullRefresh();
    }
}

void TNUXCustomEdit::CreateHandle()
{
    TNUXCustomControl::CreateHandle();
    Calculate(ClientRect());
    // After the layout, so the inner edit is placed by current bounds. A derived class that made
    // its inner edit earlier keeps that one.
    InitializeInnerEdit();
}

// Not one with version 4's: the shell's own enter and exit pass here even with an inner edit.
TCursor TNUXCustomEdit::GetCursor(const TPoint& P)
{
    TNUXEditButton* button = FButtons->Find(P);
    if (button && button->Enabled() && Enabled())
        return crHandPoint;
    return TNUXCustomControl::GetCursor(P);
}

void TNUXCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseDown(Button, Shift, X, Y);
    ForEachEditButton(*FButtons, [&](auto* AButton) { AButton->MouseDown(Button, {X, Y}); });
}

void TNUXCustomEdit::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseMove(Shift, X, Y);
    ForEachEditButton(*FButtons, [&](auto* AButton) { AButton->MouseMove({X, Y}); });
}

void TNUXCustomEdit::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseUp(Button, Shift, X, Y);
    ForEachEditButton(*FButtons, [&](auto* AButton) { AButton->MouseUp(Button, {X, Y}); });
}

void TNUXCustomEdit::MouseLeave()
{
    TNUXCustomControl::MouseLeave();
    // A point outside the client area ends the hover of whichever button had it.
    ForEachEditButton(*FButtons, [](auto* AButton) { AButton->MouseMove({-1, -1}); });
}

void TNUXCustomEdit::WMSetFocus(TMessage& Message)
{
    TNUXCustomControl::WMSetFocus(Message);
    // Tested first, because SetFocus fails on a control that is hidden or disabled.
    if (FInnerEdit && FInnerEdit->CanFocus())
        FInnerEdit->SetFocus();
    Invalidate();
}

void TNUXCustomEdit::WMKillFocus(TMessage& Message)
{
    TNUXCustomControl::WMKillFocus(Message);
    Invalidate();
}

void TNUXCustomEdit::CMEnabledChanged(TMessage& Message)
{
    TNUXCustomControl::CMEnabledChanged(Message);
    // Both colours depend on Enabled; the refresh after it runs the layout that passes the new
    // state to the buttons.
    UpdateInnerEditColors();
    FullRefresh();
}

void TNUXCustomEdit::CMFontChanged(TMessage& Message)
{
    TNUXCustomControl::CMFontChanged(Message);
    // The inner edit gets the new font before SetBounds, which takes the auto height from the font
    // and places an inner edit whose height follows its own font.
    UpdateInnerEditColors();
    SetBounds(Left(), Top(), Width(), Height());
    FullRefresh();
}

void TNUXCustomEdit::CMHintShow(TMessage& Message)
{
    TNUXCustomControl::CMHintShow(Message);
    auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
    if (!info)
        return;
    // The base has filled in the control's hint; a button under the cursor replaces it only if it
    // has one of its own.
    if (TNUXEditButton* button = FButtons->Find(info->CursorPos); button && !button->Hint().empty())
        info->HintStr = button->Hint();
}

void TNUXCustomEdit::ResourceChanged()
{
    TNUXCustomControl::ResourceChanged();
    if (IsDestroying(this))
        return;
    UpdateInnerEditColors();
    FullRefresh();
}

// --- The inner edit ---------------------------------------------------------------------------

TNUXInnerEdit::TNUXInnerEdit(TComponent* AOwner) : TCustomEdit(AOwner)
{
    SetBorderStyleNone(true);
    SetAutoSelect(true);
}

// The parent, not the owner: the text and spin edits create it with no owner. Null until it has a
// parent, so callers test it.
TNUXCustomEdit* TNUXInnerEdit::Shell() const { return dynamic_cast<TNUXCustomEdit*>(Parent()); }

void TNUXInnerEdit::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    // The height asked for is ignored in favour of one line of the current font. That is why a
    // font change calls this again with the old bounds.
    TCustomEdit::SetBounds(ALeft, ATop, AWidth, FontTextHeight(Font()));
}

void TNUXInnerEdit::CMFontChanged(TMessage& Message)
{
    TCustomEdit::CMFontChanged(Message);
    SetBounds(Left(), Top(), Width(), Height());
}

bool TNUXInnerEdit::AcceptsNumberChar(char16_t AKey) const
{
    // The control characters too: Backspace, and Ctrl+A, C, V, X and Z.
    if (AKey < u' ' || AKey == u'.' || (AKey >= u'0' && AKey <= u'9'))
        return true;
    // A minus is taken only at the start, and only once: before "12" it gives "-12", before "-12"
    // it is refused. With a selection from the start it passes, since it replaces the old sign.
    if (AKey != u'-' || SelStart() != 0)
        return false;
    const UnicodeString& text = Text();
    return SelLength() > 0 || text.empty() || text[0] != u'-';
}

void TNUXInnerEdit::KeyPress(char16_t& Key)
{
    // Filtered before the shell sees it, so OnKeyPress there gets accepted keys only. Enter is
    // dropped too, as a single-line edit would beep at it. The shell's handlers can still clear
    // the key through the reference.
    if (FNumbersOnly && !AcceptsNumberChar(Key))
        Key = 0;
    if (Key == 13)
        Key = 0;
    if (TNUXCustomEdit* shell = Shell(); shell && Key)
        shell->KeyPress(Key);
}

void TNUXInnerEdit::KeyDown(Word& Key, TShiftState Shift)
{
    if (TNUXCustomEdit* shell = Shell())
        shell->KeyDown(Key, Shift);
}

void TNUXInnerEdit::KeyUp(Word& Key, TShiftState Shift)
{
    if (TNUXCustomEdit* shell = Shell())
        shell->KeyUp(Key, Shift);
}

void TNUXInnerEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomEdit::MouseDown(Button, Shift, X, Y);
    // Moved into the shell's coordinates: a press at 5,3 in an inner edit placed at 2,4 reaches
    // the shell as 7,7.
    if (TNUXCustomEdit* shell = Shell())
        shell->MouseDown(Button, Shift, X + Left(), Y + Top());
}

void TNUXInnerEdit::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TCustomEdit::MouseMove(Shift, X, Y);
    if (TNUXCustomEdit* shell = Shell())
        shell->MouseMove(Shift, X + Left(), Y + Top());
}

void TNUXInnerEdit::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomEdit::MouseUp(Button, Shift, X, Y);
    if (TNUXCustomEdit* shell = Shell())
        shell->MouseUp(Button, Shift, X + Left(), Y + Top());
}

void TNUXInnerEdit::Dispatch(TMessage& Message)
{
    TNUXCustomEdit* shell = Shell();
    switch (Message.Msg) {
    // The focus is in this window, so the question whether a key is wanted arrives here; passing
    // it on lets TNUXEdit claim Escape.
    case CM_WANTSPECIALKEY:
    case WM_CONTEXTMENU:
        // The shell first; the edit itself only when the shell answers 0.
        Message.Result = shell ? shell->Perform(Message.Msg, Message.WParam, Message.LParam) : 0;
        if (Message.Result)
            return;
        break;
    case WM_NCHITTEST:
        // While designing, the mouse goes through to the shell, so that the whole control is
        // picked and not its inner part.
        if (IsDesigning(this)) {
            Message.Result = HTTRANSPARENT;
            return;
        }
        break;
    }
    TCustomEdit::Dispatch(Message);
}

// --- Text edits ---------------------------------------------------------------------------------

TNUXCustomTextEdit::TNUXCustomTextEdit(TComponent* AOwner) : TNUXCustomEdit(AOwner)
{
    SetParentColor(false);
    SetColor(clWindow);
}

TWinControl* TNUXCustomTextEdit::CreateInnerEdit()
{
    auto* edit = New<TNUXInnerEdit>(nullptr);
    edit->SetOnChange(TNotifyEvent(this, &TNUXCustomTextEdit::InnerEditChanged));
    return edit;
}

void TNUXCustomTextEdit::InitializeInnerEdit()
{
    // Settings and selection go only to a newly made inner edit; pushing them to one in use would
    // reset the user's selection. The text is pushed first, because a selection needs it.
    const bool created = !FInnerEdit;
    TNUXCustomEdit::InitializeInnerEdit();
    if (created && FInnerEdit) {
        PushSettings();
        ApplySelection();
    }
}

void TNUXCustomTextEdit::PushSettings()
{
    TNUXInnerEdit* edit = InnerTextEdit();
    if (!edit)
        return;
    // Setting the text raises the inner edit's change event, and InnerEditChanged must not take
    // that for typing. The flag is cleared on failure too, or typed text would no longer reach
    // FText.
    FPushing = true;
    try {
        edit->SetNumbersOnly(FNumbersOnly);
        edit->SetMaxLength(FMaxLength);
        edit->SetReadOnly(FReadOnly);
        edit->SetText(FText);
        edit->SetTextHint(FTextHint);
        edit->SetPasswordChar(FPasswordChar ? u'x' : 0);
    } catch (...) {
        FPushing = false;
        throw;
    }
    FPushing = false;
}

void TNUXCustomTextEdit::ApplySelection()
{
    if (TNUXInnerEdit* edit = InnerTextEdit()) {
        edit->SetSelStart(FSelStart);
        edit->SetSelLength(FSelLength);
    }
}

void TNUXCustomTextEdit::InnerEditChanged(TObject*)
{
    // Typed text is stored by SetText, which pushes the same text back under the flag, so the
    // round ends there.
    if (!FPushing)
        SetText(InnerTextEdit()->Text());
}

void TNUXCustomTextEdit::SetText(const UnicodeString& AValue)
{
    // An equal text raises no OnChange and leaves the inner edit untouched.
    if (FText == AValue)
        return;
    FText = AValue;
    PushSettings();
    Changed();
}

void TNUXCustomTextEdit::SetMaxLength(Integer AValue)
{
    if (FMaxLength != AValue) {
        FMaxLength = AValue;
        PushSettings();
    }
}

void TNUXCustomTextEdit::SetNumbersOnly(bool AValue)
{
    if (FNumbersOnly != AValue) {
        FNumbersOnly = AValue;
        PushSettings();
    }
}

void TNUXCustomTextEdit::SetPasswordChar(bool AValue)
{
    if (FPasswordChar != AValue) {
        FPasswordChar = AValue;
        PushSettings();
        Invalidate();
    }
}

void TNUXCustomTextEdit::SetReadOnly(bool AValue)
{
    if (FReadOnly != AValue) {
        FReadOnly = AValue;
        PushSettings();
    }
}

void TNUXCustomTextEdit::SetTextHint(const UnicodeString& AValue)
{
    if (FTextHint != AValue) {
        FTextHint = AValue;
        PushSettings();
        Invalidate();
    }
}

void TNUXCustomTextEdit::SetSelection(Integer AStart, Integer ALength)
{
    // Kept in the fields as well, so a selection set before the inner edit exists is applied once
    // it is made.
    FSelStart = AStart;
    FSelLength = ALength;
    ApplySelection();
}

void TNUXCustomTextEdit::CalculateContent(const TRect& R)
{
    // Both rectangles serve Paint when there is no inner edit: the full one for the focus frame,
    // the one inset by 2 for the text.
    FContentRect = R;
    FTextRect = {R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2};
    PushSettings();
}

void TNUXCustomTextEdit::Loaded()
{
    TNUXCustomEdit::Loaded();
    // OnChange was held back while the text was being loaded, so a text that is not empty is
    // reported once here, after the base has ended loading.
    if (!FText.empty())
        Changed();
}

void TNUXCustomTextEdit::Paint()
{
    TNUXCustomEdit::Paint();
    // The inner edit draws its own text; the rest stands in for it while there is none.
    if (FInnerEdit)
        return;
    TCanvas* canvas = Canvas();
    PrepareCanvas(canvas);
    const bool focused = Focused();
    // A focused empty edit shows no hint. A password shows one x per character, so "abc" is drawn
    // as "xxx".
    if (focused || !FText.empty()) {
        const UnicodeString shown = FPasswordChar ? UnicodeString(FText.size(), u'x') : FText;
        WideTextOut(canvas->Handle(), shown, FTextRect, taLeftJustify, taVerticalCenter);
    } else {
        canvas->Font()->SetColor(clGrayText);
        WideTextOut(canvas->Handle(), FTextHint, FTextRect, taLeftJustify, taVerticalCenter);
    }
    if (focused && !IsDesigning(this))
        DrawFocusRectOnCanvas(canvas, FContentRect);
}

void TNUXCustomTextEdit::WMSetFocus(TMessage& Message)
{
    TNUXCustomEdit::WMSetFocus(Message);
    // The entry selects all; a selection set from code wins.
    if (FSelLength > 0)
        ApplySelection();
}

// --- Search mode --------------------------------------------------------------------------------

TNUXEditSearchMode::~TNUXEditSearchMode() { Free(FTimer); }

void TNUXEditSearchMode::Assign(TPersistent* Source)
{
    if (auto* source = dynamic_cast<TNUXEditSearchMode*>(Source)) {
        SetActive(source->FActive);
        SetDelay(source->FDelay);
    } else
        TPersistent::Assign(Source);
}

void TNUXEditSearchMode::SetActive(bool AValue)
{
    if (FActive != AValue) {
        FActive = AValue;
        // A search still waiting under the old setting is dropped, not fired.
        Cancel();
    }
}

void TNUXEditSearchMode::SetDelay(Integer AValue)
{
    // Clamped before the comparison: with 5000 stored, a request for 9000 is no change and leaves
    // a waiting search alone.
    AValue = std::clamp(AValue, 0, 5000);
    if (FDelay != AValue) {
        FDelay = AValue;
        Cancel();
    }
}

void TNUXEditSearchMode::Cancel() { FreeAndNil(FTimer); }

// The wait counts from the last change: with a delay of 500, two letters typed 200 ms apart give
// one search, 500 ms after the second. A delay of 0 searches at once, inside the call, with no
// timer made.
void TNUXEditSearchMode::Restart()
{
    Cancel();
    if (FDelay <= 0) {
        TimerFired(nullptr);
        return;
    }
    FTimer = TNUXTimer::CreateEx(Cardinal(FDelay), TNotifyEvent(this, &TNUXEditSearchMode::TimerFired));
}

void TNUXEditSearchMode::TimerFired(TObject*)
{
    // One shot: the timer stays stopped until the next change frees it.
    if (FTimer)
        FTimer->SetEnabled(false);
    if (FEdit->FOnSearch)
        FEdit->FOnSearch(FEdit);
}

TNUXEdit::TNUXEdit(TComponent* AOwner) : TNUXCustomTextEdit(AOwner), FSearchMode(New<TNUXEditSearchMode>(this)) {}

TNUXEdit::~TNUXEdit() { Free(FSearchMode); }

void TNUXEdit::SetText(const UnicodeString& AValue)
{
    // The base returns silently on an equal text, so the test is made here as well; otherwise an
    // unchanged text would start a search.
    if (Text() == AValue)
        return;
    TNUXCustomTextEdit::SetText(AValue);
    // OnChange has already run by now, so with a delay of 0 OnSearch follows it within the same
    // call.
    if (FSearchMode->Active())
        FSearchMode->Restart();
}

// Asked both when the key is claimed and when it is handled, so the two agree. With an empty text
// Escape is left to the form, for instance to its Cancel button.
bool TNUXEdit::EscClearsSearch() const { return FSearchMode->Active() && !Text().empty(); }

void TNUXEdit::KeyDown(Word& Key, TShiftState Shift)
{
    // The key handlers come first and may clear the key, which then keeps the text.
    TNUXCustomTextEdit::KeyDown(Key, Shift);
    if (Key == VK_ESCAPE && EscClearsSearch()) {
        // Emptying the text is a change like any other, so it starts a search in its turn.
        SetText(u"");
        Key = 0;
    }
}

void TNUXEdit::Dispatch(TMessage& Message)
{
    if (Message.Msg == CM_WANTSPECIALKEY && Message.WParam == VK_ESCAPE && EscClearsSearch()) {
        // A result of 1 asks for the key to be sent to the control instead of being used by the
        // form; KeyDown then gets it.
        Message.Result = 1;
        return;
    }
    TNUXCustomTextEdit::Dispatch(Message);
}

} // namespace v3
