/*
 * Keeps the state of one plug-in instance behind a large virtual interface; the fields at the end
 * hold what the calls share. Host and environment can be absent or be swapped while the plug-in
 * lives, so remote blocks are tracked in a set that can be released against the host being left.
 * Undo runs in a circle: a request such as undo() enters here, and the result comes back through
 * the reapplied callbacks of the second base class. Owned parts sit in unique_ptr fields, while
 * the editor and the parameter targets are raw pointers that need explicit handling.
 */
#pragma once

// The base implementation of IVekPlugIn: parameter metadata from the type, current values from the
// type's parameter values (or an own array when the type's set makes none), notices to the environment,
// attachment to a processing host, and the undo-handler face of the values. The product derives from it.
// Thread contract: as IVekPlugIn says for each operation; the base takes no lock.

#include "core/framework/IVekPlugIn.h"
#include "core/framework/ZvIOConnectionController.h"
#include "core/parameters/IZvParameterValues.h"
#include "core/parameters/VekPlugInSnapshot.h"
#include "presets/record/ZvGenericPreset.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The class appears below just as a reference parameter, so a forward declaration is enough. A
// type held in a unique_ptr has to be complete where it is deleted.
class ParameterChangeList;

// The two bases lie at different places in the object, so converting a pointer to the undo-handler
// base can change its address. A void* made from one base must be cast back to that same base.
class VekPlugIn : public IVekPlugIn, public Zv::IZvParameterValuesUndoHandler
{
public:
    // [msg] The type is never null and outlives the plug-in; host and environment may be null.
    VekPlugIn(IVekPlugInType* type, IVekPlugInProcessingHost* processingHost, IVekPlugInEnvironment* environment);
    // The derived part is already gone when this runs, so a virtual call made from here, for
    // example to freeAnalysisBuffer, reaches the base version and not a product's override.
    ~VekPlugIn() override;
    // A copy would list the same remote blocks and parameter targets as the original, and both
    // objects would then release them.
    VekPlugIn(const VekPlugIn&) = delete;
    VekPlugIn& operator=(const VekPlugIn&) = delete;

