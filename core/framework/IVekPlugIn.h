#pragma once

// The interface of one plug-in instance. Shells, the editor, the parameter targets and the processing host
// reach an instance only through it. VekPlugIn is the base implementation; the product derives from it.
// The operations are declared in their virtual-table order; the destructor keeps its place after destroy.
//
// Thread tags on every operation:
//   [msg]   the thread that owns the plug-in in the shell: the host's message thread, or the host thread
//           that makes state and parameter calls. One such thread at a time; the plug-in takes no lock.
//           Never called on the audio thread. May allocate and log.
//   [audio] the host's audio thread: no allocation, lock, log, system call or exception; reads coefficient
//           sets and atomics only; never touches the editor.
//   [flush] the thread that flushes the parameter values ([msg], or the host's automation thread). Must not
//           block: data reaches the audio thread only through the coefficient queue.
//   [offline] also called on the audio thread by the VST3 shell's offline processing (not real time), which
//           applies the host's queued values there; the call must not lock or log.
//   [any]   any thread: reads constant metadata or a plain member; no allocation, lock or log.
// [msg] operations that reach the editor do so only through the environment's handlers.
//
// Ownership: the plug-in never owns its processing host, environment or type. Pointers returned as "new"
// belong to the caller; everything else returned by pointer stays owned by the plug-in (or its type).
// Snapshots returned as "new" are single blocks that the caller frees as core/parameters/VekPlugInSnapshot.h says.
// Results typed int are the framework's status codes (core/framework/VekStatus.h) unless a line says otherwise.

#include "core/framework/IVekPlugInProcessingHost.h"
#include "core/framework/IVekPlugInType.h"
#include "core/framework/VekRuntimeArchitecture.h"
#include "core/messaging/DspMessage.h"
#include "core/parameters/IZvParameterSet.h"
#include "core/parameters/VekPlugInParameter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zv
{
class ZvParameterValuesCoefficientFlusher;
}
class IVekPlugInEnvironment;
class IZvPlugInUI;
struct VekPlugInSnapshot;
class ZvGenericPreset;
class ZvIOConnectionController;
class ZvPluginParameterTarget;
struct SettingLocator;
struct ZvShellAlgorithmContext;

// One meter record (28 bytes): word 0 is the meter's index, words 1..6 are filled by the product's
// meter copy (levels in power units).
struct VekMeterRecord
{
    std::int32_t meterIndex = 0;
    float words[6] = {}; // words[k - 1] is word k
};
static_assert(sizeof(VekMeterRecord) == 28);

// One side of a processing call, built by the shell on its stack for each block.
struct VekBufferDescriptor
{
    std::int32_t frameCount = 0;
    std::int32_t channelCount = 0;
    std::uint8_t flag = 0;
    float* const* channels = nullptr; // channel pointers; the input side may carry a trailing side-chain entry
};

class IVekPlugIn
{
public:
    // --- Remote blocks (through the processing host) --------------------------------------------------

    // [msg] A block of `size` bytes from the host, tracked until freed; nullptr without a host.
    virtual VekRemoteBlock allocateRemoteBuffer(std::uint32_t size, const char* name) = 0;
    // [msg] Frees a block allocated through this plug-in; nothing without a host.
    virtual void freeRemoteBuffer(VekRemoteBlock block) = 0;
    // [msg] The host's block write; 6 without a host.
    virtual int writeRemoteBuffer(VekRemoteBlock block, std::uint32_t offset, std::uint32_t length,
                                  const void* source) = 0;
    // [msg] The host's block read; 6 without a host.
    virtual int readRemoteBuffer(VekRemoteBlock block, std::uint32_t offset, std::uint32_t length,
                                 void* destination) = 0;

    // --- Attachment and identity -----------------------------------------------------------------------

