// Opening the editor's typical template (Tarnel 4K) to its first painted
// frame, beside the package's own decode in the same run: reading the
// template (inflate and checks) and decoding each of its images.
// Counter vs_decode = open to first frame / the decode. BM_OpenTenTimesForms
// opens the template saved with each form copied nine times beside the
// template saved as it is (counter "ten_vs_one", the goal is at most 1.1).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "bench/ScratchProfile.h"
#include "Core/ORVO.Core.Config.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.h"
#include "SkinEngine/Controls/PYX.Controls.Text.h"
#include "SkinEngine/Document/ORVOSESkinProjectFormat.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Document/PYX.Skins.v400.h"
#include "SkinEngine/Document/PYX.Skins.v450.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "bench/BestTime.h"
#include "bench/TenTimes.h"
#include "platform/classes/Resources.h"
#include "platform/win/headless/HeadlessBackend.h"

namespace {

void StartTemplateUnits()
{
    static const bool started = [] {
        const auto& profile = ScratchProfile("bench-open-template");
        CoreConfigInitialize(profile.u16string());
        StartUnits({&HeadlessUnit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit,
                    &NUXClassesTimerUnit, &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUtilsDesktopUnit, &NUXMUIUnit,
                    &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit, &PYXLayoutContainerUnit,
                    &PYXControlsButtonsUnit, &PYXControlsDisplaysUnit, &PYXControlsTextUnit, &PYXSceneUnit,
                    &PYXLayoutDockSiteUnit, &PYXSceneControllerUnit, &PYXManagerThemeUnit, &PYXManagerUnit,
                    &PYXSkinsUnit, &PYXSkinsV400Unit, &PYXSkinsV450Unit});
        return true;
    }();
    (void)started;
}

// The template as the editor reads it for a new project.
TPYXObjectPtr<TPYXSkin> ReadTemplate()
{
    TResourceStream stream(HInstance, u"TEMPLATE_TARNEL4K", RT_RCDATA);
    stream.SetPosition(sizeof(TPYXSkinHeader));
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    FormatClass<TORVOSEProjectFormat>()->Load(&stream, skin.get(), {});
    return skin;
}

// The package's own decode: the read, then every image made from its bytes.
Integer DecodeTemplate()
{
    TPYXObjectPtr<TPYXSkin> skin = ReadTemplate();
    Integer images = 0;
    for (Integer i = 0; i < skin->Files()->Count(); ++i) {
        TPYXSkinFile* file = skin->Files()->GetItem(i);
        if (!file->Name().ends_with(u".img"))
            continue;
        TStream* bytes = file->Data()->Stream();
        bytes->SetPosition(0);
        TNUXSkinImage* image = New<TNUXSkinImage>();
        image->LoadFromStream(bytes);
        Free(image);
        ++images;
    }
    return images;
}

// Open to first frame: the read, the skin run in the engine, every form painted.
void OpenTemplate()
{
    TPYXObjectPtr<TPYXSkin> skin = ReadTemplate();
    TPYXManager* manager = SkinEngineManager();
    manager->LoadSkin(skin.get());
    for (TPYXForm* form : manager->Forms())
        form->UpdateLayer(true);
}

std::string FileText(TPYXSkinFile* AFile)
{
    TStream* data = AFile->Data()->Stream();
    std::string text(size_t(data->Size()), '\0');
    data->SetPosition(0);
    data->ReadBuffer(text.data(), Int64(text.size()));
    return text;
}

void SetFile(TPYXSkin* ASkin, const UnicodeString& AName, const std::string& AText)
{
    TMemoryStream data;
    data.WriteBuffer(AText.data(), Int64(AText.size()));
    data.SetPosition(0);
    ASkin->Files()->Add(AName, data.Size(), &data);
}

// Each form of the schema copied nine times: a copy is named after its
// form, owned by the main form, and has its form's layout.
bool CopyFormsNineTimes(TPYXSkin* ASkin)
{
    TPYXSkinFile* schemaFile = nullptr;
    if (!ASkin->Files()->Find(u"Schema.xml", schemaFile))
        return false;
    std::string schema = FileText(schemaFile);
    const size_t formsEnd = schema.find("</forms>");
    std::string copies;
    for (size_t at = schema.find("<form name=\""); at < formsEnd; at = schema.find("<form name=\"", at + 1)) {
        const size_t nameStart = at + 12, nameEnd = schema.find('"', nameStart);
        const size_t end = schema.find("</form>", at) + 7;
        const std::string name = schema.substr(nameStart, nameEnd - nameStart);
        TPYXSkinFile* layout = nullptr;
        if (!ASkin->Files()->Find(UnicodeString(name.begin(), name.end()) + u".xml", layout))
            return false;
        const std::string layoutText = FileText(layout);
        const std::string rest = " master=\"ORVOMainForm\"" + schema.substr(nameEnd + 1, end - nameEnd - 1);
        for (int copy = 1; copy < 10; ++copy) {
            const std::string copyName = name + "Copy" + std::to_string(copy);
            copies += "<form name=\"" + copyName + "\"" + rest + "\n";
            SetFile(ASkin, UnicodeString(copyName.begin(), copyName.end()) + u".xml", layoutText);
        }
    }
    schema.insert(formsEnd, copies);
    SetFile(ASkin, u"Schema.xml", schema);
    return true;
}

// The template as the editor saves it, its forms copied nine times or not.
std::string SavedTemplate(bool ATenTimes)
{
    TPYXObjectPtr<TPYXSkin> skin = ReadTemplate();
    if (ATenTimes && !CopyFormsNineTimes(skin.get()))
        return {};
    TMemoryStream stream;
    FormatClass<TORVOSEProjectFormat>()->Save(&stream, skin.get(), {});
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

// Open to first frame from saved bytes.
void OpenSaved(const std::string& ABytes)
{
    TMemoryStream stream;
    stream.WriteBuffer(ABytes.data(), Int64(ABytes.size()));
    stream.SetPosition(sizeof(TPYXSkinHeader));
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    FormatClass<TORVOSEProjectFormat>()->Load(&stream, skin.get(), {});
    TPYXManager* manager = SkinEngineManager();
    manager->LoadSkin(skin.get());
    for (TPYXForm* form : manager->Forms())
        form->UpdateLayer(true);
}

void BM_OpenTenTimesForms(benchmark::State& state)
{
    StartTemplateUnits();
    static const std::string one = SavedTemplate(false), ten = SavedTemplate(true);
    if (one.empty() || ten.empty()) {
        state.SkipWithError("the template's forms were not copied");
        return;
    }
    TPYXManager* manager = SkinEngineManager();
    size_t forms = 0;
    MeasureTenTimes(
        state, [&] { OpenSaved(one); },
        [&] {
            OpenSaved(ten);
            forms = manager->Forms().size();
        },
        [&] { manager->UnloadSkin(); });
    state.counters["forms"] = double(forms);
}

void BM_OpenTemplateToFirstFrame(benchmark::State& state)
{
    StartTemplateUnits();
    TPYXManager* manager = SkinEngineManager();
    Integer images = 0;
    // Each side's best round: the process's first open alone pays for its
    // code's first run and fresh pages, which the decode after it never does.
    TBenchClock::duration open = TBenchClock::duration::max(), decode = TBenchClock::duration::max();
    for (auto _ : state) {
        open = std::min(open, BestTime(OpenTemplate, 1));
        state.PauseTiming();
        benchmark::DoNotOptimize(manager->Forms().size());
        manager->UnloadSkin();
        state.ResumeTiming();
        decode = std::min(decode, BestTime([&] { images = DecodeTemplate(); }, 1));
    }
    state.counters["images"] = double(images);
    state.counters["vs_decode"] = double(open.count()) / double(decode.count());
}
BENCHMARK(BM_OpenTemplateToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpenTenTimesForms)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
