#pragma once
// Visualizations written for older visual plug-in interfaces, shown as
// embedded visualizations: each adapter is its own plug-in header, registers
// itself with the visualization service when the plug-in is initialized, and
// converts the visual data record into the older layout on every frame.
#include "Core/ORVO.Plugins.h"
#include "Core/ORVO.Visualization.Service.h"

class TNUXAlphaLayer;

// The embedded-visualization methods under names of their own: its Finalize
// and IORVOPlugin's differ only in their result.
class TORVOEmbeddedVisualizationThunk : public virtual IORVOExtensionEmbeddedVisualization {
public:
    Integer GetFlags() override { return VisualFlags(); }
    HRESULT GetMaxDisplaySize(Integer& AWidth, Integer& AHeight) override { return VisualMaxSize(AWidth, AHeight); }
    HRESULT GetName(IORVOString** AName) override { return VisualName(AName); }
    HRESULT Initialize(Integer AWidth, Integer AHeight) override { return VisualInitialize(AWidth, AHeight); }
    void Finalize() override { VisualFinalize(); }
    void Click(Integer X, Integer Y, Integer AButton) override { VisualClick(X, Y, AButton); }
    void Draw(HDC DC, const TORVOVisualData* AData) override { VisualDraw(DC, AData); }
    void Resize(Integer AWidth, Integer AHeight) override { VisualResize(AWidth, AHeight); }

protected:
    virtual Integer VisualFlags() = 0;
    virtual HRESULT VisualMaxSize(Integer& AWidth, Integer& AHeight) = 0;
    virtual HRESULT VisualName(IORVOString** AName) = 0;
    virtual void VisualClick(Integer X, Integer Y, Integer AButton) = 0;
    virtual void VisualDraw(HDC DC, const TORVOVisualData* AData) = 0;
    virtual void VisualFinalize() = 0;
    virtual HRESULT VisualInitialize(Integer AWidth, Integer AHeight) = 0;
    virtual void VisualResize(Integer AWidth, Integer AHeight) = 0;
};

class TORVOCustomVisualPlugin : public TORVOCustomWrappedPlugin, public TORVOEmbeddedVisualizationThunk {
    DECLARE_CLASS(TORVOCustomVisualPlugin, TORVOCustomWrappedPlugin)
public:
    using TORVOCustomWrappedPlugin::TORVOCustomWrappedPlugin;
    // The plug-in's shutdown, then the finalize hook when it ran.
    void BeforeDestruction() override;

    Integer GetCategories() override { return ORVO_PLUGIN_CATEGORY_VISUAL; }
    // Registers the visualization with the core it is given.
    HRESULT Initialize(IORVOCore* ACore) override;
    using TORVOEmbeddedVisualizationThunk::Initialize;

    bool VisualInitialized() const { return FVisualInitialized; }

protected:
    virtual void VisualFinalizeHook() {}
    virtual void VisualInitializeHook() {}
    Integer VisualFlags() override { return 3; }
    HRESULT VisualMaxSize(Integer& AWidth, Integer& AHeight) override;
    HRESULT VisualName(IORVOString** AName) override;
    void VisualClick(Integer, Integer, Integer) override {}
    void VisualDraw(HDC, const TORVOVisualData*) override {}
    void VisualFinalize() override {}
    // The first call runs the initialize hook.
    HRESULT VisualInitialize(Integer AWidth, Integer AHeight) override;
    void VisualResize(Integer, Integer) override {}

    bool FVisualInitialized = false;
};

// A Sonique visualization module.
class TORVOSoniqueVisualPlugin : public TORVOCustomVisualPlugin {
    DECLARE_CLASS(TORVOSoniqueVisualPlugin, TORVOCustomVisualPlugin)
public:
    // The module's query export gives its description.
    explicit TORVOSoniqueVisualPlugin(HMODULE AHandle);
    // For a module description without a library.
    TORVOSoniqueVisualPlugin(HMODULE AHandle, TSoniqueVisStruct* AHeader);
    ~TORVOSoniqueVisualPlugin() override;
    // Version 0: "QueryModule" or its decorated name.
    static const TORVOPluginType& Type();

