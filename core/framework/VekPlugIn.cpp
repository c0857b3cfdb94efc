/*
 * Common behaviour of one plug-in instance, placed between its type, its processing host, its
 * environment and its editor. Construction takes a parameter model from the type, or a plain array
 * of default values when the type supplies none. Attaching a host then selects the coefficient
 * flusher and connection controller for that host's architecture, passes on its sample rate and
 * activates the instance. Afterwards descriptive questions go to the type, remote memory and
 * analysis requests to the host, and curves and coefficients to the parameter model. Host, model
 * and controller may each be absent, and the methods that use them test for that.
 */
#include "core/framework/VekPlugIn.h"

#include "core/framework/IVekPlugInEnvironment.h"
#include "core/framework/IZvPlugInUI.h"
#include "core/framework/VekStatus.h"
#include "core/framework/ZvCoefficientFlushers.h"
#include "core/framework/ZvIOConnectionControllers.h"
#include "core/framework/ZvModuleConstants.h"
#include "core/framework/ZvPluginParameterTarget.h"
#include "core/log/ZvDebugLog.h"
#include "core/parameters/ParameterChangeList.h"
#include "core/parameters/ZvParameterValuesCoefficientFlusher.h"

#include <algorithm>
#include <cstring>

VekPlugIn::VekPlugIn(IVekPlugInType* plugInType, IVekPlugInProcessingHost* host, IVekPlugInEnvironment* env)
    : processingHost(host), environment(env), type(plugInType)
{
    // Without a host the member keeps its initial rate, and the parameter model below is started
    // with that one.
    if (processingHost != nullptr)
        sampleRate = processingHost->getSampleRate();
    parameterValues.reset(type->createParameterValues());
    if (parameterValues)
    {
        // The model gets a pointer back to this object; the destructor takes it away again before
        // it deletes the model.
        parameterValues->setUndoHandler(this);
        ParameterChangeList changes;
        // Setting the rate may move parameter values, and the model lists those it moved in
        // `changes`. The environment hears the rate first and the moved values second, with flag 0
        // because this is no whole-state change.
        parameterValues->setSampleRate(sampleRate, &changes);
        if (environment != nullptr)
        {
            environment->sampleRateChanged(this, sampleRate);
            if (changes.count() > 0)
                environment->parametersChanged(this, changes.count(), changes.indices(), changes.values(), 0);
        }
    }
    else
    {
        // A negative count becomes 0, because converted to size_t it would ask for an enormous
        // array.
        ownValueCount = std::max(0, type->getNumParameters());
        ownValues.resize(static_cast<std::size_t>(ownValueCount));
        for (int i = 0; i < ownValueCount; ++i)
            ownValues[static_cast<std::size_t>(i)] = type->getDefault(i);
    }
    // The type's maximum counts fix the size of the slot and flag arrays. setChannelConfig refuses
    // anything larger, so a channel below numInputs or numOutputs is a valid index into them.
    numInputs = std::max(0, type->getMaxInputs());
    numOutputs = std::max(0, type->getMaxOutputs());
    // Never-connected channels read as the unconnected slot of the native host.
    inputSlots.assign(static_cast<std::size_t>(numInputs), 0);
    outputSlots.assign(static_cast<std::size_t>(numOutputs), 0);
    inputConnected.assign(static_cast<std::size_t>(numInputs), 0);
    outputConnected.assign(static_cast<std::size_t>(numOutputs), 0);
    notePlugInCreated();
}

VekPlugIn::~VekPlugIn()
{
    // Environment and host are told before anything is torn down, so a call they make back into
    // this object still finds the parameter model. The derived part is already destroyed at this
    // point, so virtual calls reach the versions of this class, not the overrides.
    if (environment != nullptr)
        environment->plugInGoingAway(this);
    if (processingHost != nullptr)
        processingHost->removePlugIn(this);
    type->plugInDestroyed(this);
    deleteParameterTargets();
    // Detached before the deletion below, so that the model can't reach this half-destroyed object
    // through its undo handler.
    if (parameterValues)
        parameterValues->setUndoHandler(nullptr);
    parameterValues.reset();
    ioConnectionController.reset();
    // The editor is only forgotten here, not deleted, because the view that shows it owns it.
    editor = nullptr;
    notePlugInDestroyed();
}

// The instance must have been made with new, and the caller must not use its pointer after this
// call.
void VekPlugIn::destroy() { delete this; }

