// The edit base: styles, edit buttons, layout, painting and the inner editor's
// life.
#include "NUX/Controls/NUX.UI.Editors.h"

#include <algorithm>

#include "Common/Common.Controls.h"
#include "Common/Common.Edits.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/win/Layered.h"
#include "platform/vcl/Forms.h"

// Implements the base of the edits: a control that paints its frame and a row of buttons at the
// right, and can host an inner window for typing. Recalculate lays everything out: the buttons
// take their widths from the right, the content gets the rest, then the inner editor is placed.
// Changes to the buttons reach FullRefresh through their collection. The inner editor is made with
// the window handle and destroyed before the base tears the edit down. In between,
// UpdateInnerEditor pushes style, font and enabled state to it again whenever they change.
IMPLEMENT_CLASS(TNUXStyleEditor, [](TClassBuilder<TNUXStyleEditor>& c) {
    using S = TNUXStyle;
    // The colour properties share one getter and one setter; the Index tells them which colour is
    // meant, so a number must not be changed on its own.
    c.Property(u"ColorBorder", &S::GetColor, &S::SetColor).Index(0).Stored(&S::IsColorStored);
    c.Property(u"ColorContent", &S::GetColor, &S::SetColor).Index(1).Stored(&S::IsColorStored);
    c.Property(u"ColorContentDisabled", &S::GetColor, &S::SetColor).Index(2).Stored(&S::IsColorStored);
    c.Property(u"ColorText", &S::GetColor, &S::SetColor).Index(3).Stored(&S::IsColorStored);
    c.Property(u"ColorTextDisabled", &S::GetColor, &S::SetColor).Index(4).Stored(&S::IsColorStored);
})
IMPLEMENT_CLASS(TNUXStyleEditorButton)
IMPLEMENT_CLASS(TNUXEditButtonSubControl)
IMPLEMENT_CLASS(TNUXEditButton, [](TClassBuilder<TNUXEditButton>& c) {
    c.Property(u"Caption", &TNUXEditButton::Caption, &TNUXEditButton::SetCaption);
    c.Property(u"Enabled", &TNUXEditButton::Enabled, &TNUXEditButton::SetEnabled).Default(true);
    c.Property(u"Hint", &TNUXEditButton::Hint, &TNUXEditButton::SetHint);
    c.Property(u"ImageIndex", &TNUXEditButton::ImageIndex, &TNUXEditButton::SetImageIndex).Default(-1);
    c.Property(u"Visible", &TNUXEditButton::Visible, &TNUXEditButton::SetVisible).Default(true);
    c.Property(u"Width", &TNUXEditButton::Width, &TNUXEditButton::SetWidth).Default(18);
    c.Property(u"OnClick", &TNUXEditButton::FOnClick);
})
IMPLEMENT_CLASS(TNUXEditButtons)
IMPLEMENT_CLASS(TNUXCustomEdit, [](TClassBuilder<TNUXCustomEdit>& c) {
    c.Implements<INUXButtonOwner>();
    c.Implements<INUXButtonEdit>();
})

// --- Styles ------------------------------------------------------------------------------

void TNUXStyleEditor::InitializeResources()
{
    ColorBorder()->InitailizeDefaults(u"EditBox.Colors.Border", false);
    ColorContent()->InitailizeDefaults(u"EditBox.Colors.Content", false);
    ColorContentDisabled()->InitailizeDefaults(u"EditBox.Colors.ContentDisabled", false);
    ColorText()->InitailizeDefaults(u"EditBox.Colors.Text", false);
    ColorTextDisabled()->InitailizeDefaults(u"EditBox.Colors.TextDisabled", false);
}

void TNUXStyleEditorButton::InitializeResources()
{
    TextColor()->InitailizeDefaults(u"EditBox.Colors.ButtonText", false);
    TextColorHover()->InitailizeDefaults(u"EditBox.Colors.ButtonTextHover", false);
    TextColorPressed()->InitailizeDefaults(u"EditBox.Colors.ButtonTextPressed", false);
    TextColorDisabled()->InitailizeDefaults(u"EditBox.Colors.ButtonTextDisabled", false);
    Texture()->InitailizeDefaults(u"EditBox.Textures.Button");
}

// --- Edit buttons ------------------------------------------------------------------------

TWinControl* TNUXEditButtonSubControl::OwnerControl()
{
    TComPtr<INUXButtonEdit> edit;
    if (Supports(Owner(), edit))
        return edit->GetEditControl();
    return nullptr;
}

