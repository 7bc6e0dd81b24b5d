#pragma once
// What the tests of the standard skin controls share: a root layout with a
// container to place controls in, textures of solid-coloured frames, a data
// source whose services the tests set, and timers and animations on a clock
// stepped by hand.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "platform/vcl/Graphics.h"

// Frame i of a texture made by FillFrameTexture.
inline TAlphaColor SkinTestFrameColor(Integer AIndex) { return 0xFF000000u | Cardinal(0x10 + AIndex * 0x10) << 16; }

// AFrames frames of AFrameSize side by side, frame i in SkinTestFrameColor(i).
void FillFrameTexture(TPYXTexture* ATexture, Integer AFrames, TSize AFrameSize, const TRect& AContentOffsets = {});

// A component that answers for the binding provider it makes on
// construction; the tests' data sources register their services on it.
class TSkinTestProviderOwner : public TNUXComponent {
    DECLARE_CLASS(TSkinTestProviderOwner, TNUXComponent)
public:
    using TNUXComponent::TNUXComponent;
    ~TSkinTestProviderOwner() override;
    void AfterConstruction() override;
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;

    TPYXBindingProvider* Provider = nullptr;
};

// Provider owner with settable values and actions by pin name.
class TSkinTestSource : public TSkinTestProviderOwner {
    DECLARE_CLASS(TSkinTestSource, TSkinTestProviderOwner)
public:
    using TSkinTestProviderOwner::TSkinTestProviderOwner;

    // A service of integer, Boolean and text data.
    void AddValue(const UnicodeString& APin);
    void AddAction(const UnicodeString& APin, std::function<void()> AAction);
    // Sets the data and tells the listeners.
    void SetValue(const UnicodeString& APin, Integer AValue, const UnicodeString& AText = {});

    std::map<UnicodeString, std::pair<Integer, UnicodeString>> Values;
};

class PYXSkinControlsTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Into the container at its top-left corner, at ASize (96 DPI).
    template <class T>
    T* Place(TSize ASize, Integer AScale = 100)
    {
        auto* control = New<T>(nullptr);
        control->PlaceInfo()->SetAnchors({akLeft, akTop});
        control->PlaceInfo()->Size()->SetValue(ASize);
        control->SetParent(Container);
        control->ScaleFactor()->Assign(AScale, 100);
        return control;
    }
    // The root painted into a fresh picture of the root's size.
    void PaintRoot();
    TAlphaColor Pixel(Integer X, Integer Y) const;
    // Moves the timers' and animations' clock on and runs every due tick.
    static void Advance(UInt64 AMilliseconds);
    // The object's XML as a skin document stores it.
    static std::string SaveControl(TPYXControl* AControl, TPYXSchema* ASchema);
    static std::string SaveControl(TPYXControl* AControl);
    // A control created by its document's class name, loaded, saved, loaded
    // into a second one and saved again; the first save, which the second
    // must equal.
    static std::string RoundTripControl(const std::string& AXml);

    TPYXLayout* Root = nullptr;
    TPYXLayoutContainer* Container = nullptr;
    TSkinTestSource* Source = nullptr;
    TBitmap Picture;
};
