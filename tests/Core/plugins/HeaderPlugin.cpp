// A plug-in library of the current interface: it registers one embedded
// visualization through the core it is given, and that visualization can be
// told to raise while it draws. It also exports the version 3 query (which
// answers False), so that the host has to choose between the two.
#include "Core/ORVO.Visualization.Service.h"
#include "tests/Core/plugins/TestPluginState.h"

namespace {
TTestPluginState GState;

class TTestHeaderVisual : public TComObject<IORVOExtensionEmbeddedVisualization> {
public:
    Integer GetFlags() override { return 4; }
    HRESULT GetMaxDisplaySize(Integer&, Integer&) override { return E_FAIL; }
    HRESULT GetName(IORVOString**) override { return E_FAIL; }
    HRESULT Initialize(Integer, Integer) override { return S_OK; }
    void Finalize() override {}
    void Click(Integer X, Integer, Integer) override
    {
        ++GState.Clicks;
        GState.LastClickX = X;
    }
    void Draw(HDC, const TORVOVisualData*) override
    {
        ++GState.Draws;
        if (GState.RaiseInDraw)
            throw 42;
    }
    void Resize(Integer, Integer) override {}
};

class TTestHeader : public TComObject<IORVOPlugin> {
public:
    const char16_t* GetInfo(Integer AIndex) override
    {
        switch (AIndex) {
        case 0: return u"Test header";
        case 1: return u"Tester\r\nTeam";
        case 2: return u"Draws on request";
        case 3: return u"Line one\r\nLine two";
        default: return nullptr;
        }
    }
    Integer GetCategories() override { return 4 | 1; }
    HRESULT Initialize(IORVOCore* ACore) override
    {
        ++GState.Initialized;
        FVisual = new TTestHeaderVisual; // the pointer holds its one reference
        if (ACore)
            ACore->RegisterExtension(IORVOServiceVisualizations::IID,
                                     static_cast<IORVOExtensionEmbeddedVisualization*>(FVisual));
        if (GState.InitializeResult < 0) {
            FVisual->_Release(); // the host does not finalize a refusing plug-in
            FVisual = nullptr;
        }
        return GState.InitializeResult;
    }
    HRESULT Finalize() override
    {
        ++GState.Finalized;
        if (FVisual)
            FVisual->_Release();
        FVisual = nullptr;
        return S_OK;
    }
    void SystemNotification(Integer, IUnknown*) override { ++GState.Notifications; }

private:
    TTestHeaderVisual* FVisual = nullptr;
};
} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT ORVOPluginGetHeader(IORVOPlugin** AHeader)
{
    *AHeader = new TTestHeader;
    return S_OK;
}

extern "C" __attribute__((visibility("default"))) BOOL ORVO_QueryVisual3(IORVOVisualPlugin3** AHeader)
{
    *AHeader = nullptr;
    return 0;
}

extern "C" __attribute__((visibility("default"))) TTestPluginState* TestPluginState() { return &GState; }