void TNUXEditButtonSubControl::StateChanged()
{
    TNUXButtonSubControl::StateChanged();
    // Dropping the hint that is showing when the pointer reaches a button makes room for the
    // button's own, which CMHintShow supplies.
    if (State() == msbsHover && Application)
        Application->CancelHint();
}

TNUXEditButton::TNUXEditButton(TCollection* ACollection) : TNUXCollectionItem(ACollection)
{
    // Any collection passed in must be a TNUXEditButtons, since the cast is not checked. Without
    // one, the sub control has no owner.
    auto* buttons = static_cast<TNUXEditButtons*>(ACollection);
    FSubControl = New<TNUXEditButtonSubControl>(buttons ? static_cast<INUXButtonOwner*>(buttons->Edit()) : nullptr);
    FSubControl->SetOnClick(TNotifyEvent(this, &TNUXEditButton::SubControlClick));
}

TNUXEditButton::~TNUXEditButton() { Free(FSubControl); }

TNUXEditButtons* TNUXEditButton::Collection() const
{
    return static_cast<TNUXEditButtons*>(TNUXCollectionItem::Collection());
}

void TNUXEditButton::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TNUXEditButton*>(Source);
    if (!source) {
        TNUXCollectionItem::Assign(Source);
        return;
    }
    // Writes past the setters, so that the copy raises one Changed instead of one for each
    // property.
    FSubControl->SetCaption(source->Caption());
    FHint = source->Hint();
    FSubControl->SetImageIndex(source->ImageIndex());
    FVisible = source->Visible();
    FWidth = source->Width();
    Changed(true);
}

// W is the strip still free; the button takes its scaled width from the right end and hands back
// the rest. With W.Right at 119 and a width of 18 at normal scale it covers 101 to 119 and leaves
// W.Right at 101. A hidden button gets an empty rectangle.
void TNUXEditButton::Calculate(TRect& W)
{
    TNUXCustomEdit* edit = Collection() ? Collection()->Edit()->GetEditControl() : nullptr;
    Integer w = FVisible && edit ? edit->ScaleFactor()->Apply(FWidth) : 0;
    FSubControl->Calculate({W.Right - w, W.Top, W.Right, W.Bottom}, FEnabled && edit && edit->Enabled());
    W.Right = FSubControl->Bounds().Left;
}

