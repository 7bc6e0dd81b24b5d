#pragma once
// What a skin adds to a window's fixed elements: custom objects, made from a
// kind and a parameter ([CustomObjects] name=kind;parameter), and clones of
// fixed elements ([Clones] clone=source), and the infos that offer new
// custom objects in the object menu.
#include "version2/SkinEditor/ORVOSESaveHelper.h"
#include <memory>

#include "version2/Toolkit/ORVOClasses.h"

class TMenuItem;

namespace v2 {

// Class table entries.
enum : Integer {
    coCoverArt,
    coNumLabel,
    coStatusLabel,
    coTextLabel,
    coSeekBar,
    coRating,
    coContainer,
    CustomObjectClassCount
};

// The runtime's classes until the designer puts its own in.
TClass CustomObjectClass(Integer AEntry);
void SetCustomObjectClass(Integer AEntry, TClass AClass);

// Nil when the value names no kind or lacks the parameter its kind needs; a
// name that is no identifier or is taken raises, and nothing is made.
TControl* CreateCustomObject(const UnicodeString& AName, const UnicodeString& AValue, TWinControl* AFrame);
// The value text that creates such an object again; false for other objects.
bool DescribeCustomObject(TObject* AObject, UnicodeString& AValue);
// Last line first; the lines used leave the list, so the next frame is
// offered the rest.
void LoadCustomObjects(TORVOStringListW* AList, TWinControl* AFrame);
// The lines whose clone was made leave the list, so the next frame is
// offered the rest.
void LoadClones(TORVOStringListW* AList, TComponent* AFrame);
// [Clones] and [CustomObjects] from the virtual objects, in list order.
void SaveVirtualObjects(TORVOIniFileW* AIni);
// "Container" and the first number no virtual object's name uses.
UnicodeString NewContainerName();
// The container's item leaves the layout box that holds it, then the
// container goes; its fixed children move to another container.
void RemoveCustomContainer(TWinControl* AContainer);
// Every layout box empty, no clones and no custom objects.
void ClearDesign();
// One item per component info under AMenu; each choice of an info becomes a
// sub-item whose tag is the choice's index and which runs the info's click.
void AddComponentInfoItems(TMenuItem* AMenu);

class TORVOSEComponentInfo : public TObject {
    DECLARE_CLASS(TORVOSEComponentInfo, TObject)
public:
    TORVOSEComponentInfo(const UnicodeString& ACaption, Integer AImageIndex, TNotifyEvent AOnClick);
    void AfterConstruction() override;

    const UnicodeString& Caption() const { return FCaption; }
    Integer ImageIndex() const { return FImageIndex; }
    const TNotifyEvent& OnClick() const { return FOnClick; }
    // One sub-item each; the item's tag is the choice's index.
    TORVOStringListW* Choices() const { return FChoices.get(); }

private:
    UnicodeString FCaption;
    Integer FImageIndex;
    TNotifyEvent FOnClick;
    std::unique_ptr<TORVOStringListW> FChoices;
};

} // namespace v2