    VekRemoteBlock allocateRemoteBuffer(std::uint32_t size, const char* name) override;
    void freeRemoteBuffer(VekRemoteBlock block) override;
    // The written span has to fit the block: in one allocated with size 256, offset 192 leaves
    // room for a length of 64. Offset and length are unsigned, so a check written as offset +
    // length can wrap around; compare length with size - offset once offset is known to be within
    // size.
    int writeRemoteBuffer(VekRemoteBlock block, std::uint32_t offset, std::uint32_t length,
                          const void* source) override;
    int readRemoteBuffer(VekRemoteBlock block, std::uint32_t offset, std::uint32_t length, void* destination) override;
    int processingHostAttached(IVekPlugInProcessingHost* host) override;
    void setEnvironment(IVekPlugInEnvironment* environment) override;
    VekRuntimeArchitecture getRuntimeArchitecture() const override;
    const VekPlugInParameter* getParameterDescriptors() const override;
    void swapSnapshotByteOrder(VekPlugInSnapshot* snapshot) override;
    void snapshotToNativeOrder(VekPlugInSnapshot* snapshot) override;
    void snapshotFromNativeOrder(VekPlugInSnapshot* snapshot) override;
    // The copying forms leave their const argument alone and return another pointer, whereas the
    // three calls above take a mutable snapshot and convert it in place. Converting the same
    // snapshot in place twice would swap it back.
    VekPlugInSnapshot* copySnapshotToNativeOrder(const VekPlugInSnapshot* snapshot) override;
    VekPlugInSnapshot* copySnapshotFromNativeOrder(const VekPlugInSnapshot* snapshot) override;
    bool vetoesSnapshot(const VekPlugInSnapshot* snapshot) override;
    bool acceptsSnapshot(const VekPlugInSnapshot* snapshot) override;
    int prepareMeterBuffer() override;
    bool matchesManufacturer(std::uint32_t code) const override;
    bool matchesTypeCode(std::uint32_t code) const override;
    bool matchesSnapshotVersion(int version) override;
    void connectInputSlot(int input, int slot) override;
    void connectOutputSlot(int output, int slot) override;
    int channelConfigChanging(int inputs, int outputs) override;
    void ioConnectionControllerCreated(ZvIOConnectionController* controller) override;
    ZvIOConnectionController* createIOConnectionController(VekRuntimeArchitecture architecture) override;
    Zv::ZvParameterValuesCoefficientFlusher* createCoefficientFlusher(VekRuntimeArchitecture architecture) override;
    void readMeterData(DspMessage& message) override;
    void copyMeterValues(const DspMessage& message) override;
    int getMeterValueCount() const override;
    void destroy() override;
    void logParameters() override;
    // Taken by value so that a caller can move a string in. The getters return strings by value
    // too, so a result stays usable after a later setCaption1 call.
    void setCaption1(std::string text) override;
    void setCaption2(std::string text) override;
    void setCaption3(std::string text) override;
    std::string getCaption1() const override;
    std::string getCaption2() const override;
    std::string getCaption3() const override;
    std::string getDisplayTitle() const override;
    const Zv::BlendLists& getBlendLists() const override;
    int setProcessingHost(IVekPlugInProcessingHost* host) override;
    IVekPlugInProcessingHost* getProcessingHost() const override;
    IVekPlugInEnvironment* getEnvironment() const override;
    IVekPlugInType* getType() const override;
    IZvPlugInUI* createEditor(int argument) override;
    std::vector<VekHelpLink> getHelpLinks() const override;
    std::string getVendorName() const override;
    std::string getName(int maxLength) const override;
    std::string getNameUnlimited() const override;
    std::string getProductPageName() const override;
    std::string getProductCodeText() const override;
    std::string getFullName(int maxLength) const override;
    std::string getFullName0() const override;
    std::string getDescription(int maxLength) const override;
    std::string getDescriptionUnlimited() const override;
    std::vector<std::string> getLogoNames() const override;
    std::vector<std::string> getStringList() const override;
    void setSlotRecord(VekSlotRecord record) override;
    VekSlotRecord getSlotRecord() const override;
    // The rate arrives by reference and may refer to a variable that a notice changes, so take a
    // copy before callbacks run, as the environment's sampleRateChanged does.
    void setSampleRate(const double& rate) override;
    double getSampleRate() const override;
    void* queryImplementation(int instructionSet) override;
    std::int32_t getImplementationWord1(int instructionSet) const override;
    std::int32_t getImplementationWord2(int instructionSet) const override;
    std::int32_t getImplementationWord3(int instructionSet) const override;
    std::int32_t getImplementationWord4(int instructionSet) const override;
    bool hasImplementation(int instructionSet) const override;
    bool isFlexibleChannelConfig() const override;
    bool supportsChannelConfig(int inputs, int outputs) const override;
    int setChannelConfig(int inputs, int outputs) override;
    void setBlockSize(int size) override;
    int getNumInputs() const override;
    int getNumOutputs() const override;
    int getInputChannelRole(int channel) const override;
    int getOutputChannelRole(int channel) const override;
    const char* getInputChannelName(int channel) const override;
    const char* getOutputChannelName(int channel) const override;
    std::uint8_t getTypeOptionA() const override;
    std::uint8_t getTypeOptionB() const override;
    int getCategoryFlags() const override;
    int getNumParameters() const override;
    // The buffer forms write into the caller's memory and are told its length. The Ptr forms
    // return a pointer that the caller may read but must neither change nor free.
    void getParameterName(int index, char* buffer, int length) const override;
    const char* getParameterNamePtr(int index) const override;
    const char* getParameterUnitPtr(int index) const override;
    void getParameterUnit(int index, char* buffer, int length) const override;
    void formatCurrentValue(int index, char* buffer, int length) override;
    void formatCurrentValueWithUnit(int index, char* buffer, int length) override;
    // With the value passed in, a number can be shown that the parameter does not hold at the
    // moment, such as one under consideration in an editor. The two calls above take the current
    // value instead.
    void formatValue(int index, double value, char* buffer, int length) override;
    void formatValueWithUnit(int index, double value, char* buffer, int length) override;
    bool isAutomatable(int index) const override;
    int getDisplayStyle(int index) const override;
    const char* const* getValueNames(int index) const override;
    VekParseValueCallback getUserPointer(int index) const override;
    VekFormatValueCallback getFormatCallback(int index) const override;
    VekFormatValueCallback getFormatWithUnitCallback(int index) const override;
    int getItemIndex(int index) const override;
    std::uint8_t getParameterFlag(int index) const override;
    double getSkew(int index) const override;
    int getGroup(int index) const override;
    int getGroupItem(int index) const override;
    int getGenericUIColumns() const override;
    // This and valueToNormalized have to stay inverse to each other. If a product overrides just
    // one of them, a value shifts whenever it makes the round trip through its normalized form.
    double normalizedToValue(int index, double normalized) const override;
    double valueToNormalized(int index, double value) const override;
    double getMaximum(int index) const override;
    double getMinimum(int index) const override;
    double getDefault(int index) const override;
    double getParameterValue(int index) const override;
    double getParameterValueById(std::uint32_t id) const override;
    int getTaper(int index) const override;
    double getFineStep(int index) const override;
    double getCoarseStep(int index) const override;
    std::uint32_t getParameterId(int index) const override;
    // An index is a position counted from 0, an id a 32-bit code that need not match it. If the
    // parameter at index 3 has id 40, getParameterId(3) gives 40 and this call leads from 40 back
    // to 3.
    int getParameterIndex(std::uint32_t id) const override;
    bool isInputConnected(int channel) const override;
    bool isOutputConnected(int channel) const override;
    int getInputSlot(int channel) const override;
    int getOutputSlot(int channel) const override;
    void connectInput(int channel, int slot) override;
    void connectOutput(int channel, int slot) override;
    int getNumMeters() const override;
    std::uint32_t getMeterId(int index) const override;
    const VekPlugInMeter* getMeterRow(int index) const override;
    int getMeterIndex(std::uint32_t id) const override;
    int updateMeters() override;
    const VekMeterRecord* getMeterRecord(int index) override;
    int readAnalysisData(std::int32_t* request) override;
    int readAnalysisBlock(std::int32_t* request) override;
    void setParameterValueNoNotify(int index, double value) override;
    void setParameterValuesNoNotify(int count, const std::int32_t* indices, const double* values) override;
    int flushAllParameters() override;
    int activate() override;
    // Pairs with endParameterUpdates. Each way out of the calling code, an exception included, has
    // to reach the end call, or the update bracket stays open.
    void beginParameterUpdates() override;
    int endParameterUpdates() override;
    void setParameterValue(int index, double value) override;
    int setParameterValueById(std::uint32_t id, double value) override;
    // The arrays are parallel and need at least count entries: with count 2, indices {4, 7} and
    // values {0.5, 1.0} address parameter 4 with 0.5 and parameter 7 with 1.0.
    void setParameterValues(int count, const std::int32_t* indices, const double* values) override;
    bool hasGenericPresets() const override;
    bool acceptsPresetData(const ZvGenericPreset& preset) const override;
    bool applyPresetHook(const ZvGenericPreset& preset) override;
    bool applyPreset(const ZvGenericPreset& preset) override;
    bool applyHostState(const ZvGenericPreset& state) override;
    ZvGenericPreset getCurrentPreset(std::uint8_t withSnapshotState) override;
    ZvGenericPreset getDefaultPreset() override;
    ZvGenericPreset getInitialPreset() override;
    bool presetsEqual(const ZvGenericPreset& first, const ZvGenericPreset& second) const override;
    bool presetEqualsCurrent(const ZvGenericPreset& preset) const override;
    void willApplyPreset(const ZvGenericPreset& preset) override;
    double mapPresetValue(double value) override;
    int getSnapshotVersion() const override;
    VekPlugInSnapshot* createSnapshot(std::uint8_t withSnapshotState) override;
    void applySnapshot(const VekPlugInSnapshot* snapshot) override;
    void setCurrentPresetUniqueId(std::uint64_t id) override;
    std::uint64_t getCurrentPresetUniqueId() override;
    VekPlugInSnapshot* createReferenceSnapshot() override;
    VekPlugInSnapshot* createSnapshotWithHostInfo() override;
    bool snapshotsEqualExceptBypass(const VekPlugInSnapshot* first, const VekPlugInSnapshot* second) override;
    bool snapshotEqualsCurrent(const VekPlugInSnapshot* snapshot) override;
    void setParameterValueSilently(int index, double value) override;
    void setParameterValuesSilently(int count, const std::int32_t* indices, const double* values) override;
    void setBypass(bool on) override;
    bool isBypassed() override;
    int getBypassIndex() override;
    void beginParameterEdit(int index) override;
    void endParameterEdit(int index) override;
    int processReplacing(const VekBufferDescriptor& inputs, const VekBufferDescriptor& outputs) override;
    int processAlgorithm(ZvShellAlgorithmContext* context) override;
    void algorithmInit() override;
    int initDspState(void* memory, std::size_t size) override;
    int getAnalysisBufferId() const override;
    int getAnalysisBufferId2() const override;
    bool hasAnalysisBuffers() const override;
    const void* getDspStateMemory() const override;
    int getMeterSnapshotOffset(int flag) const override;
    int getMeterRequestOffset() const override;
    int getDspQueryB() const override;
    bool getDspFlagA() const override;
    std::uint8_t getStateFlag() const override;
    std::uint8_t getStateFlag2() const override;
    int createDspState() override;
    int releaseDspState() override;
    int resetDspState() override;
    int getDspQueryC() const override;
    int getDspQueryD() const override;
    void syncCoefficientQueue() override;
    void receiveCoefficients(const DspMessage& message) override;
    int receiveMessage(const DspMessage& message) override;
    void computeCoefficients(DspMessageList& messages) override;
    void releaseCoefficients(DspMessageList& messages) override;
    int getLatencySamples() const override;
    int getTailSamples() const override;
    int readDspStateFromHost() override;
    void setCurrentPresetId(const SettingLocator& locator) override;
    SettingLocator getCurrentPresetId() override;
    void dumpDefaultValues() override;
    ZvPluginParameterTarget* getParameterTargetById(std::uint32_t id) override;
    ZvPluginParameterTarget* getParameterTarget(int index) override;
    int readPlugInState(std::uint32_t offset, std::uint32_t length, void* destination) override;
    bool usesIndexParameterIds() const override;
    bool canUndo() override;
    bool canRedo() override;
    int getUndoCount() override;
    int getRedoCount() override;
    void beginUndoGroup() override;
    void endUndoGroup() override;
    void clearUndo() override;
    void clearRedo() override;
    void clearUndoHistory() override;
    void undo() override;
    void redo() override;
    std::string getUndoTitle() override;
    std::string getRedoTitle() override;
    void setNumSnapshots(int count) override;
    int getNumSnapshots() override;
    bool isSnapshotPopulated(int index) override;
    void selectSnapshot(int index, int mode) override;
    int getActiveSnapshot() override;
    void storeSnapshot(int index, const ZvGenericPreset& preset) override;
    void copySnapshot(int from, int to) override;
    void setSnapshotBlend(float x, float y) override;
    float getSnapshotBlend(int which) override;
    // Both arrays come from the caller and need room for count floats, as outputs[i] answers
    // inputs[i]. The arrays are unusable as a result when the call returns false, so test that
    // first.
    bool getEqCurveData(std::uint32_t count, const float* inputs, float* outputs) override;
    bool getEqCurveDisplayRange(float* xMin, float* xMax, float* yMin, float* yMax) override;
    bool getDynamicsCurveData(int curve, std::uint32_t count, const float* inputs, float* outputs) override;
    bool getDynamicsCurveDisplayRange(int curve, float* xMin, float* xMax, float* yMin, float* yMax) override;
    // An editor has to report its end here before it is deleted, since the plug-in keeps a plain
    // pointer to it and getEditor would otherwise go on returning freed memory. The argument tells
    // which editor is leaving.
    void editorGoingAway(IZvPlugInUI* editor) override;

