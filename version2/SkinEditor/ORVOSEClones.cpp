/*
 * Makes the elements a user adds in the designer and carries one element's parameters over to
 * another. A menu click finds a free name and a destination container, a Create…Element function
 * has the class table build the object and fills it with default pictures and demo status, and the
 * result then becomes the designer's selection. StartElements has to run before elements are made,
 * since it puts the designable classes into that table; StopElements puts the runtime classes
 * back. The only state kept here is the remembered parameter source, a plain pointer that is
 * checked against the open forms before a paste reads it.
 */
#include "version2/SkinEditor/ORVOSEClones.h"

#include <array>

#include "platform/classes/Resources.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSEElementsDisplays.h"
#include "version2/SkinEditor/ORVOSEElementsText.h"
#include "version2/SkinEditor/ORVOSEFrames.h"
#include "version2/SkinEditor/ORVOSkinRuntime.h"
#include "version2/Toolkit/ORVOLangFile.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSEComponentCoverArt)
IMPLEMENT_CLASS(TORVOSEComponentRating)
IMPLEMENT_CLASS(TORVOSEComponentTextLabel)
IMPLEMENT_CLASS(TORVOSEComponentNumLabel)

namespace {

// Indexed by the numeric value of the source, so the order has to follow the enumeration. The
// texts go only into the hint: source 4 gives "Clone: Year Label".
constexpr std::array<std::u16string_view, 6> TextLabelSourceNames = {u"None",  u"Artist", u"Album",
                                                                     u"Genre", u"Year",   u"Title"};
// Also indexed by the source value: source 5 gives the hint "Clone: Bitrate". Entry 0 is empty and
// only keeps the other positions right.
constexpr std::array<std::u16string_view, 7> NumLabelSourceNames = {
    u"", u"SleepTimer", u"Status", u"Player Mode", u"TrackTimer", u"Bitrate", u"SampleRate"};

// One submenu row: the caption and the source it creates. The source is a plain Integer so that
// text and numeric labels can share the type; the click handlers cast it back.
struct TChoice {
    std::u16string_view Text;
    Integer Source;
};
constexpr std::array<TChoice, 5> TextLabelChoices = {{
    {u"Artist Label", tlsArtist},
    {u"Album Label", tlsAlbum},
    {u"Genre Label", tlsGenre},
    {u"Year Label", tlsYear},
    {u"Title Label", tlsTitle},
}};
// The row order is the menu order and differs from the source numbering, so a row's index must
// never be used as a source. Both the captions and the handler read this table, which keeps them
// in step when a row is added or moved.
constexpr std::array<TChoice, 6> NumLabelChoices = {{
    {u"Bitrate", nlsBitrate},
    {u"Player State", nlsStatus},
    {u"Sample Rate", nlsSampleRate},
    {u"Sleep Timer", nlsSleepTimer},
    {u"Player Mode", nlsFormat},
    {u"Track Short Position [-mm:ss]", nlsTimer},
}};

// The English text of message 6, for a program without a language.
constexpr std::u16string_view NoContainerText = u"Can't find destination container";

// Not owned, and not told when the element is freed, so it may point to a destroyed control. Call
// IsParameterSourceAlive before dereferencing it.
TControl* RememberedSource = nullptr;

// Status and player mode have pictures of their own; the remaining sources share the time digits.
// These are the same two sources that CreateCustomObject sends to the status label entry.
std::u16string_view DigitPictureOf(TORVO2NumLabelSource ASource)
{
    switch (ASource) {
    case nlsStatus:
        return u"DEFAULT_STATUS_DISPLAY";
    case nlsFormat:
        return u"DEFAULT_FORMAT_DISPLAY";
    default:
        return u"DEFAULT_TIME_DISPLAY";
    }
}

// The resource is read into a temporary bitmap and converted from there. The element owning the
// picture is not told, so callers follow up with ImageChanged.
void LoadBitmapResource(TDrelvoBitmap32* APicture, std::u16string_view AName)
{
    TBitmap bitmap;
    bitmap.LoadFromResourceName(HInstance, UnicodeString(AName));
    APicture->AssignFromBitmap(&bitmap);
}

// A custom object of the class table, in the container and the list.
template <class TElement>
TElement* CreateElement(const UnicodeString& AName, const UnicodeString& AKind, TWinControl* AContainer)
{
    // The cast is unchecked: TElement must be a base of whatever class the table holds for AKind.
    // CreateCustomObject returns null for an unknown kind or a missing parameter, so the kind
    // texts passed here have to be complete.
    return static_cast<TElement*>(CreateCustomObject(AName, AKind, AContainer));
}

// Null when the control does not implement the interface.
IORVOSESkinObject* AsSkinObject(TControl* AControl)
{
    TComPtr<IORVOSESkinObject> object;
    return Supports(AControl, object) ? object.Get() : nullptr;
}

// The new element becomes the tree's and the selection's.
void Created(IORVOSESkinObject* AObject)
{
    // Without a designer the element still exists and is listed; only the tree and the selection
    // are left alone. The tree is refreshed first, so it is up to date when the selection changes.
    if (IORVOSEDesigner* designer = ORVOSEDesigner()) {
        designer->RefreshTree();
        designer->SetSelected(AObject);
    }
}

// The index of the chosen row, taken from the tag that AddComponentInfoItems gave the submenu
// item. A sender that is no component, or a tag outside the table, gives -1: with six rows, tag 5
// is accepted and tag 6 is not.
Integer ChoiceIndex(TObject* ASender, size_t ACount)
{
    auto* item = dynamic_cast<TComponent*>(ASender);
    const Integer index = item ? Integer(item->Tag()) : -1;
    return index >= 0 && size_t(index) < ACount ? index : -1;
}

// Searches all levels below AControl, but does not compare AControl itself. ATarget is only
// compared by address and never read, because it may already have been freed.
bool Holds(TWinControl* AControl, TControl* ATarget)
{
    for (Integer i = 0; i < AControl->ControlCount(); ++i) {
        TControl* child = AControl->Controls(i);
        if (child == ATarget)
            return true;
        if (auto* windowed = dynamic_cast<TWinControl*>(child); windowed && Holds(windowed, ATarget))
            return true;
    }
    return false;
}

void CreateCoverArtFromMenu(TObject*)
{
    // The container is looked up before the element is made, so when GetDestinationContainer
    // raises, nothing has been created or listed.
    const UnicodeString name = MakeUniqueCloneName(u"CoverArt");
    Created(CreateCoverArtElement(name, GetDestinationContainer()));
}

void CreateRatingFromMenu(TObject*)
{
    const UnicodeString name = MakeUniqueCloneName(u"Rating");
    Created(CreateRatingElement(name, GetDestinationContainer()));
}

void CreateTextLabelFromMenu(TObject* ASender)
{
    // An invalid choice ends the click before a name is sought or a container is required.
    const Integer choice = ChoiceIndex(ASender, TextLabelChoices.size());
    if (choice < 0)
        return;
    const UnicodeString name = MakeUniqueCloneName(u"TextLabel");
    Created(CreateTextLabelElement(name, GetDestinationContainer(),
                                   TORVO2TextLabelSource(TextLabelChoices[size_t(choice)].Source)));
}

void CreateNumLabelFromMenu(TObject* ASender)
{
    const Integer choice = ChoiceIndex(ASender, NumLabelChoices.size());
    if (choice < 0)
        return;
    const UnicodeString name = MakeUniqueCloneName(u"NumLabel");
    Created(CreateNumLabelElement(name, GetDestinationContainer(),
                                  TORVO2NumLabelSource(NumLabelChoices[size_t(choice)].Source)));
}

// Adds the captions in table order, so a caption's position in the list equals its row index,
// which later becomes the menu item's tag.
template <size_t N>
void AddChoices(TORVOStringListW* AList, const std::array<TChoice, N>& AChoices)
{
    for (const TChoice& choice : AChoices)
        AList->Add(UnicodeString(choice.Text));
}

// CreateCustomObject reads the table at each call, so the change affects elements made from now on
// and leaves existing ones as they are. The numeric and status entries both get TORVOSENumLabel.
void StartElements()
{
    SetCustomObjectClass(coCoverArt, TORVOSECoverArtDisplay::StaticClass());
    SetCustomObjectClass(coNumLabel, TORVOSENumLabel::StaticClass());
    SetCustomObjectClass(coStatusLabel, TORVOSENumLabel::StaticClass());
    SetCustomObjectClass(coTextLabel, TORVOSETextLabel::StaticClass());
    SetCustomObjectClass(coRating, TORVOSERatingElement::StaticClass());
    SetCustomObjectClass(coSeekBar, TORVOSESlider::StaticClass());
    SetCustomObjectClass(coContainer, TORVOSEPanel::StaticClass());
    SharedOptions()->FadeTextEdges = true;
    TextTimer()->SetInterval(25);
}

// Puts back the same classes the table starts with, so that later objects are runtime elements
// again.
void StopElements()
{
    RememberedSource = nullptr;
    SetCustomObjectClass(coCoverArt, TORVO2SkinCoverArtDisplay::StaticClass());
    SetCustomObjectClass(coNumLabel, TORVONumLabel::StaticClass());
    SetCustomObjectClass(coStatusLabel, TORVOStatus::StaticClass());
    SetCustomObjectClass(coTextLabel, TORVOTextLabel::StaticClass());
    SetCustomObjectClass(coRating, TORVO2SkinRatingElement::StaticClass());
    SetCustomObjectClass(coSeekBar, TORVOSeekBar::StaticClass());
    SetCustomObjectClass(coContainer, TORVOPanel::StaticClass());
}

} // namespace

