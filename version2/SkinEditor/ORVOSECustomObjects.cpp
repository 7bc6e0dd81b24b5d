/*
 * Turns the text form of designer-made elements into live controls and back, and builds the menu
 * that offers new ones. CreateCustomObject splits a value such as "ClassNumLabel;5", picks a class
 * from a replaceable table, and sets up and lists the object; DescribeCustomObject produces the
 * same text again for saving. The list returned by VirtualObjects() ties the steps together:
 * loading fills it, name searches and saving read it, and ClearDesign empties it. The loaders
 * delete each line they could use, which leaves the unused ones with the caller.
 */
#include "version2/SkinEditor/ORVOSECustomObjects.h"

#include <algorithm>
#include <array>

#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Menus.h"
#include "version2/SkinEditor/ORVO2SkinDisplays.h"
#include "version2/SkinEditor/ORVO2SkinSliders.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSELayoutBox.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSEComponentInfo)

namespace {

// "ClassStatusLabel" is read, never written: it makes what "ClassNumLabel" makes.
constexpr std::array<std::u16string_view, 7> KindNames = {
    u"ClassCoverArt", u"ClassNumLabel", u"ClassStatusLabel", u"ClassTextLabel",
    u"ClassSeekBar",  u"ClassRating",   u"ClassContainer",
};
// Positions in KindNames; KindOf returns such a position, so both must keep the same order.
enum : Integer { okCoverArt, okNumLabel, okStatusLabel, okTextLabel, okSeekBar, okRating, okContainer };

// Indexed by the co constants, not by the ok ones above. It starts with the runtime classes, and a
// replaced entry counts only for objects made afterwards.
std::array<TClass, CustomObjectClassCount> ClassTable = {
    TORVO2SkinCoverArtDisplay::StaticClass(), TORVONumLabel::StaticClass(), TORVOStatus::StaticClass(),
    TORVOTextLabel::StaticClass(),            TORVOSeekBar::StaticClass(),  TORVO2SkinRatingElement::StaticClass(),
    TORVOPanel::StaticClass(),
};

// Ignores case; -1 for an unknown name.
Integer KindOf(std::u16string_view AName)
{
    for (size_t i = 0; i < KindNames.size(); ++i)
        if (SameText(AName, KindNames[i]))
            return Integer(i);
    return -1;
}

// Out of range gives 0.
Integer ParameterOf(const UnicodeString& AText, Integer AMax)
{
    // Text that is no number also gives 0. With AMax 6, "5" stays 5, while "7", "-1" and "x"
    // become 0.
    const Integer value = StrToIntDef(AText, 0);
    return value >= 0 && value <= AMax ? value : 0;
}

// There is always at least one field, so callers may read fields[0] even for an empty value.
// "ClassNumLabel;5" gives two fields, and a trailing semicolon gives an empty last one.
std::vector<UnicodeString> SplitFields(const UnicodeString& AValue)
{
    std::vector<UnicodeString> fields;
    size_t start = 0;
    for (size_t at; (at = AValue.find(u';', start)) != UnicodeString::npos; start = at + 1)
        fields.push_back(AValue.substr(start, at - start));
    fields.push_back(AValue.substr(start));
    return fields;
}

bool IsOf(TObject* AObject, TClass AClass) { return AObject->InheritsFrom(AClass); }

} // namespace

TClass CustomObjectClass(Integer AEntry) { return ClassTable[size_t(AEntry)]; }
// The index is not checked; AEntry has to be below CustomObjectClassCount.
void SetCustomObjectClass(Integer AEntry, TClass AClass) { ClassTable[size_t(AEntry)] = AClass; }

