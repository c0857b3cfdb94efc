/*
 * Times how long a preset takes to be written to a memory stream and read back. Both benchmarks
 * use the state that productSizedState builds, once before the timed loop, so only the stream work
 * and the objects made inside the loop are measured.
 */
#include "presets/record/ZvGenericPreset.h"

#include <benchmark/benchmark.h>

namespace
{
// A state the size of the product's: 16 values and a payload with two snapshots and a blend.
ZvGenericPreset productSizedState()
{
    ZvGenericPreset p;
    p.setName("Deep Bass");
    p.setManufacturerCode(fourCC("Mnfr"));
    p.setProductCode(fourCC("Prod"));
    p.setTypeCode(fourCC("****"));
    nlohmann::json a = nlohmann::json::array(), b = nlohmann::json::array();
    for (uint32_t i = 0; i < 16; ++i)
    {
        p.setValue(fourCC("pa00") + i, 0.25 + i);
        a.push_back(0.5 * i);
        b.push_back(0.75 * i);
    }
    p.setPayload({ { "snapshots", { { "A", a }, { "B", b } } }, { "blend", 0.3 }, { "parameterMap", nlohmann::json::array() } });
    p.assignNewUID();
    return p;
}

void stateSave(benchmark::State& state)
{
    const ZvGenericPreset preset = productSizedState();
    for (auto _ : state)
    {
        // A new stream in each pass makes every save start from empty, so the stream's own set-up
        // counts in the time.
        MemoryStream stream(1024);
        benchmark::DoNotOptimize(preset.writeToStream(stream));
        benchmark::DoNotOptimize(stream.getBuffer());
    }
}
BENCHMARK(stateSave);

void stateRestore(benchmark::State& state)
{
    MemoryStream written(1024);
    productSizedState().writeToStream(written);
    for (auto _ : state)
    {
        // Stream and preset are both new in each pass: reading begins at the first byte and fills
        // a preset that holds nothing from the pass before.
        MemoryStream stream(written.getBuffer(), written.length());
        ZvGenericPreset preset;
        benchmark::DoNotOptimize(preset.readFromStream(stream));
    }
}
BENCHMARK(stateRestore);
}
