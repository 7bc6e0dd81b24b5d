#pragma once
// Skin objects that carry a script: an event handler, a counter whose steps a
// script remaps, and a visualization handler fed with every data frame. The
// visualization scripts run on an engine of their own that knows the frame
// as "TVisualizationData".
#include "SkinEngine/Base/PYX.Classes.h"
#include "SkinEngine/Providers/PYX.Providers.Custom.Operators.h"
#include "SkinEngine/Runtime/PYX.Scripts.h"

class TScriptEngine;

// Registers the three handlers for skin documents; shutdown frees the
// visualization scripts' engine.
extern const TUnit PYXProvidersCustomScriptableUnit;

// The frame as an array of Single: two leading values, the spectra of the
// left, right and both channels (256 values each, 20 Hz to 20 kHz), then the
// waveforms of the left and right channels (512 values each).
inline constexpr Integer PYXVisualDataSpectrumOffset = 2;
inline constexpr Integer PYXVisualDataWaveformOffset = 770;
inline constexpr Integer PYXVisualDataFrameLength = 1794;

// What a visualization script gets: the frame, read by channel and index.
class TVisualizationData : public TObject {
    DECLARE_CLASS(TVisualizationData, TObject)
public:
    explicit TVisualizationData(const TORVOVisualData* AData) : Data(AData) {}
    // 0 outside channels 0..2 and indexes 0..255.
    Single Spectrum(Integer AChannel, Integer AIndex) const;
    // 0 outside channels 0..1 and indexes 0..511.
    Single Waveform(Integer AChannel, Integer AIndex) const;

    const TORVOVisualData* Data;
};

// Made on first use, its parent the skin scripts' global engine.
TScriptEngine& VisualizationScriptEngine();

// "Execute(Sender, Arguments)" on every run of the handler.
class TPYXScriptableEventHandlerScript : public TPYXScript {
    DECLARE_CLASS(TPYXScriptableEventHandlerScript, TPYXScript)
public:
    using TPYXScript::TPYXScript;
    UnicodeString GetSourceCodeTemplate() const override;
};

// "Execute(var State)" remaps every step of the counter.
class TPYXScriptableOperatorCounterScript : public TPYXScript {
    DECLARE_CLASS(TPYXScriptableOperatorCounterScript, TPYXScript)
public:
    explicit TPYXScriptableOperatorCounterScript(TComponent* AOwner);
    UnicodeString GetSourceCodeTemplate() const override;
};

// "Execute(Data)" per frame, on VisualizationScriptEngine's children.
class TPYXScriptableVisualizationHandlerScript : public TPYXScript {
    DECLARE_CLASS(TPYXScriptableVisualizationHandlerScript, TPYXScript)
public:
    explicit TPYXScriptableVisualizationHandlerScript(TComponent* AOwner);
    UnicodeString GetSourceCodeTemplate() const override;
};

class TPYXScriptableEventHandler : public TPYXEventHandler {
    DECLARE_CLASS(TPYXScriptableEventHandler, TPYXEventHandler)
public:
    explicit TPYXScriptableEventHandler(TComponent* AOwner);
    ~TPYXScriptableEventHandler() override;
    static UnicodeString SourceCodeTemplate();

    TPYXScript* Script() const { return FScript; }

protected:
    void DoExecute(TObject* ASender, TObject* AArguments) override;

private:
    TPYXScript* FScript;
};

class TPYXScriptableOperatorCounter : public TPYXLogicalOperatorCounter {
    DECLARE_CLASS(TPYXScriptableOperatorCounter, TPYXLogicalOperatorCounter)
public:
    explicit TPYXScriptableOperatorCounter(TComponent* AOwner);
    ~TPYXScriptableOperatorCounter() override;
    static UnicodeString SourceCodeTemplate();
    // The script's state, normalised without the setter, then the notice.
    void Recalculate() override;

    TPYXScript* Script() const { return FScript; }

private:
    TPYXScript* FScript;
};

class TPYXScriptableVisualizationHandler : public TPYXComponent, public virtual IPYXBindingClientVisual {
    DECLARE_CLASS(TPYXScriptableVisualizationHandler, TPYXComponent)
public:
    explicit TPYXScriptableVisualizationHandler(TComponent* AOwner);
    ~TPYXScriptableVisualizationHandler() override;
    static UnicodeString SourceCodeTemplate();

    void VisualDataChanged(const TORVOVisualData& AData) override;
    void VisualizationChanged() override {}
    void VisualizationModeChanged(Integer AMode) override {}

    TPYXScript* Script() const { return FScript; }

protected:
    void RegisterPins() override;

private:
    TPYXScript* FScript;
};