// --- Remote blocks ------------------------------------------------------------------------------------

VekRemoteBlock VekPlugIn::allocateRemoteBuffer(std::uint32_t size, const char* name)
{
    if (processingHost == nullptr)
        return nullptr;
    VekRemoteBlock block = processingHost->allocateRemoteBlock(size, name);
    // Recording each block lets releaseRemoteBuffersOfOldHost give back what a derived class left
    // behind when the host changes. A failed allocation is not recorded.
    if (block != nullptr)
        remoteBuffers.insert(block);
    return block;
}

void VekPlugIn::freeRemoteBuffer(VekRemoteBlock block)
{
    if (processingHost == nullptr)
        return;
    processingHost->freeRemoteBlock(block);
    remoteBuffers.erase(block);
}

int VekPlugIn::writeRemoteBuffer(VekRemoteBlock block, std::uint32_t offset, std::uint32_t length, const void* source)
{
    return processingHost ? processingHost->writeRemoteBlock(block, offset, length, source) : kVekNoHost;
}

// Without a host the result is kVekNoHost and `destination` stays unwritten, so the status has to
// be checked before the data is used.
int VekPlugIn::readRemoteBuffer(VekRemoteBlock block, std::uint32_t offset, std::uint32_t length, void* destination)
{
    return processingHost ? processingHost->readRemoteBlock(block, offset, length, destination) : kVekNoHost;
}

void VekPlugIn::allocateAnalysisBuffer()
{
    // Runs at every activation. The null test keeps a buffer that already exists, and after a
    // failed allocation the pointer is still null, so the next activation tries again.
    if (analysisBufferEnabled != 0 && analysisBuffer == nullptr)
        analysisBuffer = allocateRemoteBuffer(0, "Analysis Collection Buffer");
}

void VekPlugIn::freeAnalysisBuffer()
{
    if (analysisBuffer == nullptr)
        return;
    freeRemoteBuffer(analysisBuffer);
    analysisBuffer = nullptr;
}

// --- Attachment -------------------------------------------------------------------------------------------

int VekPlugIn::processingHostAttached(IVekPlugInProcessingHost* host) { return host ? activate() : kVekNoError; }

void VekPlugIn::setEnvironment(IVekPlugInEnvironment* env) { environment = env; }

VekRuntimeArchitecture VekPlugIn::getRuntimeArchitecture() const
{
    return processingHost ? processingHost->getRuntimeArchitecture() : kVekArchitectureNone;
}

// Must run while processingHost still is the old host: freeRemoteBuffer frees through that member,
// not through the argument, which only tells whether there was a host.
void VekPlugIn::releaseRemoteBuffersOfOldHost(IVekPlugInProcessingHost* oldHost)
{
    // This buffer is managed by the class itself and goes first; left in the set, it would set off
    // the message about a derived class's leftover buffers.
    freeAnalysisBuffer();
    if (oldHost != nullptr)
    {
        if (!remoteBuffers.empty())
            logMessage(1, "VekPlugIn: Error: Derived Class failed to remove all Remote Buffers\n");
        // The loop walks a copy because freeRemoteBuffer erases from remoteBuffers, which would
        // invalidate the iterator of a loop over the set itself.
        const auto remaining = remoteBuffers;
        for (VekRemoteBlock block : remaining)
            freeRemoteBuffer(block);
    }
    else if (!remoteBuffers.empty())
    {
        logMessage(1, "VekPlugIn: Error: Remote Buffers not removed before Host was disconnected\n");
    }
    remoteBuffers.clear();
}

// Attaches, replaces or (with nullptr) detaches the host. What belongs to the old host is released
// first, then the pointer changes, then the parts that depend on the new architecture are made,
// and activation comes last through processingHostAttached.
int VekPlugIn::setProcessingHost(IVekPlugInProcessingHost* host)
{
    const bool changes = host != processingHost;
    // A controller fits one host's architecture, so it is dropped when the host changes and made
    // anew below. Passing the same host again keeps the present one.
    if (ioConnectionController && (changes || processingHost == nullptr))
        ioConnectionController.reset();
    if (changes)
        releaseRemoteBuffersOfOldHost(processingHost);
    processingHost = host;
    if (!ioConnectionController && host != nullptr)
        ioConnectionController.reset(createIOConnectionController(host->getRuntimeArchitecture()));
    if (parameterValues)
    {
        if (host == nullptr)
        {
            // Detaching removes the flusher and skips the rate, since there is no host to ask;
            // processingHostAttached then returns kVekNoError without activating.
            parameterValues->setCoefficientFlusher(nullptr);
            return processingHostAttached(host);
        }
        // Unlike the connection controller, the flusher is made anew on every call with a host,
        // also when the host is the same.
        parameterValues->setCoefficientFlusher(createCoefficientFlusher(host->getRuntimeArchitecture()));
    }
    else if (host == nullptr)
    {
        return processingHostAttached(host);
    }
    const double rate = host->getSampleRate();
    // The rate is set before activation because activate flushes the parameters, and the values
    // sent to the new host have to belong to its rate.
    setSampleRate(rate);
    return processingHostAttached(host);
}

