#pragma once
// Skin objects that carry a script: an event handler, a counter whose steps a
// script remaps, and a visualization handler fed with every data frame. The
// visualization scripts run on an engine of their own that knows the frame
// as "TVisualizationData".
#include "SkinEngine/PYX.Classes.h"
#include "SkinEngine/PYX.Providers.Custom.Operators.h"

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

class TPYXScriptableEventHandler : public TPYXEventHandler {
    DECLARE_CLASS(TPYXScriptableEventHandler, TPYXEventHandler)
public:
    using TPYXEventHandler::TPYXEventHandler;
    static UnicodeString SourceCodeTemplate();

protected:
    void DoExecute(TObject* ASender, TObject* AArguments) override;
};

class TPYXScriptableOperatorCounter : public TPYXLogicalOperatorCounter {
    DECLARE_CLASS(TPYXScriptableOperatorCounter, TPYXLogicalOperatorCounter)
public:
    using TPYXLogicalOperatorCounter::TPYXLogicalOperatorCounter;
    static UnicodeString SourceCodeTemplate();
    // The script's state, normalised without the setter, then the notice.
    void Recalculate() override;
};

class TPYXScriptableVisualizationHandler : public TPYXComponent, public virtual IPYXBindingClientVisual {
    DECLARE_CLASS(TPYXScriptableVisualizationHandler, TPYXComponent)
public:
    using TPYXComponent::TPYXComponent;
    static UnicodeString SourceCodeTemplate();

    void VisualDataChanged(const TORVOVisualData& AData) override;
    void VisualizationChanged() override {}
    void VisualizationModeChanged(Integer AMode) override {}

protected:
    void RegisterPins() override;
};
