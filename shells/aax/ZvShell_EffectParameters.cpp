/*
 * Carries parameter values between the host and the plug-in, and gives the algorithm its
 * coefficients and private data. EffectInit creates the plug-in for the channel count; queries by
 * id then find their parameter through indexOfId. Host edits leave as automation requests and come
 * back through UpdateParameterNormalizedValue, which changes the plug-in's value. Changes made by
 * the plug-in go to the host through reportPlugInChange and reportValueToHost. Both directions
 * share hostValues, the host's last known values, which keeps an edit from circulating. An update
 * also marks the coefficients pending, and GenerateCoefficients posts them.
 */
#include "shells/aax/ZvShell_EffectParameters.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IVekPlugInTypeGroup.h"
#include "core/framework/ZvModuleConstants.h"
#include "core/framework/ZvShellAlgorithmContext.h"
#include "core/parameters/ZvParameterText.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"
#include "core/text/ZvTextUtilities.h"
#include "presets/midi/ZvMidiControl.h"
#include "shells/aax/ZvAaxHostCall.h"
#include "shells/aax/ZvShellAAXPH.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

// Runs the body as a lambda, so a return inside it leaves the lambda and its value goes through
// zvAaxHostCall. The body is a single macro argument: a comma outside parentheses, as in "int a,
// b;", would split it and not compile.
#define ZV_AAX_CALL(body) zvAaxHostCall(__func__, [&]() -> AAX_Result body)

namespace
{
// Live data model objects of the module; the toolkit's message manager lives while there is one.
std::mutex toolkitLock;
int liveEffects = 0;
// Set only when this module made the message manager. One that already existed belongs to other
// code and is left alone on release.
bool createdMessageManager = false;

// Every acquire needs one toolkitRelease. The constructor acquires, and either its own catch block
// or the destructor releases.
void toolkitAcquire()
{
    std::lock_guard<std::mutex> lock(toolkitLock);
    if (liveEffects++ == 0 && juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        juce::MessageManager::getInstance();
        createdMessageManager = true;
    }
}

// After the plug-in and the type group went: module objects first, then the toolkit (its process-wide
// helpers, such as the font list a plug-in starts making ahead, then its message manager).
void toolkitRelease()
{
    std::lock_guard<std::mutex> lock(toolkitLock);
    // With two live objects the first release leaves 1 and stops here; the second reaches 0 and
    // tears the toolkit down.
    if (--liveEffects > 0)
        return;
    releaseModuleObjects();
    if (createdMessageManager)
    {
        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
        createdMessageManager = false;
    }
}

// Typed text into a plain value: the parameter's own parser, else its value names (or the texts shown for
// them), else a number with the unit stripped. False when the text is none of these.
bool parseTypedText(IVekPlugIn& plugIn, int index, const std::string& typed, double& plain)
{
    const std::string text = trimmedText(typed);
    // A parameter with its own parser relies on it alone: when the parser refuses the text,
    // neither names nor numbers are tried.
    if (VekParseValueCallback parse = plugIn.getUserPointer(index))
        return parse(plugIn.getType()->getParameterSet(), index, text.c_str(), &plain) && std::isfinite(plain);
    if (const char* const* names = plugIn.getValueNames(index))
    {
        const double minimum = plugIn.getMinimum(index);
        // Both ends count: a range of 0 to 3 has 4 positions, and position i stands for minimum +
        // i.
        const int positions = int(plugIn.getMaximum(index) - minimum) + 1;
        bool namesEnded = false;
        for (int i = 0; i < positions; ++i)
        {
            // The name list can end with a null entry before the last position. From there on
            // names[i] is no longer read, as it could lie past the array, but the formatted text
            // of the remaining positions can still match.
            namesEnded = namesEnded || names[i] == nullptr;
            char shown[256] = {};
            plugIn.formatValue(index, double(i) + minimum, shown, int(sizeof shown));
            // A position that formats to an empty text is not compared by that text, otherwise
            // empty input would select it.
            if ((!namesEnded && trimmedText(names[i]) == text) || (shown[0] != 0 && trimmedText(shown) == text))
            {
                plain = double(i) + minimum;
                return true;
            }
        }
        return false;
    }
    // A number, then at most a prefix letter and the unit (in any case).
    char unit[256] = {};
    plugIn.getParameterUnit(index, unit, int(sizeof unit));
    // For the unit "Hz", "2 kHz" loses its last two characters and leaves "2 k"; the prefix letter
    // stays for the check below.
    std::string number = text;
    const std::size_t unitLength = std::strlen(unit);
    if (unitLength > 0 && number.size() >= unitLength
        && juce::String(number.substr(number.size() - unitLength)).equalsIgnoreCase(juce::String(unit)))
        number = trimmedText(number.substr(0, number.size() - unitLength));
    const char* first = number.c_str();
    // std::from_chars does not accept a leading plus sign, so it is stepped over.
    if (*first == '+')
        ++first;
    double read = 0.0;
    // This pass checks the form and finds where the number ends. std::from_chars ignores the
    // locale, so the decimal mark is a point whatever the host has set.
    const auto parsed = std::from_chars(first, number.c_str() + number.size(), read, std::chars_format::general);
    if (parsed.ec != std::errc())
        return false;
    const std::string tail = trimmedText(parsed.ptr);
    // After "2 k" the tail is "k", which is accepted. "2 apples" leaves more than one character
    // and is refused, and so is a single letter outside the list.
    if (!tail.empty() && (tail.size() > 1 || std::strchr("kKmuM", tail[0]) == nullptr))
        return false;
    // The result comes from the whole text, prefix letter included, not from the number read
    // above. The finite check also catches texts such as "inf", which std::from_chars accepts.
    parseValueTextWithPrefix(number.c_str(), &plain);
    return std::isfinite(plain);
}

// Four characters and a terminator fill the buffer; the returned string is a copy, so it outlives
// the buffer.
std::string idText(std::uint32_t id)
{
    char text[5];
    return fourCCToText(id, text);
}
}

