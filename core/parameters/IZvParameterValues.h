#pragma once

// The live parameter state of one plug-in instance: current values, snapshots A and B with their blend,
// a JSON property store, dirty bits, touch counts, grouped updates and their flush, undo.
//
// Thread contract: every operation runs on the message thread (or the host thread that makes the
// plug-in's parameter and state calls); nothing here is safe to call from the audio thread, which sees
// only the coefficient sets that a flush produces. No operation takes a lock.
// Exceptions: the JSON and MessagePack code throws its own errors (type error 302 for a property or a
// snapshot key of the wrong kind, parse errors for a damaged tail); the values are left as they were.
// An unbalanced endAccumulate throws std::out_of_range.

#include "core/messaging/DspMessage.h"
#include "core/parameters/IZvParameterSet.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class ParameterChangeList;
class ZvGenericPreset;
struct VekPlugInSnapshot;

namespace Zv
{
class ZvParameterValuesCoefficientFlusher;

// What the values call back when an undo or redo command re-applies a state: the plug-in, which runs the
// re-apply through its editor so that the host hears a gesture and the opposite step is recorded.
// Message thread.
class IZvParameterValuesUndoHandler
{
public:
    virtual ~IZvParameterValuesUndoHandler() = default;
    virtual void parameterReapplied(int index, double value) = 0;
    virtual void presetReapplied(const ZvGenericPreset& preset) = 0;
    virtual void blendReapplied(float blend) = 0;
};

class IZvParameterValues
{
public:
    virtual ~IZvParameterValues() = default;

    virtual const BlendLists& getBlendLists() const = 0;
    virtual void setUndoHandler(IZvParameterValuesUndoHandler* handler) = 0;

    // Snapshots A (0) and B (1) and their blend. Active snapshot: 0..count-1, -1 none, -2 blended.
    virtual void setNumSnapshots(int count) = 0;
    virtual int getNumSnapshots() const = 0;
    virtual bool isSnapshotPopulated(int index) const = 0;
    // mode 0 switches only, 1 loads a populated row (or stores into an empty one), 2 stores into the row.
    virtual void selectSnapshot(int index, int mode, ParameterChangeList* changes) = 0;
    virtual int getActiveSnapshot() const = 0;
    virtual void storeSnapshot(int row, const ZvGenericPreset& preset, ParameterChangeList* changes) = 0;
    virtual void copySnapshot(int from, int to, ParameterChangeList* changes) = 0;
    virtual void setSnapshotBlend(float x, float y, ParameterChangeList* changes) = 0;
    // X for 0, Y otherwise.
    virtual float getSnapshotBlend(int which) const = 0;

    // Curve hooks for hosts that draw the plug-in's curves; false when not provided.
    virtual bool getEqCurveData(std::uint32_t curveType, const float* xValues, std::uint32_t count,
                                float* yValues) const = 0;
    virtual bool getEqCurveDisplayRange(std::uint32_t curveType, float* xMin, float* xMax, float* yMin,
                                        float* yMax) const = 0;
    virtual bool getDynamicsCurveData(std::uint32_t curveType, const float* xValues, std::uint32_t count,
                                      float* yValues) const = 0;
    virtual bool getDynamicsCurveDisplayRange(std::uint32_t curveType, float* xMin, float* xMax, float* yMin,
                                              float* yMax) const = 0;

    // Property store: keys "j_" (any JSON), "s_" (string), "d_" (bytes as numbers 0..255).
    // Getters answer false and empty the output when the key is missing; a key of the wrong kind throws
    // the JSON library's type error 302.
    virtual void setJsonProperty(const std::string& name, const nlohmann::json& value) = 0;
    virtual void setDataProperty(const std::string& name, const std::vector<std::uint8_t>& bytes) = 0;
    virtual void setStringProperty(const std::string& name, const std::string& text) = 0;
    virtual void removeStringProperty(const std::string& name) = 0;
    virtual void removeDataProperty(const std::string& name) = 0;
    virtual bool getJsonProperty(const std::string& name, nlohmann::json& out) const = 0;
    virtual bool getDataProperty(const std::string& name, std::vector<std::uint8_t>& out) const = 0;
    virtual bool getStringProperty(const std::string& name, std::string& out) const = 0;
    virtual void removeJsonProperty(const std::string& name) = 0;
    // Hook after a state (preset, snapshot record) was read into the store.
    virtual void didReadState() = 0;
    virtual nlohmann::json getDefaultProperties() const = 0;

