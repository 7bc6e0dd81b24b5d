/*
 * Wraps ORVOSE's guidelines and quick-access toolbar so that v3 code can use them without seeing
 * their types. The guidelines wrapper translates between plain orientation and offset values and
 * live guideline objects, and its TImpl passes the guidelines' questions on to the v3 desktop.
 * Methods for the current form first fetch its set, which may be nil, and then do nothing or
 * answer an empty value. Offsets come in two kinds: Add and FormGuidelines use the absolute
 * position, while the indexed methods and AddToCurrentForm use the one relative to the rulers'
 * origin. The toolbar wrapper forwards to a control that the desktop owns.
 */
#include "version3/Bridge/Bridge.DesignDesktop.h"

#include <algorithm>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "SkinEditor/ORVOSE.DesignDesktop.Guidelines.h"
#include "SkinEditor/ORVOSE.DesignDesktop.Toolbar.h"
#include "platform/classes/Stream.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEDesignDesktopGuidelines)
IMPLEMENT_CLASS(TORVOSEDesignDesktopQuickAccessToolbar)

namespace {

TScrollBarKind KindOf(bool AHorizontal) { return AHorizontal ? sbHorizontal : sbVertical; }

void LoadDocument(::TNUXXMLDocument& ADoc, const std::string& AXml)
{
    // Empty text is not parsed, so the document stays as constructed and the caller goes on with a
    // blank one.
    if (!AXml.empty())
        ADoc.LoadFromString(AXml);
}

std::string DocumentText(::TNUXXMLDocument& ADoc)
{
    TMemoryStream stream;
    ADoc.SaveToStream(&stream);
    // The length is passed explicitly because the stream's memory carries no terminating zero. The
    // string copies the bytes before the local stream goes.
    return {static_cast<const char*>(stream.Memory()), size_t(stream.Size())};
}

} // namespace

// --- guidelines ----------------------------------------------------------------------

// ORVOSE's guidelines see this generation's desktop through the same few
// questions they ask ORVOSE's.
struct TORVOSEDesignDesktopGuidelines::TImpl final : ::IORVOSEDesignDesktopGuidelinesHost {
    // Guidelines receives this object as its host while it is being constructed. Host is declared
    // first and so is already set if a question comes back that early; keep the members in this
    // order.
    explicit TImpl(v3::IORVOSEDesignDesktopGuidelinesHost* AHost) : Host(AHost), Guidelines(this) {}

    TWinControl* GuidelinesParent() override { return Host->GuidelinesParent(); }
    TPoint ScrollPosition() const override { return Host->ScrollPosition(); }
    const TPoint& RulersOrigin() const override { return Host->RulersOrigin(); }
    TComponent* CurrentFormComponent() const override { return Host->CurrentFormComponent(); }
    TPopupMenu* PopupMenuForGuideline() const override { return Host->PopupMenuForGuideline(); }

    // Borrowed: the desktop behind it must outlive this object.
    v3::IORVOSEDesignDesktopGuidelinesHost* Host;
    ::TORVOSEDesignDesktopGuidelines Guidelines;
};

TORVOSEDesignDesktopGuidelines::TORVOSEDesignDesktopGuidelines(IORVOSEDesignDesktopGuidelinesHost* AHost)
    : FImpl(std::make_unique<TImpl>(AHost))
{
}

// Defaulted here rather than in the header because unique_ptr needs the complete TImpl to delete
// it.
TORVOSEDesignDesktopGuidelines::~TORVOSEDesignDesktopGuidelines() = default;

void TORVOSEDesignDesktopGuidelines::Add(const UnicodeString& AFormName, const TORVOSEGuideline& AGuideline)
{
    // The set is looked up by name and used without a nil check, unlike the current form's set, so
    // the form need not be the one on show.
    FImpl->Guidelines.FormGuidelines(AFormName)->Add(AGuideline.Offset, KindOf(AGuideline.Horizontal));
}

void TORVOSEDesignDesktopGuidelines::AddAndDrag(const TORVOSEGuideline& AGuideline, const TPoint& AScreenPoint)
{
    // Add returns the new guideline, and the drag starts on that object at once. Without a current
    // form nothing is added.
    if (::TORVOSEDesignDesktopFormGuidelines* set = FImpl->Guidelines.CurrentFormGuidelines())
        set->Add(AGuideline.Offset, KindOf(AGuideline.Horizontal))->StartDrag(AScreenPoint);
}

