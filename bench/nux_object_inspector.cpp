// The object inspector on a component of about 200 published properties,
// a fifth of them direct and the rest in ten nested objects: a reload, then
// a two-word search (which reloads and filters), beside reading the same
// values straight through the reflection facility. vs_rtti is the ratio.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/BestTime.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.RTTI.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/os/Locale.h"
#include "platform/vcl/Forms.h"
#include "platform/win/headless/HeadlessBackend.h"

namespace {

// Names live as long as the class tables that point at them.
template <size_t N>
const std::array<UnicodeString, N>& Names(const char* APrefix)
{
    static std::array<UnicodeString, N> names = [&] {
        std::array<UnicodeString, N> result;
        for (size_t i = 0; i < N; ++i)
            result[i] = AsciiToString(APrefix + std::to_string(i));
        return result;
    }();
    return names;
}

// Ten of these hold 15 values each, which with the 50 direct values of TBenchComponent makes the
// 200 that are read.
class TBenchNested : public TPersistent {
    DECLARE_CLASS(TBenchNested, TPersistent)
public:
    // The index is not checked here or in the other accessors. It comes from the Index(i) given at
    // registration, so those loops must stay within the array sizes.
    Integer Number(Integer AIndex) const { return FNumbers[size_t(AIndex)]; }
    void SetNumber(Integer AIndex, Integer AValue) { FNumbers[size_t(AIndex)] = AValue; }
    UnicodeString Text(Integer AIndex) const { return FTexts[size_t(AIndex)]; }
    void SetText(Integer AIndex, UnicodeString AValue) { FTexts[size_t(AIndex)] = AValue; }

    std::array<Integer, 10> FNumbers{};
    std::array<UnicodeString, 5> FTexts;
};

class TBenchComponent : public TComponent {
    DECLARE_CLASS(TBenchComponent, TComponent)
public:
    explicit TBenchComponent(TComponent* AOwner) : TComponent(AOwner)
    {
        for (size_t i = 0; i < FNested.size(); ++i) {
            FNested[i] = New<TBenchNested>();
            // Numbers run on across the nested objects: object 3, slot 4 holds 34.
            for (size_t j = 0; j < 10; ++j)
                FNested[i]->FNumbers[j] = Integer(i * 10 + j);
            // These texts run from "alpha 0" to "alpha 49"; object 3, slot 2 holds "alpha 17". The
            // search strings in the benchmark are made to fit them, so a change here changes how
            // many rows a search finds.
            for (size_t j = 0; j < 5; ++j)
                FNested[i]->FTexts[j] = AsciiToString("alpha " + std::to_string(i * 5 + j));
        }
        for (size_t i = 0; i < FNumbers.size(); ++i)
            FNumbers[i] = Integer(i * 7);
        // The direct texts begin with "beta", so none of them contains the search word "alph".
        for (size_t i = 0; i < FTexts.size(); ++i)
            FTexts[i] = AsciiToString("beta " + std::to_string(i));
    }
    // The nested objects are created without an owner, so this component has to free them itself.
    ~TBenchComponent() override
    {
        for (TBenchNested* nested : FNested)
            Free(nested);
    }

    Integer Number(Integer AIndex) const { return FNumbers[size_t(AIndex)]; }
    void SetNumber(Integer AIndex, Integer AValue) { FNumbers[size_t(AIndex)] = AValue; }
    UnicodeString Text(Integer AIndex) const { return FTexts[size_t(AIndex)]; }
    void SetText(Integer AIndex, UnicodeString AValue) { FTexts[size_t(AIndex)] = AValue; }
    TBenchNested* Nested(Integer AIndex) const { return FNested[size_t(AIndex)]; }

