/*
 * Default behaviour for a plug-in object that is processor, controller, connection point and unit
 * provider at once. Bus calls go through getBusList to one of four lists, while parameter calls
 * look up an object in the container and let it do the conversion. The host context, component
 * handler and peer are raw pointers with manually counted references, so storing one pairs with a
 * release in terminate or the destructor; a peer that is this object is the exception. Edits
 * travel the other way, out through the component handler, and reach the host only while one is
 * set.
 */
#include "platform/vst3/ZvVst3SingleComponentEffect.h"

#include "platform/vst3/ZvVst3Strings.h"

namespace Steinberg::Vst
{
SingleComponentEffect::SingleComponentEffect() = default;

// Covers an object destroyed without terminate. After terminate the three pointers are null, so
// nothing is released twice.
SingleComponentEffect::~SingleComponentEffect()
{
    // A connection to this object itself took no reference, so releasing it here would lower the
    // object's own count in the middle of its destruction.
    if (peerConnection != nullptr && peerReferenced)
        peerConnection->release();
    if (componentHandler != nullptr)
        componentHandler->release();
    if (hostContext != nullptr)
        hostContext->release();
}

// Interfaces listed here are matched first; an id that none of them answers is passed to FObject.
tresult PLUGIN_API SingleComponentEffect::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr || iid == nullptr)
        return kInvalidArgument;
    // IPluginBase is inherited twice, through IComponent and through IEditController, so a direct
    // conversion from this would be ambiguous. The last argument picks the IComponent path.
    ZV_VST3_QUERY_INTERFACE(iid, obj, IPluginBase, IComponent)
    ZV_VST3_QUERY_INTERFACE(iid, obj, IComponent, IComponent)
    ZV_VST3_QUERY_INTERFACE(iid, obj, IAudioProcessor, IAudioProcessor)
    ZV_VST3_QUERY_INTERFACE(iid, obj, IProcessContextRequirements, IProcessContextRequirements)
    ZV_VST3_QUERY_INTERFACE(iid, obj, IEditController, IEditController)
    ZV_VST3_QUERY_INTERFACE(iid, obj, IEditController2, IEditController2)
    ZV_VST3_QUERY_INTERFACE(iid, obj, IConnectionPoint, IConnectionPoint)
    ZV_VST3_QUERY_INTERFACE(iid, obj, IUnitInfo, IUnitInfo)
    return FObject::queryInterface(iid, obj);
}

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context)
{
    // A stored context is what refuses a second call. Overwriting it would lose the reference
    // still held on the old one.
    if (hostContext != nullptr)
        return kResultFalse;
    hostContext = context;
    if (hostContext != nullptr)
        hostContext->addRef();
    return kResultOk;
}

// Brings the object back to a state in which initialize can succeed again. Each pointer is nulled
// after its release because the destructor tests the same pointers.
tresult PLUGIN_API SingleComponentEffect::terminate()
{
    parameters.removeAll();
    removeAudioBusses();
    if (peerConnection != nullptr && peerReferenced)
        peerConnection->release();
    // Cleared even when no reference was held, since connect refuses a new peer as long as this is
    // set.
    peerConnection = nullptr;
    peerReferenced = false;
    if (componentHandler != nullptr)
        componentHandler->release();
    componentHandler = nullptr;
    if (hostContext != nullptr)
        hostContext->release();
    hostContext = nullptr;
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID) { return kNotImplemented; }

tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode mode)
{
    ioMode = mode;
    return kResultOk;
}

// Single place where a media type and direction select a list, for example kEvent with kOutput
// gives eventOutputs. An unknown type or direction gives null, which callers must test before use.
BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir)
{
    if (type == kAudio)
        return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
    if (type == kEvent)
        return dir == kInput ? &eventInputs : dir == kOutput ? &eventOutputs : nullptr;
    return nullptr;
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir)
{
    const BusList* list = getBusList(type, dir);
    // A count has no error code, so an unknown type or direction reads as having no buses.
    return list == nullptr ? 0 : list->size();
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus)
{
    const BusList* list = getBusList(type, dir);
    // The && binds tighter than the conditional, so a missing list and an index that getInfo
    // refuses both end as kInvalidArgument.
    return list != nullptr && list->getInfo(index, bus) ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&) { return kNotImplemented; }

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
    BusList* list = getBusList(type, dir);
    Bus* bus = list == nullptr ? nullptr : list->at(index);
    // One test covers both an unknown list and an index for which the list has no bus.
    if (bus == nullptr)
        return kInvalidArgument;
    bus->setActive(state != 0);
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setActive(TBool) { return kResultOk; }

tresult PLUGIN_API SingleComponentEffect::setState(IBStream*) { return kNotImplemented; }

tresult PLUGIN_API SingleComponentEffect::getState(IBStream*) { return kNotImplemented; }