    // [msg] Allocates the "Analysis Collection Buffer" once while analysisBufferEnabled is set.
    virtual void allocateAnalysisBuffer();
    // [msg] Frees that buffer when it is there and forgets it.
    virtual void freeAnalysisBuffer();
    // [msg] Hook after a preset, snapshot or state was applied (nothing in the base).
    virtual void parametersRestored();

    // [msg] Undo-handler face: re-applies through the editor (nothing without one).
    void parameterReapplied(int index, double value) override;
    void presetReapplied(const ZvGenericPreset& preset) override;
    void blendReapplied(float blend) override;

    // [msg] Writes / reads the MIDI assignments under "parameterMap" in the values' property store.
    void storeParameterControllerMap();
    void updateParameterControllerMapFromProperty();

    // [msg] The editor remembered from createEditor (not owned), or nullptr.
    IZvPlugInUI* getEditor() const { return editor; }
    // [msg] The values object (owned), or nullptr.
    Zv::IZvParameterValues* getParameterValues() const { return parameterValues.get(); }
    // [msg] Remote blocks allocated through the plug-in and not yet freed.
    const std::set<VekRemoteBlock>& getRemoteBuffers() const { return remoteBuffers; }
    // Null until allocateAnalysisBuffer has obtained a block and again after freeAnalysisBuffer,
    // so test the result before handing it to the remote-buffer calls.
    VekRemoteBlock getAnalysisBuffer() const { return analysisBuffer; }
    // Stores the flag and nothing more: clearing it does not free a buffer that is already there,
    // and setting it allocates nothing until allocateAnalysisBuffer is called.
    void setAnalysisBufferEnabled(int enabled) { analysisBufferEnabled = enabled; }
    // [msg] The IO connection controller (owned), or nullptr.
    ZvIOConnectionController* getIOConnectionController() const { return ioConnectionController.get(); }

protected:
    // The upper bound comes from the virtual getNumParameters on each call, so an override that
    // changes the count moves the accepted range as well. With 12 parameters, 0 to 11 pass while
    // -1 and 12 fail; with no parameters, no index passes.
    bool validIndex(int index) const { return index >= 0 && index < getNumParameters(); }
    // The list has to stay alive and unchanged until this returns. VekPlugInEnvironment runs its
    // handlers on the calling thread within the notice, so a handler can call back into the
    // plug-in before control comes back here.
    void notifyChanges(const ParameterChangeList& changes, std::uint8_t flag);
    // Needed because parameterTargets holds raw pointers: clearing or destroying the vector drops
    // them without deleting the objects. A target pointer handed out earlier must not be used
    // afterwards.
    void deleteParameterTargets();
    // The host being left is passed in because a remote block has to go back to the host that
    // allocated it, and processingHost may name another host, or none, by then.
    void releaseRemoteBuffersOfOldHost(IVekPlugInProcessingHost* oldHost);
    void setOwnValue(int index, double value);

