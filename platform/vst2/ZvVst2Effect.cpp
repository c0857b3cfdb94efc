/*
 * Connects the plain record a host calls with the virtual methods of a C++ effect. The constructor
 * puts static entry functions and its own address into the record; apart from the empty
 * processEntry, each entry finds the object again through fromEffect, runs its method and swallows
 * exceptions. Opcode calls go through dispatchEntry into the dispatcher switch, which turns the
 * untyped arguments into typed calls and answers. Calls in the other direction, to the host, go
 * through callHost with the same record. The record is a member of the object, so it is gone once
 * the close opcode has been handled.
 */
#include "platform/vst2/ZvVst2Effect.h"

#include "platform/vst2/ZvVst2Editor.h"

namespace Zv::Vst2
{
ZvVst2Effect::ZvVst2Effect(HostCallback host, std::int32_t programs, std::int32_t parameters)
    : host(host), numPrograms(programs), numParams(parameters)
{
    // fromEffect recognises a record by this magic and the dispatcher address together, so both
    // must keep these values for as long as the host may call.
    effect.magic = kEffectMagic;
    effect.dispatcher = &dispatchEntry;
    effect.process = &processEntry;
    effect.setParameter = &setParameterEntry;
    effect.getParameter = &getParameterEntry;
    effect.processReplacing = &processReplacingEntry;
    effect.processDoubleReplacing = &processDoubleEntry;
    effect.numPrograms = programs;
    effect.numParams = parameters;
    // One input and two outputs stand until setNumInputs or setNumOutputs replaces them.
    effect.numInputs = 1;
    effect.numOutputs = 2;
    effect.ioRatio = 1.0f;
    // Stored as a ZvVst2Effect pointer because fromEffect casts the untyped field straight back to
    // that type; a pointer of another type here would break the cast.
    effect.object = this;
    effect.version = 1;
}

ZvVst2Effect::~ZvVst2Effect()
{
    // The derived part of the object is already destroyed at this point, so an editor whose
    // destructor uses derived members has to be deleted earlier, from the derived destructor. The
    // call here then finds null and deletes nothing.
    deleteEditor();
    effect.object = nullptr;
}

ZvVst2Effect* ZvVst2Effect::fromEffect(Effect* e)
{
    // The magic is common to VST2 effects, so it cannot tell ours from another plug-in's. The
    // dispatcher address can, and only then is the object field known to hold our type.
    if (e == nullptr || e->magic != kEffectMagic || e->dispatcher != &dispatchEntry)
        return nullptr;
    return static_cast<ZvVst2Effect*>(e->object);
}

void ZvVst2Effect::setFlag(std::int32_t flag, bool on)
{
    if (on)
        effect.flags |= flag;
    else
        effect.flags &= ~flag;
}

void ZvVst2Effect::setEditor(ZvVst2Editor* newEditor)
{
    // Setting the current editor again must not delete it, because the same pointer is stored on
    // the next step. Null deletes the old editor and clears the flag.
    if (newEditor != editor)
        deleteEditor();
    editor = newEditor;
    setFlag(EffectFlags::hasEditor, editor != nullptr);
}

void ZvVst2Effect::deleteEditor()
{
    // The member and the flag are cleared before the delete, so anything the editor's destructor
    // calls back into already sees an effect without an editor.
    ZvVst2Editor* old = editor;
    editor = nullptr;
    setFlag(EffectFlags::hasEditor, false);
    delete old;
}

std::intptr_t ZvVst2Effect::callHost(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                     float opt)
{
    return host == nullptr ? 0 : host(&effect, opcode, index, value, ptr, opt);
}

void ZvVst2Effect::setParameterAutomated(std::int32_t index, float value)
{
    // Our own value changes first, so a host that reads the parameter back while handling automate
    // gets the new one.
    setParameter(index, value);
    callHost(HostOpcode::automate, index, 0, nullptr, value);
}

const TimeInfo* ZvVst2Effect::getTimeInfo(std::int32_t filter)
{
    // The filter travels in the value argument, and the host answers with an address as an
    // integer. An answer of 0, also given when there is no callback, becomes null.
    return reinterpret_cast<const TimeInfo*>(callHost(HostOpcode::getTime, 0, filter));
}

std::int32_t ZvVst2Effect::getChunk(void** data, bool)
{
    // The default has no state to save: zero bytes, and a null pointer so the caller is not left
    // with an old address.
    if (data != nullptr)
        *data = nullptr;
    return 0;
}

std::int32_t ZvVst2Effect::setChunk(void*, std::int32_t, bool) { return 0; }

bool ZvVst2Effect::getSpeakerArrangement(SpeakerArrangement** input, SpeakerArrangement** output)
{
    if (input != nullptr)
        *input = nullptr;
    if (output != nullptr)
        *output = nullptr;
    return false;
}

std::intptr_t ZvVst2Effect::dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                       float opt)
{
    namespace Op = EffectOpcode;
    char* text = static_cast<char*>(ptr);
    switch (opcode)
    {
    case Op::open: this->open(); return 0;
    case Op::setProgram:
        // The range is tested at full width before narrowing. With 4 programs only 0 to 3 pass,
        // while on a 64-bit build 4294967296 would otherwise shrink to program 0. Other values are
        // ignored without an error.
        if (value >= 0 && value < numPrograms)
            setProgram(std::int32_t(value));
        return 0;
    case Op::getProgram: return getProgram();
    case Op::setProgramName:
        if (text != nullptr)
            setProgramName(text);
        return 0;
    case Op::getProgramName:
        if (text != nullptr)
            getProgramName(text);
        return 0;
    case Op::getParamLabel:
        if (text != nullptr)
            getParameterLabel(index, text);
        return 0;
    case Op::getParamDisplay:
        if (text != nullptr)
            getParameterDisplay(index, text);
        return 0;
    case Op::getParamName:
        if (text != nullptr)
            getParameterName(index, text);
        return 0;
    case Op::setSampleRate: this->setSampleRate(opt); return 0;
    case Op::setBlockSize: this->setBlockSize(std::int32_t(value)); return 0;
    case Op::mainsChanged:
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case Op::editGetRect:
        if (editor != nullptr && ptr != nullptr)
            return editor->getRect(static_cast<Rect**>(ptr)) ? 1 : 0;
        return 0;
    case Op::editOpen: return editor != nullptr && editor->open(ptr) ? 1 : 0;
    case Op::editClose:
        if (editor != nullptr)
            editor->close();
        return 0;
    case Op::editIdle:
        if (editor != nullptr)
            editor->idle();
        return 0;
    case Op::getChunk: return ptr == nullptr ? 0 : this->getChunk(static_cast<void**>(ptr), index != 0);
    case Op::setChunk:
        // The size must be positive and fit 32 bits, since 2147483648 would turn negative in the
        // cast. A refused chunk answers 0 and never reaches setChunk.
        if (ptr == nullptr || value <= 0 || value > 0x7FFFFFFF)
            return 0;
        return this->setChunk(ptr, std::int32_t(value), index != 0);
    case Op::processEvents: return ptr == nullptr ? 0 : this->processEvents(static_cast<Events*>(ptr));
    case Op::canBeAutomated: return canParameterBeAutomated(index) ? 1 : 0;
    case Op::string2Parameter: return text != nullptr && string2parameter(index, text) ? 1 : 0;
    case Op::getProgramNameIndexed:
        // The two numbers swap places here: value is passed first and index second.
        return text != nullptr && getProgramNameIndexed(std::int32_t(value), index, text) ? 1 : 0;
    case Op::getInputProperties:
        return ptr != nullptr && getInputProperties(index, static_cast<PinProperties*>(ptr)) ? 1 : 0;
    case Op::getOutputProperties:
        return ptr != nullptr && getOutputProperties(index, static_cast<PinProperties*>(ptr)) ? 1 : 0;
    case Op::getPlugCategory: return this->getPlugCategory();
    case Op::setSpeakerArrangement:
        // The first arrangement arrives as an address inside the integer value, the second in ptr.
        // Neither is tested for null here, so an override has to do that.
        return setSpeakerArrangement(reinterpret_cast<SpeakerArrangement*>(value),
                                     static_cast<SpeakerArrangement*>(ptr))
                 ? 1
                 : 0;
    case Op::setBypass: return this->setBypass(value != 0) ? 1 : 0;
    case Op::getEffectName: return text != nullptr && this->getEffectName(text) ? 1 : 0;
    case Op::getVendorString: return text != nullptr && this->getVendorString(text) ? 1 : 0;
    case Op::getProductString: return text != nullptr && this->getProductString(text) ? 1 : 0;
    case Op::getVendorVersion: return this->getVendorVersion();
    case Op::vendorSpecific: return this->vendorSpecific(index, value, ptr, opt);
    // The answer is passed on as it is, not reduced to 0 or 1, so an override can also return a
    // negative number.
    case Op::canDo: return text == nullptr ? 0 : this->canDo(text);
    case Op::getTailSize: return getGetTailSize();
    case Op::getParameterProperties:
        return ptr != nullptr && this->getParameterProperties(index, static_cast<ParameterProperties*>(ptr)) ? 1 : 0;
    case Op::getVstVersion: return this->getVstVersion();
    case Op::editKeyDown: return editor != nullptr && editor->onKeyDown(index, value, opt) ? 1 : 0;
    case Op::editKeyUp: return editor != nullptr && editor->onKeyUp(index, value, opt) ? 1 : 0;
    case Op::setEditKnobMode: return editor != nullptr && editor->setKnobMode(value) ? 1 : 0;
    case Op::getSpeakerArrangement:
        return this->getSpeakerArrangement(reinterpret_cast<SpeakerArrangement**>(value),
                                           static_cast<SpeakerArrangement**>(ptr))
                 ? 1
                 : 0;
    case Op::startProcess: return this->startProcess();
    case Op::stopProcess: return this->stopProcess();
    case Op::setProcessPrecision: return this->setProcessPrecision(std::int32_t(value)) ? 1 : 0;
    // The close opcode has no case above and would end here with 0, because dispatchEntry handles
    // it before calling this method.
    default: return 0;
    }
}