    // Coefficient messages. The product fills the list with one coefficient block per flush.
    virtual void computeCoefficients(DspMessageList& messages) = 0;
    virtual void computeAuxiliaryMessages(DspMessageList& messages) = 0;
    virtual void deleteMessages(DspMessageList& messages) = 0;
    // Hands the values to the flusher when no accumulation is open.
    virtual void flush() = 0;
    // Takes ownership; the previous flusher is deleted unless it is the same object.
    virtual void setCoefficientFlusher(ZvParameterValuesCoefficientFlusher* flusher) = 0;

    // Metadata, forwarded to the parameter set.
    virtual int getNumParameters() const = 0;
    virtual void getParameterName(int index, char* buffer, int length) const = 0;
    virtual const char* getParameterNamePtr(int index) const = 0;
    virtual const char* getParameterUnitPtr(int index) const = 0;
    virtual void getParameterUnit(int index, char* buffer, int length) const = 0;
    virtual bool isAutomatable(int index) const = 0;
    virtual int getDisplayStyle(int index) const = 0;
    virtual const char* const* getValueNames(int index) const = 0;
    virtual VekParseValueCallback getUserData(int index) const = 0;
    virtual VekFormatValueCallback getFormatCallback(int index) const = 0;
    virtual VekFormatValueCallback getFormatWithUnitCallback(int index) const = 0;
    virtual double getSkew(int index) const = 0;
    virtual std::uint8_t getFlag(int index) const = 0;
    virtual int getGroup(int index) const = 0;
    virtual int getGroupItem(int index) const = 0;
    virtual int getGenericUIColumns() const = 0;
    virtual double normalizedToValue(int index, double x) const = 0;
    virtual double valueToNormalized(int index, double v) const = 0;
    virtual double getMaximum(int index) const = 0;
    virtual double getMinimum(int index) const = 0;
    virtual double getDefault(int index) const = 0;
    virtual void setDefault(int index, double value) = 0;

    // The current value; 0.0 out of range or for an absent id.
    virtual double getParameterValue(int index) const = 0;
    virtual double getParameterValueById(std::uint32_t id) const = 0;

    virtual int getTaper(int index) const = 0;
    virtual double getFineStep(int index) const = 0;
    virtual double getCoarseStep(int index) const = 0;
    virtual std::uint32_t getParameterId(int index) const = 0;
    virtual int getParameterIndex(std::uint32_t id) const = 0;

    // Editor gestures: the first touch opens an undo group with the old value, the last release closes it.
    virtual void beginParameterEdit(int index) = 0;
    virtual void endParameterEdit(int index) = 0;
    virtual bool isParameterTouched(int index) const = 0;

    // Raw sets: clamped to the range, written into the active snapshot row, dirty when changed, then a
    // flush. Non-finite values are ignored (the value stays). Out-of-range indexes are ignored.
    virtual void setValue(int index, double value) = 0;
    virtual void setValues(int count, const int* indexes, const double* values, ParameterChangeList* changes) = 0;
    virtual void setValueRange(int first, const double* values, int count) = 0;
    virtual void flushAll() = 0;
    // Grouped updates: the outermost end flushes once.
    virtual void beginAccumulate() = 0;
    virtual void endAccumulate() = 0;
    // The plug-in's sets: the blend parameter moves the blend; every set parameter enters the list.
    virtual void setParameterValue(int index, double value, ParameterChangeList* changes) = 0;
    virtual void setParameterValues(int count, const int* indexes, const double* values,
                                    ParameterChangeList* changes) = 0;

    // Preset records.
    virtual bool hasGenericPresets() const = 0;
    virtual bool acceptsPreset(const ZvGenericPreset& preset) const = 0;
    virtual bool applyPresetHook(const ZvGenericPreset& preset, ParameterChangeList* changes) = 0;
    // Applies the values by id (defaults for ids the record lacks) and the payload; records one undo step.
    virtual void applyPreset(const ZvGenericPreset& preset, ParameterChangeList* changes) = 0;
    virtual void getCurrentPreset(ZvGenericPreset& out, bool withSnapshotState) const = 0;
    virtual void getDefaultPreset(ZvGenericPreset& out) const = 0;
    virtual ZvGenericPreset getDefaultPreset() const = 0;
    // Equal whatever 'mbyp' and 'abBl' say.
    virtual bool presetsEqual(const ZvGenericPreset& a, const ZvGenericPreset& b) = 0;
    virtual bool presetEqualsCurrent(const ZvGenericPreset& preset) = 0;
    virtual int getPresetVersion() const = 0;