    // [msg] Hook at the end of setProcessingHost: activate for a non-null host; returns that status (0 else).
    virtual int processingHostAttached(IVekPlugInProcessingHost* host) = 0;
    // [msg] Stores the environment that receives the plug-in's notices (not owned; may be null).
    virtual void setEnvironment(IVekPlugInEnvironment* environment) = 0;
    // [msg] The host's runtime architecture; kVekArchitectureNone without a host.
    virtual VekRuntimeArchitecture getRuntimeArchitecture() const = 0;
    // [any] The type's static descriptor table (getNumParameters() rows of it); nullptr when the type has
    // none (parameter metadata then comes from the parameter set).
    virtual const VekPlugInParameter* getParameterDescriptors() const = 0;

    // --- Snapshot byte order ---------------------------------------------------------------------------

    // [msg] Reverses the byte order of the record in place.
    virtual void swapSnapshotByteOrder(VekPlugInSnapshot* snapshot) = 0;
    // [msg] Swaps the record in place when its byte-order flag marks it foreign.
    virtual void snapshotToNativeOrder(VekPlugInSnapshot* snapshot) = 0;
    // [msg] The same as snapshotToNativeOrder.
    virtual void snapshotFromNativeOrder(VekPlugInSnapshot* snapshot) = 0;
    // [msg] A new native-order copy, owned by the caller; nullptr for a null or damaged record.
    virtual VekPlugInSnapshot* copySnapshotToNativeOrder(const VekPlugInSnapshot* snapshot) = 0;
    // [msg] The same as copySnapshotToNativeOrder.
    virtual VekPlugInSnapshot* copySnapshotFromNativeOrder(const VekPlugInSnapshot* snapshot) = 0;
    // [msg] Hook: true refuses the record in applySnapshot (false in the base).
    virtual bool vetoesSnapshot(const VekPlugInSnapshot* snapshot) = 0;
    // [msg] Whether the record belongs to this plug-in (native order, maker, type, version).
    virtual bool acceptsSnapshot(const VekPlugInSnapshot* snapshot) = 0;

    // --- Meters and matching ---------------------------------------------------------------------------

    // [msg] Sizes the meter records to getNumMeters (zeroed, word 0 = index) when the count changed;
    // returns the count. Invalidates pointers from getMeterRecord when it resizes.
    virtual int prepareMeterBuffer() = 0;
    // [msg] code == the type's group manufacturer code.
    virtual bool matchesManufacturer(std::uint32_t code) const = 0;
    // [msg] code == the type's type code.
    virtual bool matchesTypeCode(std::uint32_t code) const = 0;
    // [msg] version == getSnapshotVersion.
    virtual bool matchesSnapshotVersion(int version) = 0;

    // --- IO connection controller ----------------------------------------------------------------------

    // [msg] The controller's input connection; nothing without a controller.
    virtual void connectInputSlot(int input, int slot) = 0;
    // [msg] The controller's output connection; nothing without a controller.
    virtual void connectOutputSlot(int output, int slot) = 0;
    // [msg] Hook before setChannelConfig stores new counts; a non-zero status refuses them (0 in the base).
    virtual int channelConfigChanging(int inputs, int outputs) = 0;
    // [msg] Hook called with every new controller before createIOConnectionController returns it.
    virtual void ioConnectionControllerCreated(ZvIOConnectionController* controller) = 0;
    // [msg] A new controller for the architecture, owned by the caller (the plug-in keeps its own);
    // nullptr for an architecture without one.
    virtual ZvIOConnectionController* createIOConnectionController(VekRuntimeArchitecture architecture) = 0;
    // [msg] A new flusher for the architecture, owned by the caller (the plug-in hands it to its values,
    // which own it); nullptr for an architecture without one.
    virtual Zv::ZvParameterValuesCoefficientFlusher* createCoefficientFlusher(
        VekRuntimeArchitecture architecture) = 0;
    // [msg] Fills the message's payload with meter words (controller, else host); untouched without either.
    virtual void readMeterData(DspMessage& message) = 0;
    // [msg] Copies meter words from the payload into the meter records (nothing in the base). The payload
    // may be shorter than getMeterValueCount words: read only what is there.
    virtual void copyMeterValues(const DspMessage& message) = 0;
    // [any] Number of 32-bit meter words the DSP side produces (0 in the base).
    virtual int getMeterValueCount() const = 0;

    // --- Life cycle --------------------------------------------------------------------------------------

