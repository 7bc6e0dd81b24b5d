/*
 * Lays out, draws and scrolls marked-up text and reacts to clicks on its links. The outer control
 * owns the border style and passes text settings to an inner sub-class, which owns the formatted
 * text and the label style. Setting a different text, alignment or wrapping asks for a full
 * refresh, and the layout step measures the text for the client width. Drawing and hit testing
 * both convert through TextOrigin, so the scroll position applies equally to them. A click takes
 * the run found by the hit test and executes its link.
 */
#include "NUX/Controls/NUX.UI.Labels.BB.h"

#include "NUX/Base/NUX.Utils.Shell.h"

IMPLEMENT_CLASS(TNUXBBLabelFormattedText)
IMPLEMENT_CLASS(TNUXBBLabelSubClassViewInfo)
IMPLEMENT_CLASS(TNUXBBLabelSubClassController)
IMPLEMENT_CLASS(TNUXBBLabelSubClass)
IMPLEMENT_CLASS(TNUXBBLabel, [](TClassBuilder<TNUXBBLabel>& c) {
    using L = TNUXBBLabel;
    c.Property(u"Alignment", &L::Alignment, &L::SetAlignment).Default(taLeftJustify);
    c.Property(u"Borders", &L::Borders, &L::SetBorders).Default(TNUXBorders{});
    c.Property(u"FocusOnClick").Default(true);
    c.Property(u"Padding");
    c.Property(u"Style", &L::Style, &L::SetStyle);
    c.Property(u"StyleLabel", &L::StyleLabel, &L::SetStyleLabel);
    c.Property(u"StyleScrollBox", &L::StyleScrollBox, &L::SetStyleScrollBox);
    c.Property(u"Text", &L::Text, &L::SetText);
    c.Property(u"Transparent").Default(false);
    c.Property(u"WordWrap", &L::WordWrap, &L::SetWordWrap).Default(true);
    c.Property(u"OnCalculated", &L::OnCalculated, &L::SetOnCalculated);
    c.Property(u"OnLinkExecute", &L::OnLinkExecute, &L::SetOnLinkExecute);
    c.Property(u"OnUpdateState", &L::OnUpdateState, &L::SetOnUpdateState);
})

namespace {

constexpr Integer BorderInset = 2;

} // namespace

// --- TNUXBBLabelFormattedText ----------------------------------------------------------------------

TNUXBBLabelFormattedText::TNUXBBLabelFormattedText(TNUXBBLabelSubClass* AOwner)
    : TNUXFormatedText(AOwner->Font()), FOwner(AOwner)
{
}

TColor TNUXBBLabelFormattedText::GetRunDefaultColor(const TNUXFormatedTextRun* ARun) const
{
    TNUXStyleLabel* style = FOwner->StyleLabel();
    const bool enabled = FOwner->EnabledContent();
    if (!ARun->Link().empty() && enabled)
        return style->ColorHyperlink()->AsColor();
    return style->GetTextColor(enabled);
}

// --- TNUXBBLabelSubClassViewInfo -----------------------------------------------------------------------

TNUXBBLabelSubClass* TNUXBBLabelSubClassViewInfo::Owner() const
{
    return static_cast<TNUXBBLabelSubClass*>(FSubClass);
}

TPoint TNUXBBLabelSubClassViewInfo::TextOrigin() const
{
    // Scrolling moves the origin up and left. With client bounds starting at (2, 2) and the view
    // port at (0, 30), layout point (0, 0) lies at (2, -28), above the visible area.
    return {FClientBounds.Left - FViewPortX, FClientBounds.Top - FViewPortY};
}

void TNUXBBLabelSubClassViewInfo::CalculateContentLayout()
{
    TNUXBBLabelSubClass* owner = Owner();
    TNUXBBLabelFormattedText* text = owner->FormattedText();
    // The text has to be calculated before its layout is measured: with wrapping on, the width
    // decides where lines break and so how tall the content gets.
    text->Calculate(FClientBounds.Width(), owner->Alignment(), owner->WordWrap(), false);
    FContentSize = {text->Layout()->ContentWidth(), text->Layout()->ContentHeight()};
}