    // Packed snapshot records; the caller owns (and frees) what create* returns.
    virtual VekPlugInSnapshot* createSnapshot(bool withSnapshotState) const = 0;
    virtual void applySnapshot(const VekPlugInSnapshot* record, ParameterChangeList* changes) = 0;
    virtual void setCurrentPresetId(std::uint64_t id) = 0;
    virtual std::uint64_t getCurrentPresetId() const = 0;
    virtual VekPlugInSnapshot* createDefaultSnapshot() const = 0;
    virtual bool snapshotsEqual(const VekPlugInSnapshot* a, const VekPlugInSnapshot* b) const = 0;
    virtual bool snapshotEqualsCurrent(const VekPlugInSnapshot* a) const = 0;

    virtual void setValueWithLinks(int index, double value) = 0;
    virtual void setValuesWithLinks(int count, const int* indexes, const double* values) = 0;

    virtual void setBypass(bool on, ParameterChangeList* changes) = 0;
    virtual bool isBypassed() = 0;
    virtual int getBypassIndex() = 0;

    // The design rate: clamped to 44100 .. 768000 (non-finite counts as 44100). A new rate marks every
    // parameter dirty and flushes; the list receives nothing (no value changes).
    virtual void setSampleRate(double rate, ParameterChangeList* changes = nullptr) = 0;
    virtual double getSampleRate() const = 0;

    virtual bool isAllDirty() const = 0;
    virtual void clearAllDirty() = 0;
    virtual bool isDirtyById(std::uint32_t id) const = 0;
    virtual bool isDirty(int index) const = 0;
    virtual void clearDirtyById(std::uint32_t id) = 0;
    virtual void clearDirty(int index) = 0;
    virtual void markDirtyById(std::uint32_t id) = 0;
    virtual void markDirty(int index) = 0;

    virtual int getFlusherLimit() const = 0;
    virtual IZvParameterSet* getParameterSet() const = 0;
    virtual void setFlusherLimitDefault(int limit) = 0;
    virtual bool acceptsSnapshot(const VekPlugInSnapshot* record) const = 0;

    // Diagnostics: a C initialiser table to the file (standard error without one), and the log.
    virtual void dumpAsTable(const char* name, std::FILE* file) const = 0;
    virtual void dumpToLog() const = 0;

    // Undo (the values' undo manager).
    virtual bool canUndo() const = 0;
    virtual bool canRedo() const = 0;
    virtual int getUndoDepth() const = 0;
    virtual int getRedoDepth() const = 0;
    virtual void beginUndoGroup() = 0;
    virtual void endUndoGroup() = 0;
    virtual void clearUndo() = 0;
    virtual void clearRedo() = 0;
    virtual void clearUndoAndRedo() = 0;
    // Values brought back without an editor gesture are added to `changes`.
    virtual void undo(ParameterChangeList* changes = nullptr) = 0;
    virtual void redo(ParameterChangeList* changes = nullptr) = 0;
    // Between these, nothing is recorded and the undo and redo stacks stay as they are; they nest.
    virtual void pauseUndoRecording() = 0;
    virtual void resumeUndoRecording() = 0;
    // The title of the step; "Unknown" when it has none.
    virtual std::string getUndoTitle() const = 0;
    virtual std::string getRedoTitle() const = 0;

    virtual bool comparesParameter(int index) const = 0;
    virtual void markAllDirty() = 0;
    virtual void clearAllDirtyBits() = 0;
    // Hooks around a group of values being applied.
    virtual void willApplyValues() = 0;
    virtual void didApplyValues() = 0;
    virtual bool isManufacturer(std::uint32_t id) const = 0;
    virtual bool isProduct(std::uint32_t id) const = 0;
    virtual bool acceptsVersion(std::int64_t version) const = 0;

    virtual void swapSnapshot(VekPlugInSnapshot* record) const = 0;
    virtual void swapSnapshotIfForeign(VekPlugInSnapshot* record) const = 0;
    virtual VekPlugInSnapshot* copySnapshotRecord(const VekPlugInSnapshot* record) const = 0;

    // Hook: true vetoes applying a snapshot record's values.
    virtual bool vetoesSnapshotData(const VekPlugInSnapshot* record) = 0;
    virtual double mapPresetValue(double value) const = 0;
    virtual void willApplyValueList(int count, const int* indexes, const double* values) = 0;

    virtual void copyPreset(ZvGenericPreset& out, const ZvGenericPreset& in) const = 0;

    // Undo commands re-apply through the undo handler; nothing without one.
    virtual void reapplyParameter(int index, double value) = 0;
    virtual void reapplyPreset(const ZvGenericPreset& preset) = 0;
    virtual void reapplyBlend(float x) = 0;
    virtual void recordParameterUndo(int index) = 0;

    virtual void resetComparisonExclusions() = 0;
};
}