    // [msg] Deletes the object (`delete this`); the pointer is invalid afterwards.
    virtual void destroy() = 0;
    // [msg] Tells the environment (plugInGoingAway), leaves the processing host and the type's instance
    // list, then frees what the plug-in owns. Must not throw.
    virtual ~IVekPlugIn() = default;

    // [msg] The values' parameter listing to the debug log.
    virtual void logParameters() = 0;

    // --- Captions and names ------------------------------------------------------------------------------

    // [msg] Three texts set by the owner; they make the display title.
    virtual void setCaption1(std::string text) = 0;
    virtual void setCaption2(std::string text) = 0;
    virtual void setCaption3(std::string text) = 0;
    virtual std::string getCaption1() const = 0;
    virtual std::string getCaption2() const = 0;
    virtual std::string getCaption3() const = 0;
    // [msg] caption1 + " > " + (caption2 + " " + caption3 when both are set, else caption2 + caption3).
    virtual std::string getDisplayTitle() const = 0;
    // [msg] The blend lists of the values' parameter set; an empty list without values.
    virtual const Zv::BlendLists& getBlendLists() const = 0;

    // [msg] Attaches to `host` (or detaches with nullptr): controller and flusher for its architecture,
    // the host's sample rate, activation. Returns processingHostAttached's status.
    virtual int setProcessingHost(IVekPlugInProcessingHost* host) = 0;
    // [any] The attached host, environment and type (not owned). The type is never null.
    virtual IVekPlugInProcessingHost* getProcessingHost() const = 0;
    virtual IVekPlugInEnvironment* getEnvironment() const = 0;
    virtual IVekPlugInType* getType() const = 0;

    // [msg] The type's editor for the argument (0: the type's own), owned by the caller; the plug-in
    // remembers it (not owned) until editorGoingAway. nullptr when none can be made.
    virtual IZvPlugInUI* createEditor(int argument) = 0;
    // [msg] Forwards to the type: help links, vendor, names (maxLength as IVekPlugInType says; 0 = no limit).
    virtual std::vector<VekHelpLink> getHelpLinks() const = 0;
    virtual std::string getVendorName() const = 0;
    virtual std::string getName(int maxLength) const = 0;
    virtual std::string getNameUnlimited() const = 0;
    virtual std::string getProductPageName() const = 0;
    virtual std::string getProductCodeText() const = 0;
    virtual std::string getFullName(int maxLength) const = 0;
    virtual std::string getFullName0() const = 0;
    virtual std::string getDescription(int maxLength) const = 0;
    virtual std::string getDescriptionUnlimited() const = 0;
    virtual std::vector<std::string> getLogoNames() const = 0;
    // [msg] The type's about-page links; this module's types have none.
    virtual std::vector<VekAboutLink> getAboutLinks() const { return {}; }
    virtual std::vector<std::string> getStringList() const = 0;

    // [msg] The processing host's slot record; 0 (none) at construction.
    virtual void setSlotRecord(VekSlotRecord record) = 0;
    virtual VekSlotRecord getSlotRecord() const = 0;

    // [msg] Stores the rate; with values, passes it on (they clamp it to 44100 .. 768000 Hz and may change
    // parameters) and sends sampleRateChanged and, when something changed, parametersChanged (flag 0).
    virtual void setSampleRate(const double& rate) = 0;
    // [any] The stored sample rate in Hz.
    virtual double getSampleRate() const = 0;

    // [msg] The type's per-instruction-set answers (outboard model).
    virtual void* queryImplementation(int instructionSet) = 0;
    virtual std::int32_t getImplementationWord1(int instructionSet) const = 0;
    virtual std::int32_t getImplementationWord2(int instructionSet) const = 0;
    virtual std::int32_t getImplementationWord3(int instructionSet) const = 0;
    virtual std::int32_t getImplementationWord4(int instructionSet) const = 0;
    virtual bool hasImplementation(int instructionSet) const = 0;

    // --- Channels ---------------------------------------------------------------------------------------

