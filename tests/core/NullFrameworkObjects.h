/*
 * Gives tests concrete plug-in and environment objects without a real product behind them. The
 * inert classes implement the whole interface with fixed answers, so a derived test class
 * overrides just the calls it wants to see. The recording plug-in does this: it appends what it is
 * handed to public vectors, and it serves meter and analysis requests by writing through the
 * address carried inside the message. A test fills the public answer fields first, runs the host
 * or flusher, then reads the vectors. Nothing here locks, so calls from another thread must have
 * finished before the test reads.
 */
#pragma once

// A plug-in and an environment that answer every operation with a neutral value (0, false, nullptr,
// empty) and do nothing. Tests of the processing host, the connection controllers and the flushers derive
// from them and override only what they observe; RecordingPlugIn is the common such stand-in.

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IVekPlugInEnvironment.h"
#include "presets/record/ZvGenericPreset.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace hosttest
{
// The class holds no state, so a setter has no effect on the matching getter. Results come from
// value initialization: numbers become 0, pointers null, bools false, and strings and vectors
// empty. A derived class that overrides a setter usually has to override its getter too, as
// RecordingPlugIn does for the host and the slot record.
class NullPlugIn : public IVekPlugIn
{
public:
    VekRemoteBlock allocateRemoteBuffer(std::uint32_t, const char*) override { return {}; }
    void freeRemoteBuffer(VekRemoteBlock) override {}
    // No bytes move in either direction. After a read the destination still holds what the caller
    // had there, although the result is 0.
    int writeRemoteBuffer(VekRemoteBlock, std::uint32_t, std::uint32_t, const void*) override { return {}; }
    int readRemoteBuffer(VekRemoteBlock, std::uint32_t, std::uint32_t, void*) override { return {}; }
    int processingHostAttached(IVekPlugInProcessingHost*) override { return {}; }
    void setEnvironment(IVekPlugInEnvironment*) override {}
    VekRuntimeArchitecture getRuntimeArchitecture() const override { return {}; }
    const VekPlugInParameter* getParameterDescriptors() const override { return {}; }
    void swapSnapshotByteOrder(VekPlugInSnapshot*) override {}
    void snapshotToNativeOrder(VekPlugInSnapshot*) override {}
    void snapshotFromNativeOrder(VekPlugInSnapshot*) override {}
    // Both copies are null, so there is no snapshot for the caller to read or release. The
    // in-place conversions above leave their argument as it was.
    VekPlugInSnapshot* copySnapshotToNativeOrder(const VekPlugInSnapshot*) override { return {}; }
    VekPlugInSnapshot* copySnapshotFromNativeOrder(const VekPlugInSnapshot*) override { return {}; }
    // A snapshot is neither vetoed nor accepted. A test that needs one to be taken has to override
    // acceptsSnapshot; the missing veto is not enough.
    bool vetoesSnapshot(const VekPlugInSnapshot*) override { return {}; }
    bool acceptsSnapshot(const VekPlugInSnapshot*) override { return {}; }
    int prepareMeterBuffer() override { return {}; }
    bool matchesManufacturer(std::uint32_t) const override { return {}; }
    bool matchesTypeCode(std::uint32_t) const override { return {}; }
    bool matchesSnapshotVersion(int) override { return {}; }
    void connectInputSlot(int, int) override {}
    void connectOutputSlot(int, int) override {}
    int channelConfigChanging(int, int) override { return {}; }
    void ioConnectionControllerCreated(ZvIOConnectionController*) override {}
    ZvIOConnectionController* createIOConnectionController(VekRuntimeArchitecture) override { return {}; }
    Zv::ZvParameterValuesCoefficientFlusher* createCoefficientFlusher(VekRuntimeArchitecture) override { return {}; }
    void readMeterData(DspMessage&) override {}
    void copyMeterValues(const DspMessage&) override {}
    int getMeterValueCount() const override { return {}; }
    void destroy() override {}
    void logParameters() override {}
    void setCaption1(std::string) override {}
    void setCaption2(std::string) override {}
    void setCaption3(std::string) override {}
    std::string getCaption1() const override { return {}; }
    std::string getCaption2() const override { return {}; }
    std::string getCaption3() const override { return {}; }
    std::string getDisplayTitle() const override { return {}; }
    // The result is a reference, so it needs an object that outlives the call. The local static is
    // built on first use and shared by all instances; it is const, so one test cannot change what
    // another sees.
    const Zv::BlendLists& getBlendLists() const override { static const Zv::BlendLists none; return none; }
    int setProcessingHost(IVekPlugInProcessingHost*) override { return {}; }
    IVekPlugInProcessingHost* getProcessingHost() const override { return {}; }
    IVekPlugInEnvironment* getEnvironment() const override { return {}; }
    IVekPlugInType* getType() const override { return {}; }
    IZvPlugInUI* createEditor(int) override { return {}; }
    std::vector<VekHelpLink> getHelpLinks() const override { return {}; }
    std::string getVendorName() const override { return {}; }
    std::string getName(int) const override { return {}; }
    std::string getNameUnlimited() const override { return {}; }
    std::string getProductPageName() const override { return {}; }
    std::string getProductCodeText() const override { return {}; }
    std::string getFullName(int) const override { return {}; }
    std::string getFullName0() const override { return {}; }
    std::string getDescription(int) const override { return {}; }
    std::string getDescriptionUnlimited() const override { return {}; }
    std::vector<std::string> getLogoNames() const override { return {}; }
    std::vector<std::string> getStringList() const override { return {}; }
    void setSlotRecord(VekSlotRecord) override {}
    VekSlotRecord getSlotRecord() const override { return {}; }
    void setSampleRate(const double&) override {}
    double getSampleRate() const override { return {}; }
    // Null agrees with hasImplementation below, which answers false for the same argument.
    // Override the two together to keep them consistent.
    void* queryImplementation(int) override { return {}; }
    std::int32_t getImplementationWord1(int) const override { return {}; }
    std::int32_t getImplementationWord2(int) const override { return {}; }
    std::int32_t getImplementationWord3(int) const override { return {}; }
    std::int32_t getImplementationWord4(int) const override { return {}; }
    bool hasImplementation(int) const override { return {}; }
    bool isFlexibleChannelConfig() const override { return {}; }
    // Every pair is refused, even 0 in and 0 out, which is what getNumInputs and getNumOutputs
    // report. setChannelConfig still returns 0 and stores nothing.
    bool supportsChannelConfig(int, int) const override { return {}; }
    int setChannelConfig(int, int) override { return {}; }
    void setBlockSize(int) override {}
    int getNumInputs() const override { return {}; }
    int getNumOutputs() const override { return {}; }
    int getInputChannelRole(int) const override { return {}; }
    int getOutputChannelRole(int) const override { return {}; }
    const char* getInputChannelName(int) const override { return {}; }
    const char* getOutputChannelName(int) const override { return {}; }
    std::uint8_t getTypeOptionA() const override { return {}; }
    std::uint8_t getTypeOptionB() const override { return {}; }
    int getCategoryFlags() const override { return {}; }
    // With a count of 0, a loop over the parameters does not run. The per-index getters ignore
    // their index, so a derived class that raises the count must also override the getters its
    // test reaches.
    int getNumParameters() const override { return {}; }
    // The buffer is not touched, not even with a terminator. A caller that prints it must have
    // initialized it; the same holds for the unit and format functions that take a buffer.
    void getParameterName(int, char*, int) const override {}
    const char* getParameterNamePtr(int) const override { return {}; }
    const char* getParameterUnitPtr(int) const override { return {}; }
    void getParameterUnit(int, char*, int) const override {}
    void formatCurrentValue(int, char*, int) override {}
    void formatCurrentValueWithUnit(int, char*, int) override {}
    void formatValue(int, double, char*, int) override {}
    void formatValueWithUnit(int, double, char*, int) override {}
    bool isAutomatable(int) const override { return {}; }
    int getDisplayStyle(int) const override { return {}; }
    const char* const* getValueNames(int) const override { return {}; }
    VekParseValueCallback getUserPointer(int) const override { return {}; }
    VekFormatValueCallback getFormatCallback(int) const override { return {}; }
    VekFormatValueCallback getFormatWithUnitCallback(int) const override { return {}; }
    int getItemIndex(int) const override { return {}; }
    std::uint8_t getParameterFlag(int) const override { return {}; }
    double getSkew(int) const override { return {}; }
    int getGroup(int) const override { return {}; }
    int getGroupItem(int) const override { return {}; }
    int getGenericUIColumns() const override { return {}; }
    // The two conversions are not inverses of each other: 0.5 becomes 0.0, and converting back
    // gives 0.0 again. A test that checks a round trip needs its own pair.
    double normalizedToValue(int, double) const override { return {}; }
    double valueToNormalized(int, double) const override { return {}; }
    // Maximum, minimum and default are all 0, so the range has no width. Code that divides by
    // maximum minus minimum needs a derived class with real limits.
    double getMaximum(int) const override { return {}; }
    double getMinimum(int) const override { return {}; }
    double getDefault(int) const override { return {}; }
    double getParameterValue(int) const override { return {}; }
    double getParameterValueById(std::uint32_t) const override { return {}; }
    int getTaper(int) const override { return {}; }
    double getFineStep(int) const override { return {}; }
    double getCoarseStep(int) const override { return {}; }
    std::uint32_t getParameterId(int) const override { return {}; }
    // Any id maps to index 0, not to a negative "not found" result. An unknown id therefore looks
    // like the first parameter, even though the count is 0.
    int getParameterIndex(std::uint32_t) const override { return {}; }
    bool isInputConnected(int) const override { return {}; }
    bool isOutputConnected(int) const override { return {}; }
    int getInputSlot(int) const override { return {}; }
    int getOutputSlot(int) const override { return {}; }
    void connectInput(int, int) override {}
    void connectOutput(int, int) override {}
    int getNumMeters() const override { return {}; }
    std::uint32_t getMeterId(int) const override { return {}; }
    const VekPlugInMeter* getMeterRow(int) const override { return {}; }
    // As with parameter ids, the answer is index 0 for any id, while the meter count is 0 and the
    // row and record pointers are null.
    int getMeterIndex(std::uint32_t) const override { return {}; }
    int updateMeters() override { return {}; }
    const VekMeterRecord* getMeterRecord(int) override { return {}; }
    int readAnalysisData(std::int32_t*) override { return {}; }
    int readAnalysisBlock(std::int32_t*) override { return {}; }
    void setParameterValueNoNotify(int, double) override {}
    void setParameterValuesNoNotify(int, const std::int32_t*, const double*) override {}
    int flushAllParameters() override { return {}; }
    int activate() override { return {}; }
    // Begin and end are not counted or paired, so nested or unmatched calls go unnoticed. A test
    // that checks the pairing must override both.
    void beginParameterUpdates() override {}
    int endParameterUpdates() override { return {}; }
    void setParameterValue(int, double) override {}
    int setParameterValueById(std::uint32_t, double) override { return {}; }
    void setParameterValues(int, const std::int32_t*, const double*) override {}
    bool hasGenericPresets() const override { return {}; }
    bool acceptsPresetData(const ZvGenericPreset&) const override { return {}; }
    bool applyPresetHook(const ZvGenericPreset&) override { return {}; }
    // False tells the caller that nothing was applied, and so does applyHostState below. The
    // current preset stays the default-constructed one that getCurrentPreset returns.
    bool applyPreset(const ZvGenericPreset&) override { return false; }
    bool applyHostState(const ZvGenericPreset&) override { return false; }
    ZvGenericPreset getCurrentPreset(std::uint8_t) override { return {}; }
    ZvGenericPreset getDefaultPreset() override { return {}; }
    ZvGenericPreset getInitialPreset() override { return {}; }
    // False even when both arguments are the same object, so a preset does not equal itself here.
    // Code that skips work for an unchanged preset will take its "changed" path.
    bool presetsEqual(const ZvGenericPreset&, const ZvGenericPreset&) const override { return {}; }
    bool presetEqualsCurrent(const ZvGenericPreset&) const override { return {}; }
    void willApplyPreset(const ZvGenericPreset&) override {}
    // The input is dropped, not passed through: 0.7 comes back as 0.0. Override this where a test
    // expects preset values to survive.
    double mapPresetValue(double) override { return {}; }
    int getSnapshotVersion() const override { return {}; }
    // Null, like the other snapshot factories of this class, so the caller gets nothing to own or
    // free.
    VekPlugInSnapshot* createSnapshot(std::uint8_t) override { return {}; }
    void applySnapshot(const VekPlugInSnapshot*) override {}
    void setCurrentPresetUniqueId(std::uint64_t) override {}
    std::uint64_t getCurrentPresetUniqueId() override { return {}; }
    VekPlugInSnapshot* createReferenceSnapshot() override { return {}; }
    VekPlugInSnapshot* createSnapshotWithHostInfo() override { return {}; }
    bool snapshotsEqualExceptBypass(const VekPlugInSnapshot*, const VekPlugInSnapshot*) override { return {}; }
    bool snapshotEqualsCurrent(const VekPlugInSnapshot*) override { return {}; }
    void setParameterValueSilently(int, double) override {}
    void setParameterValuesSilently(int, const std::int32_t*, const double*) override {}
    void setBypass(bool) override {}
    // Stays false after setBypass(true), because the setter stores nothing. getBypassIndex returns
    // 0, which cannot be told from a real first index.
    bool isBypassed() override { return {}; }
    int getBypassIndex() override { return {}; }
    void beginParameterEdit(int) override {}
    void endParameterEdit(int) override {}
    // The output buffers are left as they were: neither cleared nor filled from the input. A test
    // that looks at the output must preset it to a known pattern.
    int processReplacing(const VekBufferDescriptor&, const VekBufferDescriptor&) override { return {}; }
    int processAlgorithm(ZvShellAlgorithmContext*) override { return {}; }
    void algorithmInit() override {}
    // Reports 0 without writing to the memory it is given, so the bytes keep the caller's content.
    int initDspState(void*, std::size_t) override { return {}; }
    int getAnalysisBufferId() const override { return {}; }
    int getAnalysisBufferId2() const override { return {}; }
    bool hasAnalysisBuffers() const override { return {}; }
    const void* getDspStateMemory() const override { return {}; }
    int getMeterSnapshotOffset(int) const override { return {}; }
    int getMeterRequestOffset() const override { return {}; }
    int getDspQueryB() const override { return {}; }
    bool getDspFlagA() const override { return {}; }
    std::uint8_t getStateFlag() const override { return {}; }
    std::uint8_t getStateFlag2() const override { return {}; }
    int createDspState() override { return {}; }
    int releaseDspState() override { return {}; }
    int resetDspState() override { return {}; }
    int getDspQueryC() const override { return {}; }
    int getDspQueryD() const override { return {}; }
    void syncCoefficientQueue() override {}
    void receiveCoefficients(const DspMessage&) override {}
    // The result 0 is the one RecordingPlugIn gives for a request it has served, but here no
    // destination is written. A caller that takes 0 as success will read its own old buffer
    // content.
    int receiveMessage(const DspMessage&) override { return {}; }
    // The list is left as passed in, so releaseCoefficients has nothing to undo and can be empty
    // as well.
    void computeCoefficients(DspMessageList&) override {}
    void releaseCoefficients(DspMessageList&) override {}
    int getLatencySamples() const override { return {}; }
    int getTailSamples() const override { return {}; }
    int readDspStateFromHost() override { return {}; }
    void setCurrentPresetId(const SettingLocator&) override {}
    SettingLocator getCurrentPresetId() override { return {}; }
    void dumpDefaultValues() override {}
    ZvPluginParameterTarget* getParameterTargetById(std::uint32_t) override { return {}; }
    ZvPluginParameterTarget* getParameterTarget(int) override { return {}; }
    int readPlugInState(std::uint32_t, std::uint32_t, void*) override { return {}; }
    bool usesIndexParameterIds() const override { return {}; }
    // The undo answers agree with each other: nothing to undo or redo, both counts 0 and both
    // titles empty. undo() and redo() can still be called and change nothing.
    bool canUndo() override { return {}; }
    bool canRedo() override { return {}; }
    int getUndoCount() override { return {}; }
    int getRedoCount() override { return {}; }
    void beginUndoGroup() override {}
    void endUndoGroup() override {}
    void clearUndo() override {}
    void clearRedo() override {}
    void clearUndoHistory() override {}
    void undo() override {}
    void redo() override {}
    std::string getUndoTitle() override { return {}; }
    std::string getRedoTitle() override { return {}; }
    void setNumSnapshots(int) override {}
    // Stays 0 whatever setNumSnapshots was given, and no slot reports itself as populated, even
    // after storeSnapshot.
    int getNumSnapshots() override { return {}; }
    bool isSnapshotPopulated(int) override { return {}; }
    void selectSnapshot(int, int) override {}
    int getActiveSnapshot() override { return {}; }
    void storeSnapshot(int, const ZvGenericPreset&) override {}
    void copySnapshot(int, int) override {}
    void setSnapshotBlend(float, float) override {}
    float getSnapshotBlend(int) override { return {}; }
    // False comes with an unwritten output array. The same goes for the dynamics curve and both
    // display ranges, so the output values may be read only after a true result from an override.
    bool getEqCurveData(std::uint32_t, const float*, float*) override { return {}; }
    bool getEqCurveDisplayRange(float*, float*, float*, float*) override { return {}; }
    bool getDynamicsCurveData(int, std::uint32_t, const float*, float*) override { return {}; }
    bool getDynamicsCurveDisplayRange(int, float*, float*, float*, float*) override { return {}; }
    // No editor pointer is kept, so there is none to clear when the editor goes.
    void editorGoingAway(IZvPlugInUI*) override {}
};

// Unlike NullPlugIn this class has one piece of state, the callbacks record, because
// getHostCallbacks must return a reference to something. Listeners, types and transport values are
// dropped.
class NullEnvironment : public IVekPlugInEnvironment
{
public:
    // The reference is mutable and points into this object. A test can change the callbacks
    // through it, while setHostCallbacks below has no effect; the reference ends with the
    // environment.
    VekHostCallbacks& getHostCallbacks() override { return callbacks; }
    void setHostCallbacks(const VekHostCallbacks&) override {}
    void updateTransport(VekTransportRecord&) override {}
    void setPosition(std::int64_t) override {}
    void setMark(std::int64_t) override {}
    void setRangeStart(std::int64_t) override {}
    void setRangeEnd(std::int64_t) override {}
    void setRange(std::int64_t, std::int64_t) override {}
    void setTempo(double) override {}
    void setTimeSignature(std::int32_t, std::int32_t) override {}
    void setTransportFlag0(bool) override {}
    void setTransportFlag1(bool) override {}
    void setTransportFlag2(bool) override {}
    void setTransportFlag3(bool) override {}
    void setTransportFlag4(bool) override {}
    void registerTypeGroup(IVekPlugInTypeGroup*) override {}
    // Null for any code pair, in line with a type count of 0. registerTypeGroup does not change
    // that, so a registered group cannot be found again.
    IVekPlugInType* findType(std::uint32_t, std::uint32_t) override { return {}; }
    int getNumTypes() const override { return {}; }
    IVekPlugInType* getType(int) const override { return {}; }
    // The handler is not stored, so it gets no notices from here and need not be removed before it
    // is destroyed.
    void addListener(VekParameterHandler*) override {}
    void removeListener(VekParameterHandler*) override {}
    void plugInGoingAway(IVekPlugIn*) override {}
    bool getEnvironmentQuery() const override { return {}; }
    void sampleRateChanged(IVekPlugIn*, const double&) override {}
    void parameterTouched(IVekPlugIn*, int) override {}
    void parameterReleased(IVekPlugIn*, int) override {}
    void parameterChanged(IVekPlugIn*, int, double, std::uint8_t) override {}
    void parametersChanged(IVekPlugIn*, int, const std::int32_t*, const double*, std::uint8_t) override {}
    void* loadDspObject(VekRuntimeArchitecture, const char*) override { return {}; }
    void blockSizeChanged(IVekPlugIn*, int) override {}
    int getEnvironmentValue() const override { return {}; }
    void* getMetadataHandle(const char*) override { return {}; }
    void releaseMetadataHandle(void*) override {}
    IZvPlugInUI* createGenericEditor(IVekPlugIn*) override { return {}; }
    // The editor is not deleted. A test that passes one in keeps ownership and must free it
    // itself.
    void deleteEditor(IZvPlugInUI*) override {}

private:
    VekHostCallbacks callbacks;
};

// Records what a processing host or a flusher hands it, and answers the host's meter and analysis
// requests like the product does: never more words than the request's capacity.
class RecordingPlugIn : public NullPlugIn
{
public:
    // These codes are compared with the first four bytes of a message's payload, not with the kind
    // returned by getKind().
    static constexpr std::uint32_t kMeterRead = 0x1000000;
    static constexpr std::uint32_t kAnalysisRead = 0x1000002;

    // Owns a copy of the payload, so a record stays readable after the sender has reused or freed
    // its message.
    struct Received
    {
        std::uint32_t kind;
        std::vector<std::uint8_t> payload;
    };

    // Null is recorded like any other value, so a detach shows up in attachments as a null entry.
    // host holds just the newest pointer, and the object does not own it.
    int setProcessingHost(IVekPlugInProcessingHost* newHost) override
    {
        host = newHost;
        attachments.push_back(newHost);
        return 0;
    }
    IVekPlugInProcessingHost* getProcessingHost() const override { return host; }
    // Only the newest record is kept, with no history, unlike the sample rates and block sizes
    // below.
    void setSlotRecord(VekSlotRecord newRecord) override { record = newRecord; }
    VekSlotRecord getSlotRecord() const override { return record; }
    // Each call is appended, repeated values included, so a test can check both the order and the
    // number of notifications.
    void setSampleRate(const double& rate) override { rates.push_back(rate); }
    void setBlockSize(int size) override { blockSizes.push_back(size); }
    std::string getName(int) const override { return name; }
    // An empty state gives an explicit null, since data() of an empty vector need not be null. The
    // pointer is valid until the test resizes or reassigns state.
    const void* getDspStateMemory() const override { return state.empty() ? nullptr : state.data(); }

    void receiveCoefficients(const DspMessage& message) override { coefficients.push_back(copyOf(message)); }
    // Reads a request laid out as code (bytes 0 to 3), capacity in 4-byte words (4 to 7) and
    // destination address (from 8). Returns 0 for a served request, otherwise the message size.
    int receiveMessage(const DspMessage& message) override
    {
        // Recorded before any decoding, so short and unknown messages are in the list too.
        messages.push_back(copyOf(message));
        // The three fields take 4 + 4 + 8 = 16 bytes with a 64-bit pointer. A 12-byte message
        // returns 12 here, before the copies below could read past its end.
        if (message.getSize() < 16)
            return static_cast<int>(message.getSize());
        std::uint32_t code = 0;
        std::uint32_t capacity = 0;
        void* destination = nullptr;
        // The fields are copied out with memcpy because a byte payload promises no alignment for
        // an integer or a pointer.
        std::memcpy(&code, message.getData(), 4);
        std::memcpy(&capacity, message.getData() + 4, 4);
        // The address is used directly, so the sender must live in the same process and keep the
        // buffer alive during this call.
        std::memcpy(&destination, message.getData() + 8, sizeof destination);
        if (code == kMeterRead)
        {
            // Capacity 2 with five meter words copies two; capacity 8 with three copies three and
            // leaves the other five words as they were. The template argument is needed because
            // the two operand types can differ.
            const std::size_t count = std::min<std::size_t>(capacity, meterWords.size());
            // With nothing to copy, either pointer may be null, and memcpy requires valid pointers
            // even for length 0. The request still counts as served.
            if (count > 0)
                std::memcpy(destination, meterWords.data(), count * sizeof(float));
            return 0;
        }
        // While answersAnalysis is false, the request falls through to the last return, so a test
        // can play a plug-in that leaves analysis unanswered.
        if (code == kAnalysisRead && answersAnalysis)
        {
            // Fills the whole capacity with a ramp: capacity 4 writes 0, 1, 2, 3 into 16 bytes.
            // Each word equals its position, which makes a shifted or truncated copy visible.
            for (std::uint32_t i = 0; i < capacity; ++i)
            {
                const std::int32_t word = static_cast<std::int32_t>(i);
                std::memcpy(static_cast<std::uint8_t*>(destination) + 4 * i, &word, 4);
            }
            return 0;
        }
        return static_cast<int>(message.getSize());
    }

    static Received copyOf(const DspMessage& message)
    {
        const auto* data = message.getData();
        return { message.getKind(), std::vector<std::uint8_t>(data, data + message.getSize()) };
    }

    IVekPlugInProcessingHost* host = nullptr;
    VekSlotRecord record = 0;
    std::string name = "Stand-in";
    // The bytes behind getDspStateMemory. Left empty, the plug-in reports that it has no state
    // memory.
    std::vector<std::uint8_t> state;
    // What a meter read returns, in order. It may be shorter or longer than the request, as the
    // copy is cut to the smaller of the two.
    std::vector<float> meterWords;
    bool answersAnalysis = false;

    std::vector<IVekPlugInProcessingHost*> attachments;
    std::vector<double> rates;
    std::vector<int> blockSizes;
    // Filled by receiveCoefficients alone; messages below is filled by receiveMessage. The
    // relative order of entries in the two lists is not recorded.
    std::vector<Received> coefficients;
    std::vector<Received> messages;
};
}
