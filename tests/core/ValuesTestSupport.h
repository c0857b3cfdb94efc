#pragma once

// Stand-ins around the parameter values: the product's set over the mono table, a flusher that counts
// and keeps the designed sets, and an editor-like undo handler that re-applies through gestures.

#include "core/parameters/ParameterChangeList.h"
#include "core/parameters/ZvParameterSet.h"
#include "core/product/GroltCoefficients.h"
#include "core/product/ZvGrolt_ParameterTable.h"
#include "core/product/ZvGrolt_ParameterValues.h"
#include "core/text/ZvTextUtilities.h"
#include "presets/record/ZvGenericPreset.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace valuestest
{
enum Index
{
    kBypass = 0,
    kAttackFreq1 = 1,
    kSustainFreq1 = 2,
    kOsc1 = 3,
    kMixGain1 = 4,
    kAttackFreq2 = 5,
    kOsc2 = 7,
    kMixGain2 = 8,
    kWetDry = 13,
    kOutputGain = 14,
    kBlend = 15,
    kCount = 16,
};

// The product's parameter set for one configuration (1 mono, 2 stereo).
class TestGroltSet : public Zv::ZvParameterSet
{
public:
    explicit TestGroltSet(int configuration = 1)
        : Zv::ZvParameterSet(groltParameterTables[configuration - 1], groltParameterCounts[configuration - 1],
                             groltParameterGroups, groltParameterGroupCount, groltMeterTables[configuration - 1],
                             groltMeterCounts[configuration - 1], 0, 0),
          configuration(configuration)
    {
        setGenericPresets(true);
        addCompatibleProduct(fourCC("ZVL "), fourCC("GRLT"));
        setManufacturerId(fourCC("ZVL "));
        setProductId(configuration == 1 ? fourCC("GRT1") : fourCC("GRT2"));
    }

    Zv::IZvParameterValues* createParameterValues() override
    {
        return new Zv::ZvGrolt_ParameterValues(this, 44100.0, configuration);
    }

private:
    int configuration;
};

// Counts flushes and keeps every designed coefficient set.
class RecordingFlusher : public Zv::ZvParameterValuesCoefficientFlusher
{
public:
    explicit RecordingFlusher(std::vector<GroltCoefficients>& sink) : sink(sink) {}

    void flush(Zv::IZvParameterValues& values) override
    {
        DspMessageList messages;
        values.computeCoefficients(messages);
        for (const auto& message : messages)
        {
            if (message->getKind() == DspMessage::kCoefficientBlock && message->getSize() == sizeof(GroltCoefficients))
            {
                GroltCoefficients set;
                std::memcpy(&set, message->getData(), sizeof set);
                sink.push_back(set);
            }
        }
        values.deleteMessages(messages);
    }
    int getHostStatusWord(const Zv::IZvParameterValues&) override { return 0; }

private:
    std::vector<GroltCoefficients>& sink;
};

// Re-applies like the plug-in with an editor: parameters as gestures, presets through apply, the blend
// as a blend move. Without an editor parameters and presets are not re-applied.
class EditorStandIn : public Zv::IZvParameterValuesUndoHandler
{
public:
    explicit EditorStandIn(Zv::IZvParameterValues& values) : values(values) {}

    void parameterReapplied(int index, double value) override
    {
        calls.push_back("parameter " + std::to_string(index));
        if (!hasEditor)
            return;
        values.beginParameterEdit(index);
        values.setParameterValue(index, value, nullptr);
        values.endParameterEdit(index);
    }
    void presetReapplied(const ZvGenericPreset& preset) override
    {
        calls.push_back("preset");
        if (hasEditor)
            values.applyPreset(preset, nullptr);
    }
    void blendReapplied(float blend) override
    {
        calls.push_back("blend");
        values.setSnapshotBlend(blend, blend, nullptr);
    }

    bool hasEditor = true;
    std::vector<std::string> calls;

private:
    Zv::IZvParameterValues& values;
};

// Values of the mono product with a recording flusher and an editor stand-in installed.
struct Fixture
{
    TestGroltSet set;
    std::unique_ptr<Zv::ZvParameterValues> values{ static_cast<Zv::ZvParameterValues*>(set.createParameterValues()) };
    std::vector<GroltCoefficients> designed;
    EditorStandIn editor{ *values };

    Fixture()
    {
        values->setCoefficientFlusher(new RecordingFlusher(designed));
        values->setUndoHandler(&editor);
    }

    // A user gesture through the editor: touch, set, release.
    void gesture(int index, double value)
    {
        values->beginParameterEdit(index);
        values->setParameterValue(index, value, nullptr);
        values->endParameterEdit(index);
    }

    std::vector<double> currentValues() const
    {
        std::vector<double> v;
        for (int i = 0; i < values->getNumParameters(); ++i)
            v.push_back(values->getParameterValue(i));
        return v;
    }
};

inline ZvGenericPreset productPreset()
{
    ZvGenericPreset p;
    p.setManufacturerCode(fourCC("ZVL "));
    p.setProductCode(fourCC("GRLT"));
    p.setTypeCode(fourCC("****"));
    return p;
}
}