    // [msg] The type's channel answers.
    virtual bool isFlexibleChannelConfig() const = 0;
    virtual bool supportsChannelConfig(int inputs, int outputs) const = 0;
    // [msg] 11 for an unsupported configuration; else channelConfigChanging's status, the counts stored
    // only when it is 0. The connection arrays keep the type's maximum size.
    virtual int setChannelConfig(int inputs, int outputs) = 0;
    // [msg] Stores the block size the processing host announces.
    virtual void setBlockSize(int size) = 0;
    // [any] Current channel counts.
    virtual int getNumInputs() const = 0;
    virtual int getNumOutputs() const = 0;
    // [msg] The type's channel roles and role names; -1 / "" outside the count.
    virtual int getInputChannelRole(int channel) const = 0;
    virtual int getOutputChannelRole(int channel) const = 0;
    virtual const char* getInputChannelName(int channel) const = 0;
    virtual const char* getOutputChannelName(int channel) const = 0;
    // [msg] The type's option bytes and category bits.
    virtual std::uint8_t getTypeOptionA() const = 0;
    virtual std::uint8_t getTypeOptionB() const = 0;
    virtual int getCategoryFlags() const = 0;

    // --- Parameter metadata (values, else type) -----------------------------------------------------------
    // Index arguments outside 0 .. getNumParameters() - 1 get the neutral answer and never read outside.
    // Buffers are filled with the bounded copy: at most length - 1 bytes, terminated.

    // [any] Number of parameters ("AB Blend" included when there are values).
    virtual int getNumParameters() const = 0;
    // [msg] Name into the caller's buffer.
    virtual void getParameterName(int index, char* buffer, int length) const = 0;
    // [msg] The name text owned by the parameter set; "" without values.
    virtual const char* getParameterNamePtr(int index) const = 0;
    // [msg] The unit text owned by the parameter set; nullptr without values.
    virtual const char* getParameterUnitPtr(int index) const = 0;
    // [msg] Unit into the caller's buffer.
    virtual void getParameterUnit(int index, char* buffer, int length) const = 0;
    // [msg] Value text of the current value, without / with unit.
    virtual void formatCurrentValue(int index, char* buffer, int length) = 0;
    virtual void formatCurrentValueWithUnit(int index, char* buffer, int length) = 0;
    // [msg] Value text of `value`, without / with unit; the buffer stays untouched without a callback.
    virtual void formatValue(int index, double value, char* buffer, int length) = 0;
    virtual void formatValueWithUnit(int index, double value, char* buffer, int length) = 0;
    // [any] Descriptor fields; false / 0 / nullptr / 0.0 without values.
    virtual bool isAutomatable(int index) const = 0;
    virtual int getDisplayStyle(int index) const = 0;
    virtual const char* const* getValueNames(int index) const = 0; // ended by nullptr
    virtual VekParseValueCallback getUserPointer(int index) const = 0;
    virtual VekFormatValueCallback getFormatCallback(int index) const = 0;
    virtual VekFormatValueCallback getFormatWithUnitCallback(int index) const = 0;
    virtual int getItemIndex(int index) const = 0;
    virtual std::uint8_t getParameterFlag(int index) const = 0;
    virtual double getSkew(int index) const = 0;
    virtual int getGroup(int index) const = 0;
    virtual int getGroupItem(int index) const = 0;
    // [msg] Columns of the generic editor (0 without values; the product answers 1).
    virtual int getGenericUIColumns() const = 0;
    // [msg] [offline] Plain <-> normalized along the taper; 0.0 without values. No allocation.
    virtual double normalizedToValue(int index, double normalized) const = 0;
    virtual double valueToNormalized(int index, double value) const = 0;
    // [any] Range and default.
    virtual double getMaximum(int index) const = 0;
    virtual double getMinimum(int index) const = 0;
    virtual double getDefault(int index) const = 0;
    // [msg] The current plain value; 0.0 for an index out of range.
    virtual double getParameterValue(int index) const = 0;
    // [msg] The current plain value of the parameter with that id; 0.0 without values or for an unknown id.
    virtual double getParameterValueById(std::uint32_t id) const = 0;
    // [any] Taper code, fine and coarse step.
    virtual int getTaper(int index) const = 0;
    virtual double getFineStep(int index) const = 0;
    virtual double getCoarseStep(int index) const = 0;
    // [any] Index <-> four-character id; -1 for an unknown id.
    virtual std::uint32_t getParameterId(int index) const = 0;
    virtual int getParameterIndex(std::uint32_t id) const = 0;

