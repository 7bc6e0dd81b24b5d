// ORVO3SE's skin-engine manager loading a generated skin of 10 forms with
// 200 controls each (buttons and sliders in one container per form) into
// headless windows, beside parsing the same 11 XML documents alone in the
// same run (counter "vs_xml_parse": how many times the parse alone the
// whole load takes). BM_LoadSkinTenTimes loads the skin of 100 such forms
// beside the skin of 10 (counter "ten_vs_one", the goal is at most 1.1).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BestTime.h"
#include "bench/TenTimes.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Forms.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/NUX/NUX.XML.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"
#include "version3/SkinEngine/PYX.Skins.h"

namespace {

using namespace v3;

constexpr int Forms = 10, ControlsPerForm = 200, Runs = 5;

// The schema's form names and the layout file names both come from here, and they have to agree:
// "Form3" in the schema goes with "Form3.xml".
std::string FormName(int AIndex) { return "Form" + std::to_string(AIndex); }

// Every form but the first names Form0 as its master, so Form0 is written first and has no master
// itself.
std::string SchemaXml(int AForms)
{
    std::string xml = "<skin><forms>";
    for (int f = 0; f < AForms; ++f)
        xml += "<form name=\"" + FormName(f) + "\"" + (f ? " master=\"Form0\"" : "") +
               "><properties><property name=\"SizingHitTestAreaWidth\" value=\"4\"/></properties></form>";
    return xml + "</forms></skin>";
}

// The text holds no form name, so one layout serves for all the forms.
std::string LayoutXml()
{
    std::string xml = "<layout><items><item class=\"LayoutContainer\" name=\"Body\"><properties>"
                      "<property name=\"Alignment\" value=\"laClient\"/>"
                      "<property name=\"SizeMinimal\" value=\"400,300\"/></properties><controls>";
    for (int c = 0; c < ControlsPerForm; ++c) {
        const bool button = c % 2 == 0;
        // Controls stand in rows of 20, with steps of 20 across and 30 down. Control 47 is a
        // slider with margins 140 and 60: 47 % 20 * 20 and 47 / 20 * 30. The last one ends at 398
        // x 294, inside the container's minimal 400 x 300.
        xml += std::string("<control class=\"") + (button ? "Button" : "SliderHorizontal") + "\" name=\"C" +
               std::to_string(c) + "\"><properties><property name=\"PlaceInfo\" anchors=\"1,1,0,0\" margins=\"" +
               std::to_string(c % 20 * 20) + "," + std::to_string(c / 20 * 30) +
               ",0,0\" Size=\"18,24\"/></properties></control>";
    }
    return xml + "</controls></item></items></layout>";
}

void AddFile(TPYXSkin& ASkin, const UnicodeString& AName, const std::string& ABytes)
{
    TMemoryStream data;
    data.WriteBuffer(ABytes.data(), Int64(ABytes.size()));
    // Writing leaves the position at the end, so it goes back to the start before Add is given the
    // stream.
    data.SetPosition(0);
    ASkin.GetFiles()->Add(AName, data.Size(), &data);
}

void StartSkinUnits()
{
    StartUnits({&HeadlessUnit, &FormsUnit, &NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit,
                &NUXControlsUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit, &PYXFormsPlacementUnit,
                &PYXManagerUnit});
}

// The skin of AForms forms and its documents, the schema first.
std::vector<std::string> MakeSkin(int AForms, TPYXSkin& ASkin)
{
    std::vector<std::string> documents{SchemaXml(AForms)};
    AddFile(ASkin, u"Schema.xml", documents[0]);
    const std::string layout = LayoutXml();
    for (int f = 0; f < AForms; ++f) {
        // Each form adds its own copy to the list, so the parse reference reads as many documents
        // as the skin has: 11 for 10 forms.
        documents.push_back(layout);
        const std::string name = FormName(f);
        AddFile(ASkin, UnicodeString(name.begin(), name.end()) + u".xml", layout);
    }
    return documents;
}

void BM_LoadSkinOf10FormsWith200Controls(benchmark::State& state)
{
    // The units have to run before SkinEngineManager() is used.
    StartSkinUnits();
    TPYXSkin skin;
    const std::vector<std::string> documents = MakeSkin(Forms, skin);
    TPYXManager* manager = SkinEngineManager();

    const auto parse = [&] {
        for (const std::string& text : documents) {
            // A new document for each text, so every parse starts from nothing and its destruction
            // is timed too.
            TNUXXMLDocument document;
            document.LoadFromString(text);
            benchmark::DoNotOptimize(document.Count());
        }
    };
    for (auto _ : state) {
        TBenchClock::duration load = TBenchClock::duration::max();
        for (int i = 0; i < Runs; ++i) {
            // Unloading comes before the clock starts, so only LoadSkin is measured. It also
            // clears what the previous run or iteration loaded.
            manager->UnloadSkin();
            const TBenchClock::time_point start = TBenchClock::now();
            manager->LoadSkin(&skin);
            load = std::min(load, TBenchClock::now() - start);
        }
        // The parse gets the same number of runs as the load, and the best of each is compared.
        const auto parseTime = BestTime(parse, Runs);
        state.SetIterationTime(std::chrono::duration<double>(load).count());
        // The load is on top here, so a smaller value is better: 3 means that the load takes as
        // long as three parses.
        state.counters["vs_xml_parse"] = double(load.count()) / double(parseTime.count());
    }
    // The last run leaves its skin loaded, so the forms can still be counted. This has to stay
    // before UnloadSkin.
    if (manager->CustomForms()->Count() != Forms)
        state.SkipWithError("the skin's forms were not made");
    manager->UnloadSkin();
    StopUnits();
}

BENCHMARK(BM_LoadSkinOf10FormsWith200Controls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadSkinTenTimes(benchmark::State& state)
{
    StartSkinUnits();
    // Both skins are built before any measuring and live until the units have stopped, so the
    // manager never outlasts a skin it was given.
    TPYXSkin one, ten;
    MakeSkin(Forms, one);
    MakeSkin(Forms * 10, ten);
    TPYXManager* manager = SkinEngineManager();
    // Starts the measuring with no skin loaded; afterwards unloading is handed over as a step of
    // its own, apart from the two loads.
    manager->UnloadSkin();
    MeasureTenTimes(
        state, [&] { manager->LoadSkin(&one); }, [&] { manager->LoadSkin(&ten); }, [&] { manager->UnloadSkin(); });
    StopUnits();
}

BENCHMARK(BM_LoadSkinTenTimes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Runs);

} // namespace