// Returns null, with nothing created, for an unknown kind or a missing parameter. AFrame becomes
// the parent of all kinds but containers.
TControl* CreateCustomObject(const UnicodeString& AName, const UnicodeString& AValue, TWinControl* AFrame)
{
    const std::vector<UnicodeString> fields = SplitFields(AValue);
    const Integer kind = KindOf(fields[0]);
    if (kind < 0)
        return nullptr;
    // These kinds cannot be built without a second field. Fields beyond the second are ignored.
    const bool needsParameter = kind == okNumLabel || kind == okStatusLabel || kind == okTextLabel || kind == okContainer;
    if (needsParameter && fields.size() < 2)
        return nullptr;

    Integer entry = coCoverArt;
    Integer parameter = 0;
    TWinControl* parent = AFrame;
    switch (kind) {
    case okNumLabel:
    case okStatusLabel:
        parameter = ParameterOf(fields[1], 6);
        // The source decides the class, not the kind name: status and player mode use the status
        // label entry even when the text says "ClassNumLabel".
        entry = parameter == nlsStatus || parameter == nlsFormat ? coStatusLabel : coNumLabel;
        break;
    case okTextLabel:
        parameter = ParameterOf(fields[1], 5);
        entry = coTextLabel;
        break;
    case okSeekBar:
        entry = coSeekBar;
        break;
    case okRating:
        entry = coRating;
        break;
    case okContainer:
        entry = coContainer;
        // A container's parameter is the name of the layout box that holds it, so AFrame is not
        // used. If no box has that name, the parent is null.
        parent = dynamic_cast<TWinControl*>(LayoutBoxes()->FindByName(fields[1]));
        break;
    default:
        break;
    }

    auto* object = static_cast<TControl*>(CustomObjectClass(entry)->Construct(parent));
    NameOrFree(object, AName);
    object->SetParent(parent);
    // The checks go by the object's real class, not its kind, because the table may hold a
    // different class in the editor.
    if (auto* status = dynamic_cast<TORVO2SkinCustomStatusElement*>(object))
        status->SetController(DemoStatusController());
    if (auto* seekBar = dynamic_cast<TORVO2SkinCustomStatusSlider*>(object))
        seekBar->SetController(DemoStatusController());
    if (auto* numLabel = dynamic_cast<TORVONumLabel*>(object)) {
        numLabel->SetSourceFormat(TORVO2NumLabelSource(parameter));
        // The status label entry works with three frames.
        if (entry == coStatusLabel)
            numLabel->SetFramesCount(3);
    }
    if (auto* textLabel = dynamic_cast<TORVOTextLabel*>(object))
        textLabel->SetSource(TORVO2TextLabelSource(parameter));
    // From here on the name counts as taken and the object is included in saving.
    VirtualObjects()->Add(object);
    return object;
}

// The counterpart of CreateCustomObject. A container is written with its parent's name, or with an
// empty one if it has no parent. AValue is not touched when the result is false.
bool DescribeCustomObject(TObject* AObject, UnicodeString& AValue)
{
    // The class table's seek-bar entry makes something other than the
    // runtime's seek bar in the editor; both are written back.
    if (IsOf(AObject, TORVOSeekBar::StaticClass()) || IsOf(AObject, CustomObjectClass(coSeekBar)))
        AValue = u"ClassSeekBar";
    else if (IsOf(AObject, TORVO2SkinCoverArtDisplay::StaticClass()))
        AValue = u"ClassCoverArt";
    else if (auto* numLabel = dynamic_cast<TORVONumLabel*>(AObject))
        AValue = u"ClassNumLabel;" + IntToStr(Integer(numLabel->SourceFormat()));
    else if (auto* textLabel = dynamic_cast<TORVOTextLabel*>(AObject))
        AValue = u"ClassTextLabel;" + IntToStr(Integer(textLabel->Source()));
    else if (IsOf(AObject, TORVO2SkinRatingElement::StaticClass()))
        AValue = u"ClassRating";
    else if (auto* panel = dynamic_cast<TORVOPanel*>(AObject))
        AValue = u"ClassContainer;" + (panel->Parent() ? panel->Parent()->Name() : UnicodeString());
    else
        return false;
    return true;
}

void LoadCustomObjects(TORVOStringListW* AList, TWinControl* AFrame)
{
    // Backwards, so that deleting a line does not shift those still to be read. The last line is
    // therefore created first.
    for (Integer i = AList->Count() - 1; i >= 0; --i) {
        const UnicodeString name = AList->GetName(i);
        TControl* object = CreateCustomObject(name, AList->GetValue(i), AFrame);
        if (!object)
            continue;
        AList->Delete(i);
        // Containers are also registered by name in SkinContainers; other elements are only in the
        // virtual object list.
        if (auto* container = dynamic_cast<TORVOPanel*>(object))
            SkinContainers()->Add(name, container);
    }
}