    // --- Connections ---------------------------------------------------------------------------------------

    // [msg] Connection state per channel; false / -1 for a channel outside the current count.
    virtual bool isInputConnected(int channel) const = 0;
    virtual bool isOutputConnected(int channel) const = 0;
    virtual int getInputSlot(int channel) const = 0;
    virtual int getOutputSlot(int channel) const = 0;
    // [msg] Records the slot of a channel (ignored outside the count) and tells the controller.
    virtual void connectInput(int channel, int slot) = 0;
    virtual void connectOutput(int channel, int slot) = 0;

    // --- Meters -----------------------------------------------------------------------------------------------

    // [msg] The type's meter table.
    virtual int getNumMeters() const = 0;
    virtual std::uint32_t getMeterId(int index) const = 0;
    virtual const VekPlugInMeter* getMeterRow(int index) const = 0; // nullptr outside the table
    virtual int getMeterIndex(std::uint32_t id) const = 0;          // -1 when absent
    // [msg] (editor timer) Reads the DSP meter words into the meter records; 0 after a read, else
    // getMeterValueCount.
    virtual int updateMeters() = 0;
    // [msg] prepareMeterBuffer, then the record at `index` (owned by the plug-in, valid until the meter
    // count changes); nullptr outside the records.
    virtual const VekMeterRecord* getMeterRecord(int index) = 0;
    // [msg] Analysis reads through the host. `request` is {count, length, then count x length 32-bit
    // values}; 6 without a host.
    virtual int readAnalysisData(std::int32_t* request) = 0;
    virtual int readAnalysisBlock(std::int32_t* request) = 0;

    // --- Parameter values -----------------------------------------------------------------------------------
    // Every setter ignores an index outside the parameters. Notices go to the environment; flag 0 = plain
    // change, 1 = whole state. Values reach the audio thread only as coefficient sets.

    // [msg] Sets without a notice (stores, marks changed, flushes).
    virtual void setParameterValueNoNotify(int index, double value) = 0;
    virtual void setParameterValuesNoNotify(int count, const std::int32_t* indices, const double* values) = 0;
    // [msg] Every parameter marked changed and flushed into coefficient sets; returns a status (0).
    virtual int flushAllParameters() = 0;
    // [msg] Flushes everything so the DSP starts from the current values; returns a status.
    virtual int activate() = 0;
    // [msg] Accumulation brackets: the last end flushes once. They nest; an end without a begin is ignored.
    virtual void beginParameterUpdates() = 0;
    virtual int endParameterUpdates() = 0;
    // [msg] [offline] Sets one value and reports every parameter it changed with parametersChanged (flag 0,
    // also when nothing changed). An out-of-range index is logged and changes nothing; the offline caller
    // checks the index first, so the audio thread never logs.
    virtual void setParameterValue(int index, double value) = 0;
    // [msg] setParameterValue of the id's index; returns the index, or -1 (nothing changed) for an unknown id.
    virtual int setParameterValueById(std::uint32_t id, double value) = 0;
    // [msg] Sets `count` values and reports them (the caller's pairs, flag 0).
    virtual void setParameterValues(int count, const std::int32_t* indices, const double* values) = 0;

    // --- Presets ----------------------------------------------------------------------------------------------