// Checks come before the first write, so a refused call leaves the arrangements of all buses as
// they were. With one input bus, numIns of 2 gives kResultFalse.
tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                             SpeakerArrangement* outputs, int32 numOuts)
{
    // A null array is accepted when its count is 0, because the loops then never read it.
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
        return kInvalidArgument;
    if (numIns != audioInputs.size() || numOuts != audioOutputs.size())
        return kResultFalse;
    // The downcast relies on the list holding AudioBus objects, which is what addAudioInput and
    // addAudioOutput put there.
    for (int32 i = 0; i < numIns; ++i)
        static_cast<AudioBus*>(audioInputs.at(i))->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        static_cast<AudioBus*>(audioOutputs.at(i))->setArrangement(outputs[i]);
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    // An unknown direction and an index without a bus both become null and share the error return
    // below.
    const AudioBus* bus = dir == kInput ? getAudioInput(index) : dir == kOutput ? getAudioOutput(index) : nullptr;
    if (bus == nullptr)
        return kInvalidArgument;
    arr = bus->getArrangement();
    return kResultOk;
}

// Virtual, and also consulted by setupProcessing: a subclass that accepts kSample64 here gets such
// setups stored without overriding setupProcessing.
tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API SingleComponentEffect::getLatencySamples() { return 0; }

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    // Reached only for an accepted sample size, so a refused setup leaves the previous one in
    // force.
    processSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool) { return kResultOk; }

// Reports success without touching the output buffers or reading parameter changes; a subclass
// that produces sound has to override it.
tresult PLUGIN_API SingleComponentEffect::process(ProcessData&) { return kResultOk; }

uint32 PLUGIN_API SingleComponentEffect::getTailSamples() { return kNoTail; }

uint32 PLUGIN_API SingleComponentEffect::getProcessContextRequirements() { return processContextRequirements; }

tresult PLUGIN_API SingleComponentEffect::setComponentState(IBStream*) { return kResultOk; }

int32 PLUGIN_API SingleComponentEffect::getParameterCount() { return parameters.getParameterCount(); }

tresult PLUGIN_API SingleComponentEffect::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    // paramIndex is a position in the container, from 0 to getParameterCount() - 1, whereas the
    // calls below take a ParamID.
    const Parameter* p = parameters.getParameterByIndex(paramIndex);
    if (p == nullptr)
        return kResultFalse;
    info = p->getInfo();
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                                String128 string)
{
    const Parameter* p = parameters.getParameter(id);
    if (p == nullptr || string == nullptr)
        return kResultFalse;
    // Formatting runs inside the guard so that an exception thrown by a parameter's toString does
    // not cross into the host.
    return guardedHostCall([&] {
        p->toString(valueNormalized, string);
        return kResultOk;
    });
}

tresult PLUGIN_API SingleComponentEffect::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
    const Parameter* p = parameters.getParameter(id);
    if (p == nullptr || string == nullptr)
        return kResultFalse;
    // The casts make the lambda return tresult instead of the enumeration type of the constants.
    // Text the parameter cannot parse gives kResultFalse.
    return guardedHostCall(
        [&] { return p->fromString(string, valueNormalized) ? tresult(kResultOk) : tresult(kResultFalse); });
}

ParamValue PLUGIN_API SingleComponentEffect::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    const Parameter* p = parameters.getParameter(id);
    // An unknown id hands the value back unconverted, so 0.25 stays 0.25; the return type leaves
    // no room for an error. plainParamToNormalized does the same in the other direction.
    return p == nullptr ? valueNormalized : p->toPlain(valueNormalized);
}

ParamValue PLUGIN_API SingleComponentEffect::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    const Parameter* p = parameters.getParameter(id);
    return p == nullptr ? plainValue : p->toNormalized(plainValue);
}

ParamValue PLUGIN_API SingleComponentEffect::getParamNormalized(ParamID id)
{
    const Parameter* p = parameters.getParameter(id);
    // For an unknown id the answer is 0.0, which a caller cannot tell from a parameter that stands
    // at 0.
    return p == nullptr ? 0.0 : p->getNormalized();
}

