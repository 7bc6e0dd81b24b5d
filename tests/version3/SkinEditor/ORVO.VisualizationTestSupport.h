/*
 * Plays a visualization plug-in for its host and writes down the calls it gets, so that a test can
 * compare them and their order with a list of strings. Fields set beforehand choose the answers: a
 * refused or raising name, a failing Initialize, a raising Draw or a fill colour. Embedded calls
 * go to the object's own Calls, while the external Draw adds the name to Frames, which is shared
 * by all instances and has to be cleared between tests.
 */
#pragma once
// A visualization extension that records what its host asks of it
// (its class is implemented in ORVO.Visualization.ServiceTest.cpp).
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/Services/Core/ORVO.Core.Adapters.h"
#include "version3/SkinEditor/ORVO.Visualization.Service.h"

namespace v3 {

class TFakeVisualization : public TNUXInterfacedObject,
                           public virtual IORVOExtensionEmbeddedVisualization,
                           public virtual IORVOExtensionCustomVisualization {
    DECLARE_CLASS(TFakeVisualization, TNUXInterfacedObject)
public:
    TFakeVisualization(const UnicodeString& AName, bool AEmbedded, bool AExternal)
        : Name(AName), Embedded(AEmbedded), External(AExternal)
    {
    }
    HRESULT QueryInterface(const TGUID& AIID, void** AObject) override
    {
        // An interface switched off by its flag is refused here, although the class declares it;
        // other requests go on to the base.
        if ((AIID == IORVOExtensionEmbeddedVisualization::IID && !Embedded) ||
            (AIID == IORVOExtensionCustomVisualization::IID && !External)) {
            *AObject = nullptr;
            return E_NOINTERFACE;
        }
        return TNUXInterfacedObject::QueryInterface(AIID, AObject);
    }
    Integer GetFlags() override { return Flags; }
    HRESULT GetMaxDisplaySize(Integer& AWidth, Integer& AHeight) override
    {
        AWidth = 800;
        AHeight = 600;
        return S_OK;
    }
    HRESULT GetName(IORVOString** AName) override
    {
        // Counted before the raise and the refusal, so failed questions show up too.
        ++NameAsked;
        if (NameRaises)
            throw Exception(u"no name");
        if (Name.empty())
            return E_FAIL;
        *AName = TComPtr<IORVOString>(New<TORVOStringAdapter>(Name)).Detach();
        return S_OK;
    }
    HRESULT Initialize(Integer AWidth, Integer AHeight) override
    {
        // Recorded before the result is chosen, so a failing Initialize still leaves its entry.
        Calls.push_back(u"Initialize " + IntToStr(AWidth) + u"x" + IntToStr(AHeight));
        FWidth = AWidth;
        FHeight = AHeight;
        return InitializeFails ? E_FAIL : S_OK;
    }
    void Finalize() override { Calls.push_back(u"Finalize"); }
    void Click(Integer X, Integer Y, Integer AButton) override
    {
        Calls.push_back(u"Click " + IntToStr(X) + u"," + IntToStr(Y) + u" " + IntToStr(AButton));
    }
    void Draw(HDC DC, const TORVOVisualData*) override
    {
        // Raises before recording, so a failed draw leaves nothing in Calls.
        if (DrawFails)
            throw Exception(u"broken");
        Calls.push_back(u"Draw");
        // With clNone the draw is recorded but paints nothing. Otherwise the fill covers the size
        // last given by Initialize or Resize.
        if (Colour != clNone)
            GpFillRect(DC, TRect{0, 0, FWidth, FHeight}, Colour, 255);
    }
    void Resize(Integer AWidth, Integer AHeight) override
    {
        FWidth = AWidth;
        FHeight = AHeight;
        Calls.push_back(u"Resize " + IntToStr(AWidth) + u"x" + IntToStr(AHeight));
    }
    void Reserved() override {}
    void Draw(const TORVOVisualData*) override { Frames.push_back(Name); }

    UnicodeString Name;
    bool Embedded, External;
    bool InitializeFails = false;
    bool DrawFails = false;
    bool NameRaises = false;
    Integer NameAsked = 0;
    Integer Flags = 4;
    // Fills the display when drawn.
    TColor Colour = clNone;
    Integer FWidth = 0, FHeight = 0;
    std::vector<UnicodeString> Calls;
    static inline std::vector<UnicodeString> Frames;
};

} // namespace v3
