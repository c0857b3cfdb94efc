/*
 * Gives VekPlugIn its parameter metadata, values, edit gestures and undo on top of two kinds of
 * storage. With parameterValues present, calls go to that object; without it, values live in
 * ownValues and much of the metadata comes from the type. A notifying setter first stores, then
 * tells the environment, so handlers that read back see the new state. The NoNotify and Silently
 * setters only store, and undo and redo work only through parameterValues. The environment may be
 * null, in which case values change without any notice.
 */
#include "core/framework/VekPlugIn.h"

#include "core/framework/IVekPlugInEnvironment.h"
#include "core/log/ZvDebugLog.h"
#include "core/parameters/ParameterChangeList.h"
#include "core/text/ZvTextUtilities.h"

#include <cmath>
#include <cstdio>

// Pastes the same call text after either object, so both must offer the method with matching
// arguments. Only the chosen branch is evaluated. The type is dereferenced without a check and
// must exist whenever parameterValues does not.
#define VALUES_ELSE_TYPE(call) (parameterValues ? parameterValues->call : type->call)

// Sends the whole list as one notice. An empty list is sent too, so a caller that wants silence
// when nothing changed must test count() first, as setSampleRate does. The arrays belong to the
// caller's list, which is a local in the methods here, so a receiver must copy what it wants to
// keep.
void VekPlugIn::notifyChanges(const ParameterChangeList& changes, std::uint8_t flag)
{
    if (environment != nullptr)
        environment->parametersChanged(this, changes.count(), changes.indices(), changes.values(), flag);
}

// --- Metadata -----------------------------------------------------------------------------------------------

