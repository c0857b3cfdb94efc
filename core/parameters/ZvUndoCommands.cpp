/*
 * Keeps parameter, preset and blend state for undo and writes it back. The preset and blend
 * constructors copy their state out of the values object they are given, while the parameter
 * command takes its index and value from the caller. Applying hands the stored state back through
 * directObject and does nothing when that is null. The two size helpers estimate what a stored
 * preset occupies.
 */
#include "core/parameters/ZvUndoCommands.h"

#include "core/parameters/ZvParameterValues.h"

#include <cstdio>

namespace Zv
{
namespace
{
// About the heap a JSON value holds (node sizes, strings, containers).
std::size_t jsonMemorySize(const nlohmann::json& value)
{
    // Each nested element adds its own sizeof through the recursion, so an array of three numbers
    // counts as four times sizeof value.
    std::size_t size = sizeof value;
    if (value.is_string())
        size += value.get_ref<const std::string&>().capacity();
    else if (value.is_object())
        for (const auto& [key, element] : value.items())
            size += 48 + key.size() + jsonMemorySize(element);
    else if (value.is_array())
        for (const auto& element : value)
            size += jsonMemorySize(element);
    else if (value.is_binary())
        size += value.get_binary().size();
    return size;
}

std::size_t presetMemorySize(const ZvGenericPreset& preset)
{
    // A map node per value: key, value and about four words of links.
    constexpr std::size_t kValueNode = sizeof(std::uint32_t) + sizeof(double) + 4 * sizeof(void*);
    // With 8-byte pointers a value node counts 4 + 8 + 32 = 44 bytes, so 100 values add 4400.
    return sizeof preset + preset.getName().capacity() + preset.getValueCount() * kValueNode +
           jsonMemorySize(preset.getPayload());
}
}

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
    // Zero-filled, so without a directObject the title is still a valid string, "Set " with no
    // name.
    char name[128] = {};
    if (directObject)
        directObject->getParameterName(index, name, sizeof name);
    out = std::string("Set ") + name;
}

void ZvSetPluginParameterCommand::dump() const
{
    std::string title;
    getTitle(title);
    // The width pads short titles to align the columns; a title over 32 characters is printed
    // whole.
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
        // The copy carries the same id that apply() sets separately.
        preset.setUID(presetId);
    }
    // Measured only once the preset is filled, since getMemorySize() just returns this stored
    // number.
    memorySize = sizeof *this + presetMemorySize(preset);
}

void ZvSetPluginPresetCommand::apply(TezUndoManager&)
{
    if (!directObject)
        return;
    directObject->reapplyPreset(preset);
    directObject->setCurrentPresetId(presetId);
    // Selected last, after the preset has brought its snapshot rows back.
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
    // The parameter hides the member of the same name, hence this->. With null the vector stays
    // empty.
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
