#pragma once

// The undo commands of the parameter values. Each remembers the state before a change and re-applies it
// through the values' undo handler. Created and applied on the message thread.

#include "core/undo/TezCommand.h"
#include "presets/record/ZvGenericPreset.h"

#include <cstdint>
#include <vector>

namespace Zv
{
class ZvParameterValues;

// One parameter's value before a gesture moved it. Title "Set <name>".
class ZvSetPluginParameterCommand : public TezCommand
{
public:
    ZvSetPluginParameterCommand(ZvParameterValues* values, int index, double value);

    void apply(TezUndoManager& manager) override;
    void getTitle(std::string& out) const override;
    void dump() const override;

    int getIndex() const { return index; }
    double getValue() const { return value; }

private:
    int index;
    double value;
};

// The whole state before a preset load or a snapshot operation: the current preset with its snapshot
// state (rows, ids, active snapshot, blend) and the current preset id. Title "Set Preset".
class ZvSetPluginPresetCommand : public TezCommand
{
public:
    explicit ZvSetPluginPresetCommand(ZvParameterValues* values);

    void apply(TezUndoManager& manager) override;
    void getTitle(std::string& out) const override;
    void dump() const override;
    std::size_t getMemorySize() const override { return memorySize; }

    const ZvGenericPreset& getPreset() const { return preset; }
    int getActiveSnapshot() const { return activeSnapshot; }
    std::uint64_t getPresetId() const { return presetId; }

private:
    ZvGenericPreset preset;
    int activeSnapshot;
    std::uint64_t presetId;
    std::size_t memorySize;
};

// The values, active snapshot and blend position before a blend move; applying it records the state it
// replaces, so that redo brings the move back. Title "Set Snapshot Blend Amount".
class ZvSetSnapshotBlendCommand : public TezCommand
{
public:
    explicit ZvSetSnapshotBlendCommand(ZvParameterValues* values);

    void apply(TezUndoManager& manager) override;
    void getTitle(std::string& out) const override;
    void dump() const override;
    std::size_t getMemorySize() const override { return sizeof *this + values.capacity() * sizeof(double); }

    float getBlend() const { return blendX; }
    int getActiveSnapshot() const { return activeSnapshot; }
    const std::vector<double>& getValues() const { return values; }

private:
    float blendX;
    float blendY;
    int activeSnapshot;
    std::vector<double> values;
};
}