const VekPlugInParameter* VekPlugIn::getParameterDescriptors() const { return type->getParameterDescriptors(); }
int VekPlugIn::getNumParameters() const { return parameterValues ? parameterValues->getNumParameters() : ownValueCount; }
void VekPlugIn::getParameterName(int index, char* buffer, int length) const
{
    VALUES_ELSE_TYPE(getParameterName(index, buffer, length));
}
// Turns a missing name into an empty string, so callers need no null check. Without
// parameterValues the result is empty even where getParameterName could get a name from the type.
const char* VekPlugIn::getParameterNamePtr(int index) const
{
    const char* name = parameterValues ? parameterValues->getParameterNamePtr(index) : nullptr;
    return name ? name : "";
}
// Unlike getParameterNamePtr, this passes nullptr on, so callers must test the result.
const char* VekPlugIn::getParameterUnitPtr(int index) const
{
    return parameterValues ? parameterValues->getParameterUnitPtr(index) : nullptr;
}
void VekPlugIn::getParameterUnit(int index, char* buffer, int length) const
{
    VALUES_ELSE_TYPE(getParameterUnit(index, buffer, length));
}
void VekPlugIn::formatCurrentValue(int index, char* buffer, int length)
{
    formatValue(index, getParameterValue(index), buffer, length);
}
void VekPlugIn::formatCurrentValueWithUnit(int index, char* buffer, int length)
{
    formatValueWithUnit(index, getParameterValue(index), buffer, length);
}
// Formatting asks the type even when parameterValues exists, unlike most lookups around it. The
// value is a plain argument, so text can be made for a value that is not the current one.
void VekPlugIn::formatValue(int index, double value, char* buffer, int length)
{
    type->formatValue(index, value, buffer, length);
}
void VekPlugIn::formatValueWithUnit(int index, double value, char* buffer, int length)
{
    type->formatValueWithUnit(index, value, buffer, length);
}
bool VekPlugIn::isAutomatable(int index) const { return parameterValues && parameterValues->isAutomatable(index); }
int VekPlugIn::getDisplayStyle(int index) const { return parameterValues ? parameterValues->getDisplayStyle(index) : 0; }
const char* const* VekPlugIn::getValueNames(int index) const
{
    return parameterValues ? parameterValues->getValueNames(index) : nullptr;
}
VekParseValueCallback VekPlugIn::getUserPointer(int index) const
{
    return parameterValues ? parameterValues->getUserData(index) : nullptr;
}
VekFormatValueCallback VekPlugIn::getFormatCallback(int index) const
{
    return parameterValues ? parameterValues->getFormatCallback(index) : nullptr;
}
VekFormatValueCallback VekPlugIn::getFormatWithUnitCallback(int index) const
{
    return parameterValues ? parameterValues->getFormatWithUnitCallback(index) : nullptr;
}
// Reads the same entry as getGroupItem when parameterValues exists. They differ without it: this
// one gives 0, while getGroupItem asks the type.
int VekPlugIn::getItemIndex(int index) const { return parameterValues ? parameterValues->getGroupItem(index) : 0; }
std::uint8_t VekPlugIn::getParameterFlag(int index) const { return parameterValues ? parameterValues->getFlag(index) : 0; }
double VekPlugIn::getSkew(int index) const { return parameterValues ? parameterValues->getSkew(index) : 0.0; }
int VekPlugIn::getGroup(int index) const { return VALUES_ELSE_TYPE(getGroup(index)); }
int VekPlugIn::getGroupItem(int index) const { return VALUES_ELSE_TYPE(getGroupItem(index)); }
int VekPlugIn::getGenericUIColumns() const { return parameterValues ? parameterValues->getGenericUIColumns() : 0; }
// Without parameterValues no conversion takes place, and both directions return 0.0 whatever the
// input.
double VekPlugIn::normalizedToValue(int index, double normalized) const
{
    return parameterValues ? parameterValues->normalizedToValue(index, normalized) : 0.0;
}
double VekPlugIn::valueToNormalized(int index, double value) const
{
    return parameterValues ? parameterValues->valueToNormalized(index, value) : 0.0;
}
double VekPlugIn::getMaximum(int index) const { return VALUES_ELSE_TYPE(getMaximum(index)); }
double VekPlugIn::getMinimum(int index) const { return VALUES_ELSE_TYPE(getMinimum(index)); }
double VekPlugIn::getDefault(int index) const { return VALUES_ELSE_TYPE(getDefault(index)); }
double VekPlugIn::getParameterValue(int index) const
{
    if (parameterValues)
        return parameterValues->getParameterValue(index);
    // Own values are bounds-checked: with ownValueCount 3, indices 0 to 2 are read, while -1 and 3
    // give 0.0. A 0.0 therefore does not prove that the parameter exists.
    return index >= 0 && index < ownValueCount ? ownValues[static_cast<std::size_t>(index)] : 0.0;
}
double VekPlugIn::getParameterValueById(std::uint32_t id) const
{
    return parameterValues ? parameterValues->getParameterValueById(id) : 0.0;
}
int VekPlugIn::getTaper(int index) const { return VALUES_ELSE_TYPE(getTaper(index)); }
double VekPlugIn::getFineStep(int index) const { return VALUES_ELSE_TYPE(getFineStep(index)); }
double VekPlugIn::getCoarseStep(int index) const { return VALUES_ELSE_TYPE(getCoarseStep(index)); }
std::uint32_t VekPlugIn::getParameterId(int index) const { return VALUES_ELSE_TYPE(getParameterId(index)); }
// Folds every negative answer into -1. getBypassIndex relies on this, because it reserves -2 for
// "not looked up yet".
int VekPlugIn::getParameterIndex(std::uint32_t id) const
{
    const int index = parameterValues ? parameterValues->getParameterIndex(id) : type->getParameterIndex(id);
    return index < 0 ? -1 : index;
}

// --- Values and notices ---------------------------------------------------------------------------------------

void VekPlugIn::setSampleRate(const double& rate)
{
    sampleRate = rate;
    // Without parameterValues the rate is only remembered, and the environment is not told.
    if (!parameterValues)
        return;
    ParameterChangeList changes;
    parameterValues->setSampleRate(rate, &changes);
    if (environment != nullptr)
    {
        // The rate is announced before the values that moved because of it, so a handler already
        // knows the new rate when the parameter notice arrives.
        environment->sampleRateChanged(this, sampleRate);
        if (changes.count() > 0)
            notifyChanges(changes, 0);
    }
}