void TNUXBBLabelSubClassViewInfo::DoDraw(TCanvas* ACanvas)
{
    TNUXCompoundControlSubClassScrollContainerViewInfo::DoDraw(ACanvas);
    Owner()->FormattedText()->DrawTo(ACanvas, FClientBounds, TextOrigin());
}

bool TNUXBBLabelSubClassViewInfo::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    if (!TNUXCompoundControlSubClassScrollContainerViewInfo::CalculateHitTest(AInfo))
        return false;
    // When the base class has found something more specific, its result stands; only a hit on the
    // view itself is refined to a text run.
    if (AInfo->HitObject() == this) {
        const TPoint origin = TextOrigin();
        // Undoes the shift of TextOrigin. With the origin at (2, -28), a hit at (10, 12) becomes
        // layout point (8, 40).
        const TPoint p{AInfo->HitPoint().X - origin.X, AInfo->HitPoint().Y - origin.Y};
        TNUXFormatedTextLayoutRowSpan* span = nullptr;
        if (Owner()->FormattedText()->HitTest(p, span) && span) {
            // ProcessMouseClick reads this run back from the hit test. It is stored even without a
            // link; only the cursor depends on the link.
            AInfo->SetHitObject(span->Run());
            if (!span->Run()->Link().empty())
                AInfo->SetCursor(crHandPoint);
        }
    }
    return true;
}

// --- TNUXBBLabelSubClassController ---------------------------------------------------------------------

TNUXBBLabelSubClassViewInfo* TNUXBBLabelSubClassController::View() const
{
    return static_cast<TNUXBBLabelSubClass*>(FSubClass)->View();
}

void TNUXBBLabelSubClassController::ScrollHorizontally(TScrollCode AScrollCode)
{
    View()->ScrollHorizontally(AScrollCode);
}

void TNUXBBLabelSubClassController::ScrollVertically(TScrollCode AScrollCode)
{
    View()->ScrollVertically(AScrollCode);
}

void TNUXBBLabelSubClassController::ProcessMouseClick(TMouseButton Button, TShiftState Shift)
{
    // The cast yields null for a hit on anything but a text run, so such clicks, like those on
    // plain text, fall through to the base handling.
    auto* run = dynamic_cast<TNUXFormatedTextRun*>(HitTest()->HitObject());
    if (run && !run->Link().empty()) {
        static_cast<TNUXBBLabelSubClass*>(FSubClass)->DoLinkExecute(run->Text(), run->Link());
        return;
    }
    TNUXCompoundControlSubClassController::ProcessMouseClick(Button, Shift);
}

void TNUXBBLabelSubClassController::ProcessMouseWheel(TNUXMouseWheelDirection ADirection, TShiftState AShift)
{
    const TScrollCode code = ADirection == mwdDown ? scLineDown : scLineUp;
    const Integer lines = TNUXMouseWheel::GetScrollLines(AShift);
    for (Integer i = 0; i < lines; ++i) {
        if (AShift.Contains(ssShift))
            ScrollHorizontally(code);
        else
            ScrollVertically(code);
    }
}

// --- TNUXBBLabelSubClass -----------------------------------------------------------------------------------

TNUXBBLabelSubClass::~TNUXBBLabelSubClass()
{
    // The formatted text reads its colours from the label style, so it goes first.
    Free(FFormattedText);
    Free(FStyleLabel);
}

void TNUXBBLabelSubClass::AfterConstruction()
{
    // Both objects are created before the base class continues, because the setters and the view
    // use them without a null check.
    FStyleLabel = New<TNUXStyleLabel>(this);
    FFormattedText = New<TNUXBBLabelFormattedText>(this);
    TNUXCompoundControlSubClass::AfterConstruction();
}

TNUXCompoundControlSubClassController* TNUXBBLabelSubClass::CreateController()
{
    return New<TNUXBBLabelSubClassController>(this);
}

TNUXCompoundControlSubClassCustomViewInfo* TNUXBBLabelSubClass::CreateViewInfo()
{
    return New<TNUXBBLabelSubClassViewInfo>(this);
}

