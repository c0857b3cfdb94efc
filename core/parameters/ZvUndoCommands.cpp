#include "core/parameters/ZvUndoCommands.h"

#include "core/parameters/ZvParameterValues.h"

#include <cstdio>

namespace Zv
{
ZvSetPluginParameterCommand::ZvSetPluginParameterCommand(ZvParameterValues* values, int indexIn, double valueIn)
    : TezCommand(values), index(indexIn), value(valueIn)
{
}

void ZvSetPluginParameterCommand::apply(TezUndoManager&)
{
    if (directObject)
        directObject->reapplyParameter(index, value);
}

void ZvSetPluginParameterCommand::getTitle(std::string& out) const
{
    char name[128] = {};
    if (directObject)
        directObject->getParameterName(index, name, sizeof name);
    out = std::string("Set ") + name;
}

void ZvSetPluginParameterCommand::dump() const
{
    std::string title;
    getTitle(title);
    std::fprintf(stderr, "%32s [%5d] Value: %f\n", title.c_str(), index, value);
}

ZvSetPluginPresetCommand::ZvSetPluginPresetCommand(ZvParameterValues* values)
    : TezCommand(values), activeSnapshot(values ? values->getActiveSnapshot() : -1),
      presetId(values ? values->getCurrentPresetId() : 0)
{
    // With the snapshot state, so that undoing a preset load also brings back the rows and the blend.
    if (values)
    {
        values->getCurrentPreset(preset, true);
        preset.setUID(presetId);
    }
}

void ZvSetPluginPresetCommand::apply(TezUndoManager&)
{
    if (!directObject)
        return;
    directObject->reapplyPreset(preset);
    directObject->setCurrentPresetId(presetId);
    directObject->selectSnapshot(activeSnapshot, 0, nullptr);
}

void ZvSetPluginPresetCommand::getTitle(std::string& out) const
{
    out = "Set Preset";
}

void ZvSetPluginPresetCommand::dump() const
{
    std::string title;
    getTitle(title);
    std::fprintf(stderr, "%32s\n", title.c_str());
}

ZvSetSnapshotBlendCommand::ZvSetSnapshotBlendCommand(ZvParameterValues* values)
    : TezCommand(values), blendX(values ? values->getSnapshotBlend(0) : 0.5f),
      blendY(values ? values->getSnapshotBlend(1) : 0.5f), activeSnapshot(values ? values->getActiveSnapshot() : -1)
{
    if (values)
        this->values = values->getCurrentValues();
}

void ZvSetSnapshotBlendCommand::apply(TezUndoManager&)
{
    if (directObject)
        directObject->reapplyBlendState(activeSnapshot, blendX, blendY, values);
}

void ZvSetSnapshotBlendCommand::getTitle(std::string& out) const
{
    out = "Set Snapshot Blend Amount";
}

void ZvSetSnapshotBlendCommand::dump() const
{
    std::string title;
    getTitle(title);
    std::fprintf(stderr, "%32s\t%8f\n", title.c_str(), blendX);
}
}