AAX_CEffectParameters* ZvShell_EffectParameters::Create()
{
    // A throw from the registration or the constructor ends here as a null pointer and does not
    // cross into the host.
    try
    {
        registerMidiControl();
        return new ZvShell_EffectParameters();
    }
    catch (...)
    {
        logMessage(1, "ZvShell_EffectParameters: cannot create the data model\n");
        return nullptr;
    }
}

// processingHost receives the address of environment, so environment must stay declared before it:
// members are built in declaration order and destroyed in reverse.
ZvShell_EffectParameters::ZvShell_EffectParameters() : processingHost(&environment)
{
    processingHost.setRunsWithoutCoefficientTarget(true);
    toolkitAcquire();
    try
    {
        typeGroup.reset(createGroltPlugInTypeGroup(&environment));
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor threw, so the count taken
        // above is given back here.
        toolkitRelease();
        throw;
    }
    coefficientFieldIndex = kZvAlgorithmFieldCoefficients;
    VekHostCallbacks& callbacks = environment.getHostCallbacks();
    callbacks.enabled = 1;
    // The callback captures this, which holds because the environment storing it is a member of
    // the same object. The transport is asked on each call, and 120 is the answer when there is
    // none, when the query fails or when the tempo is not a finite positive number.
    callbacks.tempo = [this] {
        double tempo = 0.0;
        if (Transport() == nullptr || Transport()->GetCurrentTempo(&tempo) != AAX_SUCCESS || !std::isfinite(tempo) ||
            !(tempo > 0.0))
            return 120.0;
        return tempo;
    };
}

// The order follows who points to whom. The handler leaves the environment's listeners before it
// is deleted, and goes before the plug-in it was given. The current and the retired plug-ins go
// before the type group whose types made them, and the toolkit goes last.
ZvShell_EffectParameters::~ZvShell_EffectParameters()
{
    try
    {
        if (handler)
            environment.removeListener(handler.get());
        handler.reset();
        if (plugIn != nullptr)
            plugIn->destroy();
        plugIn = nullptr;
        for (IVekPlugIn* retired : retiredPlugIns)
            retired->destroy();
        retiredPlugIns.clear();
        typeGroup.reset();
    }
    catch (...)
    {
        logMessage(1, "ZvShell_EffectParameters: exception while closing\n");
    }
    // Outside the try block, so the count of live objects goes down even when the closing steps
    // threw.
    toolkitRelease();
}

int ZvShell_EffectParameters::indexOfId(AAX_CParamID id) const
{
    // A text such as "abc" answers -1 before any conversion. strnlen looks at four bytes at most,
    // so a longer text is not scanned to its end.
    if (plugIn == nullptr || id == nullptr || strnlen(id, 4) < 4)
        return -1;
    return plugIn->getParameterIndex(parameterIdFromName(id));
}