void TNUXBBLabelSubClass::SetText(const UnicodeString& AValue)
{
    if (FText == AValue)
        return;
    FText = AValue;
    FFormattedText->SetText(AValue);
    FullRefresh();
}

void TNUXBBLabelSubClass::SetAlignment(TAlignment AValue)
{
    if (FAlignment == AValue)
        return;
    FAlignment = AValue;
    FullRefresh();
}

void TNUXBBLabelSubClass::SetWordWrap(bool AValue)
{
    if (FWordWrap == AValue)
        return;
    FWordWrap = AValue;
    FullRefresh();
}

void TNUXBBLabelSubClass::SetTargetDPI(Integer AValue)
{
    FStyleLabel->SetTargetDPI(AValue);
    TNUXCompoundControlSubClass::SetTargetDPI(AValue);
}

void TNUXBBLabelSubClass::DoLinkExecute(const UnicodeString& AText, const UnicodeString& ALink)
{
    // Starts as false, so a handler that does not set it lets the shell open the link as well.
    bool handled = false;
    FOnLinkExecute(this, AText, ALink, handled);
    if (!handled)
        ShellOpenURL(ALink);
}

void TNUXBBLabelSubClass::MakeVisible(Integer ARow)
{
    TNUXFormatedTextLayout* layout = FFormattedText->Layout();
    if (ARow < 0 || ARow >= layout->Count())
        return;
    // Both ranges in layout coordinates.
    TNUXBBLabelSubClassViewInfo* view = View();
    const TRect& row = (*layout)[ARow]->Rect();
    const Integer viewTop = view->ViewPortY();
    // The visible range starts at the scroll offset: with ViewPortY at 40 and a client height of
    // 100 it is 40 to 140. The delta is added to the current offset, so zero leaves the view
    // alone.
    const Integer delta = CalcMakeVisibleDelta(row.Top, row.Bottom, viewTop, viewTop + view->ClientBounds().Height());
    if (delta != 0)
        view->SetViewPortY(viewTop + delta);
}

// --- TNUXBBLabel -------------------------------------------------------------------------------------------

TNUXBBLabel::TNUXBBLabel(TComponent* AOwner) : TNUXCompoundControl(AOwner)
{
    SetFocusOnClick(true);
}

TNUXBBLabel::~TNUXBBLabel()
{
    Free(FStyle);
}

void TNUXBBLabel::AfterConstruction()
{
    FStyle = New<TNUXStyleContent>(this);
    TNUXCompoundControl::AfterConstruction();
}

TNUXCompoundControlSubClass* TNUXBBLabel::CreateSubClass()
{
    return New<TNUXBBLabelSubClass>(this);
}

void TNUXBBLabel::SetBorders(TNUXBorders AValue)
{
    if (FBorders == AValue)
        return;
    FBorders = AValue;
    // The borders change the content offsets, so the content is laid out again and not only
    // repainted.
    FullRefresh();
    Invalidate();
}

void TNUXBBLabel::DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R)
{
    FStyle->DrawContent(ACanvas, R);
}

// R carries four separate inset widths, not a rectangle. Unscaled, borders on the left and top
// only give {2, 2, 0, 0}.
void TNUXBBLabel::GetContentOffsets(TRect& R)
{
    const Integer inset = ScaleFactor()->Apply(BorderInset);
    R = {FBorders.Contains(mLeft) ? inset : 0, FBorders.Contains(mTop) ? inset : 0,
         FBorders.Contains(mRight) ? inset : 0, FBorders.Contains(mBottom) ? inset : 0};
}

void TNUXBBLabel::Paint()
{
    FStyle->DrawBorder(Canvas(), ClientRect(), FBorders);
    TNUXCompoundControl::Paint();
}

void TNUXBBLabel::SetTargetDPI(Integer AValue)
{
    // FStyle is null until AfterConstruction has created it, so a call arriving earlier must skip
    // it.
    if (FStyle)
        FStyle->SetTargetDPI(AValue);
    TNUXCompoundControl::SetTargetDPI(AValue);
}