void TORVOSEDesignDesktopGuidelines::Clear()
{
    FImpl->Guidelines.Clear();
}

std::vector<TORVOSEGuideline> TORVOSEDesignDesktopGuidelines::FormGuidelines(const UnicodeString& AFormName) const
{
    std::vector<TORVOSEGuideline> result;
    ::TORVOSEDesignDesktopFormGuidelines* set = FImpl->Guidelines.FormGuidelines(AFormName);
    // Reports Position, the same measure Add takes, so the values can be fed back to Add.
    // CurrentFormGuideline reports PositionRelative instead, and the two must not be mixed.
    for (Integer i = 0; i < set->Count(); ++i)
        result.push_back({set->Items(i)->Kind() == sbHorizontal, set->Items(i)->Position()});
    return result;
}

void TORVOSEDesignDesktopGuidelines::UpdateCurrentForm() { FImpl->Guidelines.UpdateCurrentFormGuidelines(); }

void TORVOSEDesignDesktopGuidelines::AdjustSize()
{
    if (::TORVOSEDesignDesktopFormGuidelines* set = FImpl->Guidelines.CurrentFormGuidelines())
        set->AdjustSize();
}

bool TORVOSEDesignDesktopGuidelines::HitTest(const TPoint& P, bool AHorizontal, Integer& AWidth) const
{
    ::TORVOSEDesignDesktopFormGuidelines* set = FImpl->Guidelines.CurrentFormGuidelines();
    ::TORVOSEDesignDesktopFormGuideline* guideline = nullptr;
    // Hidden guidelines cannot be hit, whether the form's set or the guidelines as a whole are
    // switched off. On false AWidth keeps the caller's value.
    if (!set || !set->Visible() || !FImpl->Guidelines.Visible() || !set->HitTest(P, KindOf(AHorizontal), guideline))
        return false;
    // The thickness lies across the line: a horizontal guideline 800 wide and 5 high gives 5, a
    // vertical one 5 wide and 800 high gives 5 as well.
    AWidth = AHorizontal ? guideline->Height() : guideline->Width();
    return true;
}

bool TORVOSEDesignDesktopGuidelines::HitTestAny(const TPoint& P) const
{
    Integer width = 0;
    return HitTest(P, true, width) || HitTest(P, false, width);
}

bool TORVOSEDesignDesktopGuidelines::HandleMessage(TMessage& AMessage)
{
    // Any other message is left to the desktop's own handling.
    if (AMessage.Msg != ORVOSE_WM_DELETEGUIDELINE)
        return false;
    // WParam carries the guideline's pointer itself, so the guideline must still exist when the
    // message arrives.
    FImpl->Guidelines.Delete(reinterpret_cast<::TORVOSEDesignDesktopFormGuideline*>(AMessage.WParam));
    return true;
}

void TORVOSEDesignDesktopGuidelines::Load(const std::string& AXml)
{
    ::TNUXXMLDocument doc;
    LoadDocument(doc, AXml);
    // Runs for empty text too: the blank document is what empties the sets then.
    FImpl->Guidelines.Load(&doc);
}

std::string TORVOSEDesignDesktopGuidelines::Save(const std::string& AXml) const
{
    ::TNUXXMLDocument doc;
    // Starts from the caller's document, so that its content outside the guidelines node is
    // carried into the result.
    LoadDocument(doc, AXml);
    // The document's old guidelines give way to those of now.
    ::TNUXXMLNode* old = nullptr;
    // A document without the node is left as it is. The removal must come before Save writes the
    // present guidelines, or the old node would still be there.
    if (doc.FindNode(::TNUXXMLNodePath{"SkinEditor", "View", "Guidelines"}, old, false))
        Free(old);
    FImpl->Guidelines.Save(&doc);
    return DocumentText(doc);
}