    bool Crashed() const { return FCrashed; }
    TNUXAlphaLayer* Layer() const { return FLayer; }
    const TSoniqueVisData& VisData() const { return FVisData; }

protected:
    void VisualFinalizeHook() override;
    void VisualInitializeHook() override;
    HRESULT VisualMaxSize(Integer& AWidth, Integer& AHeight) override;
    HRESULT VisualName(IORVOString** AName) override;
    void VisualClick(Integer X, Integer Y, Integer AButton) override;
    void VisualDraw(HDC DC, const TORVOVisualData* AData) override;
    void VisualFinalize() override;
    HRESULT VisualInitialize(Integer AWidth, Integer AHeight) override;
    void VisualResize(Integer AWidth, Integer AHeight) override;

private:
    TSoniqueVisStruct* FHeader = nullptr;
    TNUXAlphaLayer* FLayer = nullptr;
    TSoniqueVisData FVisData{};
    bool FCrashed = false;
};

// A visualization of this program's own, and the base of the version 2 and
// 3 adapters: the record converted into byte buffers before each frame.
class TORVOCustomNativeVisualPlugin : public TORVOCustomVisualPlugin {
    DECLARE_CLASS(TORVOCustomNativeVisualPlugin, TORVOCustomVisualPlugin)
public:
    using TORVOCustomVisualPlugin::TORVOCustomVisualPlugin;

    // Levels always; the waveform with flags bit 1, the spectrum with bit 2.
    static void Convert(const TORVOVisualData& AData, Integer AFlags, TORVOOldVisualData& AOld);
    const TORVOOldVisualData& VisData() const { return FVisData; }

protected:
    HRESULT VisualInitialize(Integer AWidth, Integer AHeight) override;
    void VisualDraw(HDC DC, const TORVOVisualData* AData) override;
    // After the conversion.
    virtual void VisualRender(HDC) {}

    Integer FFlags = 0;
    TORVOOldVisualData FVisData{};
};

template <class THeader>
class TORVOVisualPluginAdapter : public TORVOCustomNativeVisualPlugin {
public:
    using TORVOCustomNativeVisualPlugin::TORVOCustomNativeVisualPlugin;
    ~TORVOVisualPluginAdapter() override { FHeader = nullptr; }
    THeader* VisualHeader() const { return FHeader.Get(); }

protected:
    // The three texts; nil or a failing one is empty.
    void ReadTexts();
    void VisualFinalizeHook() override
    {
        if (FHeader)
            FHeader->Finalize();
    }
    void VisualClick(Integer X, Integer Y, Integer AButton) override
    {
        if (FHeader && AButton == 0)
            FHeader->Click(X, Y);
    }
    void VisualRender(HDC DC) override
    {
        if (FHeader)
            FHeader->Render(DC, &FVisData);
    }
    void VisualResize(Integer AWidth, Integer AHeight) override
    {
        if (FHeader)
            FHeader->Resize(AWidth, AHeight);
    }

    TComPtr<THeader> FHeader;
};

class TORVOVisualPlugin2 : public TORVOVisualPluginAdapter<IORVOVisualPlugin2> {
    DECLARE_CLASS(TORVOVisualPlugin2, TORVOCustomNativeVisualPlugin)
public:
    explicit TORVOVisualPlugin2(HMODULE AHandle);
    // "ORVO_QueryVisualEx" or "ORVO_QueryVisual": version 2600.
    static const TORVOPluginType& Type();

protected:
    void VisualInitializeHook() override;
    // 3 for a header that says 0.
    Integer VisualFlags() override;
};

class TORVOVisualPlugin3 : public TORVOVisualPluginAdapter<IORVOVisualPlugin3> {
    DECLARE_CLASS(TORVOVisualPlugin3, TORVOCustomNativeVisualPlugin)
public:
    explicit TORVOVisualPlugin3(HMODULE AHandle);
    // "ORVO_QueryVisual3": version 3500.
    static const TORVOPluginType& Type();

protected:
    void VisualInitializeHook() override;
    Integer VisualFlags() override;
};

// Registers the three adapters with the plug-in manager.
extern const TUnit ORVOPluginsVisualUnit;
