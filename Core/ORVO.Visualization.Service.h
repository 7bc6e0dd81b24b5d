#pragma once
// The visualization service: embedded visualizations, which draw into a
// device context the host gives them, each behind a wrapper that starts,
// resizes, stops, clicks and draws it; and external ones, which only receive
// the visual data of every frame.
#include <memory>
#include <vector>

#include "Common/Common.Visualizations.h"
#include "Core/ORVO.Core.h"
#include "Core/ORVO.Plugins.Types.h"
#include "NUX/Base/NUX.Classes.h"
#include "platform/gfx/GdiTypes.h"
#include "platform/rtl/Event.h"
#include "platform/vcl/VclTypes.h"

// Names this generation's IORVOString, as version 3's names its own; the wrapper's rules are Common.Visualizations.
struct IORVOExtensionEmbeddedVisualization : virtual IUnknown {
    DECLARE_INTERFACE(IORVOExtensionEmbeddedVisualization, IUnknown, "{4F52564F-4578-7445-6D62-645669730000}")
    // Bit value 4: a fresh frame on every data tick.
    virtual Integer GetFlags() = 0;
    virtual HRESULT GetMaxDisplaySize(Integer& AWidth, Integer& AHeight) = 0;
    virtual HRESULT GetName(IORVOString** AName) = 0;
    virtual HRESULT Initialize(Integer AWidth, Integer AHeight) = 0;
    virtual void Finalize() = 0;
    // Pixels of the display size; button 0 left, 1 middle.
    virtual void Click(Integer X, Integer Y, Integer AButton) = 0;
    virtual void Draw(HDC DC, const TORVOVisualData* AData) = 0;
    virtual void Resize(Integer ANewWidth, Integer ANewHeight) = 0;
};

struct IORVOExtensionCustomVisualization : virtual IUnknown {
    DECLARE_INTERFACE(IORVOExtensionCustomVisualization, IUnknown, "{4F52564F-4578-7443-7374-6D5669730000}")
    // Never called by the host.
    virtual void Reserved() = 0;
    virtual void Draw(const TORVOVisualData* AData) = 0;
};

// The service's identity: extensions are registered against it.
struct IORVOServiceVisualizations : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceVisualizations, IUnknown, "{4F52564F-5372-7656-6973-75616C000000}")
};

inline constexpr const char16_t* SORVOVisualizationNoname = u"Noname";

class TORVOEmbeddedVisualization : public TObject {
    DECLARE_CLASS(TORVOEmbeddedVisualization, TObject)
public:
    explicit TORVOEmbeddedVisualization(IORVOExtensionEmbeddedVisualization* AIntf) : FIntf(AIntf) {}

    // Asked once; "Noname" when the visualization fails to answer.
    const UnicodeString& Name();
    Integer Flags() { return FIntf->GetFlags(); }
    bool GetMaxSize(TSize& ASize);
    void Start(Integer AWidth, Integer AHeight) { Resize(AWidth, AHeight); }
    // Initializes on the first usable size, stops at an empty one.
    void Resize(Integer ANewWidth, Integer ANewHeight);
    void Stop();
    void Draw(HDC DC, const TORVOVisualData* AData);
    // AX and AY are fractions of the display; the right button is the menus'.
    void Click(TMouseButton AButton, Single AX, Single AY);

    IORVOExtensionEmbeddedVisualization* Intf() const { return FIntf.Get(); }
    bool Initialized() const { return FState.Started; }
    bool Ready() const { return FState.Ready; }

private:
    TComPtr<IORVOExtensionEmbeddedVisualization> FIntf;
    TEmbeddedVisualState FState;
    UnicodeString FName;
    bool FNameCached = false;
};

// Registered with the core while it exists; owned by its maker.
class TORVOServiceVisual : public TNUXUnknownObject,
                           public virtual IORVOServiceAttrExtendable,
                           public virtual IORVOServiceVisualizations {
    DECLARE_CLASS(TORVOServiceVisual, TNUXUnknownObject)
public:
    TORVOServiceVisual();
    ~TORVOServiceVisual() override;
    // Registers the built-in album-art visualization, so the embedded list is
    // never empty from the start.
    void AfterConstruction() override;

    // An object may be both kinds; OnListChange follows every call.
    HRESULT RegisterExtension(IUnknown* AExtension) override;
    HRESULT UnregisterExtension(IUnknown* AExtension) override;

    TORVOEmbeddedVisualization* FindByName(const UnicodeString& AName);
    // Cycles through the visualizations and one position for none (nil).
    TORVOEmbeddedVisualization* Next(TORVOEmbeddedVisualization* ACurrent, bool AForwardDirection);
    // The newest external visualization first.
    void DrawExternalVisuals(const TORVOVisualData* AData);

    TORVOEmbeddedVisualization* GetEmbeddedVisual(Integer AIndex) const { return FEmbeddedVisuals.at(size_t(AIndex)).get(); }
    Integer EmbeddedVisualCount() const { return Integer(FEmbeddedVisuals.size()); }
    const std::vector<TComPtr<IORVOExtensionCustomVisualization>>& ExternalVisuals() const { return FExternalVisuals; }

    TNotifyEvent OnListChange;
    // Sender: the wrapper about to be freed.
    TNotifyEvent OnRemove;

private:
    std::vector<std::unique_ptr<TORVOEmbeddedVisualization>> FEmbeddedVisuals;
    std::vector<TComPtr<IORVOExtensionCustomVisualization>> FExternalVisuals;
};
