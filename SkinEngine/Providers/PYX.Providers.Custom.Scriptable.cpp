/*
 * Runs skin-supplied scripts at three points: when an event handler fires, when a counter
 * recalculates and when a frame of visual data arrives. Each component creates its script object
 * in its constructor, exposes it as the Script property and frees it in its destructor.
 * Visualization scripts are children of one shared engine, built on first use, which adds the
 * frame class to what the global engine offers. That engine stays in a file-level pointer until
 * the unit shuts down.
 */
#include "SkinEngine/Providers/PYX.Providers.Custom.Scriptable.h"

#include <memory>
#include <vector>

#include "platform/script/ScriptEngine.h"

IMPLEMENT_CLASS(TVisualizationData)
IMPLEMENT_CLASS(TPYXScriptableEventHandlerScript)
IMPLEMENT_CLASS(TPYXScriptableOperatorCounterScript)
IMPLEMENT_CLASS(TPYXScriptableVisualizationHandlerScript)
IMPLEMENT_CLASS(TPYXScriptableEventHandler, [](TClassBuilder<TPYXScriptableEventHandler>& c) {
    c.Property(u"Script", &TPYXScriptableEventHandler::Script);
})
IMPLEMENT_CLASS(TPYXScriptableOperatorCounter, [](TClassBuilder<TPYXScriptableOperatorCounter>& c) {
    c.Property(u"Script", &TPYXScriptableOperatorCounter::Script);
})
IMPLEMENT_CLASS(TPYXScriptableVisualizationHandler, [](TClassBuilder<TPYXScriptableVisualizationHandler>& c) {
    c.Property(u"Script", &TPYXScriptableVisualizationHandler::Script);
    c.Implements<IPYXBindingClientVisual>();
})

namespace {
// Empty until VisualizationScriptEngine first runs and empty again after shutdown; a call in
// either state builds a new engine.
std::unique_ptr<TScriptEngine> GVisualizationScriptEngine;

// Start-up and shutdown both walk this table, so a class added here is registered and unregistered
// alike.
TClass ScriptableHandlerClasses[] = {TPYXScriptableEventHandler::StaticClass(),
                                     TPYXScriptableOperatorCounter::StaticClass(),
                                     TPYXScriptableVisualizationHandler::StaticClass()};

// The procedure head, then an empty body or the given comment lines.
UnicodeString ScriptTemplate(const UnicodeString& AHead, const UnicodeString& ABody = {})
{
    // The line break after the body is added even when the body is empty, so the counter's
    // template has one blank line between "begin" and "end;".
    return AHead + u"\r\nbegin\r\n" + ABody + u"\r\nend;";
}

Single VisualDataAt(const TORVOVisualData* AData, Integer AIndex)
{
    // The index counts Single values from the start of the frame, not bytes. A null frame reads as
    // 0; the range is not checked here, so Spectrum and Waveform must do that before they call.
    return AData ? reinterpret_cast<const Single*>(AData)[AIndex] : 0.0f;
}

Variant VisualDataProperty(TObject* ASelf, std::span<const Variant> AIndexes, bool ASpectrum)
{
    auto* data = dynamic_cast<TVisualizationData*>(ASelf);
    // The cast gives null for an object of another class. That case, or a wrong number of indexes,
    // reads as 0 instead of touching AIndexes past its end.
    if (!data || AIndexes.size() != 2)
        return 0.0;
    const Integer channel = AIndexes[0].AsInteger(), index = AIndexes[1].AsInteger();
    return ASpectrum ? data->Spectrum(channel, index) : data->Waveform(channel, index);
}
} // namespace

const TUnit PYXProvidersCustomScriptableUnit{"PYX.Providers.Custom.Scriptable",
                                             [] {
                                                 for (TClass c : ScriptableHandlerClasses)
                                                     RegisterClass(c);
                                             },
                                             [] {
                                                 for (TClass c : ScriptableHandlerClasses)
                                                     UnRegisterClass(c);
                                                 // The reference goes first, then the engine.
                                                 std::unique_ptr<TScriptEngine> engine =
                                                     std::move(GVisualizationScriptEngine);
                                             }};

Single TVisualizationData::Spectrum(Integer AChannel, Integer AIndex) const
{
    if (AChannel < 0 || AChannel > 2 || AIndex < 0 || AIndex > 255)
        return 0;
    // Channel 1, index 10 lands on 1 * 256 + 10 + 2 = 268. The highest place, channel 2 and index
    // 255, is 769, just below the waveform offset of 770.
    return VisualDataAt(Data, AChannel * 256 + AIndex + PYXVisualDataSpectrumOffset);
}

Single TVisualizationData::Waveform(Integer AChannel, Integer AIndex) const
{
    if (AChannel < 0 || AChannel > 1 || AIndex < 0 || AIndex > 511)
        return 0;
    // Channel 1, index 511 lands on 1 * 512 + 511 + 770 = 1793, the last value of a frame of 1794.
    // Looser limits above would read beyond the frame.
    return VisualDataAt(Data, AChannel * 512 + AIndex + PYXVisualDataWaveformOffset);
}