IVekPlugInProcessingHost* VekPlugIn::getProcessingHost() const { return processingHost; }
IVekPlugInEnvironment* VekPlugIn::getEnvironment() const { return environment; }
IVekPlugInType* VekPlugIn::getType() const { return type; }

// Brings a newly attached host up to date. With a parameter model one full flush does it; without
// one, each parameter's callback is run with its stored value, and the status is that of the
// closing bracket.
int VekPlugIn::activate()
{
    allocateAnalysisBuffer();
    if (parameterValues)
        return flushAllParameters();
    // The bracket gathers what the rate and all the callbacks change, so that it is finished by
    // the single endParameterUpdates below.
    beginParameterUpdates();
    setSampleRate(sampleRate);
    // Row i of the table belongs to ownValues[i], so the table needs at least ownValueCount rows.
    // Rows without a callback are skipped.
    if (const VekPlugInParameter* table = type->getParameterDescriptors())
        for (int i = 0; i < ownValueCount; ++i)
            if (table[i].setValueCallback != nullptr)
                table[i].setValueCallback(this, table[i].callbackArgument, i, ownValues[static_cast<std::size_t>(i)]);
    return endParameterUpdates();
}

// Architectures not listed here, kVekArchitectureNativeShellNoTarget among them, get no
// controller. connectInputSlot and connectOutputSlot then do nothing, and readMeterData asks the
// host directly. A new architecture needs a case here and in createCoefficientFlusher.
ZvIOConnectionController* VekPlugIn::createIOConnectionController(VekRuntimeArchitecture architecture)
{
    ZvIOConnectionController* controller = nullptr;
    switch (architecture)
    {
    case kVekArchitectureSharc:
    case kVekArchitectureSharc2: controller = new ZvSharcIOConnectionController(this); break;
    case kVekArchitectureDspMac:
    case kVekArchitectureDsp3d:
    case kVekArchitectureDsp:
    case kVekArchitectureNativeShell: controller = new DspIOConnectionController(this); break;
    default: return nullptr;
    }
    // When setProcessingHost is the caller, the ioConnectionController member is still empty at
    // this moment, so an override of the hook has to work with its argument.
    ioConnectionControllerCreated(controller);
    return controller;
}

Zv::ZvParameterValuesCoefficientFlusher* VekPlugIn::createCoefficientFlusher(VekRuntimeArchitecture architecture)
{
    switch (architecture)
    {
    case kVekArchitectureSharc:
    case kVekArchitectureSharc2: return new VekSharcFlusher(this);
    case kVekArchitectureDspMac:
    case kVekArchitectureDsp3d:
    case kVekArchitectureDsp: return new DspFlusher(this);
    case kVekArchitectureNativeShell: return new ZvShellFlusher(this);
    // Same flusher class as for the native shell, but with no plug-in as its target.
    case kVekArchitectureNativeShellNoTarget: return new ZvShellFlusher(nullptr);
    default: return nullptr;
    }
}

void VekPlugIn::ioConnectionControllerCreated(ZvIOConnectionController*) {}

// --- Snapshot byte order --------------------------------------------------------------------------------