    // [msg] Whether the parameter set uses generic preset records (the product: true).
    virtual bool hasGenericPresets() const = 0;
    // [msg] Whether a record's maker, product and version fit this plug-in.
    virtual bool acceptsPresetData(const ZvGenericPreset& preset) const = 0;
    // [msg] The values' preset hook; reports with flag 1 when it took the record.
    virtual bool applyPresetHook(const ZvGenericPreset& preset) = 0;
    // [msg] Applies a record (values, payload, MIDI assignments), reports flag 1, makes its unique id the
    // current preset. A record the values refuse leaves the state, undo and redo as they were and answers false.
    // Must not throw.
    virtual bool applyPreset(const ZvGenericPreset& preset) = 0;
    // [msg] A host's saved state: applyPreset, after which the MIDI assignments are exactly the state's (a state
    // without any leaves none). A refused state changes nothing, assignments included.
    virtual bool applyHostState(const ZvGenericPreset& state) = 0;
    // [msg] The current state as a record (withSnapshotState adds snapshots A/B and blend to the payload);
    // its unique id is that of getCurrentPresetId. An empty record without values.
    virtual ZvGenericPreset getCurrentPreset(std::uint8_t withSnapshotState) = 0;
    // [msg] A record of the default values; an empty record without values.
    virtual ZvGenericPreset getDefaultPreset() = 0;
    virtual ZvGenericPreset getInitialPreset() = 0;
    // [msg] Comparisons of records by value.
    virtual bool presetsEqual(const ZvGenericPreset& first, const ZvGenericPreset& second) const = 0;
    virtual bool presetEqualsCurrent(const ZvGenericPreset& preset) const = 0;
    // [msg] Hook just before the VST2 shell applies a host state's record (nothing in the base).
    virtual void willApplyPreset(const ZvGenericPreset& preset) = 0;
    // [msg] Hook mapping one stored value (unchanged in the base).
    virtual double mapPresetValue(double value) = 0;

    // --- Snapshots -----------------------------------------------------------------------------------------------

    // [msg] Version written into and expected from snapshot records (0 in the product).
    virtual int getSnapshotVersion() const = 0;
    // [msg] A new record of the current values (withSnapshotState adds the snapshot state to its tail),
    // owned by the caller; its id field holds getCurrentPresetUniqueId.
    virtual VekPlugInSnapshot* createSnapshot(std::uint8_t withSnapshotState) = 0;
    // [msg] Applies a record that acceptsSnapshot takes and vetoesSnapshot does not refuse, reports flag 1;
    // anything else (null, damaged, foreign) changes nothing. A generic preset record goes to applyPreset.
    virtual void applySnapshot(const VekPlugInSnapshot* snapshot) = 0;
    // [msg] The current preset's 64-bit unique id (bit 63 set; 0 = none).
    virtual void setCurrentPresetUniqueId(std::uint64_t id) = 0;
    virtual std::uint64_t getCurrentPresetUniqueId() = 0;
    // [msg] New records owned by the caller: the reference state, and the defaults with host information.
    virtual VekPlugInSnapshot* createReferenceSnapshot() = 0;
    virtual VekPlugInSnapshot* createSnapshotWithHostInfo() = 0;
    // [msg] Record comparisons (the bypass parameter does not count).
    virtual bool snapshotsEqualExceptBypass(const VekPlugInSnapshot* first, const VekPlugInSnapshot* second) = 0;
    virtual bool snapshotEqualsCurrent(const VekPlugInSnapshot* snapshot) = 0;

    // [msg] Sets without a notice, letting link groups move their members.
    virtual void setParameterValueSilently(int index, double value) = 0;
    virtual void setParameterValuesSilently(int count, const std::int32_t* indices, const double* values) = 0;

    // [msg] Master bypass ('mbyp'); reports with flag 0. getBypassIndex is -1 when there is none.
    virtual void setBypass(bool on) = 0;
    virtual bool isBypassed() = 0;
    virtual int getBypassIndex() = 0;

    // [msg] A gesture's begin and end: the environment's parameterTouched / parameterReleased, then the
    // values' touch count (the first touch records an undo step).
    virtual void beginParameterEdit(int index) = 0;
    virtual void endParameterEdit(int index) = 0;

    // --- Processing --------------------------------------------------------------------------------------------------

