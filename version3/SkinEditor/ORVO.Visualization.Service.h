#pragma once
// The visualizations that visual plug-ins offer the core as extensions:
// embedded ones draw into a device context the skin gives them, each behind
// a wrapper that keeps its initialize, resize and finalize straight;
// external ones only want every frame of visual data.
#include <memory>
#include <vector>

#include "Common/Common.Visualizations.h"
#include "platform/gfx/DC.h"
#include "platform/rtl/Event.h"
#include "platform/vcl/VclTypes.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/Services/Core/ORVO.Core.Adapters.h"
#include "version3/Services/Files/ORVO.FileManager.KnownFormats.h"
#include "version3/SkinEditor/ORVOSE.VisualData.h"

namespace v3 {

// Flag bits: 0 waveform wanted, 1 spectrum wanted, 2 (value 4) drawn on
// every frame rather than when the display paints.
// Names this generation's IORVOString, as version 4's names its own; the wrapper's rules are Common.Visualizations.
struct IORVOExtensionEmbeddedVisualization : virtual IUnknown {
    DECLARE_INTERFACE(IORVOExtensionEmbeddedVisualization, IUnknown, "{4F52564F-4578-7445-6D62-645669730000}")
    virtual Integer GetFlags() = 0;
    virtual HRESULT GetMaxDisplaySize(Integer& AWidth, Integer& AHeight) = 0;
    virtual HRESULT GetName(IORVOString** AName) = 0;
    virtual HRESULT Initialize(Integer AWidth, Integer AHeight) = 0;
    virtual void Finalize() = 0;
    // Pixels of the display; button 0 left, 1 middle.
    virtual void Click(Integer X, Integer Y, Integer AButton) = 0;
    virtual void Draw(HDC DC, const TORVOVisualData* AData) = 0;
    virtual void Resize(Integer AWidth, Integer AHeight) = 0;
};

struct IORVOExtensionCustomVisualization : virtual IUnknown {
    DECLARE_INTERFACE(IORVOExtensionCustomVisualization, IUnknown, "{4F52564F-4578-7443-7374-6D5669730000}")
    virtual void Reserved() = 0;
    virtual void Draw(const TORVOVisualData* AData) = 0;
};

struct IORVOServiceVisualizations : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceVisualizations, IUnknown, "{4F52564F-5372-7656-6973-75616C000000}")
};

class TORVOEmbeddedVisualization : public TObject {
    DECLARE_CLASS(TORVOEmbeddedVisualization, TObject)
public:
    explicit TORVOEmbeddedVisualization(IORVOExtensionEmbeddedVisualization* AExtension) : FExtension(AExtension) {}

    Integer GetFlags() { return FExtension->GetFlags(); }
    bool GetMaxSize(Integer& AWidth, Integer& AHeight);
    // Asked once: "Noname" when the extension fails, empty when reading the
    // name raises.
    const UnicodeString& GetName();
    // Initializes at the first positive size, resizes after, stops at an
    // empty one; a failed initialization stays started but not ready.
    void Start(Integer AWidth, Integer AHeight) { Resize(AWidth, AHeight); }
    void Resize(Integer AWidth, Integer AHeight);
    void Stop();
    // Only when ready; the extension's exceptions pass.
    void Draw(HDC DC, const TORVOVisualData& AData);
    // X and Y are fractions of the display; the right button is the menu's.
    void Click(TMouseButton AButton, Single X, Single Y);

    IORVOExtensionEmbeddedVisualization* Extension() const { return FExtension.Get(); }
    bool Started() const { return FState.Started; }
    bool Ready() const { return FState.Ready; }

private:
    TComPtr<IORVOExtensionEmbeddedVisualization> FExtension;
    TEmbeddedVisualState FState;
    UnicodeString FName;
    bool FNameRead = false;
};

// Registered with the core as a service while it exists.
class TORVOServiceVisual : public TNUXUnknownObject,
                           public virtual IORVOServiceAttrExtendable,
                           public virtual IORVOServiceVisualizations {
    DECLARE_CLASS(TORVOServiceVisual, TNUXUnknownObject)
public:
    TORVOServiceVisual();
    ~TORVOServiceVisual() override;

    // One extension may be of both kinds; OnListChanged follows each call.
    HRESULT RegisterExtension(IUnknown* AExtension) override;
    // OnRemove hears each embedded wrapper before it is freed.
    HRESULT UnregisterExtension(IUnknown* AExtension) override;

    // The newest registered first.
    void DrawExternalVisuals(const TORVOVisualData& AData);
    // Ignoring case; the last match in the list.
    TORVOEmbeddedVisualization* FindByName(const UnicodeString& AName);
    // A ring of the visualizations and one place for none (nil).
    TORVOEmbeddedVisualization* Next(TORVOEmbeddedVisualization* ACurrent, bool AForward);

    TORVOEmbeddedVisualization* GetEmbeddedVisual(Integer AIndex) const { return FEmbedded.at(size_t(AIndex)).get(); }
    Integer Count() const { return Integer(FEmbedded.size()); }
    Integer ExternalCount() const { return Integer(FExternal.size()); }

    // Sender: the wrapper about to go.
    TNotifyEvent OnRemove;
    TNotifyEvent OnListChanged;

private:
    Integer IndexOf(TORVOEmbeddedVisualization* AVisual) const;

    // Sorted by name, ignoring case in the user's locale.
    std::vector<std::unique_ptr<TORVOEmbeddedVisualization>> FEmbedded;
    std::vector<TComPtr<IORVOExtensionCustomVisualization>> FExternal;
};

} // namespace v3