void VekPlugIn::swapSnapshotByteOrder(VekPlugInSnapshot* snapshot)
{
    if (snapshot != nullptr)
        VekPlugInSnapshot::swap(snapshot);
}
void VekPlugIn::snapshotToNativeOrder(VekPlugInSnapshot* snapshot)
{
    if (snapshot != nullptr)
        VekPlugInSnapshot::swapIfForeign(snapshot);
}
// Both directions run the same conversion, so a change to snapshotToNativeOrder changes this one
// too. The two copying forms below are tied together in the same way.
void VekPlugIn::snapshotFromNativeOrder(VekPlugInSnapshot* snapshot) { snapshotToNativeOrder(snapshot); }
VekPlugInSnapshot* VekPlugIn::copySnapshotToNativeOrder(const VekPlugInSnapshot* snapshot)
{
    return snapshot ? VekPlugInSnapshot::copyToNative(snapshot) : nullptr;
}
VekPlugInSnapshot* VekPlugIn::copySnapshotFromNativeOrder(const VekPlugInSnapshot* snapshot)
{
    return copySnapshotToNativeOrder(snapshot);
}
bool VekPlugIn::vetoesSnapshot(const VekPlugInSnapshot*) { return false; }

// --- Meters and matching ------------------------------------------------------------------------------------

int VekPlugIn::prepareMeterBuffer()
{
    const int n = std::max(0, getNumMeters());
    // The records are rebuilt only when the number of meters has changed; otherwise their contents
    // stay. A rebuild makes pointers handed out earlier by getMeterRecord invalid.
    if (n == meterCount)
        return n;
    meterCount = n;
    meterRecords.assign(static_cast<std::size_t>(n), VekMeterRecord{});
    for (int i = 0; i < n; ++i)
        meterRecords[static_cast<std::size_t>(i)].meterIndex = i;
    return n;
}

bool VekPlugIn::matchesManufacturer(std::uint32_t code) const { return code == type->getGroupManufacturerCode(); }
bool VekPlugIn::matchesTypeCode(std::uint32_t code) const { return code == type->getTypeCode(); }
bool VekPlugIn::matchesSnapshotVersion(int version) { return version == getSnapshotVersion(); }

void VekPlugIn::connectInputSlot(int input, int slot)
{
    if (ioConnectionController)
        ioConnectionController->connectInput(input, slot);
}
void VekPlugIn::connectOutputSlot(int output, int slot)
{
    if (ioConnectionController)
        ioConnectionController->connectOutput(output, slot);
}
int VekPlugIn::channelConfigChanging(int, int) { return kVekNoError; }

void VekPlugIn::readMeterData(DspMessage& message)
{
    // With a controller, the meters in meterReadList are read through it; otherwise the host
    // receives the message's size in words and its data pointer. With neither, the message stays
    // as it was constructed.
    if (ioConnectionController)
        ioConnectionController->readMeters(message, static_cast<int>(meterReadList.size()), meterReadList.data());
    else if (processingHost != nullptr)
        processingHost->requestMeterData(this, slotRecord, 0, static_cast<int>(message.getSizeInWords()),
                                         message.getData());
}
void VekPlugIn::copyMeterValues(const DspMessage&) {}
int VekPlugIn::getMeterValueCount() const { return 0; }

// Reads all meter values in one message and lets copyMeterValues take them over. The base value
// count is 0, so nothing is read until a derived class overrides getMeterValueCount, and
// copyMeterValues has to be overridden with it to keep the values. The result is 0 after a read,
// else the count that prevented it.
int VekPlugIn::updateMeters()
{
    prepareMeterBuffer();
    const int count = getMeterValueCount();
    if (meterCount <= 0 || count <= 0)
        return count;
    // Four bytes are reserved per value: a count of 12 gives a message of 48.
    DspMessage message(DspMessage::kCoefficientBlock, static_cast<std::uint64_t>(count) * 4u);
    readMeterData(message);
    copyMeterValues(message);
    return 0;
}

const VekMeterRecord* VekPlugIn::getMeterRecord(int index)
{
    // Preparing first creates the records on first use, so the index is tested against the present
    // number of meters.
    prepareMeterBuffer();
    if (index < 0 || index >= static_cast<int>(meterRecords.size()))
        return nullptr;
    return &meterRecords[static_cast<std::size_t>(index)];
}

int VekPlugIn::getNumMeters() const { return type->getNumMeters(); }
std::uint32_t VekPlugIn::getMeterId(int index) const { return type->getMeterId(index); }
const VekPlugInMeter* VekPlugIn::getMeterRow(int index) const { return type->getMeterRow(index); }
int VekPlugIn::getMeterIndex(std::uint32_t id) const { return type->getMeterIndex(id); }