    // [audio] One block from the VST3 and VST2 shells: reads the newest coefficient set and runs the DSP
    // state of the layout. Returns 0. Writes nothing without a DSP state.
    virtual int processReplacing(const VekBufferDescriptor& inputs, const VekBufferDescriptor& outputs) = 0;
    // [audio] One AAX algorithm context (coefficient packet, private DSP state, meter taps). Returns 0.
    virtual int processAlgorithm(ZvShellAlgorithmContext* context) = 0;
    // [msg] Hook of the AAX algorithm set-up (nothing in the base).
    virtual void algorithmInit() = 0;
    // [msg] Initialises a DSP state in host-owned memory of `size` bytes (ignored when too small); 0.
    virtual int initDspState(void* memory, std::size_t size) = 0;
    // [msg] Analysis buffers (none: -1, -1, false).
    virtual int getAnalysisBufferId() const = 0;
    virtual int getAnalysisBufferId2() const = 0;
    virtual bool hasAnalysisBuffers() const = 0;
    // [msg] The memory holding the live DSP state (read by the host's readPlugInState); nullptr when none.
    virtual const void* getDspStateMemory() const = 0;
    // [any] Byte offsets inside the DSP state of the meter values (flag 0) and the meter request word; -1.
    virtual int getMeterSnapshotOffset(int flag) const = 0;
    virtual int getMeterRequestOffset() const = 0;
    // [any] Reserved answers of the outboard model (0, false, stateFlag, stateFlag).
    virtual int getDspQueryB() const = 0;
    virtual bool getDspFlagA() const = 0;
    virtual std::uint8_t getStateFlag() const = 0;
    virtual std::uint8_t getStateFlag2() const = 0;
    // [msg] While the shell is not processing: make (replacing the queue) or free the DSP state.
    virtual int createDspState() = 0;
    virtual int releaseDspState() = 0;
    // [audio] at the start of a block (core/shell/ZvShellResetGate.h), or [msg] while the shell is not processing:
    // the DSP state back to its start. No allocation, no lock.
    virtual int resetDspState() = 0;
    // [any] Reserved answers (0).
    virtual int getDspQueryC() const = 0;
    virtual int getDspQueryD() const = 0;
    // [audio] at the start of a block, or [msg] while the shell is not processing: the next block uses the
    // newest waiting coefficient set. No allocation, no lock.
    virtual void syncCoefficientQueue() = 0;
    // [flush] A coefficient block (kind 0) for the audio thread: pushed into the queue when its size is the
    // queue's set size; ignored otherwise. Must not block.
    virtual void receiveCoefficients(const DspMessage& message) = 0;
    // [flush] or [msg] An out-of-band message (kind != 0). Meter read {u32 0x1000000, u32 word count,
    // destination pointer}: writes at most that many meter floats (getMeterValueCount) to the destination.
    // Meter clear {0x1000001}: zeroes the meters. Answers 0 for a handled code, else the payload size;
    // a payload too short for its code is ignored.
    virtual int receiveMessage(const DspMessage& message) = 0;
    // [flush] The values' coefficient computation into an empty list.
    virtual void computeCoefficients(DspMessageList& messages) = 0;
    // [flush] Gives the messages of computeCoefficients back to the values, which delete them.
    virtual void releaseCoefficients(DspMessageList& messages) = 0;
    // [msg] The type's latency and tail in samples.
    virtual int getLatencySamples() const = 0;
    virtual int getTailSamples() const = 0;
    // [msg] Diagnosis: reads the DSP state back through the host and logs its address; the host's status.
    virtual int readDspStateFromHost() = 0;

    // --- Current preset, diagnostics, parameter targets -----------------------------------------------------------

    // [msg] The current preset's locator (kept as its unique id when there are values).
    virtual void setCurrentPresetId(const SettingLocator& locator) = 0;
    virtual SettingLocator getCurrentPresetId() = 0;
    // [msg] The current values as a C initialiser table "kDefaultValues" on standard error; nothing
    // without values.
    virtual void dumpDefaultValues() = 0;
    // [msg] The MIDI target of a parameter, made on first request and owned by the plug-in (valid until the
    // next controller-map restore or the plug-in's end); nullptr for an unknown id or index.
    virtual ZvPluginParameterTarget* getParameterTargetById(std::uint32_t id) = 0;
    virtual ZvPluginParameterTarget* getParameterTarget(int index) = 0;
    // [msg] Copies `length` bytes at `offset` of the DSP state through the host; 6 without a host.
    virtual int readPlugInState(std::uint32_t offset, std::uint32_t length, void* destination) = 0;
    // [any] True: the VST3 shell gives the host parameter indices as ids.
    virtual bool usesIndexParameterIds() const = 0;