// The table's callback runs before the value is stored: inside it getParameterValue still returns
// the old value, and if it throws, the old value stays. It also runs when the new value equals the
// old one. The table must hold at least ownValueCount entries, since the index is checked against
// that count alone.
void VekPlugIn::setOwnValue(int index, double value)
{
    if (index < 0 || index >= ownValueCount)
        return;
    if (const VekPlugInParameter* table = type->getParameterDescriptors())
        if (table[index].setValueCallback != nullptr)
            table[index].setValueCallback(this, table[index].callbackArgument, index, value);
    ownValues[static_cast<std::size_t>(index)] = value;
}

// Sets one value and announces it with flag 0. parameterValues fills the list itself; without it,
// the list holds just the requested pair, so setting index 2 to 0.5 announces exactly (2, 0.5). An
// invalid index is logged and neither stored nor announced.
void VekPlugIn::setParameterValue(int index, double value)
{
    if (!validIndex(index))
    {
        logMessage(1, "Error: got unexpected parameter index: %d\n", index);
        return;
    }
    ParameterChangeList changes;
    if (parameterValues)
        parameterValues->setParameterValue(index, value, &changes);
    else
    {
        changes.append(index, value);
        setParameterValueNoNotify(index, value);
    }
    notifyChanges(changes, 0);
}

// Returns the index found for the id, or -1 when the id is unknown and nothing was set.
int VekPlugIn::setParameterValueById(std::uint32_t id, double value)
{
    const int index = getParameterIndex(id);
    if (index >= 0)
        setParameterValue(index, value);
    return index;
}

void VekPlugIn::setParameterValues(int count, const std::int32_t* indices, const double* values)
{
    if (count <= 0 || indices == nullptr || values == nullptr)
        return;
    if (parameterValues)
        parameterValues->setParameterValues(count, indices, values, nullptr);
    else
        setParameterValuesNoNotify(count, indices, values);
    // The notice carries the caller's own arrays, not a list collected by parameterValues, so
    // handlers receive the values as requested.
    if (environment != nullptr)
        environment->parametersChanged(this, count, indices, values, 0);
}

// Also the storing step of setParameterValue, so it must stay free of notices or one edit would be
// announced twice.
void VekPlugIn::setParameterValueNoNotify(int index, double value)
{
    if (parameterValues)
        parameterValues->setValue(index, value);
    else
        setOwnValue(index, value);
}

void VekPlugIn::setParameterValuesNoNotify(int count, const std::int32_t* indices, const double* values)
{
    if (count <= 0 || indices == nullptr || values == nullptr)
        return;
    if (parameterValues)
    {
        parameterValues->setValues(count, indices, values, nullptr);
        return;
    }
    beginParameterUpdates();
    // Pairs are applied in order, so for a repeated index the last one wins: indices {1, 1} with
    // values {0.2, 0.7} leave 0.7, and the callback of parameter 1 runs twice.
    for (int i = 0; i < count; ++i)
        setOwnValue(indices[i], values[i]);
    endParameterUpdates();
}

// Differs from setParameterValueNoNotify only when parameterValues exists: it then calls
// setValueWithLinks instead of setValue. Neither sends a notice from here.
void VekPlugIn::setParameterValueSilently(int index, double value)
{
    if (parameterValues)
        parameterValues->setValueWithLinks(index, value);
    else
        setParameterValueNoNotify(index, value);
}

void VekPlugIn::setParameterValuesSilently(int count, const std::int32_t* indices, const double* values)
{
    if (count <= 0 || indices == nullptr || values == nullptr)
        return;
    if (parameterValues)
        parameterValues->setValuesWithLinks(count, indices, values);
    else
        setParameterValuesNoNotify(count, indices, values);
}

int VekPlugIn::flushAllParameters()
{
    if (parameterValues)
        parameterValues->flushAll();
    return 0;
}

void VekPlugIn::beginParameterUpdates()
{
    if (parameterValues)
        parameterValues->beginAccumulate();
}

// Returns 0 on every path, so the result says nothing about success. Only exceptions derived from
// std::exception are swallowed; others reach the caller.
int VekPlugIn::endParameterUpdates()
{
    if (!parameterValues)
        return 0;
    // An end without a begin is ignored.
    try
    {
        parameterValues->endAccumulate();
    }
    catch (const std::exception&)
    {
    }
    return 0;
}