// Changes the parameter object only and does not call the component handler, so a value set by the
// host is not sent back as an edit. An edit that starts in the plug-in needs performEdit as well.
tresult PLUGIN_API SingleComponentEffect::setParamNormalized(ParamID id, ParamValue value)
{
    Parameter* p = parameters.getParameter(id);
    if (p == nullptr)
        return kResultFalse;
    p->setNormalized(value);
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setComponentHandler(IComponentHandler* handler)
{
    if (handler == componentHandler)
        return kResultTrue;
    // The new reference is taken before the old one is dropped, so the new handler stays alive
    // even if releasing the old one would otherwise have ended it. A null handler just drops the
    // current one.
    if (handler != nullptr)
        handler->addRef();
    if (componentHandler != nullptr)
        componentHandler->release();
    componentHandler = handler;
    return kResultTrue;
}

IPlugView* PLUGIN_API SingleComponentEffect::createView(FIDString) { return nullptr; }

tresult PLUGIN_API SingleComponentEffect::setKnobMode(KnobMode mode)
{
    knobMode = mode;
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::openHelp(TBool) { return kResultFalse; }

tresult PLUGIN_API SingleComponentEffect::openAboutBox(TBool) { return kResultFalse; }

tresult PLUGIN_API SingleComponentEffect::connect(IConnectionPoint* other)
{
    if (other == nullptr)
        return kInvalidArgument;
    // One peer at a time: a second connect is refused until disconnect or terminate clears the
    // first, which keeps its reference from being lost.
    if (peerConnection != nullptr)
        return kResultFalse;
    // A host that connects the component to its own controller face would otherwise make a reference cycle.
    peerReferenced = other != static_cast<IConnectionPoint*>(this);
    // The flag outlives this call: disconnect, terminate and the destructor consult it to decide
    // whether a release is owed.
    if (peerReferenced)
        other->addRef();
    peerConnection = other;
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::disconnect(IConnectionPoint* other)
{
    // Peers are compared by address, so the host must pass the same IConnectionPoint pointer it
    // gave to connect.
    if (peerConnection == nullptr || other != peerConnection)
        return kResultFalse;
    if (peerReferenced)
        peerConnection->release();
    peerConnection = nullptr;
    peerReferenced = false;
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::notify(IMessage* message)
{
    // kResultFalse tells the sender that the message was not handled; a subclass that exchanges
    // messages overrides this.
    return message == nullptr ? kInvalidArgument : kResultFalse;
}

// Must agree with getUnitInfo, which accepts index 0 and nothing else.
int32 PLUGIN_API SingleComponentEffect::getUnitCount() { return 1; }

tresult PLUGIN_API SingleComponentEffect::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    if (unitIndex != 0)
        return kResultFalse;
    info = UnitInfo{};
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    info.programListId = kNoProgramListId;
    // 128 is the full size of the String128 name in 16-bit units, terminator included; "Root" uses
    // five of them.
    Zv::Vst3::utf8ToUtf16("Root", info.name, 128);
    return kResultOk;
}

int32 PLUGIN_API SingleComponentEffect::getProgramListCount() { return 0; }

tresult PLUGIN_API SingleComponentEffect::getProgramListInfo(int32, ProgramListInfo&) { return kResultFalse; }

tresult PLUGIN_API SingleComponentEffect::getProgramName(ProgramListID, int32, String128) { return kResultFalse; }

tresult PLUGIN_API SingleComponentEffect::getProgramInfo(ProgramListID, int32, CString, String128)
{
    return kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::hasProgramPitchNames(ProgramListID, int32) { return kResultFalse; }

tresult PLUGIN_API SingleComponentEffect::getProgramPitchName(ProgramListID, int32, int16, String128)
{
    return kResultFalse;
}

UnitID PLUGIN_API SingleComponentEffect::getSelectedUnit() { return selectedUnit; }

tresult PLUGIN_API SingleComponentEffect::selectUnit(UnitID unitId)
{
    selectedUnit = unitId;
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&)
{
    return kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::setUnitProgramData(int32, int32, IBStream*) { return kResultFalse; }

// A gesture runs beginEdit, one or more performEdit calls, then endEdit, with the same id, so that
// the host can record it as one change.
tresult SingleComponentEffect::beginEdit(ParamID id)
{
    return componentHandler == nullptr ? kResultFalse : componentHandler->beginEdit(id);
}

tresult SingleComponentEffect::performEdit(ParamID id, ParamValue valueNormalized)
{
    // Informs the host only. The local parameter object keeps its old value until
    // setParamNormalized is called.
    return componentHandler == nullptr ? kResultFalse : componentHandler->performEdit(id, valueNormalized);
}

tresult SingleComponentEffect::endEdit(ParamID id)
{
    return componentHandler == nullptr ? kResultFalse : componentHandler->endEdit(id);
}

tresult SingleComponentEffect::restartComponent(int32 flags)
{
    return componentHandler == nullptr ? kResultFalse : componentHandler->restartComponent(flags);
}

void SingleComponentEffect::editorAttached(EditorView*) {}

void SingleComponentEffect::editorRemoved(EditorView*) {}

AudioBus* SingleComponentEffect::addAudioInput(std::string_view name, SpeakerArrangement arr, BusType busType,
                                               int32 flags)
{
    // The list takes ownership, and the returned pointer is borrowed: it must not be deleted or
    // used after the buses are removed. The cast restores the type just created.
    return static_cast<AudioBus*>(audioInputs.add(std::make_unique<AudioBus>(name, busType, flags, arr)));
}

AudioBus* SingleComponentEffect::addAudioOutput(std::string_view name, SpeakerArrangement arr, BusType busType,
                                                int32 flags)
{
    return static_cast<AudioBus*>(audioOutputs.add(std::make_unique<AudioBus>(name, busType, flags, arr)));
}

AudioBus* SingleComponentEffect::getAudioInput(int32 index) const
{
    // The result may be null, and getBusArrangement depends on that to reject a bad index.
    return static_cast<AudioBus*>(audioInputs.at(index));
}

AudioBus* SingleComponentEffect::getAudioOutput(int32 index) const
{
    return static_cast<AudioBus*>(audioOutputs.at(index));
}

// Pointers obtained from addAudioInput, addAudioOutput or the getters must not be used after this.
void SingleComponentEffect::removeAudioBusses()
{
    audioInputs.clear();
    audioOutputs.clear();
}
}