    // --- Undo and redo (the values' undo manager; nothing / false / 0 without values) -------------------------------

    // [msg] Whether a step can be taken back / redone.
    virtual bool canUndo() = 0;
    virtual bool canRedo() = 0;
    // [msg] Number of steps (an open group that holds commands counts as one more undo step).
    virtual int getUndoCount() = 0;
    virtual int getRedoCount() = 0;
    // [msg] Brackets around commands that undo as one step.
    virtual void beginUndoGroup() = 0;
    virtual void endUndoGroup() = 0;
    // [msg] Clear the undo stack, the redo stack, both.
    virtual void clearUndo() = 0;
    virtual void clearRedo() = 0;
    virtual void clearUndoHistory() = 0;
    // [msg] Take back / redo one step (re-applied values reach the editor as gestures).
    virtual void undo() = 0;
    virtual void redo() = 0;
    // [msg] "Undo <title>" or "Nothing to Undo" ("" without values); the same for redo.
    virtual std::string getUndoTitle() = 0;
    virtual std::string getRedoTitle() = 0;

    // --- Snapshots A/B and blend (nothing / 0 / false / -1 / 0.5 without values) --------------------------------------

    // [msg] Number of snapshot rows.
    virtual void setNumSnapshots(int count) = 0;
    virtual int getNumSnapshots() = 0;
    virtual bool isSnapshotPopulated(int index) = 0;
    // [msg] Makes a row active and reports the changes (flag 0); an invalid index changes nothing.
    virtual void selectSnapshot(int index, int mode) = 0;
    virtual int getActiveSnapshot() = 0;
    // [msg] Stores a record's values into a row (flag 1); copies one row to another (flag 1).
    virtual void storeSnapshot(int index, const ZvGenericPreset& preset) = 0;
    virtual void copySnapshot(int from, int to) = 0;
    // [msg] Moves the blend position and reports the changes (flag 0); non-finite coordinates are ignored.
    virtual void setSnapshotBlend(float x, float y) = 0;
    // [msg] The blend coordinate: x for which == 0, y otherwise.
    virtual float getSnapshotBlend(int which) = 0;

    // --- Curves for the AAX host (false when unanswered) --------------------------------------------------------------

    // [msg] `count` outputs of the EQ curve at the input positions.
    virtual bool getEqCurveData(std::uint32_t count, const float* inputs, float* outputs) = 0;
    virtual bool getEqCurveDisplayRange(float* xMin, float* xMax, float* yMin, float* yMax) = 0;
    // [msg] The same for a dynamics curve (`curve` 3 from the AAX shell).
    virtual bool getDynamicsCurveData(int curve, std::uint32_t count, const float* inputs, float* outputs) = 0;
    virtual bool getDynamicsCurveDisplayRange(int curve, float* xMin, float* xMax, float* yMin, float* yMax) = 0;

    // --- Added after the table above ------------------------------------------------------------------------

    // [msg] The editor is being deleted: the plug-in forgets it when it is the one it remembers, so undo and
    // redo never reach a deleted editor. The editor base calls it from its destructor while it still has
    // its plug-in (not after PlugInGoingAway).
    virtual void editorGoingAway(IZvPlugInUI* editor) = 0;

    // [audio] Real-time values: a normalized value the host sent with a block, heard from the next processed block
    // on, ahead of the parameter values (which the shell sets on the message thread as for any host change). It
    // holds until cleared; the values' later sets are designed with it in place, except where it equals their
    // value in single precision (a host's rounded echo, which the values keep as they are). False: the plug-in
    // has none for this index, and the caller only hands the value on.
    virtual bool setRealTimeValue(int /*index*/, double /*normalized*/) noexcept { return false; }
    // [audio] The DSP follows the parameter values again for `index`.
    virtual void clearRealTimeValue(int /*index*/) noexcept {}
};