int VekPlugIn::readAnalysisData(std::int32_t* request)
{
    return processingHost ? processingHost->readAnalysisData(this, slotRecord, request) : kVekNoHost;
}
int VekPlugIn::readAnalysisBlock(std::int32_t* request)
{
    return processingHost ? processingHost->collectAnalysisData(this, slotRecord, request) : kVekNoHost;
}
int VekPlugIn::readPlugInState(std::uint32_t offset, std::uint32_t length, void* destination)
{
    return processingHost ? processingHost->readPlugInState(this, slotRecord, offset, length, destination) : kVekNoHost;
}

// --- Captions and names ---------------------------------------------------------------------------------------

void VekPlugIn::logParameters()
{
    if (parameterValues)
        parameterValues->dumpToLog();
}
void VekPlugIn::setCaption1(std::string text) { caption1 = std::move(text); }
void VekPlugIn::setCaption2(std::string text) { caption2 = std::move(text); }
void VekPlugIn::setCaption3(std::string text) { caption3 = std::move(text); }
std::string VekPlugIn::getCaption1() const { return caption1; }
std::string VekPlugIn::getCaption2() const { return caption2; }
std::string VekPlugIn::getCaption3() const { return caption3; }
std::string VekPlugIn::getDisplayTitle() const
{
    // The space appears only between two non-empty captions. "A", "B" and "C" give "A > B C",
    // while an empty third caption gives "A > B" without a trailing space. An empty first caption
    // still leaves the " > " in front.
    const std::string tail = (!caption2.empty() && !caption3.empty()) ? caption2 + " " + caption3 : caption2 + caption3;
    return caption1 + " > " + tail;
}

const Zv::BlendLists& VekPlugIn::getBlendLists() const
{
    // The result is a reference, so the empty lists must outlive the call; being static, they are
    // also shared by all instances without a parameter model.
    static const Zv::BlendLists none;
    return parameterValues ? parameterValues->getBlendLists() : none;
}

IZvPlugInUI* VekPlugIn::createEditor(int argument)
{
    // Only the latest editor is remembered. An earlier one is neither closed nor told.
    editor = type->createEditor(argument, this);
    return editor;
}
void VekPlugIn::editorGoingAway(IZvPlugInUI* goingAway)
{
    // The comparison matters when an older editor goes away after a newer one was created: the
    // newer one stays remembered.
    if (goingAway != nullptr && goingAway == editor)
        editor = nullptr;
}

std::vector<VekHelpLink> VekPlugIn::getHelpLinks() const { return type->getHelpLinks(); }
std::string VekPlugIn::getVendorName() const { return type->getVendorName(); }
std::string VekPlugIn::getName(int maxLength) const { return type->getName(maxLength); }
std::string VekPlugIn::getNameUnlimited() const { return type->getName(0); }
std::string VekPlugIn::getProductPageName() const { return type->getProductPageName(); }
std::string VekPlugIn::getProductCodeText() const { return type->getProductCodeText(); }
std::string VekPlugIn::getFullName(int maxLength) const { return type->getFullName(maxLength); }
std::string VekPlugIn::getFullName0() const { return type->getFullName(0); }
std::string VekPlugIn::getDescription(int maxLength) const { return type->getDescription(maxLength); }
std::string VekPlugIn::getDescriptionUnlimited() const { return type->getDescription(0); }
std::vector<std::string> VekPlugIn::getLogoNames() const { return type->getLogoNames(); }
std::vector<std::string> VekPlugIn::getStringList() const { return type->getStringList(); }

// The record is handed to the host with meter, analysis and state requests, to go with the pointer
// to this instance.
void VekPlugIn::setSlotRecord(VekSlotRecord record) { slotRecord = record; }
VekSlotRecord VekPlugIn::getSlotRecord() const { return slotRecord; }
double VekPlugIn::getSampleRate() const { return sampleRate; }

void* VekPlugIn::queryImplementation(int instructionSet) { return type->QueryImplementation(instructionSet); }
std::int32_t VekPlugIn::getImplementationWord1(int i) const { return type->getImplementationWord1(i); }
std::int32_t VekPlugIn::getImplementationWord2(int i) const { return type->getImplementationWord2(i); }
std::int32_t VekPlugIn::getImplementationWord3(int i) const { return type->getImplementationWord3(i); }
std::int32_t VekPlugIn::getImplementationWord4(int i) const { return type->getImplementationWord4(i); }
bool VekPlugIn::hasImplementation(int i) const { return type->hasImplementation(i); }

// --- Channels ----------------------------------------------------------------------------------------------------