std::intptr_t ZvVst2Effect::dispatchEntry(Effect* e, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                          void* ptr, float opt)
{
    ZvVst2Effect* self = fromEffect(e);
    if (self == nullptr)
        return 0;
    try
    {
        // Close is handled outside the virtual dispatcher because the delete frees the object, the
        // record and any state of a derived wrapper, such as a lock it would still hold. Nothing
        // may touch self or e after the delete.
        if (opcode == EffectOpcode::close)
        {
            self->close();
            delete self;
            return 1;
        }
        return self->dispatcher(opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        return 0;
    }
}

// Leaves the outputs untouched; the record still gets a real function, so a host that calls this
// slot does not jump through null.
void ZvVst2Effect::processEntry(Effect*, float**, float**, std::int32_t) {}

void ZvVst2Effect::processReplacingEntry(Effect* e, float** inputs, float** outputs, std::int32_t frames)
{
    if (ZvVst2Effect* self = fromEffect(e))
    {
        // An exception must not unwind into the host's code. After one, the output buffers stay as
        // the derived method left them.
        try
        {
            self->processReplacing(inputs, outputs, frames);
        }
        catch (...)
        {
        }
    }
}

void ZvVst2Effect::processDoubleEntry(Effect* e, double** inputs, double** outputs, std::int32_t frames)
{
    if (ZvVst2Effect* self = fromEffect(e))
    {
        try
        {
            self->processDoubleReplacing(inputs, outputs, frames);
        }
        catch (...)
        {
        }
    }
}

void ZvVst2Effect::setParameterEntry(Effect* e, std::int32_t index, float value)
{
    if (ZvVst2Effect* self = fromEffect(e))
    {
        try
        {
            self->setParameter(index, value);
        }
        catch (...)
        {
        }
    }
}

float ZvVst2Effect::getParameterEntry(Effect* e, std::int32_t index)
{
    if (ZvVst2Effect* self = fromEffect(e))
    {
        try
        {
            return self->getParameter(index);
        }
        catch (...)
        {
        }
    }
    // Reached for a record that is not ours and after an exception in getParameter.
    return 0.0f;
}
}