    // Starts at a usable rate rather than zero, so a division by it before the first setSampleRate
    // call still gives a finite result.
    double sampleRate = 44100.0;
    // Destroying this pointer or the two below it releases nothing. Host and environment need a
    // null test at each use, since either can be missing from the start; the type does not.
    IVekPlugInProcessingHost* processingHost = nullptr;
    IVekPlugInEnvironment* environment = nullptr;
    IVekPlugInType* type = nullptr;
    VekSlotRecord slotRecord = 0;
    // The starting value lies outside what validIndex accepts and also differs from -1, so the
    // initial state can be told apart both from a real index and from a plain -1.
    std::int32_t bypassIndex = -2;
    // Belongs with ownValues, which starts empty just as this starts at zero. Change them
    // together, or a bound taken from the count admits an index that the vector does not have.
    std::int32_t ownValueCount = 0;
    std::vector<double> ownValues;
    std::int32_t numInputs = 0;
    std::int32_t numOutputs = 0;
    std::int32_t blockSize = 0;
    // Bytes are used instead of vector<bool>, whose packed bits have no address of their own. This
    // vector and the three below start empty, so they have to be sized before a channel is looked
    // up.
    std::vector<std::uint8_t> inputConnected;
    std::vector<std::uint8_t> outputConnected;
    std::vector<std::int32_t> inputSlots;
    std::vector<std::int32_t> outputSlots;
    std::uint8_t stateFlag = 0;
    // Storing a new snapshot deletes the old one at once, so a raw pointer taken from this field
    // earlier is no longer valid then.
    std::unique_ptr<VekPlugInSnapshot> referenceSnapshot;
    // Members are destroyed in reverse order of declaration: the connection controller goes first,
    // then the values, then the reference snapshot. Moving these fields changes that order.
    std::unique_ptr<Zv::IZvParameterValues> parameterValues;
    std::unique_ptr<ZvIOConnectionController> ioConnectionController;
    SettingLocator currentPresetLocator;
    std::vector<VekMeterReadRange> meterReadList;
    std::int32_t meterCount = 0;
    // The address of a record becomes invalid when the vector reallocates, so the size has to be
    // settled before such addresses are handed out.
    std::vector<VekMeterRecord> meterRecords;
    IZvPlugInUI* editor = nullptr;
    std::string caption1;
    std::string caption2;
    std::string caption3;
    // A set holds a handle once at most, so no block is listed for release twice. Since freeing a
    // block removes its entry, a loop that frees blocks has to walk a copy or step its iterator on
    // first.
    std::set<VekRemoteBlock> remoteBuffers;
    VekRemoteBlock analysisBuffer = nullptr;
    std::int32_t analysisBufferEnabled = 0;
    std::vector<ZvPluginParameterTarget*> parameterTargets;
};