const TUnit ORVOSEElementsUnit = {"ORVOSEElements", StartElements, StopElements};

// Gaps are filled: with TextLabelClone1 and TextLabelClone3 listed, the result is TextLabelClone2.
// The name is not reserved, so a second call before the element is listed returns the same one.
UnicodeString MakeUniqueCloneName(const UnicodeString& ABase)
{
    for (Integer n = 1;; ++n) {
        const UnicodeString name = ABase + u"Clone" + IntToStr(n);
        if (!VirtualObjects()->FindByName(name))
            return name;
    }
}

// The search starts at the selected control itself: a selected panel that accepts controls
// receives the new element, while for a selected label it goes to the nearest accepting ancestor.
TWinControl* GetDestinationContainer()
{
    IORVOSEDesigner* designer = ORVOSEDesigner();
    IORVOSESkinObject* selected = designer ? designer->GetSelected() : nullptr;
    TControl* control = selected ? selected->GetControl() : nullptr;
    // Being windowed is not enough; a control without csAcceptsControls is passed over and the
    // search goes on with its parent. With no designer or no selection the loop does not run at
    // all.
    for (; control; control = control->Parent())
        if (auto* windowed = dynamic_cast<TWinControl*>(control);
            windowed && windowed->ControlStyle().Contains(csAcceptsControls))
            return windowed;
    // An empty language message falls back to the built-in English text, so the exception always
    // has something to show.
    UnicodeString text = GetLangMessage(6);
    throw Exception(text.empty() ? UnicodeString(NoContainerText) : text);
}

