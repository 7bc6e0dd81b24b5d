// A bound integer read through a link with the expression "Value*2" (a new
// expression object for each read, compiled and evaluated) beside the same
// read through a link without one, timed in the same run and reported as
// the ratio of their best times (counter "vs_plain": below 1 is slower).
#include <benchmark/benchmark.h>

#include "bench/BestTime.h"
#include "platform/classes/Units.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Providers.h"

namespace v3 {

class TBenchVolume : public TNUXUnknownObject, public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TBenchVolume, TNUXUnknownObject)
public:
    Integer DataGetAsInteger() override { return 21; }
};
IMPLEMENT_CLASS(TBenchVolume, [](TClassBuilder<TBenchVolume>& c) { c.Implements<IPYXBindingServiceDataInteger>(); })

} // namespace v3

namespace {

using namespace v3;

constexpr int Reads = 10000;

void BM_BoundIntegerRead(benchmark::State& state)
{
    StartUnits({&NUXClassesLinksUnit, &PYXBindingUnit});
    TPYXCustomProvider* provider = New<TPYXCustomProvider>(nullptr);
    provider->Provider()->RegisterService(u"Volume", New<TBenchVolume>());
    TPYXBindingClient* client = New<TPYXBindingClient>(nullptr);
    TPYXBindings* bindings = client->Bindings();
    bindings->LinkAdd(provider, u"Volume", u"Doubled")->SetExpression(u"Value*2");
    bindings->LinkAdd(provider, u"Volume", u"Plain");

    const auto reads = [&](const char16_t* APin) {
        return [&, APin] {
            Integer sum = 0;
            for (int i = 0; i < Reads; ++i)
                sum += bindings->DataGetAsIntegerDef(APin, 0);
            benchmark::DoNotOptimize(sum);
        };
    };
    for (auto _ : state) {
        const auto withExpression = BestTime(reads(u"Doubled"), 3);
        const auto plain = BestTime(reads(u"Plain"), 3);
        state.SetIterationTime(std::chrono::duration<double>(withExpression).count());
        state.counters["vs_plain"] = double(plain.count()) / double(withExpression.count());
    }
    state.SetItemsProcessed(Int64(state.iterations()) * Reads * 3);
    Free(client);
    Free(provider);
    StopUnits();
}

BENCHMARK(BM_BoundIntegerRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
