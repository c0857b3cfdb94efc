// Snapshots A and B, the blend between them, the snapshot state in payloads and the packed records.

#include "core/parameters/ZvParameterValues.h"

#include "core/parameters/ParameterChangeList.h"
#include "core/parameters/VekPlugInSnapshot.h"
#include "core/parameters/ZvUndoCommands.h"
#include "presets/record/ZvGenericPreset.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zv
{

namespace
{
// Moves parameter values between the live vector, the stored rows, the JSON property store and
// packed binary records. Recalling a row, writing into the active row and blending all end in
// applyValueVector, which sends just the differing values through setParameterValue inside one
// accumulation. The shared activeSnapshot holds a row index, -1 for no row or -2 for the blend of
// rows 0 and 1. Incoming snapshot state is parsed into a separate struct, its keys are erased from
// the JSON, and it is then committed, so a type error is thrown while the members are still
// unchanged. Undo commands are built before the state they bring back is overwritten.
constexpr double kSnapshotTolerance = 0.0001;

// Sets a flag for one scope, also when the scope is left by an exception.
class FlagScope
{
public:
    explicit FlagScope(bool& flag) : flag(flag) { flag = true; }
    // Clears the flag instead of restoring an earlier value, so two scopes on the same flag must
    // not nest.
    ~FlagScope() { flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag;
};

// The library's own type error for anything that is not an array.
const nlohmann::json& requireArray(const nlohmann::json& value)
{
    // The converted vector is thrown away; the call is made for its exception, which reports the
    // actual kind of the value.
    if (!value.is_array())
        (void)value.get<std::vector<nlohmann::json>>();
    return value;
}

// A number read as the library reads it (booleans and integers included); other kinds throw type error 302.
double readNumber(const nlohmann::json& value)
{
    // The library's read as double takes numbers but rejects booleans, so true and false become 1
    // and 0 by hand.
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    return value.get<double>();
}

// Guards the narrowing to float: 1e39 is finite as a double but lies beyond the float range, where
// the cast would be undefined.
bool isFiniteFloat(double v)
{
    return std::isfinite(v) && std::fabs(v) <= double(std::numeric_limits<float>::max());
}
}

// ---- Rows ----

void ZvParameterValues::setNumSnapshots(int count)
{
    if (count < 0 || count == getNumSnapshots())
        return;
    snapshots.resize(std::size_t(count));
    // Added rows hold zeros, not the parameter defaults. They are also marked unpopulated below,
    // which keeps a recall or a blend from using those zeros.
    for (auto& row : snapshots)
        row.resize(std::size_t(numParameters), 0.0);
    snapshotUIDs.resize(std::size_t(count), 0);
    snapshotPopulated.resize(std::size_t(count), false);
    // Shrinking from four rows to two while row 3 is active leaves no active row.
    if (activeSnapshot >= count)
        activeSnapshot = -1;
}

bool ZvParameterValues::isSnapshotPopulated(int index) const
{
    // -1 stands for "no row" and has nothing to be filled, so it counts as populated.
    if (index == -1)
        return true;
    // The count is tested first because the two lookups would otherwise run past a shorter vector.
    // setSnapshotBlend relies on this result before it takes rows 0 and 1.
    if (index == -2)
        return getNumSnapshots() >= 2 && snapshotPopulated[0] && snapshotPopulated[1];
    return index >= 0 && index < getNumSnapshots() && snapshotPopulated[std::size_t(index)];
}

// Mode 1 recalls a populated row, while on an empty row it stores the live values there. Mode 0
// just moves the active marker. Other modes overwrite the chosen row with the live values, even
// when it is populated.
void ZvParameterValues::selectSnapshot(int index, int mode, ParameterChangeList* changes)
{
    if (index == activeSnapshot || index >= getNumSnapshots() || index < -2)
        return;
    if (index == -2)
    {
        if (!isSnapshotPopulated(-2))
            return;
        // The command is built while activeSnapshot still names the state being left. Clearing the
        // flag keeps setSnapshotBlend below from recording the same move a second time.
        if (recordNextBlend)
        {
            undoManager.addCommand(std::make_unique<ZvSetSnapshotBlendCommand>(this));
            recordNextBlend = false;
        }
        // Active is not -2 here, so the blend is re-applied at the stored position.
        setSnapshotBlend(blendX, blendY, changes);
        return;
    }
    if (index == -1)
    {
        // Leaving a row or the blend this way applies and stores nothing; the live values stay as
        // they are.
        activeSnapshot = -1;
        return;
    }
    const std::size_t row = std::size_t(index);
    if (mode == 1 && snapshotPopulated[row])
    {
        // Must come before the marker, the preset id and the values change, since undo has to
        // return to the present ones.
        addPresetUndoCommand();
        activeSnapshot = index;
        currentPresetId = snapshotUIDs[row];
        // Applied from a copy, so the list stays fixed whatever the setters do to the stored rows.
        const std::vector<double> values = snapshots[row];
        applyValueVector(values, changes);
        return;
    }
    // A first plain select from values that belong to no row: every empty row keeps the sound from before it,
    // so that the row left behind still holds it once edits go into the chosen one.
    const bool firstSwitch = activeSnapshot == -1 && mode == 1;
    activeSnapshot = index;
    // With rows 0 and 1 empty and no active row, selecting row 0 in mode 1 fills both rows with
    // the live values and the current preset id. A later select of row 1 then recalls that sound,
    // and the blend becomes available because both rows are populated.
    if (mode != 0)
        for (std::size_t r = 0; r < snapshots.size(); ++r)
            if (r == row || (firstSwitch && !snapshotPopulated[r]))
            {
                snapshots[r] = currentValues;
                snapshotUIDs[r] = currentPresetId;
                snapshotPopulated[r] = true;
            }
}

void ZvParameterValues::copySnapshot(int from, int to, ParameterChangeList* changes)
{
    const int count = getNumSnapshots();
    // An empty source is refused, so a copy can't mark a row populated with values that were never
    // stored.
    if (from < 0 || from >= count || to < 0 || to >= count || !snapshotPopulated[std::size_t(from)])
        return;
    // The state before is taken before the target row changes.
    std::unique_ptr<TezCommand> command;
    // A command exists just when the target is the active row, since writing another row leaves
    // the live values alone. The same pointer later decides whether the values are applied.
    if (to == activeSnapshot)
        command = std::make_unique<ZvSetPluginPresetCommand>(this);
    // Copying a row onto itself skips the assignment, yet an active row is still applied to the
    // live values below.
    if (from != to)
        snapshots[std::size_t(to)] = snapshots[std::size_t(from)];
    snapshotPopulated[std::size_t(to)] = true;
    if (command)
    {
        undoManager.addCommand(std::move(command));
        const std::vector<double> values = snapshots[std::size_t(to)];
        applyValueVector(values, changes);
    }
}

void ZvParameterValues::storeSnapshot(int row, const ZvGenericPreset& preset, ParameterChangeList* changes)
{
    if (row < 0 || row >= getNumSnapshots())
        return;
    std::vector<std::pair<int, double>> list;
    // A preset that is not accepted leaves the row, the live values and the undo history
    // untouched.
    if (!collectPresetValues(preset, list))
        return;
    // Opened around the whole operation, so the accumulation inside applyValueVector is nested and
    // does not flush by itself.
    AccumulationScope accumulation(*this);
    if (!list.empty())
    {
        std::unique_ptr<TezCommand> command;
        if (row == activeSnapshot)
            command = std::make_unique<ZvSetPluginPresetCommand>(this);
        std::vector<double>& target = snapshots[std::size_t(row)];
        // Values are limited to the parameter's range before they are stored: with a range of 0 to
        // 1, 1.5 is stored as 1. Indexes beyond the row are skipped.
        for (const auto& [index, value] : list)
            if (index >= 0 && std::size_t(index) < target.size())
                target[std::size_t(index)] = std::max(getMinimum(index), std::min(getMaximum(index), value));
        snapshotUIDs[std::size_t(row)] = preset.getUID();
        snapshotPopulated[std::size_t(row)] = true;
        if (command)
        {
            undoManager.addCommand(std::move(command));
            const std::vector<double> values = target;
            applyValueVector(values, changes);
            // The row is the active one here, so this sets the live preset id and writes the same
            // id to the row again.
            setCurrentPresetId(preset.getUID());
        }
    }
    accumulation.end();
}

void ZvParameterValues::applyValueVector(const std::vector<double>& values, ParameterChangeList* changes)
{
    std::vector<int> differing;
    // A vector shorter than the parameter list changes just the parameters it covers; surplus
    // entries are ignored.
    const int n = std::min(int(values.size()), numParameters);
    // The blend parameter is left out because setBlendParameter keeps it in step with the blend
    // position. The negated equality makes a NaN count as different, since NaN equals nothing.
    for (int i = 0; i < n; ++i)
        if (i != blendIndex && !(values[std::size_t(i)] == currentValues[std::size_t(i)]))
            differing.push_back(i);
    // With nothing to change, neither the hooks nor an accumulation run.
    if (differing.empty())
        return;
    ChangeListScope scope(*this, changes);
    willApplyValues();
    AccumulationScope accumulation(*this);
    for (const int i : differing)
        setParameterValue(i, values[std::size_t(i)], changes);
    // Closes the accumulation before didApplyValues, so an outermost flush has already happened
    // when that hook runs. Without this call the destructor would just restore the depth.
    accumulation.end();
    didApplyValues();
}

// ---- Blend ----

void ZvParameterValues::setSnapshotBlend(float x, float y, ParameterChangeList* changes)
{
    // A non-finite position would mix NaN into every parameter.
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    // The same position is ignored only while already blended. Coming from a row or from no row,
    // it must still be mixed, which selectSnapshot uses to re-enter the blend at the stored
    // position.
    if (x == blendX && y == blendY && activeSnapshot == -2)
        return;
    if (!isSnapshotPopulated(-2))
        return;
    // Recorded before the marker and the position are overwritten, and once per raised flag, so
    // the moves that follow add no further commands.
    if (recordNextBlend)
    {
        undoManager.addCommand(std::make_unique<ZvSetSnapshotBlendCommand>(this));
        recordNextBlend = false;
    }
    activeSnapshot = -2;
    blendX = x;
    blendY = y;
    // Only x drives the parameter and the mix below; y is stored as part of the position.
    setBlendParameter(double(x), changes);

    const std::vector<double>& a = snapshots[0];
    const std::vector<double>& b = snapshots[1];
    const int n = std::min({ int(a.size()), int(b.size()), numParameters });
    const int bypass = lookupBypassIndex();
    // Starting from the live values means that parameters skipped in the loop compare equal in
    // applyValueVector and are not sent.
    std::vector<double> mixed = currentValues;
    for (int i = 0; i < n; ++i)
    {
        // Parameters that can't be automated, and the bypass, keep their live value whatever the
        // two rows hold.
        if (!isAutomatable(i) || i == bypass)
            continue;
        const double va = a[std::size_t(i)];
        const double vb = b[std::size_t(i)];
        if (va != vb)
        {
            // Mixed along the taper, so stepped parameters switch at the half step.
            const double na = valueToNormalized(i, va);
            // With normalized ends of 0.2 in A and 0.8 in B, x = 0.25 gives 0.6 * 0.25 + 0.2 =
            // 0.35, which is then converted back to a value. x = 0 gives A and x = 1 gives B.
            const double nb = valueToNormalized(i, vb);
            mixed[std::size_t(i)] = normalizedToValue(i, (nb - na) * double(x) + na);
        }
        else
        {
            // Equal ends bypass the conversion to normalized and back, whose rounding could shift
            // a value that should stay put.
            mixed[std::size_t(i)] = va;
        }
    }
    // The flag is up just while the mixed values go out, which lets the methods called from here
    // tell a blend from a direct edit.
    FlagScope blendingScope(blending);
    applyValueVector(mixed, changes);
}

// Writes the live value directly instead of through setParameterValue, so moving the parameter
// from here does not start another blend.
void ZvParameterValues::setBlendParameter(double value, ParameterChangeList* changes)
{
    // blendIndex is -1 when there is no such parameter, and the call then does nothing.
    if (!validIndex(blendIndex))
        return;
    double& current = currentValues[std::size_t(blendIndex)];
    // The position is single precision: a host's double that rounds to it already shows it.
    if (float(current) == float(value))
        return;
    current = value;
    if (changes)
        changes->append(blendIndex, value);
}

void ZvParameterValues::settleBlendAfterState(const SnapshotState& state, ParameterChangeList* changes)
{
    // The blend survives only if the state named an active snapshot itself and both rows are
    // populated; otherwise the values belong to no row.
    if (activeSnapshot == -2 && (!state.hasActive || !isSnapshotPopulated(-2)))
        activeSnapshot = -1;
    if (activeSnapshot == -2)
        setBlendParameter(double(blendX), changes);
}

void ZvParameterValues::setCurrentPresetId(std::uint64_t id)
{
    currentPresetId = id;
    // -1 and -2 have no id slot of their own, so just the live id changes for them.
    if (activeSnapshot >= 0 && activeSnapshot < getNumSnapshots())
        snapshotUIDs[std::size_t(activeSnapshot)] = id;
}

// ---- Snapshot state in payloads ----

void ZvParameterValues::writeSnapshotState(nlohmann::json& object) const
{
    // A null store becomes an empty object; an array or a string would throw on access by key.
    if (!object.is_object())
        object = nlohmann::json::object();
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& row : snapshots)
        rows.push_back(row);
    object[kSnapshotsKey] = std::move(rows);
    object[kSnapshotUIDsKey] = snapshotUIDs;
    // Stored as JSON booleans because parseSnapshotState reads them with get<bool>(), which
    // rejects numbers.
    nlohmann::json populated = nlohmann::json::array();
    for (const bool bit : snapshotPopulated)
        populated.push_back(bit);
    object[kSnapshotPopulatedKey] = std::move(populated);
    object[kActiveSnapshotKey] = activeSnapshot;
    object[kBlendXKey] = blendX;
    object[kBlendYKey] = blendY;
}

// Fills a separate struct and changes no member. A missing key leaves its flag false, which tells
// commitSnapshotState to keep the present value.
ZvParameterValues::SnapshotState ZvParameterValues::parseSnapshotState(const nlohmann::json& object) const
{
    SnapshotState state;
    if (!object.is_object())
        return state;

    if (const auto it = object.find(kSnapshotsKey); it != object.end())
    {
        const nlohmann::json& rows = requireArray(*it);
        // One row in the payload gives two, the second filled with defaults; a hundred give 64,
        // and the rows beyond those are not even checked.
        const std::size_t count = std::clamp(rows.size(), std::size_t(kMinSnapshotRows), std::size_t(kMaxSnapshotRows));
        state.hasRows = true;
        state.rows.resize(count);
        for (std::size_t r = 0; r < count; ++r)
        {
            std::vector<double>& row = state.rows[r];
            row.resize(std::size_t(numParameters));
            const nlohmann::json* source = r < rows.size() ? &requireArray(rows[r]) : nullptr;
            for (int i = 0; i < numParameters; ++i)
            {
                const std::size_t k = std::size_t(i);
                // The default stands in where a row is missing, too short or holds a non-finite
                // number. A null entry is no number and throws instead.
                double v = getDefault(i);
                if (source && k < source->size())
                {
                    const double read = readNumber((*source)[k]);
                    if (std::isfinite(read))
                        v = read;
                }
                row[k] = v;
            }
        }
    }
    if (const auto it = object.find(kSnapshotUIDsKey); it != object.end())
    {
        state.hasUIDs = true;
        for (const auto& id : requireArray(*it))
        {
            if (!id.is_number_unsigned() && !id.is_number_integer())
                (void)readNumber(id); // non-numbers raise the library's type error
            // Whole numbers are read straight as 64 bits, because a double holds them exactly only
            // up to 2^53. A float or a boolean passes the check above but is stored as 0.
            state.uids.push_back(id.is_number() && !id.is_number_float() ? id.get<std::uint64_t>() : 0);
            if (state.uids.size() >= std::size_t(kMaxSnapshotRows))
                break;
        }
    }
    if (const auto it = object.find(kSnapshotPopulatedKey); it != object.end())
    {
        state.hasPopulated = true;
        for (const auto& bit : requireArray(*it))
        {
            state.populated.push_back(bit.get<bool>());
            if (state.populated.size() >= std::size_t(kMaxSnapshotRows))
                break;
        }
    }
    if (const auto it = object.find(kActiveSnapshotKey); it != object.end())
    {
        const double read = readNumber(*it);
        state.hasActive = true;
        // The cast drops the fraction, so -2.7 becomes -2, which is why the lower bound is -3. The
        // bounds also keep the cast within int; anything outside means no active row.
        state.active = std::isfinite(read) && read > -3.0 && read < double(kMaxSnapshotRows) ? int(read) : -1;
    }
    if (const auto it = object.find(kBlendXKey); it != object.end())
    {
        const double read = readNumber(*it);
        // An unusable number counts as absent, so the present position is kept; the 0.5 just gives
        // the cast a valid input.
        state.hasBlendX = isFiniteFloat(read);
        state.blendX = float(state.hasBlendX ? read : 0.5);
    }
    if (const auto it = object.find(kBlendYKey); it != object.end())
    {
        const double read = readNumber(*it);
        state.hasBlendY = isFiniteFloat(read);
        state.blendY = float(state.hasBlendY ? read : 0.5);
    }

    // Every per-row array follows the row count; the active row must name a row, -1 or -2.
    const std::size_t rowCount = state.hasRows ? state.rows.size() : snapshots.size();
    // With three rows and two ids, the third row gets id 0; surplus ids are cut.
    if (state.hasUIDs)
        state.uids.resize(rowCount, 0);
    if (state.hasPopulated)
        state.populated.resize(rowCount, false);
    // With two rows, an active index of 5 becomes -1, while -2 passes.
    if (state.hasActive && (state.active < -2 || state.active >= int(rowCount)))
        state.active = -1;
    return state;
}

void ZvParameterValues::commitSnapshotState(SnapshotState& state)
{
    // Rows go first: the side arrays are brought to the new count here, then replaced if the
    // payload had its own, which parsing already sized to match. The vectors are moved out, so a
    // state can be committed once.
    if (state.hasRows)
    {
        const std::size_t count = state.rows.size();
        snapshots = std::move(state.rows);
        snapshotUIDs.resize(count, 0);
        snapshotPopulated.resize(count, false);
        if (activeSnapshot >= int(count))
            activeSnapshot = -1;
    }
    if (state.hasUIDs)
        snapshotUIDs = std::move(state.uids);
    if (state.hasPopulated)
        snapshotPopulated = std::move(state.populated);
    if (state.hasActive)
        activeSnapshot = state.active;
    if (state.hasBlendX)
        blendX = state.blendX;
    if (state.hasBlendY)
        blendY = state.blendY;
}

void ZvParameterValues::eraseSnapshotKeys(nlohmann::json& object)
{
    // Erasing by key throws on a null value, which an empty store is; on an object a missing key
    // is simply ignored.
    if (!object.is_object())
        return;
    for (const char* key : { kSnapshotsKey, kSnapshotUIDsKey, kSnapshotPopulatedKey, kActiveSnapshotKey, kBlendXKey,
                             kBlendYKey })
        object.erase(key);
}

void ZvParameterValues::readSnapshotState()
{
    if (!propertyStore.is_object())
        return;
    SnapshotState state = parseSnapshotState(propertyStore);
    // The parsed state holds its own copies, so the keys can go before it is committed.
    eraseSnapshotKeys(propertyStore);
    commitSnapshotState(state);
}

// ---- Packed records ----

VekPlugInSnapshot* ZvParameterValues::createSnapshot(bool withSnapshotState) const
{
    // Works on a copy, so the snapshot keys never enter the live property store.
    nlohmann::json tail = propertyStore;
    if (withSnapshotState)
        writeSnapshotState(tail);
    // An empty store without snapshot state yields a record with no tail.
    VekPlugInSnapshot* record = VekPlugInSnapshot::create(numParameters, tail.empty() ? nullptr : &tail);
    if (!record)
        return nullptr;
    record->byteOrder = 0;
    record->version = std::uint16_t(getPresetVersion());
    record->manufacturerId = parameterSet->getManufacturerId();
    record->productId = parameterSet->getProductId();
    record->reserved20 = 0;
    // The timestamp field carries the current preset id; applySnapshot reads it back from there.
    VekPlugInSnapshot::setTimestamp(record, currentPresetId);
    std::copy(currentValues.begin(), currentValues.end(), record->values());
    return record;
}

VekPlugInSnapshot* ZvParameterValues::createDefaultSnapshot() const
{
    const nlohmann::json defaults = getDefaultProperties();
    // The live store only decides whether a tail is passed; its content comes from the default
    // properties.
    VekPlugInSnapshot* record = VekPlugInSnapshot::create(numParameters, propertyStore.empty() ? nullptr : &defaults);
    if (!record)
        return nullptr;
    record->byteOrder = 0;
    record->version = std::uint16_t(getPresetVersion());
    record->manufacturerId = parameterSet->getManufacturerId();
    record->productId = parameterSet->getProductId();
    record->reserved20 = 0;
    VekPlugInSnapshot::setTimestamp(record, 0);
    for (int i = 0; i < numParameters; ++i)
        record->values()[i] = getDefault(i);
    return record;
}

bool ZvParameterValues::acceptsSnapshot(const VekPlugInSnapshot* record) const
{
    // The version test refuses newer records: with a preset version of 0, a record of version 1 is
    // not accepted.
    return record && record->byteOrder == 0
           && parameterSet->isCompatibleProduct(record->manufacturerId, record->productId)
           && acceptsVersion(record->version);
}

void ZvParameterValues::applySnapshot(const VekPlugInSnapshot* record, ParameterChangeList* changes)
{
    if (!record)
        return;
    ChangeListScope scope(*this, changes);
    // All further checks and reads use this native copy, so the caller's record is not modified.
    std::unique_ptr<VekPlugInSnapshot> copy(VekPlugInSnapshot::copyToNative(record));
    if (!copy || !acceptsSnapshot(copy.get()))
        return;

    // Tail and snapshot state are decoded and checked before anything changes.
    nlohmann::json store = VekPlugInSnapshot::readTail(copy.get());
    // With null in its place, parsing returns a state with no flags set, so the present rows and
    // blend position are kept.
    if (!store.is_object())
        store = nullptr;
    SnapshotState state = parseSnapshotState(store);
    eraseSnapshotKeys(store);

    AccumulationScope accumulation(*this);
    // A veto skips just the parameter values; the preset id, the properties and the snapshot state
    // are still taken over.
    if (!vetoesSnapshotData(copy.get()))
    {
        // A shorter record leaves the remaining parameters as they are, and a longer one is cut.
        const int n = std::min(numParameters, int(VekPlugInSnapshot::getCount(copy.get())));
        std::vector<int> indexes(std::size_t(std::max(n, 0)));
        for (int i = 0; i < n; ++i)
            indexes[std::size_t(i)] = i;
        setParameterValues(n, indexes.data(), copy->values(), nullptr);
        // The list is filled from the dirty bits with the values as stored, so a parameter that
        // was already dirty is reported too.
        if (changes)
            for (int i = 0; i < n; ++i)
                if (isDirty(i))
                    changes->append(i, currentValues[std::size_t(i)]);
    }
    currentPresetId = VekPlugInSnapshot::getTimestamp(copy.get());
    propertyStore = std::move(store);
    commitSnapshotState(state);
    // Needs the committed marker and position. The vectors in the state have been moved out by
    // now, but its flags still hold.
    settleBlendAfterState(state, changes);
    didReadState();
    accumulation.end();
}

bool ZvParameterValues::snapshotsEqual(const VekPlugInSnapshot* a, const VekPlugInSnapshot* b) const
{
    // A null record equals nothing, not even another null.
    if (!a || !b)
        return false;
    std::unique_ptr<VekPlugInSnapshot> ca(VekPlugInSnapshot::copyToNative(a));
    std::unique_ptr<VekPlugInSnapshot> cb(VekPlugInSnapshot::copyToNative(b));
    if (!ca || !cb || ca->count != cb->count)
        return false;
    const int bypass = lookupBypassIndex();
    for (std::uint32_t i = 0; i < ca->count; ++i)
    {
        if (int(i) == bypass || !comparesParameter(int(i)))
            continue;
        // The tolerance is absolute and in parameter units: 0.5 and 0.50005 match, 0.5 and 0.5002
        // do not. Written as a negated test, so a NaN makes the records differ.
        if (!(std::fabs(ca->values()[i] - cb->values()[i]) < kSnapshotTolerance))
            return false;
    }
    return true;
}

bool ZvParameterValues::snapshotEqualsCurrent(const VekPlugInSnapshot* a) const
{
    if (!a)
        return false;
    std::unique_ptr<VekPlugInSnapshot> ca(VekPlugInSnapshot::copyToNative(a));
    if (!ca)
        return false;
    // Unlike snapshotsEqual, a different count is no mismatch here; just the parameters both sides
    // have are compared.
    const int n = std::min(int(ca->count), numParameters);
    const int bypass = lookupBypassIndex();
    for (int i = 0; i < n; ++i)
    {
        if (i == bypass || !comparesParameter(i))
            continue;
        if (!(std::fabs(ca->values()[i] - currentValues[std::size_t(i)]) < kSnapshotTolerance))
            return false;
    }
    return true;
}

void ZvParameterValues::swapSnapshot(VekPlugInSnapshot* record) const
{
    // Works in place on the caller's record, unlike copySnapshotRecord, which leaves its input
    // alone and returns a new one.
    if (record)
        VekPlugInSnapshot::swap(record);
}

void ZvParameterValues::swapSnapshotIfForeign(VekPlugInSnapshot* record) const
{
    if (record)
        VekPlugInSnapshot::swapIfForeign(record);
}

VekPlugInSnapshot* ZvParameterValues::copySnapshotRecord(const VekPlugInSnapshot* record) const
{
    return record ? VekPlugInSnapshot::copyToNative(record) : nullptr;
}
}