bool VekPlugIn::isFlexibleChannelConfig() const { return type->isFlexibleChannelConfig(); }
bool VekPlugIn::supportsChannelConfig(int inputs, int outputs) const
{
    return type->supportsChannelConfig(inputs, outputs);
}

int VekPlugIn::setChannelConfig(int inputs, int outputs)
{
    // The connection arrays have the type's maximum size; counts beyond it are refused as well.
    if (!supportsChannelConfig(inputs, outputs) || inputs < 0 || outputs < 0 ||
        inputs > static_cast<int>(inputSlots.size()) || outputs > static_cast<int>(outputSlots.size()))
        return kVekUnsupportedIOConfig;
    // The hook can still refuse. The counts change only on kVekNoError, so a refusal leaves the
    // former configuration in force.
    const int status = channelConfigChanging(inputs, outputs);
    if (status == kVekNoError)
    {
        // Slots and flags of channels that drop out are kept. Going from 2 inputs to 1,
        // getInputSlot(1) answers -1; back at 2, it gives the old slot again.
        numInputs = inputs;
        numOutputs = outputs;
    }
    return status;
}

void VekPlugIn::setBlockSize(int size) { blockSize = size; }
int VekPlugIn::getNumInputs() const { return numInputs; }
int VekPlugIn::getNumOutputs() const { return numOutputs; }
int VekPlugIn::getInputChannelRole(int channel) const
{
    // The limit is the configured count, not the type's maximum: with numInputs 1, channel 1
    // yields -1 even if the type knows a role for it.
    return channel >= 0 && channel < numInputs ? type->getInputChannelRole(channel) : -1;
}
int VekPlugIn::getOutputChannelRole(int channel) const
{
    return channel >= 0 && channel < numOutputs ? type->getOutputChannelRole(channel) : -1;
}
const char* VekPlugIn::getInputChannelName(int channel) const
{
    const char* name = channel >= 0 && channel < numInputs ? type->getInputChannelName(channel) : nullptr;
    // A channel out of range and a type without a name for it both end as an empty string, so the
    // caller never receives nullptr.
    return name ? name : "";
}
const char* VekPlugIn::getOutputChannelName(int channel) const
{
    const char* name = channel >= 0 && channel < numOutputs ? type->getOutputChannelName(channel) : nullptr;
    return name ? name : "";
}
std::uint8_t VekPlugIn::getTypeOptionA() const { return type->getTypeOptionA(); }
std::uint8_t VekPlugIn::getTypeOptionB() const { return type->getTypeOptionB(); }
int VekPlugIn::getCategoryFlags() const { return type->getCategoryFlags(); }

bool VekPlugIn::isInputConnected(int channel) const
{
    return channel >= 0 && channel < numInputs && inputConnected[static_cast<std::size_t>(channel)] != 0;
}
bool VekPlugIn::isOutputConnected(int channel) const
{
    return channel >= 0 && channel < numOutputs && outputConnected[static_cast<std::size_t>(channel)] != 0;
}
int VekPlugIn::getInputSlot(int channel) const
{
    return channel >= 0 && channel < numInputs ? inputSlots[static_cast<std::size_t>(channel)] : -1;
}
int VekPlugIn::getOutputSlot(int channel) const
{
    return channel >= 0 && channel < numOutputs ? outputSlots[static_cast<std::size_t>(channel)] : -1;
}

void VekPlugIn::connectInput(int channel, int slot)
{
    logMessage(4, "%s(%p) Connecting Input %d to Slot %d:\n", type->getName(0).c_str(), static_cast<void*>(this),
               channel, slot);
    if (channel < 0 || channel >= numInputs)
        return;
    const auto at = static_cast<std::size_t>(channel);
    // Only the host knows which slot number means unconnected. Without a host the flag keeps its
    // former value, while the slot number is stored all the same.
    if (processingHost != nullptr)
        inputConnected[at] = slot != processingHost->getUnconnectedInputSlot() ? 1 : 0;
    inputSlots[at] = slot;
    // Inputs are passed on for the unconnected slot too, whereas connectOutput passes on connected
    // outputs only.
    connectInputSlot(channel, slot);
}

void VekPlugIn::connectOutput(int channel, int slot)
{
    logMessage(4, "%s(%p) Connecting Output %d to Slot %d:\n", type->getName(0).c_str(), static_cast<void*>(this),
               channel, slot);
    if (channel < 0 || channel >= numOutputs)
        return;
    const auto at = static_cast<std::size_t>(channel);
    if (processingHost != nullptr)
        outputConnected[at] = slot != processingHost->getUnconnectedOutputSlot() ? 1 : 0;
    outputSlots[at] = slot;
    // An output set to the unconnected slot is recorded in the arrays but not sent to the
    // controller.
    if (outputConnected[at] == 1)
        connectOutputSlot(channel, slot);
}