TScriptEngine& VisualizationScriptEngine()
{
    if (!GVisualizationScriptEngine) {
        // The engine is set up in a local and stored only once both properties are in place, so an
        // exception on the way leaves the global empty and the next call starts again.
        auto engine = std::make_unique<TScriptEngine>(nullptr, &TScriptEngine::Global());
        engine->AddClass(u"TVisualizationData", u"TObject")
            .AddIndexedProperty(u"Spectrum", u"Single", u"Integer, Integer",
                                [](TObject* ASelf, std::span<const Variant> AIndexes) {
                                    return VisualDataProperty(ASelf, AIndexes, true);
                                })
            .AddIndexedProperty(u"Waveform", u"Single", u"Integer, Integer",
                                [](TObject* ASelf, std::span<const Variant> AIndexes) {
                                    return VisualDataProperty(ASelf, AIndexes, false);
                                });
        GVisualizationScriptEngine = std::move(engine);
    }
    return *GVisualizationScriptEngine;
}

// --- Scripts ---------------------------------------------------------------------------------------

UnicodeString TPYXScriptableEventHandlerScript::GetSourceCodeTemplate() const
{
    return TPYXScriptableEventHandler::SourceCodeTemplate();
}

TPYXScriptableOperatorCounterScript::TPYXScriptableOperatorCounterScript(TComponent* AOwner) : TPYXScript(AOwner)
{
    // Gives the counter a runnable script before any source is assigned; the template's empty body
    // leaves State as it was. Inside a constructor the virtual call resolves to this class's own
    // override.
    SetSourceCode(GetSourceCodeTemplate());
}

UnicodeString TPYXScriptableOperatorCounterScript::GetSourceCodeTemplate() const
{
    return TPYXScriptableOperatorCounter::SourceCodeTemplate();
}

// The frame's class and the skin API both come through the parent.
TPYXScriptableVisualizationHandlerScript::TPYXScriptableVisualizationHandlerScript(TComponent* AOwner)
    : TPYXScript(AOwner)
{
    // The first script of this class to be constructed builds the shared engine here; later ones
    // receive the same one.
    Engine()->SetParent(&VisualizationScriptEngine());
}

UnicodeString TPYXScriptableVisualizationHandlerScript::GetSourceCodeTemplate() const
{
    return TPYXScriptableVisualizationHandler::SourceCodeTemplate();
}

// --- Event handler ---------------------------------------------------------------------------------

TPYXScriptableEventHandler::TPYXScriptableEventHandler(TComponent* AOwner)
    : TPYXEventHandler(AOwner), FScript(New<TPYXScriptableEventHandlerScript>(this))
{
}

TPYXScriptableEventHandler::~TPYXScriptableEventHandler() { Free(FScript); }

UnicodeString TPYXScriptableEventHandler::SourceCodeTemplate()
{
    return ScriptTemplate(u"procedure Execute(Sender, Arguments: TComponent);");
}

void TPYXScriptableEventHandler::DoExecute(TObject* ASender, TObject* AArguments)
{
    // The order must match the parameters in the template's procedure head: Sender, then
    // Arguments.
    std::vector<Variant> arguments{Variant(ASender), Variant(AArguments)};
    FScript->Execute(arguments);
}

// --- Counter ---------------------------------------------------------------------------------------

TPYXScriptableOperatorCounter::TPYXScriptableOperatorCounter(TComponent* AOwner)
    : TPYXLogicalOperatorCounter(AOwner), FScript(New<TPYXScriptableOperatorCounterScript>(this))
{
}

TPYXScriptableOperatorCounter::~TPYXScriptableOperatorCounter() { Free(FScript); }

UnicodeString TPYXScriptableOperatorCounter::SourceCodeTemplate()
{
    return ScriptTemplate(u"procedure Execute(var State: Integer);");
}

void TPYXScriptableOperatorCounter::Recalculate()
{
    // The script works on a local copy passed as its var parameter. With FPosition at 3 and a
    // script doing State := State * 2, the copy returns as 6 and passes through Normalize before
    // it becomes the position.
    Integer state = FPosition;
    if (FScript)
        FScript->Execute(state);
    FPosition = Normalize(state);
    // The inherited step runs last, so that it sees the position the script has chosen.
    TPYXLogicalOperatorCounter::Recalculate();
}

// --- Visualization handler -------------------------------------------------------------------------

TPYXScriptableVisualizationHandler::TPYXScriptableVisualizationHandler(TComponent* AOwner)
    : TPYXComponent(AOwner), FScript(New<TPYXScriptableVisualizationHandlerScript>(this))
{
}

TPYXScriptableVisualizationHandler::~TPYXScriptableVisualizationHandler() { Free(FScript); }

UnicodeString TPYXScriptableVisualizationHandler::SourceCodeTemplate()
{
    // The help lines are comments inside the script's body, so the untouched template does
    // nothing. The ranges they give are those checked in Spectrum and Waveform and have to change
    // together with them.
    return ScriptTemplate(u"procedure Execute(Data: TVisualizationData);",
                          u"  // property Spectrum[Channel, Index: Integer]: Single;\r\n"
                          u"  //   Channel: 0 - left, 1 - right, 2 - left + right\r\n"
                          u"  //   Index: 0..255 (20 Hz .. 20 KHz)\r\n"
                          u"  // property Waveform[Channel, Index: Integer]: Single;\r\n"
                          u"  //   Channel: 0 - left, 1 - right\r\n"
                          u"  //   Index: 0..511");
}

void TPYXScriptableVisualizationHandler::RegisterPins() { Bindings()->RegisterPin(u"Action", PYXPinNoFullRefresh); }

void TPYXScriptableVisualizationHandler::VisualDataChanged(const TORVOVisualData& AData)
{
    // The wrapper sits on the stack and only points at the caller's frame, so Data is valid for a
    // script only while its Execute runs. Making one copies no sample values.
    TVisualizationData data(&AData);
    std::vector<Variant> arguments{Variant(static_cast<TObject*>(&data))};
    FScript->Execute(arguments);
}