namespace {

// A guideline set at a negative place is queued for deletion.
void PlaceRelative(::TORVOSEDesignDesktopFormGuideline* AGuideline, Integer AOffset)
{
    // The offset is relative but the test below is on the resulting Position. A negative AOffset
    // therefore does not by itself remove the guideline; only a position below zero does.
    AGuideline->SetPositionRelative(AOffset);
    if (AGuideline->Position() < 0)
        AGuideline->Owner()->Owner()->QueueDelete(AGuideline);
}

::TORVOSEDesignDesktopFormGuideline* GuidelineAt(::TORVOSEDesignDesktopFormGuidelines* ASet, Integer AIndex)
{
    // Takes any index, also the -1 that PopupGuideline answers when it finds nothing, and a nil
    // set. Callers need only test the result for nil.
    return ASet && AIndex >= 0 && AIndex < ASet->Count() ? ASet->Items(AIndex) : nullptr;
}

} // namespace

bool TORVOSEDesignDesktopGuidelines::CurrentFormVisible() const
{
    ::TORVOSEDesignDesktopFormGuidelines* set = FImpl->Guidelines.CurrentFormGuidelines();
    return set && set->Visible();
}

void TORVOSEDesignDesktopGuidelines::SetCurrentFormVisible(bool AValue)
{
    if (::TORVOSEDesignDesktopFormGuidelines* set = FImpl->Guidelines.CurrentFormGuidelines())
        set->SetVisible(AValue);
}

Integer TORVOSEDesignDesktopGuidelines::CurrentFormCount() const
{
    ::TORVOSEDesignDesktopFormGuidelines* set = FImpl->Guidelines.CurrentFormGuidelines();
    return set ? set->Count() : 0;
}

void TORVOSEDesignDesktopGuidelines::ClearCurrentForm()
{
    ::TORVOSEDesignDesktopFormGuidelines* set = FImpl->Guidelines.CurrentFormGuidelines();
    // Count is read anew on each round and the last guideline goes first, so no index is used
    // after the list has shrunk. The loop relies on Delete taking the guideline out of the set at
    // once; a queued deletion would not end it.
    while (set && set->Count() > 0)
        set->Delete(set->Items(set->Count() - 1));
}

void TORVOSEDesignDesktopGuidelines::AddToCurrentForm(bool AHorizontal, Integer AOffset)
{
    // The guideline is created at 0 and then moved, because Add takes an absolute position and
    // AOffset is relative. It may be queued for deletion straight away if it lands below zero.
    if (::TORVOSEDesignDesktopFormGuidelines* set = FImpl->Guidelines.CurrentFormGuidelines())
        PlaceRelative(set->Add(0, KindOf(AHorizontal)), AOffset);
}

Integer TORVOSEDesignDesktopGuidelines::PopupGuideline(TPopupMenu* AMenu) const
{
    ::TORVOSEDesignDesktopFormGuidelines* set = FImpl->Guidelines.CurrentFormGuidelines();
    // Compares object identity with the component the menu was opened on. A nil menu or a missing
    // set ends the loop before its first round, which gives -1.
    for (Integer i = 0; AMenu && set && i < set->Count(); ++i)
        if (set->Items(i) == AMenu->PopupComponent())
            return i;
    return -1;
}

TORVOSEGuideline TORVOSEDesignDesktopGuidelines::CurrentFormGuideline(Integer AIndex) const
{
    ::TORVOSEDesignDesktopFormGuideline* guideline = GuidelineAt(FImpl->Guidelines.CurrentFormGuidelines(), AIndex);
    // An index out of range gives the default value, vertical at 0, which a real guideline may
    // also have. Check the index against CurrentFormCount where the difference matters.
    return guideline ? TORVOSEGuideline{guideline->Kind() == sbHorizontal, guideline->PositionRelative()}
                     : TORVOSEGuideline{};
}

void TORVOSEDesignDesktopGuidelines::MoveCurrentFormGuideline(Integer AIndex, Integer AOffset)
{
    if (::TORVOSEDesignDesktopFormGuideline* guideline =
            GuidelineAt(FImpl->Guidelines.CurrentFormGuidelines(), AIndex))
        PlaceRelative(guideline, AOffset);
}

void TORVOSEDesignDesktopGuidelines::DeleteCurrentFormGuideline(Integer AIndex)
{
    // Queued rather than freed here, since the call may come from the popup menu of the very
    // guideline that is to go.
    if (::TORVOSEDesignDesktopFormGuideline* guideline =
            GuidelineAt(FImpl->Guidelines.CurrentFormGuidelines(), AIndex))
        FImpl->Guidelines.QueueDelete(guideline);
}