// Does nothing without a plug-in or a delegate, so Uninitialize can call it even after EffectInit
// failed.
void ZvShell_EffectParameters::registerParameters(bool on)
{
    AAX_IAutomationDelegate* automation = AutomationDelegate();
    if (plugIn == nullptr || automation == nullptr)
        return;
    for (int i = 0; i < plugIn->getNumParameters(); ++i)
    {
        const std::string text = idText(plugIn->getParameterId(i));
        if (on)
            automation->RegisterParameter(text.c_str());
        else
            automation->UnregisterParameter(text.c_str());
    }
}

AAX_Result ZvShell_EffectParameters::EffectInit()
{
    // One channel selects type 0 and two select type 1; any other count leaves no plug-in and
    // answers AAX_ERROR_NULL_OBJECT. The old handler is unhooked before plugIn changes, because it
    // was made for the old plug-in. hostValues is filled before the new handler listens, so the
    // first change notice already has a value to compare with. Setting coefficientsPending makes
    // the next GenerateCoefficients post a full set for the new plug-in.
    return ZV_AAX_CALL({
        const int channels = getNumInputChannels();
        IVekPlugInType* type = (channels == 1 || channels == 2) ? typeGroup->getType(channels - 1) : nullptr;
        IVekPlugIn* created = type != nullptr ? type->instantiatePlugIn(&environment, &processingHost) : nullptr;
        if (handler)
            environment.removeListener(handler.get());
        handler.reset();
        // The host's private data may still name the old plug-in: it stays until the field is reset.
        if (plugIn != nullptr)
            retiredPlugIns.push_back(plugIn);
        plugIn = created;
        hasMeasuredChunk = false;
        if (plugIn == nullptr)
            return AAX_ERROR_NULL_OBJECT;

        plugIn->setProcessingHost(&processingHost);
        const double rate = getSampleRate();
        plugIn->setSampleRate(rate);
        processingHost.setSampleRate(rate);
        if (Controller() != nullptr)
        {
            // A negative latency counts as 0. The number is kept so that GenerateCoefficients can
            // tell whether it has changed since.
            currentLatency = std::uint32_t(std::max(0, plugIn->getLatencySamples()));
            Controller()->SetSignalLatency(std::int32_t(currentLatency));
        }
        hostValues.clear();
        for (int i = 0; i < plugIn->getNumParameters(); ++i)
            hostValues.push_back(float(plugIn->valueToNormalized(i, plugIn->getParameterValue(i))));
        handler = std::make_unique<ZvShellAAXPH>(plugIn, this);
        environment.addListener(handler.get());
        setAnalysisBlockCount(channels);
        meterValues.assign(std::size_t(std::max(0, plugIn->getMeterValueCount())), 0.0f);
        coefficientsPending = true;
        registerParameters(true);
        return AAX_SUCCESS;
    });
}

AAX_Result ZvShell_EffectParameters::Uninitialize()
{
    // Unregistering needs the automation delegate, so it comes before the base class shuts down.
    // The plug-in itself stays until the destructor.
    return ZV_AAX_CALL({
        registerParameters(false);
        return AAX_CEffectParameters::Uninitialize();
    });
}

// ---- Parameter queries ----

