/*
 * Assembles a small skin inside the running skin-engine manager and carries it out to a byte
 * string and back. BuildTestSkin makes the three forms through the item, control and image helpers
 * above it, and binds one button to the source the caller passes. SaveTestPackage writes whatever
 * the manager holds at that moment, so the skin has to be built first. ReadTestPackage fills the
 * skin object it is given, and the caller then passes that object to the manager's LoadSkin
 * itself.
 */
#pragma once
// The skin the end-to-end tests run: Main (a textured container of a button
// and a slider, a tabbed group of two pages, a dock site for Eq), List
// pinned to Main's right, Eq to be docked. Built into the skin-engine
// manager, written into a version 6 package and read back.
#include <string>

#include "platform/classes/Stream.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Controls.Sliders.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Layout.DockSite.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.h"
#include "version3/SkinEngine/PYX.Skins.h"
#include "version3/SkinEngine/PYX.Skins.v350.h"

namespace v3 {

// AFrames opaque frames of AColor, each frame one step bluer.
inline void FillTestImage(TNUXSkinImage* AImage, Integer AFrames, TSize AFrame, TRGBQuad AColor)
{
    AImage->BeginUpdate();
    AImage->SetSize(AFrames * AFrame.cx, AFrame.cy);
    for (Integer i = 0; i < AFrames * AFrame.cx * AFrame.cy; ++i) {
        TRGBQuad p = AColor;
        // The frames lie side by side in one strip, so the column is i modulo the strip width, and
        // the column divided by the frame width is the frame number. With three frames 40 wide, i
        // = 165 is column 45, frame 1, which adds 60. Frame 0 adds nothing and keeps AColor
        // exactly, which is what the pixel checks compare with. The cast to Byte wraps above 255,
        // so a very blue AColor would not get steadily bluer.
        p.rgbBlue = Byte(p.rgbBlue + 60 * (i % (AFrames * AFrame.cx) / AFrame.cx));
        AImage->Bits()[i] = p;
    }
    AImage->SetFrameCount(AFrames);
    AImage->EndUpdate();
}

// The item is created without an owner and joins the layout through its parent. SetParent comes
// last, so the name, alignment and minimal size are already in place when the item enters the
// tree.
template <class T>
T* AddTestItem(TPYXLayoutCustomItem* AParent, const UnicodeString& AName, TPYXLayoutAlignment AAlignment,
               TSize AMinimal)
{
    T* item = New<T>(nullptr);
    item->SetName(AName);
    item->SetAlignment(AAlignment);
    item->SetSizeMinimal(AMinimal);
    item->SetParent(AParent);
    return item;
}

// R is given in the container's coordinates. Its corner becomes the left and top margins and its
// extent the size: {10, 10, 50, 40} gives margins 10 and 10 and a 40 by 30 control. The cast holds
// because the container is asked for T's own class.
template <class T>
T* AddTestControl(TPYXLayoutContainer* AContainer, const UnicodeString& AName, const TRect& R, TRGBQuad AColor)
{
    auto* control = static_cast<T*>(AContainer->CreateControl(T::StaticClass()));
    control->SetName(AName);
    control->PlaceInfo()->SetAnchors(TAnchors{akLeft, akTop});
    control->PlaceInfo()->SetMargins({R.Left, R.Top, 0, 0});
    control->PlaceInfo()->SetSize({R.Width(), R.Height()});
    FillTestImage(control->Skin(), 3, {R.Width(), R.Height()}, AColor);
    return control;
}

// Colours the tests look for: blue, green, red bytes.
inline constexpr TRGBQuad TestBodyColor{0x30, 0x30, 0x30, 255};
// As the first frame is left unchanged, the three button frames have blue bytes of 0x20, 0x5C and
// 0x98.
inline constexpr TRGBQuad TestButtonColor{0x20, 0xA0, 0xE0, 255};
inline constexpr TRGBQuad TestListColor{0x60, 0x30, 0x20, 255};

inline void BuildTestSkin(TComponent* AActionSource)
{
    TPYXManager* manager = SkinEngineManager();
    TPYXScene* main = manager->AddCustomForm(u"Main");
    TPYXScene* list = manager->AddCustomForm(u"List");
    TPYXScene* eq = manager->AddCustomForm(u"Eq");
    for (TPYXScene* scene : {main, list, eq})
        scene->HandleNeeded();
    list->SetMasterForm(main);
    list->GetPlacement()->PinnedToMaster()->SetSide(psRight);
    list->GetPlacement()->PinnedToMaster()->SetPinned(true);

    auto* body = AddTestItem<TPYXLayoutContainer>(main->Layout(), u"Body", laClient, {200, 80});
    FillTestImage(body->Texture(), 1, {8, 8}, TestBodyColor);
    AddTestControl<TPYXButton>(body, u"Play", {10, 10, 50, 40}, TestButtonColor)
        ->Bindings()
        ->LinkAdd(AActionSource, u"Action", u"Action");
    AddTestControl<TPYXSliderHorizontal>(body, u"Seek", {60, 10, 180, 30}, TestButtonColor);
    // The pages below take the group as their parent, not Main's layout. The group asks for a
    // height of 40 and leaves its width open.
    auto* tabs = AddTestItem<TPYXLayoutTabbedGroup>(main->Layout(), u"Tabs", laBottom, {0, 40});
    AddTestItem<TPYXLayoutContainer>(tabs, u"PageA", laClient, {0, 0});
    AddTestItem<TPYXLayoutContainer>(tabs, u"PageB", laClient, {0, 0});
    // The site refers to its form by name, so this text has to match the name Eq was added under.
    AddTestItem<TPYXLayoutDockSite>(main->Layout(), u"EqSite", laRight, {60, 0})->SetControlName(u"Eq");
    auto* items = AddTestItem<TPYXLayoutContainer>(list->Layout(), u"Items", laClient, {100, 120});
    FillTestImage(items->Texture(), 1, {8, 8}, TestListColor);
    AddTestControl<TPYXButton>(items, u"Add", {5, 5, 25, 25}, TestButtonColor);
    auto* bands = AddTestItem<TPYXLayoutContainer>(eq->Layout(), u"Bands", laClient, {60, 60});
    AddTestControl<TPYXSliderHorizontal>(bands, u"Preamp", {0, 0, 50, 12}, TestButtonColor);
}

// The running skin written into a version 6 package.
inline std::string SaveTestPackage()
{
    TPYXSkin skin;
    SkinEngineManager()->SaveSkin(&skin);
    TMemoryStream stream;
    FormatClass<TPYXSkinFormatOVK3v6>()->Save(&stream, &skin);
    // The length is passed explicitly because a package is binary data and may contain zero bytes,
    // at which a plain C string would end.
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

inline bool ReadTestPackage(const std::string& ABytes, TPYXSkin& ASkin)
{
    TMemoryStream stream;
    stream.WriteBuffer(ABytes.data(), Int64(ABytes.size()));
    // Writing leaves the position at the end of the stream, so without this step the loader would
    // start where there is nothing left to read.
    stream.SetPosition(0);
    return SkinManager()->LoadSkin(&stream, &ASkin);
}

} // namespace v3