bool TORVOSEDesignDesktopGuidelines::Visible() const { return FImpl->Guidelines.Visible(); }

void TORVOSEDesignDesktopGuidelines::SetVisible(bool AValue) { FImpl->Guidelines.SetVisible(AValue); }

TColor TORVOSEDesignDesktopGuidelines::Color() const { return FImpl->Guidelines.Color(); }

void TORVOSEDesignDesktopGuidelines::SetColor(TColor AValue) { FImpl->Guidelines.SetColor(AValue); }

TColor TORVOSEDesignDesktopGuidelines::DefaultColor() { return ORVOSEDefaultGuidelinesColor; }

// --- quick-access toolbar ------------------------------------------------------------

struct TORVOSEDesignDesktopQuickAccessToolbar::TImpl {
    ::TORVOSEDesignDesktopQuickAccessToolbar* Toolbar = nullptr;
};

TORVOSEDesignDesktopQuickAccessToolbar::TORVOSEDesignDesktopQuickAccessToolbar(TWinControl* ADesktop)
    : FImpl(std::make_unique<TImpl>())
{
    // Owned by the desktop, so that it goes with the desktop's windows.
    FImpl->Toolbar = New<::TORVOSEDesignDesktopQuickAccessToolbar>(ADesktop);
    // Hidden before it gets its parent, so that it does not appear on the desktop until PlaceFor
    // is called.
    FImpl->Toolbar->SetVisible(false);
    FImpl->Toolbar->SetParent(ADesktop);
}

// Frees only TImpl. The control stays with the desktop, its owner, so this wrapper must not be
// used once the desktop has gone.
TORVOSEDesignDesktopQuickAccessToolbar::~TORVOSEDesignDesktopQuickAccessToolbar() = default;

void TORVOSEDesignDesktopQuickAccessToolbar::AddItem(TBasicAction* AAction, Integer AImageIndex)
{
    ::TORVOSEDesignDesktopQuickAccessToolbarItem* item = FImpl->Toolbar->Items()->Add();
    item->SetAction(AAction);
    item->SetImageIndex(AImageIndex);
}

void TORVOSEDesignDesktopQuickAccessToolbar::ClearItems() { FImpl->Toolbar->Items()->Clear(); }

Integer TORVOSEDesignDesktopQuickAccessToolbar::ItemCount() const { return FImpl->Toolbar->Items()->Count(); }

TCustomImageList* TORVOSEDesignDesktopQuickAccessToolbar::Images() const { return FImpl->Toolbar->Images(); }

void TORVOSEDesignDesktopQuickAccessToolbar::SetImages(TCustomImageList* AValue)
{
    FImpl->Toolbar->SetImages(AValue);
}

void TORVOSEDesignDesktopQuickAccessToolbar::PlaceFor(const TRect& AFrameBounds)
{
    FImpl->Toolbar->PlaceFor(AFrameBounds);
}

void TORVOSEDesignDesktopQuickAccessToolbar::Hide() { FImpl->Toolbar->SetVisible(false); }

void TORVOSEDesignDesktopQuickAccessToolbar::UpdateItems()
{
    ::TORVOSEDesignDesktopQuickAccessToolbarItems* items = FImpl->Toolbar->Items();
    // Items without an action are skipped. Update lets each action refresh its own state, and the
    // buttons follow from that.
    for (Integer i = 0; i < items->Count(); ++i)
        if (TBasicAction* action = items->Items(i)->Action())
            action->Update();
}

bool TORVOSEDesignDesktopQuickAccessToolbar::Visible() const { return FImpl->Toolbar->Visible(); }

TWinControl* TORVOSEDesignDesktopQuickAccessToolbar::Control() const { return FImpl->Toolbar; }

std::vector<TRect> TORVOSEDesignDesktopQuickAccessToolbar::VisibleButtonBounds() const
{
    std::vector<TRect> result;
    // Goes through the buttons, not the items, and leaves out hidden ones, so an index in the
    // result need not match an item's index: with the second of three buttons hidden, entry 1 is
    // the third button.
    for (Integer i = 0; i < FImpl->Toolbar->ButtonCount(); ++i)
        if (FImpl->Toolbar->Buttons(i)->Visible())
            result.push_back(FImpl->Toolbar->Buttons(i)->BoundsRect());
    return result;
}

} // namespace v3