// Without parameterValues, bypass is an ordinary parameter set to 1.0 or 0.0 through
// setParameterValue, which also sends the notice. If the type has no bypass parameter, the call
// does nothing.
void VekPlugIn::setBypass(bool on)
{
    if (parameterValues)
    {
        ParameterChangeList changes;
        parameterValues->setBypass(on, &changes);
        notifyChanges(changes, 0);
        return;
    }
    const int index = getBypassIndex();
    if (index >= 0)
        setParameterValue(index, on ? 1.0 : 0.0);
}

bool VekPlugIn::isBypassed()
{
    if (parameterValues)
        return parameterValues->isBypassed();
    const int index = getBypassIndex();
    // Anything other than 0.0 counts as bypassed, and a missing bypass parameter reads as not
    // bypassed.
    return index >= 0 && index < ownValueCount && ownValues[static_cast<std::size_t>(index)] != 0.0;
}

int VekPlugIn::getBypassIndex()
{
    if (parameterValues)
        return parameterValues->getBypassIndex();
    // -2 means "not looked up yet" and -1 "looked up, none there". Since getParameterIndex cannot
    // return -2, a failed search is cached as well and is not repeated.
    if (bypassIndex == -2)
        bypassIndex = getParameterIndex(fourCC("mbyp"));
    return bypassIndex;
}

// The environment hears of the touch before parameterValues opens its edit, so the touch precedes
// whatever opening the edit sets off. endParameterEdit keeps the same order, environment first.
void VekPlugIn::beginParameterEdit(int index)
{
    if (environment != nullptr)
        environment->parameterTouched(this, index);
    if (parameterValues)
        parameterValues->beginParameterEdit(index);
}

void VekPlugIn::endParameterEdit(int index)
{
    if (environment != nullptr)
        environment->parameterReleased(this, index);
    if (parameterValues)
        parameterValues->endParameterEdit(index);
}

void VekPlugIn::dumpDefaultValues()
{
    if (parameterValues)
        parameterValues->dumpAsTable("kDefaultValues", stderr);
}

// --- Undo -------------------------------------------------------------------------------------------------------

bool VekPlugIn::canUndo() { return parameterValues && parameterValues->canUndo(); }
bool VekPlugIn::canRedo() { return parameterValues && parameterValues->canRedo(); }
int VekPlugIn::getUndoCount() { return parameterValues ? parameterValues->getUndoDepth() : 0; }
int VekPlugIn::getRedoCount() { return parameterValues ? parameterValues->getRedoDepth() : 0; }
void VekPlugIn::beginUndoGroup()
{
    if (parameterValues)
        parameterValues->beginUndoGroup();
}
void VekPlugIn::endUndoGroup()
{
    if (parameterValues)
        parameterValues->endUndoGroup();
}
void VekPlugIn::clearUndo()
{
    if (parameterValues)
        parameterValues->clearUndo();
}
void VekPlugIn::clearRedo()
{
    if (parameterValues)
        parameterValues->clearRedo();
}
void VekPlugIn::clearUndoHistory()
{
    if (parameterValues)
        parameterValues->clearUndoAndRedo();
}
// Does not ask canUndo itself. All values the step changes are gathered in one list and go out as
// a single notice with flag 0; redo works the same way.
void VekPlugIn::undo()
{
    if (!parameterValues)
        return;
    ParameterChangeList changes;
    parameterValues->undo(&changes);
    notifyChanges(changes, 0);
}
void VekPlugIn::redo()
{
    if (!parameterValues)
        return;
    ParameterChangeList changes;
    parameterValues->redo(&changes);
    notifyChanges(changes, 0);
}
// Tells two cases apart: empty text means there is no parameterValues and hence no undo, while
// "Nothing to Undo" means undo exists but has no step. A step titled "Cutoff" gives "Undo Cutoff".
std::string VekPlugIn::getUndoTitle()
{
    if (!parameterValues)
        return {};
    return canUndo() ? "Undo " + parameterValues->getUndoTitle() : "Nothing to Undo";
}
std::string VekPlugIn::getRedoTitle()
{
    if (!parameterValues)
        return {};
    return canRedo() ? "Redo " + parameterValues->getRedoTitle() : "Nothing to Redo";
}
