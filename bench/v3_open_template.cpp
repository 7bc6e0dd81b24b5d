// ORVO3SE opening a project to its first painted frame, beside the
// project's own decode in the same run: reading the project (its checks and
// files) and decoding each of its images. Two projects: the editor's
// "DEFAULT" template, and the same skin with every picture enlarged until
// the project holds about 20 MB, as a skin with large backgrounds does.
// Counter vs_decode = open to first frame / the decode. BM_OpenTenTimesForms
// opens the template with each form copied nine times beside the template
// (counter "ten_vs_one", the goal is at most 1.1).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BestTime.h"
#include "bench/TenTimes.h"
#include "platform/classes/Resources.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Forms.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEditor/ORVOSE.Editing.h"
#include "version3/SkinEditor/ORVOSE.ProjectFormat.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.Displays.h"
#include "version3/SkinEngine/PYX.Controls.PlaylistExt.h"
#include "version3/SkinEngine/PYX.Controls.RunningLine.h"
#include "version3/SkinEngine/PYX.Controls.SignalVisualizators.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"
#include "version3/SkinEngine/PYX.Scene.h"
#include "version3/SkinEngine/PYX.Skins.h"

namespace {

using namespace v3;

constexpr Int64 LargeProjectBytes = 20 << 20;

void StartEditorUnits()
{
    static const bool started = [] {
        StartUnits({&HeadlessUnit, &FormsUnit});
        StartBridgeUnits();
        StartUnits({&NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXControlsUnit, &PYXBindingUnit,
                    &PYXLayoutUnit, &PYXFormsPlacementUnit, &PYXManagerUnit, &PYXControlsUnit, &PYXDisplaysUnit,
                    &PYXControlsPlaylistExtUnit, &PYXRunningLineUnit, &PYXSignalVisualizatorsUnit});
        RegisterClass(TPYXScene::StaticClass());
        ConfigureSkinEngine();
        return true;
    }();
    (void)started;
}

bool IsImage(const UnicodeString& AName) { return AName.ends_with(PYXSkinImageExt); }

std::string TemplateBytes()
{
    TResourceStream stream(HInstance, u"DEFAULT", u"DATA");
    std::string bytes(size_t(stream.Size()), '\0');
    stream.ReadBuffer(bytes.data(), stream.Size());
    return bytes;
}

// Photographs do not compress like flat pictures: noise in the low bits of
// each channel (the original bits, so alpha bounds nothing).
Byte Grain(Byte AChannel, Cardinal ASeed) { return Byte((AChannel & 0xF0) | (ASeed & 0x0F)); }

// The picture AFactor times as wide and high, each pixel repeated with some
// grain, with its frames, layout and margins scaled alike.
void Enlarge(TNUXSkinImage& AImage, Integer AFactor)
{
    TNUXSkinImage large(AImage.AlphaFormat());
    large.SetSize(AImage.Width() * AFactor, AImage.Height() * AFactor);
    Cardinal seed = 12345;
    for (Integer y = 0; y < large.Height(); ++y)
        for (Integer x = 0; x < large.Width(); ++x) {
            TRGBQuad p = AImage.Bits()[size_t(y / AFactor) * size_t(AImage.Width()) + size_t(x / AFactor)];
            seed = seed * 1103515245u + 12345u;
            p.rgbBlue = Grain(p.rgbBlue, seed >> 16);
            p.rgbGreen = Grain(p.rgbGreen, seed >> 20);
            p.rgbRed = Grain(p.rgbRed, seed >> 24);
            large.Bits()[size_t(y) * size_t(large.Width()) + size_t(x)] = p;
        }
    large.SetLayout(AImage.Layout());
    large.SetFrameCount(AImage.FrameCount());
    const TRect& m = AImage.Margins();
    large.SetMargins({m.Left * AFactor, m.Top * AFactor, m.Right * AFactor, m.Bottom * AFactor});
    AImage.Assign(&large);
}

// The template with its pictures enlarged by the smallest factor that makes
// the project about LargeProjectBytes.
std::string LargeProjectBytesFrom(const std::string& ATemplate)
{
    for (Integer factor = 2;; ++factor) {
        TMemoryStream in;
        in.WriteBuffer(ATemplate.data(), Int64(ATemplate.size()));
        in.SetPosition(0);
        TPYXSkin skin;
        if (!SkinManager()->LoadSkin(&in, &skin))
            return {};
        TPYXSkinFiles* files = skin.GetFiles();
        for (Integer i = 0; i < files->Count(); ++i) {
            TPYXSkinFile* file = files->GetItem(i);
            if (!IsImage(file->Name()))
                continue;
            TNUXSkinImage image;
            image.LoadFromStream(file->GetData());
            Enlarge(image, factor);
            TMemoryStream data;
            image.SaveToStream(&data);
            data.SetPosition(0);
            files->Add(file->Name(), data.Size(), &data);
        }
        TMemoryStream out;
        FormatClass<TORVOSEProjectFormat>()->Save(&out, &skin);
        if (out.Size() >= LargeProjectBytes || factor >= 40)
            return std::string(static_cast<const char*>(out.Memory()), size_t(out.Size()));
    }
}

std::string FileText(TPYXSkinFile* AFile)
{
    TStream* data = AFile->GetData();
    std::string text(size_t(data->Size()), '\0');
    data->SetPosition(0);
    data->ReadBuffer(text.data(), Int64(text.size()));
    return text;
}

void SetFile(TPYXSkinFiles* AFiles, const UnicodeString& AName, const std::string& AText)
{
    TMemoryStream data;
    data.WriteBuffer(AText.data(), Int64(AText.size()));
    data.SetPosition(0);
    AFiles->Add(AName, data.Size(), &data);
}

// The template with each form of its schema copied nine times: a copy is
// named after its form, owned by the main form, and has its form's layout.
std::string TenTimesFormsFrom(const std::string& ATemplate)
{
    TMemoryStream in;
    in.WriteBuffer(ATemplate.data(), Int64(ATemplate.size()));
    in.SetPosition(0);
    TPYXSkin skin;
    if (!SkinManager()->LoadSkin(&in, &skin))
        return {};
    TPYXSkinFiles* files = skin.GetFiles();
    TPYXSkinFile* schemaFile = nullptr;
    if (!files->Find(u"Schema.xml", schemaFile))
        return {};
    std::string schema = FileText(schemaFile);
    const size_t formsEnd = schema.find("</forms>");
    const std::string mainName = "ORVOMainForm";
    std::string copies;
    for (size_t at = schema.find("<form name=\""); at < formsEnd; at = schema.find("<form name=\"", at + 1)) {
        const size_t nameStart = at + 12, nameEnd = schema.find('"', nameStart);
        const size_t end = schema.find("</form>", at) + 7;
        const std::string name = schema.substr(nameStart, nameEnd - nameStart);
        TPYXSkinFile* layout = nullptr;
        if (!files->Find(UnicodeString(name.begin(), name.end()) + u".xml", layout))
            return {};
        const std::string layoutText = FileText(layout);
        std::string rest = schema.substr(nameEnd + 1, end - nameEnd - 1);
        if (rest.find("master=") == std::string::npos)
            rest = " master=\"" + mainName + "\"" + rest;
        for (int copy = 1; copy < 10; ++copy) {
            const std::string copyName = name + "Copy" + std::to_string(copy);
            copies += "<form name=\"" + copyName + "\"" + rest + "\n";
            SetFile(files, UnicodeString(copyName.begin(), copyName.end()) + u".xml", layoutText);
        }
    }
    schema.insert(formsEnd, copies);
    SetFile(files, u"Schema.xml", schema);
    TMemoryStream out;
    FormatClass<TORVOSEProjectFormat>()->Save(&out, &skin);
    return std::string(static_cast<const char*>(out.Memory()), size_t(out.Size()));
}

void ReadProject(const std::string& ABytes, TPYXSkin& ASkin)
{
    TMemoryStream stream;
    stream.WriteBuffer(ABytes.data(), Int64(ABytes.size()));
    stream.SetPosition(0);
    if (!SkinManager()->LoadSkin(&stream, &ASkin))
        std::abort();
}

// The project's own decode: the read, then every picture made from its bytes.
Integer DecodeProject(const std::string& ABytes)
{
    TPYXSkin skin;
    ReadProject(ABytes, skin);
    Integer images = 0;
    TPYXSkinFiles* files = skin.GetFiles();
    for (Integer i = 0; i < files->Count(); ++i) {
        TPYXSkinFile* file = files->GetItem(i);
        if (!IsImage(file->Name()))
            continue;
        TNUXSkinImage image;
        image.LoadFromStream(file->GetData());
        ++images;
    }
    return images;
}

// Open to first frame: the read, the skin run in the engine, every form painted.
void OpenProject(const std::string& ABytes)
{
    TPYXSkin skin;
    ReadProject(ABytes, skin);
    TPYXManager* manager = SkinEngineManager();
    manager->LoadSkin(&skin);
    for (Integer i = 0; i < manager->Forms()->Count(); ++i)
        manager->Forms()->GetItem(i)->UpdateLayer(true);
}

void MeasureOpen(benchmark::State& state, const std::string& ABytes)
{
    if (ABytes.empty()) {
        state.SkipWithError("the template did not load");
        return;
    }
    TPYXManager* manager = SkinEngineManager();
    Integer images = 0, forms = 0;
    TBenchClock::duration open = TBenchClock::duration::max(), decode = TBenchClock::duration::max();
    for (auto _ : state) {
        open = std::min(open, BestTime([&] { OpenProject(ABytes); }, 1));
        state.PauseTiming();
        forms = manager->Forms()->Count();
        manager->UnloadSkin();
        state.ResumeTiming();
        decode = std::min(decode, BestTime([&] { images = DecodeProject(ABytes); }, 1));
    }
    state.counters["bytes"] = double(ABytes.size());
    state.counters["forms"] = double(forms);
    state.counters["images"] = double(images);
    state.counters["vs_decode"] = double(open.count()) / double(decode.count());
}

void BM_OpenTemplateToFirstFrame(benchmark::State& state)
{
    StartEditorUnits();
    static const std::string bytes = TemplateBytes();
    MeasureOpen(state, bytes);
}

void BM_OpenLargeProjectToFirstFrame(benchmark::State& state)
{
    StartEditorUnits();
    static const std::string bytes = LargeProjectBytesFrom(TemplateBytes());
    MeasureOpen(state, bytes);
}

void BM_OpenTenTimesForms(benchmark::State& state)
{
    StartEditorUnits();
    static const std::string one = TemplateBytes(), ten = TenTimesFormsFrom(one);
    if (ten.empty()) {
        state.SkipWithError("the template's forms were not copied");
        return;
    }
    TPYXManager* manager = SkinEngineManager();
    Integer forms = 0;
    MeasureTenTimes(
        state, [&] { OpenProject(one); },
        [&] {
            OpenProject(ten);
            forms = manager->Forms()->Count();
        },
        [&] { manager->UnloadSkin(); });
    state.counters["forms"] = double(forms);
}

BENCHMARK(BM_OpenTemplateToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpenLargeProjectToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenTenTimesForms)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