// --- Processing defaults ---------------------------------------------------------------------------------------

int VekPlugIn::processReplacing(const VekBufferDescriptor&, const VekBufferDescriptor&) { return 0; }
int VekPlugIn::processAlgorithm(ZvShellAlgorithmContext*) { return 0; }
void VekPlugIn::algorithmInit() {}
int VekPlugIn::initDspState(void*, std::size_t) { return 0; }
// These answers go together: no analysis buffers, so both ids are -1 and hasAnalysisBuffers is
// false. A derived class that has such buffers must override them as a group.
int VekPlugIn::getAnalysisBufferId() const { return -1; }
int VekPlugIn::getAnalysisBufferId2() const { return -1; }
bool VekPlugIn::hasAnalysisBuffers() const { return false; }
const void* VekPlugIn::getDspStateMemory() const { return nullptr; }
int VekPlugIn::getMeterSnapshotOffset(int) const { return -1; }
int VekPlugIn::getMeterRequestOffset() const { return -1; }
int VekPlugIn::getDspQueryB() const { return 0; }
bool VekPlugIn::getDspFlagA() const { return false; }
std::uint8_t VekPlugIn::getStateFlag() const { return stateFlag; }
// Reads the same member as getStateFlag, so the two answers agree.
std::uint8_t VekPlugIn::getStateFlag2() const { return stateFlag; }
int VekPlugIn::createDspState() { return 0; }
int VekPlugIn::releaseDspState() { return 0; }
int VekPlugIn::resetDspState() { return 0; }
int VekPlugIn::getDspQueryC() const { return 0; }
int VekPlugIn::getDspQueryD() const { return 0; }
void VekPlugIn::syncCoefficientQueue() {}
void VekPlugIn::receiveCoefficients(const DspMessage&) {}
int VekPlugIn::receiveMessage(const DspMessage&) { return 0; }
// Without a parameter model the list is left as it came, so a derived class with plain values has
// to add its own messages.
void VekPlugIn::computeCoefficients(DspMessageList& messages)
{
    if (parameterValues)
        parameterValues->computeCoefficients(messages);
}
// Counterpart of computeCoefficients: the model that filled the list also deletes its messages.
// This must happen while the model still exists, since without one nothing is released.
void VekPlugIn::releaseCoefficients(DspMessageList& messages)
{
    if (parameterValues)
        parameterValues->deleteMessages(messages);
}
int VekPlugIn::getLatencySamples() const { return type->getLatencySamples(); }
int VekPlugIn::getTailSamples() const { return type->getTailSamples(); }
int VekPlugIn::readDspStateFromHost() { return 0; }
bool VekPlugIn::usesIndexParameterIds() const { return true; }
void VekPlugIn::parametersRestored() {}

// Asks for curve 0 of the model, which takes the inputs before the count, the reverse of the order
// here. Without a model the result is false and `outputs` stays unwritten.
bool VekPlugIn::getEqCurveData(std::uint32_t count, const float* inputs, float* outputs)
{
    return parameterValues && parameterValues->getEqCurveData(0, inputs, count, outputs);
}
// On false without a model the four range values are not set, so the caller must not read them.
bool VekPlugIn::getEqCurveDisplayRange(float* xMin, float* xMax, float* yMin, float* yMax)
{
    return parameterValues && parameterValues->getEqCurveDisplayRange(0, xMin, xMax, yMin, yMax);
}
bool VekPlugIn::getDynamicsCurveData(int curve, std::uint32_t count, const float* inputs, float* outputs)
{
    // The curve number is converted to unsigned on the way, so -1 reaches the model as 4294967295.
    return parameterValues &&
           parameterValues->getDynamicsCurveData(static_cast<std::uint32_t>(curve), inputs, count, outputs);
}
bool VekPlugIn::getDynamicsCurveDisplayRange(int curve, float* xMin, float* xMax, float* yMin, float* yMax)
{
    return parameterValues &&
           parameterValues->getDynamicsCurveDisplayRange(static_cast<std::uint32_t>(curve), xMin, xMax, yMin, yMax);
}