AAX_Result ZvShell_EffectParameters::GetNumberOfParameters(std::int32_t* count) const
{
    if (count == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *count = plugIn != nullptr ? plugIn->getNumParameters() : 0;
    // The count has already been set to 0 when this reports a missing plug-in, so a caller that
    // ignores the result still reads a defined number.
    return plugIn != nullptr ? AAX_SUCCESS : AAX_ERROR_NOT_INITIALIZED;
}

AAX_Result ZvShell_EffectParameters::GetMasterBypassParameter(AAX_CString* id) const
{
    if (id == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // The id is a constant, so this also answers before EffectInit.
    id->Set("mbyp");
    return AAX_SUCCESS;
}

// The common start of a query by id: a plug-in, a known id, an out pointer.
#define ZV_AAX_INDEX(id, out)                                                                                \
    if (plugIn == nullptr)                                                                                   \
        return AAX_ERROR_NOT_INITIALIZED;                                                                    \
    const int index = indexOfId(id);                                                                         \
    if (index < 0)                                                                                           \
        return AAX_ERROR_INVALID_PARAMETER_ID;                                                               \
    if ((out) == nullptr)                                                                                    \
        return AAX_ERROR_NULL_OBJECT;

AAX_Result ZvShell_EffectParameters::GetParameterIsAutomatable(AAX_CParamID id, AAX_CBoolean* automatable) const
{
    // The macro declares index for the lines that follow. Its early returns leave the method, or
    // only the lambda where ZV_AAX_CALL surrounds it.
    ZV_AAX_INDEX(id, automatable)
    *automatable = plugIn->isAutomatable(index) ? 1 : 0;
    return AAX_SUCCESS;
}

AAX_Result ZvShell_EffectParameters::GetParameterNumberOfSteps(AAX_CParamID id, std::int32_t* steps) const
{
    ZV_AAX_INDEX(id, steps)
    const double range = plugIn->getMaximum(index) - plugIn->getMinimum(index);
    // Stepped parameters count both ends, so 0 to 3 gives 4. For a linear one the fine step is
    // tested before the display style: with a fine step of 1, 0 to 10 gives 11 even if shown in
    // decibels. Other decibel parameters get four steps per unit, so -12 to 12 gives 96.
    switch (plugIn->getTaper(index))
    {
    case kVekTaperLogarithmic: *steps = 201; break;
    case kVekTaperStepped: *steps = std::int32_t(range + 1.0); break;
    case kVekTaperLogarithmic1000: *steps = 801; break;
    case kVekTaperLinear:
        if (plugIn->getFineStep(index) == 1.0)
            *steps = std::int32_t(range + 1.0);
        else if (plugIn->getDisplayStyle(index) == kVekDisplayDecibel)
            *steps = std::int32_t(range * 4.0);
        else if (plugIn->getDisplayStyle(index) == 4)
            *steps = 401;
        else
            *steps = 201;
        break;
    default: break;
    }
    return AAX_SUCCESS;
}

AAX_Result ZvShell_EffectParameters::GetParameterName(AAX_CParamID id, AAX_CString* name) const
{
    ZV_AAX_INDEX(id, name)
    name->Set(plugIn->getParameterNamePtr(index));
    return AAX_SUCCESS;
}

AAX_Result ZvShell_EffectParameters::GetParameterNameOfLength(AAX_CParamID id, AAX_CString* name,
                                                              std::int32_t length) const
{
    ZV_AAX_INDEX(id, name)
    char buffer[32] = {};
    // The buffer keeps one byte for the terminator: a length of 100 is cut to 31 characters, and a
    // negative one gives an empty name.
    const int limit = std::clamp(length, 0, 31);
    copyCString(buffer, plugIn->getParameterNamePtr(index), std::size_t(limit) + 1, 3);
    name->Set(buffer);
    return AAX_SUCCESS;
}

AAX_Result ZvShell_EffectParameters::GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const
{
    // Narrowed to float and widened again, as the current value is in GetParameterNormalizedValue,
    // so a parameter at its default compares equal to it.
    ZV_AAX_INDEX(id, value)
    *value = double(float(plugIn->valueToNormalized(index, plugIn->getDefault(index))));
    return AAX_SUCCESS;
}

AAX_Result ZvShell_EffectParameters::SetParameterDefaultNormalizedValue(AAX_CParamID id, double)
{
    if (plugIn == nullptr)
        return AAX_ERROR_NOT_INITIALIZED;
    // The passed value is ignored: a known id answers success and the plug-in keeps its own
    // default.
    return indexOfId(id) < 0 ? AAX_ERROR_INVALID_PARAMETER_ID : AAX_SUCCESS;
}

AAX_Result ZvShell_EffectParameters::GetParameterType(AAX_CParamID id, std::int32_t* type) const
{
    // The taper alone decides. A linear parameter with a fine step of 1 is still continuous,
    // although its step count covers whole values.
    ZV_AAX_INDEX(id, type)
    *type = plugIn->getTaper(index) == kVekTaperStepped ? AAX_eParameterType_Discrete : AAX_eParameterType_Continuous;
    return AAX_SUCCESS;
}

AAX_Result ZvShell_EffectParameters::GetParameterOrientation(AAX_CParamID id, std::int32_t* orientation) const
{
    ZV_AAX_INDEX(id, orientation)
    *orientation = AAX_eParameterOrientation_Default;
    return AAX_SUCCESS;
}

AAX_Result ZvShell_EffectParameters::GetParameter(AAX_CParamID, AAX_IParameter** parameter)
{
    // This class hands out no AAX_IParameter objects, for any id. The pointer is cleared so that a
    // caller ignoring the error does not go on with an old one.
    if (parameter != nullptr)
        *parameter = nullptr;
    return AAX_ERROR_INVALID_PARAMETER_ID;
}

AAX_Result ZvShell_EffectParameters::GetParameterIndex(AAX_CParamID id, std::int32_t* out) const
{
    ZV_AAX_INDEX(id, out)
    *out = index;
    return AAX_SUCCESS;
}

AAX_Result ZvShell_EffectParameters::GetParameterIDFromIndex(std::int32_t index, AAX_CString* id) const
{
    if (plugIn == nullptr)
        return AAX_ERROR_NOT_INITIALIZED;
    if (index < 0 || index >= plugIn->getNumParameters())
        return AAX_ERROR_INVALID_PARAMETER_INDEX;
    if (id == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    id->Set(idText(plugIn->getParameterId(index)).c_str());
    return AAX_SUCCESS;
}

AAX_Result ZvShell_EffectParameters::GetParameterValueFromString(AAX_CParamID id, double* normalized,
                                                                 const AAX_CString& text) const
{
    // parseTypedText gives a plain value, which is then normalized. NaN must be refused before the
    // clamp, because std::clamp passes it through; an infinite result becomes 0 or 1. The out
    // value is written only on success.
    return ZV_AAX_CALL({
        ZV_AAX_INDEX(id, normalized)
        double plain = 0.0;
        if (!parseTypedText(*plugIn, index, text.Get(), plain))
            return AAX_ERROR_INVALID_STRING_CONVERSION;
        // A typed value beyond the range reads as its end.
        const double value = plugIn->valueToNormalized(index, plain);
        if (std::isnan(value))
            return AAX_ERROR_INVALID_STRING_CONVERSION;
        *normalized = double(float(std::clamp(value, 0.0, 1.0)));
        return AAX_SUCCESS;
    });
}

AAX_Result ZvShell_EffectParameters::GetParameterStringFromValue(AAX_CParamID id, double normalized,
                                                                 AAX_CString* text, std::int32_t maxLength) const
{
    // The parameter's format callback comes first, then its value names, then a plain "%g" number.
    // NaN is refused at the start since the clamp would let it through. The length is held to
    // 0..31, so length + 1 never exceeds the 32-byte buffer.
    return ZV_AAX_CALL({
        ZV_AAX_INDEX(id, text)
        if (std::isnan(normalized))
            return AAX_ERROR_INVALID_ARGUMENT;
        const int length = std::clamp(maxLength, 0, 31);
        char buffer[32] = {};
        // Any value the host passes is in range before anything converts it.
        const float plain = float(plugIn->normalizedToValue(index, std::clamp(normalized, 0.0, 1.0)));
        if (!std::isfinite(plain))
            return AAX_ERROR_INVALID_ARGUMENT;
        if (VekFormatValueCallback format = plugIn->getFormatCallback(index))
            format(plugIn->getType()->getParameterSet(), index, double(plain), buffer, length + 1);
        else if (const char* const* names = plugIn->getValueNames(index))
        {
            // With a range of 1 to 3, a plain value of 2 has offset 1 and takes the second of 3
            // names. The fraction is cut, so 2.7 takes the same name.
            const float minimum = float(plugIn->getMinimum(index));
            const float positions = float(plugIn->getMaximum(index)) - minimum + 1.0f;
            const float offset = plain - minimum;
            // Converting a value that is not finite to int is undefined, so it becomes -1 and is
            // shown as out of range.
            const int position = std::isfinite(offset) ? int(offset) : -1;
            bool present = position >= 0 && float(position) < positions;
            // Walks from the first entry instead of reading names[position] directly: a list that
            // ends early has its null before that position, and nothing behind the null may be
            // read.
            for (int i = 0; present && i <= position; ++i)
                present = names[i] != nullptr;
            copyCString(buffer, present ? names[position] : "<oor>", std::size_t(length) + 1, 3);
        }
        else
            std::snprintf(buffer, std::size_t(length) + 1, "%g", double(plain));
        buffer[31] = 0;
        text->Set(buffer);
        return AAX_SUCCESS;
    });
}

AAX_Result ZvShell_EffectParameters::GetParameterValueString(AAX_CParamID id, AAX_CString* text,
                                                             std::int32_t maxLength) const
{
    double normalized = 0.0;
    // Going through the normalized value gives the same text as when the host asks for the value
    // and formats it in two calls. A missing plug-in or an unknown id is answered by the first
    // call.
    if (const AAX_Result result = GetParameterNormalizedValue(id, &normalized); result != AAX_SUCCESS)
        return result;
    return GetParameterStringFromValue(id, normalized, text, maxLength);
}

AAX_Result ZvShell_EffectParameters::GetParameterNormalizedValue(AAX_CParamID id, double* normalized) const
{
    ZV_AAX_INDEX(id, normalized)
    *normalized = double(float(plugIn->valueToNormalized(index, plugIn->getParameterValue(index))));
    return AAX_SUCCESS;
}

// ---- Edits and automation ----

AAX_Result ZvShell_EffectParameters::SetParameterNormalizedValue(AAX_CParamID id, double normalized)
{
    if (plugIn == nullptr)
        return AAX_ERROR_NOT_INITIALIZED;
    if (indexOfId(id) < 0)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    if (!std::isfinite(normalized))
        return AAX_ERROR_INVALID_ARGUMENT;
    // Tested before hostValues changes, so that no value is recorded for a request that was never
    // posted.
    if (AutomationDelegate() == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // This only asks: the plug-in's value changes when the host answers through
    // UpdateParameterNormalizedValue. The wanted value is recorded first, so a change notice
    // carrying it is not reported again. The index is within range because EffectInit stores one
    // entry per parameter.
    hostValues[std::size_t(indexOfId(id))] = float(std::clamp(normalized, 0.0, 1.0));
    TouchParameter(id);
    AutomationDelegate()->PostSetValueRequest(id, std::clamp(normalized, 0.0, 1.0));
    ReleaseParameter(id);
    return AAX_SUCCESS;
}

// Opens an edit gesture on the host; each touch needs a ReleaseParameter for the same id, as the
// two methods that post values do.
AAX_Result ZvShell_EffectParameters::TouchParameter(AAX_CParamID id)
{
    if (plugIn == nullptr)
        return AAX_ERROR_NOT_INITIALIZED;
    if (indexOfId(id) < 0)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    return AutomationDelegate() != nullptr ? AutomationDelegate()->PostTouchRequest(id) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result ZvShell_EffectParameters::ReleaseParameter(AAX_CParamID id)
{
    if (plugIn == nullptr)
        return AAX_ERROR_NOT_INITIALIZED;
    if (indexOfId(id) < 0)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    return AutomationDelegate() != nullptr ? AutomationDelegate()->PostReleaseRequest(id) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result ZvShell_EffectParameters::UpdateParameterNormalizedValue(AAX_CParamID id, double normalized,
                                                                    AAX_EUpdateSource)
{
    // hostValues is updated before the plug-in is set, because the change notice that may follow
    // is compared with it. An equal value leaves the plug-in untouched and so keeps its more exact
    // number, but still marks the coefficients pending and is posted as the current value.
    return ZV_AAX_CALL({
        if (plugIn == nullptr)
            return AAX_ERROR_NOT_INITIALIZED;
        const int index = indexOfId(id);
        if (index < 0)
            return AAX_ERROR_INVALID_PARAMETER_ID;
        if (!std::isfinite(normalized))
            return AAX_ERROR_INVALID_ARGUMENT;
        normalized = std::clamp(normalized, 0.0, 1.0);
        hostValues[std::size_t(index)] = float(normalized);
        const double plain = double(float(plugIn->normalizedToValue(index, normalized)));
        coefficientsPending = true;
        const double current = plugIn->getParameterValue(index);
        // The host's echo of a value reported from here comes back narrowed to float: equal normalized
        // values are the same value.
        const bool same = plain == current ||
                          float(plugIn->valueToNormalized(index, current)) == float(normalized);
        if (!same)
        {
            // Only this index is muted. If the plug-in moves another parameter in response,
            // reportPlugInChange still passes that one to the host.
            hostSetting = index;
            plugIn->setParameterValue(index, plain);
            hostSetting = -1;
        }
        if (AutomationDelegate() != nullptr)
            AutomationDelegate()->PostCurrentValue(id, normalized);
        ++mNumPlugInChanges;
        return AAX_SUCCESS;
    });
}

AAX_Result ZvShell_EffectParameters::reportValueToHost(std::uint32_t id, double plainValue)
{
    if (plugIn == nullptr)
        return AAX_ERROR_NOT_INITIALIZED;
    const int index = plugIn->getParameterIndex(id);
    if (index < 0)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    // A plain value that is not finite is turned into NaN, so one test below covers both a bad
    // input and a failed conversion. An infinite result of a finite input passes and is clamped.
    const double exact = std::isfinite(plainValue) ? plugIn->valueToNormalized(index, plainValue) : NAN;
    if (std::isnan(exact))
        return AAX_ERROR_INVALID_ARGUMENT;
    const double normalized = double(float(std::clamp(exact, 0.0, 1.0)));
    // Recorded before the request goes out, so a notice that arrives meanwhile finds the value
    // already known. The size check covers calls made before EffectInit has filled the list.
    if (std::size_t(index) < hostValues.size())
        hostValues[std::size_t(index)] = float(normalized);
    const std::string text = idText(id);
    TouchParameter(text.c_str());
    if (AutomationDelegate() != nullptr)
        AutomationDelegate()->PostSetValueRequest(text.c_str(), normalized);
    ReleaseParameter(text.c_str());
    return AAX_SUCCESS;
}

void ZvShell_EffectParameters::reportPlugInChange(int index)
{
    // hostValues is empty until EffectInit fills it, so early notices stop here, as does the
    // parameter the host is setting at this moment.
    if (plugIn == nullptr || index < 0 || std::size_t(index) >= hostValues.size() || index == hostSetting)
        return;
    const double plain = plugIn->getParameterValue(index);
    const double exact = plugIn->valueToNormalized(index, plain);
    // Compared as clamped floats, the form hostValues has. This ends the circle of request, update
    // and notice: once the host's value equals the plug-in's, nothing more is sent.
    if (!std::isfinite(exact) || float(std::clamp(exact, 0.0, 1.0)) == hostValues[std::size_t(index)])
        return;
    reportValueToHost(plugIn->getParameterId(index), plain);
}

AAX_Result ZvShell_EffectParameters::reportStoredValuesToHost(
    const std::vector<std::pair<std::uint32_t, double>>& values)
{
    if (plugIn == nullptr)
        return AAX_ERROR_NOT_INITIALIZED;
    // All values are checked before the first is reported: with two good values and then a NaN,
    // the call fails while nothing has been sent. Unknown ids pass this check and are dropped by
    // reportValueToHost.
    for (const auto& [id, value] : values)
    {
        const int index = plugIn->getParameterIndex(id);
        if (index >= 0 && (!std::isfinite(value) || std::isnan(plugIn->valueToNormalized(index, value))))
            return AAX_ERROR_INVALID_CHUNK_DATA;
    }
    for (const auto& [id, value] : values)
        reportValueToHost(id, value);
    return AAX_SUCCESS;
}

bool ZvShell_EffectParameters::compareValue(std::uint32_t id, double stored) const
{
    // The plug-in's value of the id (0 for an id it does not have).
    const double current = plugIn != nullptr ? plugIn->getParameterValueById(id) : 0.0;
    // For a current value of 2, a stored 2.01 differs by 0.5 % and matches, while 2.03 differs by
    // 1.5 % and does not. Values close to 0 take the other path, since dividing by them would blow
    // up tiny differences.
    if (std::fabs(current) > 0.001)
        return std::fabs((current - stored) / current) < 0.01;
    // A current 0.0005 and a stored 0.000504 both round to 50 and match.
    return std::llround(current * 100000.0) == std::llround(stored * 100000.0);
}

// ---- Algorithm support ----

AAX_Result ZvShell_EffectParameters::GenerateCoefficients()
{
    // Does nothing unless an update, EffectInit or requestCoefficients set the pending flag. The
    // sample rate is set before computing, since the coefficients are made for it. Messages of
    // other kinds are not posted. They are all given back to the plug-in before the result is
    // tested, so a failed post does not keep them. The flag stays set when the last post failed,
    // and the next call computes again.
    return ZV_AAX_CALL({
        if (plugIn == nullptr)
            return AAX_ERROR_NOT_INITIALIZED;
        if (!coefficientsPending)
            return AAX_SUCCESS;
        if (Controller() != nullptr)
        {
            // Compared with the number last sent, so the host is not asked to adjust its delay on
            // each set of coefficients.
            const auto latency = std::uint32_t(std::max(0, plugIn->getLatencySamples()));
            if (latency != currentLatency)
            {
                currentLatency = latency;
                Controller()->SetSignalLatency(std::int32_t(latency));
            }
            plugIn->setSampleRate(getSampleRate());
        }
        DspMessageList messages;
        plugIn->computeCoefficients(messages);
        AAX_Result last = AAX_SUCCESS;
        for (const auto& message : messages)
            if (message && message->getKind() == DspMessage::kCoefficientBlock)
                last = postPacket(message->getData(), std::uint32_t(message->getSize()));
        plugIn->releaseCoefficients(messages);
        if (last != AAX_SUCCESS)
            return AAX_ERROR_NULL_OBJECT;
        coefficientsPending = false;
        return AAX_SUCCESS;
    });
}

AAX_Result ZvShell_EffectParameters::ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t size)
{
    // The plug-in field receives a pointer, the DSP state is filled by the plug-in, and other
    // fields are zeroed. Without a plug-in the DSP state is zeroed too, and the answer is
    // AAX_ERROR_NOT_INITIALIZED.
    return ZV_AAX_CALL({
        if (data == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        if (field == kZvAlgorithmFieldPlugIn)
        {
            // Cleared before the size test, so a field too small for a pointer does not keep part
            // of an old one.
            std::memset(data, 0, size);
            if (size < sizeof(IVekPlugIn*))
                return AAX_ERROR_NULL_OBJECT;
            // Copies the pointer, not the object, and memcpy asks no alignment of the host's
            // memory. It must come before the retired plug-ins are destroyed, or the field would
            // for a moment name one that is gone.
            std::memcpy(data, &plugIn, sizeof plugIn);
            // The host's record now names the current plug-in: the replaced ones can go.
            for (IVekPlugIn* retired : retiredPlugIns)
                retired->destroy();
            // Emptied so that neither a later reset nor the destructor destroys the same plug-ins
            // again.
            retiredPlugIns.clear();
            return plugIn != nullptr ? AAX_SUCCESS : AAX_ERROR_NOT_INITIALIZED;
        }
        if (field == kZvAlgorithmFieldDspState && plugIn != nullptr)
            return plugIn->initDspState(data, size) == 0 ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
        std::memset(data, 0, size);
        return plugIn != nullptr ? AAX_SUCCESS : AAX_ERROR_NOT_INITIALIZED;
    });
}

AAX_Result ZvShell_EffectParameters::GetCurveData(AAX_CTypeID curve, const float* inputs, std::uint32_t count,
                                                  float* outputs)
{
    // A curve type other than these two and a plug-in that declines give the same answer,
    // AAX_ERROR_UNIMPLEMENTED.
    return ZV_AAX_CALL({
        if (plugIn == nullptr)
            return AAX_ERROR_NOT_INITIALIZED;
        bool answered = false;
        if (curve == AAX_eCurveType_EQ)
            answered = plugIn->getEqCurveData(count, inputs, outputs);
        else if (curve == AAX_eCurveType_Dynamics)
            answered = plugIn->getDynamicsCurveData(3, count, inputs, outputs);
        return answered ? AAX_SUCCESS : AAX_ERROR_UNIMPLEMENTED;
    });
}

AAX_Result ZvShell_EffectParameters::GetCurveDataDisplayRange(AAX_CTypeID curve, float* xMin, float* xMax,
                                                              float* yMin, float* yMax)
{
    // Accepts the same two curve types as GetCurveData and passes the same first argument for
    // dynamics; keep the two methods in step when adding a type.
    return ZV_AAX_CALL({
        if (plugIn == nullptr)
            return AAX_ERROR_NOT_INITIALIZED;
        bool answered = false;
        if (curve == AAX_eCurveType_EQ)
            answered = plugIn->getEqCurveDisplayRange(xMin, xMax, yMin, yMax);
        else if (curve == AAX_eCurveType_Dynamics)
            answered = plugIn->getDynamicsCurveDisplayRange(3, xMin, xMax, yMin, yMax);
        return answered ? AAX_SUCCESS : AAX_ERROR_UNIMPLEMENTED;
    });
}