IORVOSESkinObject* CreateCoverArtElement(const UnicodeString& AName, TWinControl* AContainer)
{
    auto* cover = CreateElement<TORVO2SkinCoverArtDisplay>(AName, u"ClassCoverArt", AContainer);
    cover->SetHint(u"Clone: CoverArt Display");
    // The picture is changed behind the element's back, so ImageChanged has to come after the
    // load.
    LoadBitmapResource(cover->Image(), u"DEFAULT_COVERART_ELEMENT");
    cover->ImageChanged();
    return AsSkinObject(cover);
}

IORVOSESkinObject* CreateRatingElement(const UnicodeString& AName, TWinControl* AContainer)
{
    auto* rating = CreateElement<TORVO2SkinRatingElement>(AName, u"ClassRating", AContainer);
    rating->SetHint(u"Clone: Rating");
    // No picture is loaded here: the size is that of the picture the stars already have, and the
    // position stays. With empty bounds the element would count as hidden and be removed by
    // RemoveEmptyVirtualObjects.
    rating->SetBounds(rating->Left(), rating->Top(), rating->Stars()->Picture()->Width(),
                      rating->Stars()->Picture()->Height());
    return AsSkinObject(rating);
}

IORVOSESkinObject* CreateTextLabelElement(const UnicodeString& AName, TWinControl* AContainer,
                                          TORVO2TextLabelSource ASource)
{
    // The source travels as the second field of the kind text, "ClassTextLabel;4" for source 4,
    // the same form a saved skin uses.
    auto* label =
        CreateElement<TORVOTextLabel>(AName, u"ClassTextLabel;" + IntToStr(Integer(ASource)), AContainer);
    label->SetHint(u"Clone: " + UnicodeString(TextLabelSourceNames[size_t(ASource)]) + u" Label");
    label->SetBounds(0, 0, 100, 15);
    label->Font()->SetColor(TemplateTextColor);
    label->SetController(DemoStatusController());
    // Asks for a full update once the controller is set, so the label shows demo text at once
    // instead of waiting for the next status change.
    label->StatusChanged(scAll);
    return AsSkinObject(label);
}

IORVOSESkinObject* CreateNumLabelElement(const UnicodeString& AName, TWinControl* AContainer,
                                         TORVO2NumLabelSource ASource)
{
    auto* label = CreateElement<TORVONumLabel>(AName, u"ClassNumLabel;" + IntToStr(Integer(ASource)), AContainer);
    label->SetHint(u"Clone: " + UnicodeString(NumLabelSourceNames[size_t(ASource)]));
    label->SetController(DemoStatusController());
    LoadBitmapResource(label->Image(), DigitPictureOf(ASource));
    // The frame count depends on the source, so it is taken from the label: CreateCustomObject has
    // set 3 frames for status and player mode. The picture must be loaded and divided before
    // ImageChanged and StatusChanged make the label use it.
    label->Image()->SetFrameCount(label->FramesCount());
    label->SetFramesVisible(DefaultDigits(ASource));
    label->ImageChanged();
    label->StatusChanged(scAll);
    return AsSkinObject(label);
}