void TNUXEditButton::SetCaption(const UnicodeString& AValue)
{
    if (Caption() != AValue) {
        FSubControl->SetCaption(AValue);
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
    if (ImageIndex() != AValue) {
        FSubControl->SetImageIndex(AValue);
        Changed(false);
    }
}

void TNUXEditButton::SetVisible(bool AValue)
{
    if (FVisible != AValue) {
        FVisible = AValue;
        // True says that the other items are affected too, as showing or resizing a button moves
        // its neighbours. Caption, image and enabled state pass false.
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

void TNUXEditButton::SubControlClick(TObject* Sender)
{
    if (FOnClick)
        FOnClick(Sender);
}

TNUXEditButtons::TNUXEditButtons(INUXButtonEdit* AEdit) : TCollection(TNUXEditButton::StaticClass()), FEdit(AEdit) {}

TNUXEditButton* TNUXEditButtons::Add(const UnicodeString& ACaption)
{
    // Adding and captioning count as one update, so the edit refreshes once. EndUpdate must also
    // run on failure, or the collection would stay locked and stop refreshing the edit.
    BeginUpdate();
    TNUXEditButton* button;
    try {
        button = static_cast<TNUXEditButton*>(TCollection::Add());
        button->SetCaption(ACaption);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return button;
}

bool TNUXEditButtons::Find(const TPoint& P, TNUXEditButton*& AButton) const
{
    AButton = FindEditButton(*this, P);
    return AButton != nullptr;
}

TPersistent* TNUXEditButtons::GetOwner() const { return FEdit ? FEdit->GetEditControl() : nullptr; }

void TNUXEditButtons::Update(TCollectionItem* Item)
{
    // Item is not used to narrow the work: a change to one button lays out and repaints the whole
    // edit.
    TCollection::Update(Item);
    if (FEdit)
        FEdit->FullRefresh();
}

// --- Edit base ---------------------------------------------------------------------------

TNUXCustomEdit::TNUXCustomEdit(TComponent* AOwner) : TNUXCustomControl(AOwner)
{
    FStyle = New<TNUXStyleEditor>(this);
    FButtons = New<TNUXEditButtons>(static_cast<INUXButtonEdit*>(this));
    FButtonsImagesLink = New<TChangeLink>();
    FButtonsImagesLink->OnChange = TNotifyEvent(this, &TNUXCustomEdit::ButtonsImagesChanged);
    SetTabStop(true);
}

TNUXCustomEdit::~TNUXCustomEdit()
{
    // Letting go of the image list comes first, while the link it is registered with still exists.
    SetButtonsImages(nullptr);
    Free(FButtonsImagesLink);
    Free(FStyleButton);
    Free(FButtons);
    Free(FStyle);
}

void TNUXCustomEdit::AfterConstruction()
{
    // The factory is virtual: only the whole object can answer it.
    FStyleButton = CreateStyleButton();
    TNUXCustomControl::AfterConstruction();
    // Last, because sizing runs the layout, which can call overrides of descendants.
    SetDefaultSize();
}

void TNUXCustomEdit::BeforeDestruction()
{
    // Before the base frees the children, the inner editor among them.
    DestroyInnerEditor();
    TNUXCustomControl::BeforeDestruction();
}

TNUXStyleButton* TNUXCustomEdit::CreateStyleButton() { return New<TNUXStyleEditorButton>(this); }

void TNUXCustomEdit::AssignTextDrawParams(TCanvas* ACanvas)
{
    ACanvas->Font()->Assign(Font());
    ACanvas->Font()->SetColor(FStyle->GetTextColor(Enabled()));
    ACanvas->Brush()->SetColor(FStyle->GetContentColor(Enabled()));
}

void TNUXCustomEdit::Changed()
{
    // While loading, the edit repaints but reports nothing.
    if (!ComponentState().Contains(csLoading))
        DoChange();
    Invalidate();
}

void TNUXCustomEdit::DoChange()
{
    if (FOnChange)
        FOnChange(this);
}

void TNUXCustomEdit::SetDefaultSize() { SetBounds(Left(), Top(), 121, 21); }

bool TNUXCustomEdit::CanCreateInnerEditor() { return !ComponentState().Contains(csDesigning); }

void TNUXCustomEdit::InitializeInnerEditor()
{
    // With an inner editor, its focus events stand for those of the edit. They are raised with the
    // edit as sender, and DoEnter and DoExit stay silent in return.
    FEditor->SetOnEnter(TNotifyEvent(this, &TNUXCustomEdit::InnerEditorEnter));
    FEditor->SetOnExit(TNotifyEvent(this, &TNUXCustomEdit::InnerEditorExit));
    FEditor->SetAnchors({akLeft, akTop, akRight, akBottom});
}

void TNUXCustomEdit::InnerEditorEnter(TObject*)
{
    if (OnEnter())
        OnEnter()(this);
}

void TNUXCustomEdit::InnerEditorExit(TObject*)
{
    if (OnExit())
        OnExit()(this);
}

void TNUXCustomEdit::UpdateInnerEditorParams()
{
    FEditor->SetColor(FStyle->GetContentColor(Enabled()));
    // Assign brings the colour of the edit's font along, so the style's text colour has to be set
    // after it.
    FEditor->Font()->Assign(Font());
    FEditor->Font()->SetColor(FStyle->GetTextColor(Enabled()));
}

void TNUXCustomEdit::GetInnerEditorBounds(TRect& R)
{
    R = ClientRect();
    R.Left += 2;
    R.Top += 2;
    R.Right -= 2;
    R.Bottom -= 2;
}

Integer TNUXCustomEdit::GetFontHeight() { return MeasureFontTextHeight(Font()); }

void TNUXCustomEdit::CreateInnerEditorIfNeeded()
{
    if (FEditor || !CanCreateInnerEditor())
        return;
    FEditor = CreateInnerEditor();
    if (!FEditor)
        return;
    // The parent comes first: the inner text edit finds its outer edit through it, and placing and
    // filling the editor follow from there.
    FEditor->SetParent(this);
    UpdateInnerEditorBounds();
    InitializeInnerEditor();
    UpdateInnerEditor();
}

void TNUXCustomEdit::DestroyInnerEditor()
{
    if (!FEditor)
        return;
    FreeAndNil(FEditor);
    if (HandleAllocated())
        Invalidate();
}

void TNUXCustomEdit::UpdateInnerEditor()
{
    if (FEditor) {
        UpdateInnerEditorParams();
        UpdateInnerEditorBounds();
    }
}

void TNUXCustomEdit::UpdateInnerEditorBounds()
{
    if (!FEditor)
        return;
    TRect r;
    GetInnerEditorBounds(r);
    PlaceInnerEditor(FEditor, r, false);
    if (HandleAllocated() && FEditor->HandleAllocated()) {
        // Nothing of a taller editor shows outside its rectangle.
        TRect clip{r.Left - FEditor->Left(), r.Top - FEditor->Top(), r.Right - FEditor->Left(),
                   r.Bottom - FEditor->Top()};
        // The region is not deleted here, because the system owns it once SetWindowRgn has
        // succeeded.
        SetWindowRgn(FEditor->Handle(), CreateRectRgn(clip.Left, clip.Top, clip.Right, clip.Bottom), 1);
    }
}

void TNUXCustomEdit::Calculate(TRect R)
{
    // The first inset makes room for the frame line, the second keeps the content one pixel away
    // from it. A 121 by 21 edit without buttons gives CalculateContent the rectangle 2,2,119,19.
    if (FBorders)
        R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
    CalculateButtons(R);
    if (FBorders)
        R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
    CalculateContent(R);
    UpdateInnerEditorBounds();
}

void TNUXCustomEdit::Recalculate()
{
    // Changes still arrive while the edit is being destroyed, when parts the layout needs may be
    // gone.
    if (!ComponentState().Contains(csDestroying))
        Calculate(ClientRect());
}

void TNUXCustomEdit::CalculateAutoHeight(Integer& AHeight)
{
    // The sum of what the layout takes away again: a scaled 2 above and below the text, and two
    // 1-pixel insets on each side with borders. A font height of 13 gives 13 + 4 + 4 = 21 at
    // normal scale.
    AHeight = GetFontHeight() + ScaleFactor()->Apply(4) + (FBorders ? 4 : 0);
}

void TNUXCustomEdit::CalculateButtons(TRect& R)
{
    Integer d = ScaleFactor()->Apply(1);
    TRect w{R.Left + d, R.Top + d, R.Right - d, R.Bottom - d};
    // From last to first, so the last button stands at the right edge and the first next to the
    // text.
    for (Integer i = FButtons->Count() - 1; i >= 0; --i) {
        FButtons->GetItem(i)->Calculate(w);
        w.Right -= d;
    }
    // Adds back the margin taken off when w was made, so without buttons R is unchanged. One
    // 18-pixel button in a strip ending at 120 covers 101 to 119 and leaves R.Right at 101.
    R.Right = w.Right + d;
}

void TNUXCustomEdit::DrawEditorBackground(TCanvas* ACanvas, const TRect& R)
{
    ACanvas->Brush()->SetColor(FStyle->GetContentColor(Enabled()));
    ACanvas->FillRect(R);
    if (FBorders)
        FrameRectWithColor(ACanvas->Handle(), R, FStyle->ColorBorder()->AsColor());
}

void TNUXCustomEdit::Paint()
{
    DrawEditorBackground(Canvas(), ClientRect());
    DrawContent(Canvas());
    ForEachEditButton(*FButtons, [this](auto* AButton) { AButton->Draw(Canvas()); });
}

bool TNUXCustomEdit::Focused()
{
    // When an inner editor has the focus, the window of the edit itself does not, yet to the
    // outside the edit counts as focused.
    return TNUXCustomControl::Focused() || (FEditor && FEditor->Focused());
}

void TNUXCustomEdit::FullRefresh()
{
    Recalculate();
    Invalidate();
}

void TNUXCustomEdit::GetTabOrderList(std::vector<TWinControl*>& List)
{
    TNUXCustomControl::GetTabOrderList(List);
    // Once the inner editor is in the list, the edit itself is taken out, or Tab would stop twice
    // at the same field.
    if (FEditor && std::find(List.begin(), List.end(), FEditor) != List.end())
        List.erase(std::remove(List.begin(), List.end(), static_cast<TWinControl*>(this)), List.end());
}

void TNUXCustomEdit::Localize(const UnicodeString& ASection)
{
    TNUXCustomControl::Localize(ASection);
    TNUXLocalization* lang = CurrentLocalization();
    if (!lang || !lang->ExistsSection(ASection))
        return;
    FButtons->BeginUpdate();
    try {
        // Captions are found by position, "b[0]" for the first button, so reordering the buttons
        // changes which string each one gets.
        for (Integer i = 0; i < FButtons->Count(); ++i)
            FButtons->GetItem(i)->SetCaption(lang->ReadString(ASection, u"b[" + IntToStr(i) + u"]", u""));
    } catch (...) {
        FButtons->EndUpdate();
        throw;
    }
    FButtons->EndUpdate();
}

void TNUXCustomEdit::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    // With auto height on, the caller's height is replaced; while loading, the stored one is kept.
    // AdjustHeight uses this by passing the current bounds back in.
    if (FAutoHeight && !ComponentState().Contains(csLoading))
        CalculateAutoHeight(AHeight);
    TNUXCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    Recalculate();
}

void TNUXCustomEdit::AdjustHeight()
{
    SetBounds(Left(), Top(), Width(), Height());
}

void TNUXCustomEdit::SetAutoHeight(bool AValue)
{
    if (FAutoHeight != AValue) {
        FAutoHeight = AValue;
        AdjustHeight();
    }
}

void TNUXCustomEdit::SetBorders(bool AValue)
{
    if (FBorders != AValue) {
        FBorders = AValue;
        // The borders count in the automatic height as well as in the layout, so the size is
        // settled before the refresh.
        AdjustHeight();
        Realign();
        FullRefresh();
    }
}

void TNUXCustomEdit::SetButtonsImages(TCustomImageList* AValue)
{
    // The link's change refreshes the edit.
    SetImageListReference(AValue, FButtonsImages, FButtonsImagesLink, this);
}

void TNUXCustomEdit::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // A list that is going is not asked for anything any more.
    if (AComponent == FButtonsImages) {
        FButtonsImages = nullptr;
        FullRefresh();
    }
    // If the inner editor is freed by someone else, the pointer must go, because the rest of the
    // class tests it to decide whether an editor exists.
    if (AComponent == FEditor)
        FEditor = nullptr;
}

void TNUXCustomEdit::CreateHandle()
{
    TNUXCustomControl::CreateHandle();
    // The layout runs first, so the content rectangles are set before the inner editor is created.
    // If the window is created again, an existing editor is kept.
    Recalculate();
    CreateInnerEditorIfNeeded();
}

void TNUXCustomEdit::DoEnter()
{
    // Focus passes from the edit to its inner editor; reporting here as well would raise OnEnter
    // twice for one entry.
    if (!FEditor)
        TNUXCustomControl::DoEnter();
}

void TNUXCustomEdit::DoExit()
{
    if (!FEditor)
        TNUXCustomControl::DoExit();
}

TCursor TNUXCustomEdit::GetCursor(const TPoint& P)
{
    TNUXEditButton* button;
    if (FButtons->Find(P, button) && button->Enabled() && Enabled())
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

void TNUXCustomEdit::CMMouseLeave(TMessage& Message)
{
    TNUXCustomControl::CMMouseLeave(Message);
    // A point far outside every button makes each of them drop its hover state.
    ForEachEditButton(*FButtons, [](auto* AButton) { AButton->MouseMove({-100000, -100000}); });
}

void TNUXCustomEdit::CMHintShow(TMessage& Message)
{
    TNUXCustomControl::CMHintShow(Message);
    auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
    TNUXEditButton* button;
    // Replaces what the base has put in, and only for a button with a hint of its own; elsewhere
    // the edit's hint stays.
    if (info && FButtons->Find(info->CursorPos, button) && !button->Hint().empty())
        info->HintStr = button->Hint();
}

void TNUXCustomEdit::CMEnabledChanged(TMessage& Message)
{
    TNUXCustomControl::CMEnabledChanged(Message);
    // The layout is what hands the enabled state down to the buttons, so it has to run although no
    // size has changed.
    Recalculate();
    UpdateInnerEditor();
    Invalidate();
}

void TNUXCustomEdit::CMFontChanged(TMessage& Message)
{
    TNUXCustomControl::CMFontChanged(Message);
    UpdateInnerEditor();
    Recalculate();
    // Lets an automatic height follow the new font.
    AdjustHeight();
    Invalidate();
}

void TNUXCustomEdit::ResourceChanged(TNUXResource* AResource)
{
    TNUXCustomControl::ResourceChanged(AResource);
    if (ComponentState().Contains(csDestroying))
        return;
    UpdateInnerEditor();
    FullRefresh();
}

void TNUXCustomEdit::SetTargetDPI(Integer AValue)
{
    TNUXCustomControl::SetTargetDPI(AValue);
    FStyle->SetTargetDPI(AValue);
    // FStyleButton exists only after AfterConstruction, so this must not be called from a
    // constructor.
    FStyleButton->SetTargetDPI(AValue);
}
