#pragma once
// Clones and custom elements made by the designer: their unique names, the
// container a new element goes to, the object menu's component infos, the
// copying of one element's parameters to another, and the designable
// classes the class table makes.
#include "platform/vcl/Graphics.h"
#include "version2/SkinEditor/ORVO2SkinStatusController.h"
#include "version2/SkinEditor/ORVOSECustomObjects.h"
#include "version2/SkinEditor/ORVOSEInterfaces.h"

namespace v2 {

// Puts the designable classes into the class table, fades text edges and
// runs the text timer at 25 ms; stopping forgets the parameter source.
extern const TUnit ORVOSEElementsUnit;

// Base + "Clone" + the first N from 1 that no clone or custom element has,
// names compared ignoring case.
UnicodeString MakeUniqueCloneName(const UnicodeString& ABase);
// The selection or its first windowed ancestor that takes child controls;
// raises "Can't find destination container" without one.
TWinControl* GetDestinationContainer();

IORVOSESkinObject* CreateCoverArtElement(const UnicodeString& AName, TWinControl* AContainer);
IORVOSESkinObject* CreateRatingElement(const UnicodeString& AName, TWinControl* AContainer);
// The text colour of the skin templates' labels, which a new text label
// takes too: the system's window-text colour is black, unreadable on the
// templates' dark pictures.
constexpr TColor TemplateTextColor = TColor(0xE0E0E0);

// 100 x 15 at the container's top-left, in TemplateTextColor.
IORVOSESkinObject* CreateTextLabelElement(const UnicodeString& AName, TWinControl* AContainer,
                                          TORVO2TextLabelSource ASource);
// With the source's default digit picture and digit count.
IORVOSESkinObject* CreateNumLabelElement(const UnicodeString& AName, TWinControl* AContainer,
                                         TORVO2NumLabelSource ASource);

// The element whose parameters a paste copies; nil forgets it.
void SetParameterSource(TControl* AElement);
TControl* ParameterSource();
// False, and the source forgotten, once no form holds it any more.
bool IsParameterSourceAlive();
void PasteParameters(TControl* ATarget);

// Clones and custom elements with empty bounds leave the list and go, so a
// saved skin has no hidden ones.
void RemoveEmptyVirtualObjects();

class TORVOSEComponentCoverArt : public TORVOSEComponentInfo {
    DECLARE_CLASS(TORVOSEComponentCoverArt, TORVOSEComponentInfo)
public:
    TORVOSEComponentCoverArt();

private:
    void Click(TObject* ASender);
};

class TORVOSEComponentRating : public TORVOSEComponentInfo {
    DECLARE_CLASS(TORVOSEComponentRating, TORVOSEComponentInfo)
public:
    TORVOSEComponentRating();

private:
    void Click(TObject* ASender);
};

// The chosen item's tag is the index of a choice.
class TORVOSEComponentTextLabel : public TORVOSEComponentInfo {
    DECLARE_CLASS(TORVOSEComponentTextLabel, TORVOSEComponentInfo)
public:
    TORVOSEComponentTextLabel();
    void AfterConstruction() override;

private:
    void Click(TObject* ASender);
};

class TORVOSEComponentNumLabel : public TORVOSEComponentInfo {
    DECLARE_CLASS(TORVOSEComponentNumLabel, TORVOSEComponentInfo)
public:
    TORVOSEComponentNumLabel();
    void AfterConstruction() override;

private:
    void Click(TObject* ASender);
};

// The four infos, appended to ComponentInfos().
void RegisterComponentInfos();

} // namespace v2