// Only the pointer is stored; the parameters are read at the moment of pasting, so later edits of
// the source are pasted too.
void SetParameterSource(TControl* AElement) { RememberedSource = AElement; }
TControl* ParameterSource() { return RememberedSource; }

bool IsParameterSourceAlive()
{
    if (!RememberedSource)
        return false;
    // Looks for the pointer among the live forms and their controls rather than asking the
    // element, which may be gone. The form itself is compared separately because Holds looks only
    // below it.
    for (Integer i = 0; i < Screen->CustomFormCount(); ++i) {
        TCustomForm* form = Screen->CustomForms(i);
        if (form == RememberedSource || Holds(form, RememberedSource))
            return true;
    }
    // Forgotten at once, so later calls return early without searching the forms.
    RememberedSource = nullptr;
    return false;
}

void PasteParameters(TControl* ATarget)
{
    TComPtr<IORVOSESkinObject> target;
    // The order matters: the source is checked for life before AssignParameters gets it. A null
    // target, a lost source or a target that is no skin object makes the paste do nothing.
    if (ATarget && IsParameterSourceAlive() && Supports(ATarget, target))
        target->AssignParameters(RememberedSource);
}

// A container's bounds are its layout item's: one left empty is laid out to
// nothing but is no hidden element, and the saved layout still names it.
void RemoveEmptyVirtualObjects()
{
    TORVOSkinVirtualObjectsList* list = VirtualObjects();
    // Runs backwards because Remove shortens the list; going forwards would skip the entry after
    // each removed one.
    for (Integer i = list->Count() - 1; i >= 0; --i)
        if (auto* control = dynamic_cast<TControl*>(list->Items(i));
            control && IsEmptyRect(control->BoundsRect()) && GetVirtualKind(control) != vkVirtualContainer)
            list->Remove(control);
}

// This info adds no choices, so its menu item raises the click directly and the sender's tag is
// not looked at.
void TORVOSEComponentCoverArt::Click(TObject* ASender) { CreateCoverArtFromMenu(ASender); }

TORVOSEComponentCoverArt::TORVOSEComponentCoverArt()
    : TORVOSEComponentInfo(u"Create CoverArt Display", 3, TNotifyEvent(this, &TORVOSEComponentCoverArt::Click))
{
}

void TORVOSEComponentRating::Click(TObject* ASender) { CreateRatingFromMenu(ASender); }

TORVOSEComponentRating::TORVOSEComponentRating()
    : TORVOSEComponentInfo(u"Create Rating Element", 4, TNotifyEvent(this, &TORVOSEComponentRating::Click))
{
}

void TORVOSEComponentTextLabel::Click(TObject* ASender) { CreateTextLabelFromMenu(ASender); }

TORVOSEComponentTextLabel::TORVOSEComponentTextLabel()
    : TORVOSEComponentInfo(u"Create TextLabel Element", 5, TNotifyEvent(this, &TORVOSEComponentTextLabel::Click))
{
}

void TORVOSEComponentTextLabel::AfterConstruction()
{
    // The inherited call creates the list behind Choices(), so it has to come before the captions
    // are added.
    TORVOSEComponentInfo::AfterConstruction();
    AddChoices(Choices(), TextLabelChoices);
}

void TORVOSEComponentNumLabel::Click(TObject* ASender) { CreateNumLabelFromMenu(ASender); }

TORVOSEComponentNumLabel::TORVOSEComponentNumLabel()
    : TORVOSEComponentInfo(u"Create Numeric Label Element", 2, TNotifyEvent(this, &TORVOSEComponentNumLabel::Click))
{
}

void TORVOSEComponentNumLabel::AfterConstruction()
{
    // Must run first here too, as Choices() has no list until it returns. A filled list makes
    // AddComponentInfoItems build a submenu instead of a directly clickable item.
    TORVOSEComponentInfo::AfterConstruction();
    AddChoices(Choices(), NumLabelChoices);
}

// The order of the calls is the order of the menu items. Each call appends again, so a second one
// would double the entries.
void RegisterComponentInfos()
{
    TORVOObjectList* infos = ComponentInfos();
    infos->Add(New<TORVOSEComponentCoverArt>());
    infos->Add(New<TORVOSEComponentRating>());
    infos->Add(New<TORVOSEComponentTextLabel>());
    infos->Add(New<TORVOSEComponentNumLabel>());
}

} // namespace v2