    std::array<Integer, 40> FNumbers{};
    std::array<UnicodeString, 10> FTexts;
    std::array<TBenchNested*, 10> FNested{};
};

// One getter and setter pair serves many properties; the index stored with each property tells the
// accessor which array slot is meant.
IMPLEMENT_CLASS(TBenchNested, [](TClassBuilder<TBenchNested>& c) {
    for (Integer i = 0; i < 10; ++i)
        c.Property(Names<10>("N")[size_t(i)].c_str(), &TBenchNested::Number, &TBenchNested::SetNumber).Index(i);
    for (Integer i = 0; i < 5; ++i)
        c.Property(Names<5>("T")[size_t(i)].c_str(), &TBenchNested::Text, &TBenchNested::SetText).Index(i);
})
IMPLEMENT_CLASS(TBenchComponent, [](TClassBuilder<TBenchComponent>& c) {
    // The limits 40, 10 and 10 in this block equal the sizes of FNumbers, FTexts and FNested and
    // have to change together with them.
    for (Integer i = 0; i < 40; ++i)
        c.Property(Names<40>("P")[size_t(i)].c_str(), &TBenchComponent::Number, &TBenchComponent::SetNumber).Index(i);
    for (Integer i = 0; i < 10; ++i)
        c.Property(Names<10>("S")[size_t(i)].c_str(), &TBenchComponent::Text, &TBenchComponent::SetText).Index(i);
    // Registered with a getter only: the nested objects belong to the component, and a setter
    // would let its pointer be replaced.
    for (Integer i = 0; i < 10; ++i)
        c.Property(Names<10>("Nested")[size_t(i)].c_str(), &TBenchComponent::Nested).Index(i);
})

struct TSetup {
    // Plain pointers that are not released through this struct. The component is created with the
    // host form as its owner, and the form is kept for the whole run.
    TBenchComponent* Component;
    TNUXObjectInspector* Inspector;
};

// One inspector for all runs, on a hidden host form of the headless desktop.
TSetup& Shared()
{
    static TSetup setup = [] {
        // The last argument 0 keeps a backend already chosen in the environment. This has to come
        // before StartUnits, so that the setting is there when the units start.
        setenv("ORVO_BACKEND", "headless", 0);
        StartUnits({&HeadlessUnit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit,
                    &NUXClassesTimerUnit, &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit});
        // Fixes the locale instead of taking the machine's, so runs on different machines work
        // under the same one.
        SetUserLocale(u"en-US");
        TForm* host = New<TForm>(nullptr, 0);
        host->SetBounds(0, 0, 400, 600);
        auto* inspector = New<TNUXObjectInspector>(host);
        inspector->SetParent(host);
        inspector->SetBounds(0, 0, 400, 600);
        auto* component = New<TBenchComponent>(host);
        component->SetName(u"Bench");
        // Comes last, when the inspector has its parent and size and the component is filled and
        // named.
        inspector->SetInspectedObject(component);
        return TSetup{component, inspector};
    }();
    return setup;
}

// Every property's text, nested objects' included, as the inspector reads them.
size_t ReadDirectly(TObject* AObject)
{
    // The list is local because the function calls itself for nested objects while still walking
    // its own list.
    std::vector<const TPropInfo*> props;
    Integer count = 0;
    TRTTI::EnumProperties(AObject, props, count);
    size_t total = 0;
    UnicodeString text;
    for (const TPropInfo* info : props) {
        // An object property adds no text of its own, only that of its inner properties, and a
        // null one adds nothing. The walk needs an object graph without cycles, since visited
        // objects are not remembered.
        if (info->PropType->Kind == tkClass) {
            if (TObject* nested = GetObjectProp(AObject, info))
                total += ReadDirectly(nested);
            continue;
        }
        TRTTI::GetPropValue(AObject, info, text);
        // The summed lengths give the caller a result to hand to DoNotOptimize, so the reads
        // cannot be dropped.
        total += text.size();
    }
    return total;
}

void BM_InspectorReloadAndSearch(benchmark::State& state)
{
    TSetup& s = Shared();
    TNUXObjectInspectorSubClass* inspector = s.Inspector->SubClass();
    // Best rounds on both sides: the machine may be shared.
    const auto reference = BestTime([&] { benchmark::DoNotOptimize(ReadDirectly(s.Component)); }, 200);
    // Starts at the largest duration, so the first iteration always replaces it.
    auto best = TBenchClock::duration::max();
    bool odd = false;
    for (auto _ : state) {
        // The timed span holds two inspector updates, the clearing and the search, while the
        // reference is a single direct read of all values.
        const auto start = TBenchClock::now();
        // Clearing the search reloads every row.
        inspector->SetSearchString({});
        // Two words that must meet in one value: a search that reloads and filters.
        inspector->SetSearchString(odd ? u"alph 7" : u"alph 3");
        // Alternates the searches, starting with "alph 3". Of the nested texts, 14 contain a 3 (3,
        // 13, 23, 30 to 39, 43) and 5 contain a 7 (7, 17, 27, 37, 47), so short and longer results
        // take turns.
        odd = !odd;
        best = std::min(best, TBenchClock::now() - start);
    }
    // Best time over best time: 6 ms against a reference of 2 ms gives 3, and larger means a
    // slower inspector.
    state.counters["vs_rtti"] = std::chrono::duration<double>(best) / reference;
}

} // namespace

BENCHMARK(BM_InspectorReloadAndSearch)->Unit(benchmark::kMillisecond);
