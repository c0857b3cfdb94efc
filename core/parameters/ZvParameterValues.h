#pragma once

// The framework's parameter values (interface and thread contract: IZvParameterValues.h).

#include "core/parameters/IZvParameterValues.h"
#include "core/parameters/LinkManager.h"
#include "core/parameters/ZvParameterValuesCoefficientFlusher.h"
#include "core/undo/TezUndoManager.h"

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Zv
{
class ZvParameterValues : public IZvParameterValues
{
public:
    // Snapshot state keys of a preset payload.
    static constexpr const char* kSnapshotsKey = "mSnapshots";
    static constexpr const char* kSnapshotUIDsKey = "mSnapshotsUIDs";
    static constexpr const char* kSnapshotPopulatedKey = "mSnapshotPopulated";
    static constexpr const char* kActiveSnapshotKey = "mActiveSnapshot";
    static constexpr const char* kBlendXKey = "mBlendX";
    static constexpr const char* kBlendYKey = "mBlendY";
    // Bounds on the snapshot rows read from a payload.
    static constexpr int kMinSnapshotRows = 2;
    static constexpr int kMaxSnapshotRows = 64;

    // The set must outlive the values. All parameters start at their defaults and dirty.
    ZvParameterValues(IZvParameterSet* parameterSet, double sampleRate = 44100.0);
    ~ZvParameterValues() override;

    ZvParameterValues(const ZvParameterValues&) = delete;
    ZvParameterValues& operator=(const ZvParameterValues&) = delete;

    const BlendLists& getBlendLists() const override;
    void setUndoHandler(IZvParameterValuesUndoHandler* handler) override { undoHandler = handler; }

    void setNumSnapshots(int count) override;
    int getNumSnapshots() const override { return int(snapshots.size()); }
    bool isSnapshotPopulated(int index) const override;
    void selectSnapshot(int index, int mode, ParameterChangeList* changes) override;
    int getActiveSnapshot() const override { return activeSnapshot; }
    void storeSnapshot(int row, const ZvGenericPreset& preset, ParameterChangeList* changes) override;
    void copySnapshot(int from, int to, ParameterChangeList* changes) override;
    void setSnapshotBlend(float x, float y, ParameterChangeList* changes) override;
    float getSnapshotBlend(int which) const override { return which == 0 ? blendX : blendY; }

    bool getEqCurveData(std::uint32_t, const float*, std::uint32_t, float*) const override { return false; }
    bool getEqCurveDisplayRange(std::uint32_t, float*, float*, float*, float*) const override { return false; }
    bool getDynamicsCurveData(std::uint32_t, const float*, std::uint32_t, float*) const override { return false; }
    bool getDynamicsCurveDisplayRange(std::uint32_t, float*, float*, float*, float*) const override
    {
        return false;
    }

    void setJsonProperty(const std::string& name, const nlohmann::json& value) override;
    void setDataProperty(const std::string& name, const std::vector<std::uint8_t>& bytes) override;
    void setStringProperty(const std::string& name, const std::string& text) override;
    void removeStringProperty(const std::string& name) override;
    void removeDataProperty(const std::string& name) override;
    bool getJsonProperty(const std::string& name, nlohmann::json& out) const override;
    bool getDataProperty(const std::string& name, std::vector<std::uint8_t>& out) const override;
    bool getStringProperty(const std::string& name, std::string& out) const override;
    void removeJsonProperty(const std::string& name) override;
    void didReadState() override {}
    nlohmann::json getDefaultProperties() const override { return nullptr; }

    void computeCoefficients(DspMessageList& messages) override { deleteMessages(messages); }
    void computeAuxiliaryMessages(DspMessageList& messages) override { deleteMessages(messages); }
    void deleteMessages(DspMessageList& messages) override { messages.clear(); }
    void flush() override;
    void setCoefficientFlusher(ZvParameterValuesCoefficientFlusher* flusher) override;

    int getNumParameters() const override { return numParameters; }
    void getParameterName(int index, char* buffer, int length) const override;
    const char* getParameterNamePtr(int index) const override;
    const char* getParameterUnitPtr(int index) const override;
    void getParameterUnit(int index, char* buffer, int length) const override;
    bool isAutomatable(int index) const override;
    int getDisplayStyle(int index) const override;
    const char* const* getValueNames(int index) const override;
    VekParseValueCallback getUserData(int index) const override;
    VekFormatValueCallback getFormatCallback(int index) const override;
    VekFormatValueCallback getFormatWithUnitCallback(int index) const override;
    double getSkew(int index) const override;
    std::uint8_t getFlag(int index) const override;
    int getGroup(int index) const override;
    int getGroupItem(int index) const override;
    int getGenericUIColumns() const override { return 0; }
    double normalizedToValue(int index, double x) const override;
    double valueToNormalized(int index, double v) const override;
    double getMaximum(int index) const override;
    double getMinimum(int index) const override;
    double getDefault(int index) const override;
    void setDefault(int index, double value) override;

    double getParameterValue(int index) const override;
    double getParameterValueById(std::uint32_t id) const override;

    int getTaper(int index) const override;
    double getFineStep(int index) const override;
    double getCoarseStep(int index) const override;
    std::uint32_t getParameterId(int index) const override;
    int getParameterIndex(std::uint32_t id) const override;

    void beginParameterEdit(int index) override;
    void endParameterEdit(int index) override;
    bool isParameterTouched(int index) const override;

    void setValue(int index, double value) override;
    void setValues(int count, const int* indexes, const double* values, ParameterChangeList* changes) override;
    void setValueRange(int first, const double* values, int count) override;
    void flushAll() override;
    void beginAccumulate() override { ++accumulationDepth; }
    void endAccumulate() override;
    void setParameterValue(int index, double value, ParameterChangeList* changes) override;
    void setParameterValues(int count, const int* indexes, const double* values,
                            ParameterChangeList* changes) override;

    bool hasGenericPresets() const override;
    bool acceptsPreset(const ZvGenericPreset& preset) const override;
    bool applyPresetHook(const ZvGenericPreset&, ParameterChangeList*) override { return false; }
    void applyPreset(const ZvGenericPreset& preset, ParameterChangeList* changes) override;
    void getCurrentPreset(ZvGenericPreset& out, bool withSnapshotState) const override;
    void getDefaultPreset(ZvGenericPreset& out) const override;
    ZvGenericPreset getDefaultPreset() const override;
    bool presetsEqual(const ZvGenericPreset& a, const ZvGenericPreset& b) override;
    bool presetEqualsCurrent(const ZvGenericPreset& preset) override;
    int getPresetVersion() const override { return 0; }

    VekPlugInSnapshot* createSnapshot(bool withSnapshotState) const override;
    void applySnapshot(const VekPlugInSnapshot* record, ParameterChangeList* changes) override;
    void setCurrentPresetId(std::uint64_t id) override;
    std::uint64_t getCurrentPresetId() const override { return currentPresetId; }
    VekPlugInSnapshot* createDefaultSnapshot() const override;
    bool snapshotsEqual(const VekPlugInSnapshot* a, const VekPlugInSnapshot* b) const override;
    bool snapshotEqualsCurrent(const VekPlugInSnapshot* a) const override;

    void setValueWithLinks(int index, double value) override;
    void setValuesWithLinks(int count, const int* indexes, const double* values) override;

    void setBypass(bool on, ParameterChangeList* changes) override;
    bool isBypassed() override;
    int getBypassIndex() override;

    void setSampleRate(double rate, ParameterChangeList* changes = nullptr) override;
    double getSampleRate() const override { return sampleRate; }

    bool isAllDirty() const override { return allDirty != 0; }
    void clearAllDirty() override { allDirty = 0; }
    bool isDirtyById(std::uint32_t id) const override;
    bool isDirty(int index) const override;
    void clearDirtyById(std::uint32_t id) override;
    void clearDirty(int index) override;
    void markDirtyById(std::uint32_t id) override;
    void markDirty(int index) override;

    int getFlusherLimit() const override;
    IZvParameterSet* getParameterSet() const override { return parameterSet; }
    void setFlusherLimitDefault(int limit) override { flusherLimitDefault = limit; }
    bool acceptsSnapshot(const VekPlugInSnapshot* record) const override;

    void dumpAsTable(const char* name, std::FILE* file) const override;
    void dumpToLog() const override;

    bool canUndo() const override { return undoManager.canUndo(); }
    bool canRedo() const override { return undoManager.canRedo(); }
    int getUndoDepth() const override { return undoManager.getUndoDepth(); }
    int getRedoDepth() const override { return undoManager.getRedoDepth(); }
    void beginUndoGroup() override;
    void endUndoGroup() override { undoManager.endGroup(); }
    void clearUndo() override { undoManager.clearUndo(); }
    void clearRedo() override { undoManager.clearRedo(); }
    void clearUndoAndRedo() override { undoManager.clear(); }
    void undo(ParameterChangeList* changes = nullptr) override;
    void redo(ParameterChangeList* changes = nullptr) override;
    void pauseUndoRecording() override { undoManager.pauseRecording(); }
    void resumeUndoRecording() override { undoManager.resumeRecording(); }
    std::string getUndoTitle() const override;
    std::string getRedoTitle() const override;

    bool comparesParameter(int) const override { return true; }
    void markAllDirty() override;
    void clearAllDirtyBits() override;
    void willApplyValues() override {}
    void didApplyValues() override {}
    bool isManufacturer(std::uint32_t id) const override;
    bool isProduct(std::uint32_t id) const override;
    bool acceptsVersion(std::int64_t version) const override { return getPresetVersion() >= version; }

    void swapSnapshot(VekPlugInSnapshot* record) const override;
    void swapSnapshotIfForeign(VekPlugInSnapshot* record) const override;
    VekPlugInSnapshot* copySnapshotRecord(const VekPlugInSnapshot* record) const override;

    bool vetoesSnapshotData(const VekPlugInSnapshot*) override { return false; }
    double mapPresetValue(double value) const override { return value; }
    void willApplyValueList(int, const int*, const double*) override {}

    void copyPreset(ZvGenericPreset& out, const ZvGenericPreset& in) const override;

    void reapplyParameter(int index, double value) override;
    void reapplyPreset(const ZvGenericPreset& preset) override;
    void reapplyBlend(float x) override;
    // Undo of a blend move: records the state it replaces, then brings back the values, the active snapshot
    // and the blend position. Message thread.
    void reapplyBlendState(int active, float x, float y, const std::vector<double>& values);
    const std::vector<double>& getCurrentValues() const { return currentValues; }
    void recordParameterUndo(int index) override;

    void resetComparisonExclusions() override;

    // Sets every listed index (the blend parameter excepted) whose value differs, in one accumulation.
    void applyValueVector(const std::vector<double>& values, ParameterChangeList* changes);
    // The (index, value) pairs a preset applies: its values by id (unknown ids and non-finite values left
    // out), then the default of every index it gave nothing for. False (and out empty) when not accepted.
    bool collectPresetValues(const ZvGenericPreset& preset, std::vector<std::pair<int, double>>& out) const;
    // Writes the six snapshot state keys into the object (replacing them).
    void writeSnapshotState(nlohmann::json& object) const;
    // Reads the snapshot state keys out of the property store and removes them from it. The whole state
    // is checked first: a key of the wrong kind throws the JSON library's type error 302 and changes
    // nothing. What is read is normalised (row counts, lengths, active row, non-finite entries).
    void readSnapshotState();
    void addComparisonExclusion(std::uint32_t id) { comparisonExclusions.insert(id); }
    // Two values of a parameter that a host's copy of the normalized value cannot tell apart.
    bool sameValueForHosts(std::uint32_t id, double a, double b) const;

    // Link groups report to the values' link managers; this product adds none.
    void addLinkManager(std::unique_ptr<LinkManager> manager);

    TezUndoManager& getUndoManager() { return undoManager; }
    const nlohmann::json& getPropertyStore() const { return propertyStore; }
    std::uint32_t getManufacturerOverride() const { return manufacturerOverride; }
    std::uint32_t getProductOverride() const { return productOverride; }

protected:
    // Makes a change list current for one operation and restores the previous one on every path.
    class ChangeListScope
    {
    public:
        ChangeListScope(ZvParameterValues& values, ParameterChangeList* list)
            : values(values), saved(values.currentChanges)
        {
            values.currentChanges = list;
        }
        ~ChangeListScope() { values.currentChanges = saved; }
        ChangeListScope(const ChangeListScope&) = delete;
        ChangeListScope& operator=(const ChangeListScope&) = delete;

    private:
        ZvParameterValues& values;
        ParameterChangeList* saved;
    };

    // One accumulation: end() closes it (flushing when outermost); when the scope is left by an exception
    // the depth returns to where it was, without a flush.
    class AccumulationScope
    {
    public:
        explicit AccumulationScope(ZvParameterValues& values) : values(values), saved(values.accumulationDepth)
        {
            values.beginAccumulate();
        }
        ~AccumulationScope()
        {
            if (open)
                values.accumulationDepth = saved;
        }
        void end()
        {
            if (!open)
                return;
            open = false;
            values.endAccumulate();
        }
        AccumulationScope(const AccumulationScope&) = delete;
        AccumulationScope& operator=(const AccumulationScope&) = delete;

    private:
        ZvParameterValues& values;
        int saved;
        bool open = true;
    };

    ParameterChangeList* getCurrentChangeList() const { return currentChanges; }

    void setIdOverrides(std::uint32_t manufacturer, std::uint32_t product)
    {
        manufacturerOverride = manufacturer;
        productOverride = product;
    }
    // The running number of designed coefficient sets (post-increment, wraps).
    std::int32_t nextCoefficientSequence();

private:
    // The snapshot keys of a payload, checked and normalised, not yet committed.
    struct SnapshotState
    {
        bool hasRows = false;
        std::vector<std::vector<double>> rows;
        bool hasUIDs = false;
        std::vector<std::uint64_t> uids;
        bool hasPopulated = false;
        std::vector<bool> populated;
        bool hasActive = false;
        int active = -1;
        bool hasBlendX = false;
        float blendX = 0.5f;
        bool hasBlendY = false;
        float blendY = 0.5f;
    };
    // Checks and normalises the snapshot keys of an object; throws type error 302 for a wrong kind.
    SnapshotState parseSnapshotState(const nlohmann::json& object) const;
    void commitSnapshotState(SnapshotState& state);
    // After a state was read: a state that names no active snapshot leaves the blend (its values are no
    // mix of A and B), and "AB Blend" shows the blend position while blended.
    void settleBlendAfterState(const SnapshotState& state, ParameterChangeList* changes);
    // "AB Blend" takes `value` (the change list hears of it when it moved).
    void setBlendParameter(double value, ParameterChangeList* changes);
    static void eraseSnapshotKeys(nlohmann::json& object);
    void addPresetUndoCommand();
    int lookupBypassIndex() const;
    bool validIndex(int index) const { return index >= 0 && index < numParameters; }
    void setValueUnflushed(int index, double value, bool& changed);


    IZvParameterSet* parameterSet;
    std::unique_ptr<ZvParameterValuesCoefficientFlusher> flusher;
    int allDirty = 1;
    int accumulationDepth = 0;
    int numParameters;
    std::vector<double> currentValues;
    std::vector<std::vector<double>> snapshots;
    std::vector<std::uint64_t> snapshotUIDs;
    std::vector<bool> snapshotPopulated;
    int activeSnapshot = -1;
    bool blending = false;
    float blendX = 0.5f;
    float blendY = 0.5f;
    std::vector<bool> dirtyBits;
    std::vector<int> touchCounts;
    mutable int bypassIndex = -2;
    double sampleRate;
    std::int32_t coefficientSequence = 1;
    int flusherLimitDefault = 1024;
    nlohmann::json propertyStore;
    std::vector<std::unique_ptr<LinkManager>> linkManagers;
    ParameterChangeList* currentChanges = nullptr;
    std::set<std::uint32_t> comparisonExclusions;
    std::uint32_t manufacturerOverride = 0;
    std::uint32_t productOverride = 0;
    std::uint64_t currentPresetId = 0;
    IZvParameterValuesUndoHandler* undoHandler = nullptr;
    bool recordNextBlend = false;
    int blendIndex = -1;
    TezUndoManager undoManager;
};
}