void LoadClones(TORVOStringListW* AList, TComponent* AFrame)
{
    for (Integer i = AList->Count() - 1; i >= 0; --i) {
        TComPtr<IORVO2SkinClone> source;
        // The line's name is the new clone and its value the component to copy. A line whose
        // source cannot be cloned, or whose clone is not made, stays in the list.
        if (Supports(AFrame->FindComponent(AList->GetValue(i)), source) && source->MakeClone(AList->GetName(i), nullptr))
            AList->Delete(i);
    }
}

void SaveVirtualObjects(TORVOIniFileW* AIni)
{
    TORVOSkinVirtualObjectsList* objects = VirtualObjects();
    for (Integer i = 0; i < objects->Count(); ++i) {
        auto* control = dynamic_cast<TControl*>(objects->Items(i));
        if (!control)
            continue;
        TComPtr<IORVO2SkinClone> clone;
        UnicodeString value;
        // A clone is saved by its source's name alone, never as a custom object, even if its class
        // could be described. A clone without a source is written to neither section.
        if (Supports(control, clone) && clone->IsClone()) {
            if (TControl* source = clone->GetSource())
                AIni->WriteString(u"Clones", control->Name(), source->Name());
        } else if (DescribeCustomObject(control, value))
            AIni->WriteString(u"CustomObjects", control->Name(), value);
    }
}

UnicodeString NewContainerName()
{
    // The lowest free number wins: with Container1 and Container3 listed, the result is
    // Container2.
    for (Integer number = 1;; ++number) {
        UnicodeString name = u"Container" + IntToStr(number);
        if (!VirtualObjects()->FindByName(name))
            return name;
    }
}

void RemoveCustomContainer(TWinControl* AContainer)
{
    // The layout box is found through Parent, so this has to happen before the container itself is
    // removed.
    if (auto* box = dynamic_cast<TORVOSELayoutBox*>(AContainer->Parent()))
        box->RemoveControl(AContainer);
    RemoveVirtualContainer(AContainer, nullptr);
}

void ClearDesign()
{
    TORVOSkinLayoutBoxList* boxes = LayoutBoxes();
    // The boxes drop their contents first, while the elements they refer to are still listed.
    for (Integer i = 0; i < boxes->Count(); ++i)
        if (auto* box = dynamic_cast<TORVOSELayoutBox*>(boxes->Items(i).Panel))
            box->Clear();
    VirtualObjects()->Clear();
}

void AddComponentInfoItems(TMenuItem* AMenu)
{
    TORVOObjectList* infos = ComponentInfos();
    for (Integer i = 0; i < infos->Count(); ++i) {
        // The cast is unchecked, so ComponentInfos() may hold nothing but TORVOSEComponentInfo
        // objects.
        auto* info = static_cast<TORVOSEComponentInfo*>(infos->Items(i));
        auto* item = New<TMenuItem>(AMenu);
        item->SetCaption(info->Caption());
        item->SetImageIndex(info->ImageIndex());
        AMenu->Add(item);
        // Without choices the item itself is clickable. With choices it only opens a submenu, and
        // each subitem raises the click.
        if (info->Choices()->Count() == 0) {
            item->SetOnClick(info->OnClick());
            continue;
        }
        for (Integer choice = 0; choice < info->Choices()->Count(); ++choice) {
            auto* sub = New<TMenuItem>(AMenu);
            sub->SetCaption(info->Choices()->GetString(choice));
            // The tag is how the shared click handler learns which row was chosen; ChoiceIndex
            // reads it back.
            sub->SetTag(choice);
            sub->SetOnClick(info->OnClick());
            item->Add(sub);
        }
    }
}

TORVOSEComponentInfo::TORVOSEComponentInfo(const UnicodeString& ACaption, Integer AImageIndex, TNotifyEvent AOnClick)
    : FCaption(ACaption), FImageIndex(AImageIndex), FOnClick(AOnClick)
{
}

void TORVOSEComponentInfo::AfterConstruction()
{
    TObject::AfterConstruction();
    // The list does not exist during construction, so a derived class can fill it only in its own
    // AfterConstruction, after the inherited call.
    FChoices.reset(New<TORVOStringListW>());
}

} // namespace v2
