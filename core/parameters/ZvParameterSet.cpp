/*
 * Answers questions about parameters, groups and meters from copies of static tables, and converts
 * between stored values, normalized positions and display text. The copies are made by load, which
 * runs on the first setProductId; until then the vectors and id maps are empty and lookups by
 * index or id give their fallback result. Parameter queries go through descriptor, meter queries
 * through getMeterInfo, and both turn a bad index into nullptr, which each getter maps to a
 * neutral value. After loading, setDefault and setBlendList are the calls that still change what
 * was loaded.
 */
#include "core/parameters/ZvParameterSet.h"

#include "core/parameters/ZvParameterText.h"
#include "core/text/ZvTextUtilities.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Zv
{
namespace
{
// Shared exit for most text getters. Null text is written as an empty string, so callers may pass
// a descriptor's name unchecked. A null buffer or a length below 1 writes nothing; the length test
// must come before the cast, since a negative int would become a huge size_t.
void copyText(char* buffer, const char* text, int length)
{
    if (buffer != nullptr && length > 0)
        copyCString(buffer, text != nullptr ? text : "", std::size_t(length), 3);
}

// Nearest multiple of step, halves away from zero; -0 becomes 0. Decimal steps (0.01) divide by their
// reciprocal so that 0.57 stays the double nearest to 0.57.
double roundToStep(double v, double step)
{
    // A step whose reciprocal is almost whole takes the dividing branch: step 0.25 gives whole =
    // 4, so 0.6 becomes round(2.4) / 4 = 0.5. Step 0.3 gives 3.33 and step 5 gives 0.2, so both
    // use the multiplying branch. Multiples are counted from zero, not from a parameter's minimum.
    const double reciprocal = 1.0 / step;
    const double whole = std::round(reciprocal);
    double r;
    if (whole >= 1.0 && std::fabs(reciprocal - whole) < 1e-9 * whole)
        r = std::round(v * whole) / whole;
    else
        r = std::round(v / step) * step;
    // Adding 0.0 is what turns -0 into +0, so it is not redundant. If the scaling overflowed, the
    // unrounded input is returned.
    return std::isfinite(r) ? r + 0.0 : v;
}

// Scale applied to the range inside the logarithm; a larger ratio bends the curve more.
// normalizedToValue and valueToNormalized must use the same ratio to stay inverses.
double taperRatio(int taper)
{
    return taper == kVekTaperLogarithmic1000 ? 1000.0 : 1.0;
}

// Both logarithmic tapers share one formula and differ only in taperRatio; other tapers are mapped
// linearly.
bool isLogTaper(int taper)
{
    return taper == kVekTaperLogarithmic || taper == kVekTaperLogarithmic1000;
}
}

// The function-local static is built on the first call and lives until the program ends. The
// initializer is positional, so its entries must follow the order in which VekPlugInParameter
// declares its fields.
const VekPlugInParameter& ZvParameterSet::blendParameter()
{
    static const VekPlugInParameter blend = {
        "AB Blend", nullptr, "", formatSiValue, formatSiValueWithUnit,
        0.0, 1.0, 0.0, kVekTaperLinear, 0.01, 1.0, kBlendParameterId, 0, 0, nullptr, 0, 1, kVekDisplayBlend,
        nullptr, 0.0, 0,
    };
    return blend;
}

// A null table or a count of zero or less is stored as count 0, which lets load form its pointer
// ranges without further checks. Only pointers and counts are kept here; the descriptors are
// copied later.
ZvParameterSet::ZvParameterSet(const VekPlugInParameter* parameters, int numParameters,
                               const VekPlugInParameterGroup* groups, int numGroups, const VekPlugInMeter* meters,
                               int numMeters, std::uint32_t manufacturer, std::uint32_t product)
    : numStaticParameters(parameters != nullptr && numParameters > 0 ? numParameters : 0),
      staticParameters(parameters),
      numStaticGroups(groups != nullptr && numGroups > 0 ? numGroups : 0),
      staticGroups(groups),
      numStaticMeters(meters != nullptr && numMeters > 0 ? numMeters : 0),
      staticMeters(meters),
      manufacturerId(manufacturer),
      productId(product)
{
    addCompatibleProduct(manufacturer, product);
}

// Unlike setProductId, this does not load the tables. The pair with the former manufacturer stays
// compatible.
void ZvParameterSet::setManufacturerId(std::uint32_t id)
{
    manufacturerId = id;
    addCompatibleProduct(manufacturerId, productId);
}

// The first call loads the tables, whatever the id, even 0. Later calls only change the id and add
// another pair; pairs added earlier are kept.
void ZvParameterSet::setProductId(std::uint32_t id)
{
    load();
    productId = id;
    addCompatibleProduct(manufacturerId, productId);
}

// A zero in either half means no pair is added. Adding a pair twice has no effect because the
// container is a set.
void ZvParameterSet::addCompatibleProduct(std::uint32_t manufacturer, std::uint32_t product)
{
    if (manufacturer != 0 && product != 0)
        compatibleProducts.emplace(manufacturer, product);
}

bool ZvParameterSet::isCompatibleProduct(std::uint32_t manufacturer, std::uint32_t product) const
{
    return compatibleProducts.count({manufacturer, product}) != 0;
}

// Runs its body once per object. The order matters: the static ids are collected before the blend
// descriptor is appended, so the blend's own list does not contain the blend itself.
void ZvParameterSet::load()
{
    if (loaded)
        return;

    std::vector<std::uint32_t> ids;
    // The structs are copied, but their name, unit and label pointers still refer to the static
    // tables' strings.
    loadedParameters.assign(staticParameters, staticParameters + numStaticParameters);
    for (const VekPlugInParameter& p : loadedParameters)
        ids.push_back(p.id);
    loadedGroups.assign(staticGroups, staticGroups + numStaticGroups);
    loadedMeters.assign(staticMeters, staticMeters + numStaticMeters);
    // The blend descriptor goes last, so static indices are unchanged: with 12 static parameters
    // it gets index 12.
    loadedParameters.push_back(blendParameter());
    // Replaces a list that setBlendList stored under this id before loading.
    blendLists[kBlendParameterId] = std::move(ids);

    // Built here, once: queries from any thread only look up. A repeated id keeps its last index.
    for (int i = 0; i < int(loadedParameters.size()); ++i)
        parameterIndexById[loadedParameters[std::size_t(i)].id] = i;
    for (int i = 0; i < int(loadedMeters.size()); ++i)
        meterIndexById[loadedMeters[std::size_t(i)].id] = i;
    loaded = true;
}

// The pointer refers into loadedParameters, which is not resized after load, so it stays usable
// for the life of the set. Before load every index is out of range.
const VekPlugInParameter* ZvParameterSet::descriptor(int index) const
{
    if (index < 0 || index >= int(loadedParameters.size()))
        return nullptr;
    return &loadedParameters[std::size_t(index)];
}

void ZvParameterSet::getGroupName(int group, char* buffer, int length) const
{
    const bool exists = group >= 0 && group < int(loadedGroups.size());
    copyText(buffer, exists ? loadedGroups[std::size_t(group)].name : "", length);
}

// With a null buffer the stored label itself is returned, and it is never null, so callers can
// test its first character directly. With a buffer, the label is copied and the buffer is
// returned.
const char* ZvParameterSet::getGroupItemLabel(int group, int item, char* buffer, int length) const
{
    const char* label = "";
    if (group >= 0 && group < int(loadedGroups.size()))
    {
        const VekPlugInParameterGroup& row = loadedGroups[std::size_t(group)];
        if (item >= 0 && item < row.itemCount && row.itemLabels != nullptr && row.itemLabels[item] != nullptr)
            label = row.itemLabels[item];
    }
    if (buffer == nullptr)
        return label;
    copyText(buffer, label, length);
    return buffer;
}

void ZvParameterSet::getParameterName(int index, char* buffer, int length) const
{
    copyText(buffer, getParameterNamePtr(index), length);
}

const char* ZvParameterSet::getParameterNamePtr(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr && d->name != nullptr ? d->name : "";
}

// Joins group name, item label and parameter name with single spaces. Group "Band", label "1" and
// name "Freq" give "Band 1 Freq"; without a label it is "Band Freq". A label is ignored when the
// group name is empty.
void ZvParameterSet::getParameterLongName(int index, char* buffer, int length) const
{
    if (buffer == nullptr || length < 1)
        return;
    const VekPlugInParameter* d = descriptor(index);
    const char* name = getParameterNamePtr(index);
    const char* group = "";
    const char* label = "";
    if (d != nullptr && d->group >= 0 && d->group < int(loadedGroups.size()))
    {
        group = loadedGroups[std::size_t(d->group)].name != nullptr ? loadedGroups[std::size_t(d->group)].name : "";
        label = getGroupItemLabel(d->group, d->groupItem, nullptr, 0);
    }

    // "%s", "%s %s %s" or "%s %s", assembled without allocation.
    const char* parts[3] = {name, nullptr, nullptr};
    if (group[0] != '\0')
    {
        if (label[0] != '\0')
            parts[0] = group, parts[1] = label, parts[2] = name;
        else
            parts[0] = group, parts[1] = name;
    }
    std::size_t used = 0;
    // One byte is held back for the terminator. With length 10 the capacity is 9 and "Band 1 Freq"
    // is cut to "Band 1 Fr"; with length 1 the result is empty.
    const std::size_t capacity = std::size_t(length) - 1;
    for (int p = 0; p < 3 && parts[p] != nullptr; ++p)
    {
        if (p > 0 && used < capacity)
            buffer[used++] = ' ';
        for (const char* c = parts[p]; *c != '\0' && used < capacity; ++c)
            buffer[used++] = *c;
    }
    buffer[used] = '\0';
}

const char* ZvParameterSet::getParameterUnitPtr(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr && d->unit != nullptr ? d->unit : "";
}

void ZvParameterSet::getParameterUnit(int index, char* buffer, int length) const
{
    copyText(buffer, getParameterUnitPtr(index), length);
}

void ZvParameterSet::getParameterUnitText(int index, char* buffer, int length) const
{
    getParameterUnit(index, buffer, length);
}

// Tries the descriptor's callback, then its value names, then plain number formatting. A bad index
// or a value without a name leaves the buffer as it was, so a caller that needs defined text
// should fill it beforehand.
char* ZvParameterSet::formatValue(const IVekParameterTextContext* context, int index, double value, char* buffer,
                                  int length) const
{
    const VekPlugInParameter* d = descriptor(index);
    if (buffer == nullptr || length < 1 || d == nullptr)
        return buffer;
    if (d->formatValue != nullptr)
    {
        // Without a context the set passes itself, so the callback gets a non-null one.
        d->formatValue(context != nullptr ? context : this, index, value, buffer, length);
        return buffer;
    }
    if (d->valueNames != nullptr)
    {
        // i = trunc(trunc(value) - min), checked against the range before any conversion to int.
        const double offset = std::trunc(std::trunc(value) - d->minimum);
        // Number of whole steps including both ends. For a range of 1 to 4 it is 4; value 2.9
        // gives offset trunc(2.9) - 1 = 1, the second name, and value 0 gives -1 and is rejected.
        // The negated comparison below also rejects NaN.
        const double steps = std::trunc(d->maximum - d->minimum + 1.0);
        if (!(offset >= 0.0 && offset < steps))
            return buffer;
        const auto wanted = static_cast<long long>(offset);
        // Walks from the start instead of indexing directly, because only the closing nullptr
        // tells where the list ends.
        for (long long i = 0; d->valueNames[i] != nullptr; ++i) // the list may be shorter than the range
        {
            if (i == wanted)
            {
                copyText(buffer, d->valueNames[i], length);
                break;
            }
        }
        return buffer;
    }
    formatPlainValue(value, buffer, length);
    return buffer;
}

// Has no fallback: without a unit callback the buffer is left unchanged, even where formatValue
// would write text.
char* ZvParameterSet::formatValueWithUnit(const IVekParameterTextContext* context, int index, double value,
                                          char* buffer, int length) const
{
    const VekPlugInParameter* d = descriptor(index);
    if (buffer != nullptr && length >= 1 && d != nullptr && d->formatValueWithUnit != nullptr)
        d->formatValueWithUnit(context != nullptr ? context : this, index, value, buffer, length);
    return buffer;
}

// An invalid index gives 0, which is also a valid group number; check the index first where the
// difference matters.
int ZvParameterSet::getGroup(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->group : 0;
}

int ZvParameterSet::getGroupItem(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->groupItem : 0;
}

// Maps a position, normally 0 to 1, to a parameter value. Finite positions outside that range are
// not clamped, so the result can lie outside minimum to maximum.
double ZvParameterSet::normalizedToValue(int index, double x) const
{
    const VekPlugInParameter* d = descriptor(index);
    if (d == nullptr)
        return 0.0;
    const double min = d->minimum;
    const double max = d->maximum;
    // Minus infinity needs this early exit: in a logarithmic taper pow would return 0 and the
    // result would be a finite value 1/r below the minimum.
    if (std::isnan(x) || x == -std::numeric_limits<double>::infinity())
        return min;
    if (x == std::numeric_limits<double>::infinity())
        return max;

    double v;
    if (isLogTaper(d->taper))
    {
        const double r = taperRatio(d->taper);
        // For a range of 0 to 99 with ratio 1, x = 0.5 gives 100^0.5 - 1 = 9. The same x over 0 to
        // 1 with ratio 1000 gives about 0.031. Logarithmic results are not rounded to fineStep.
        v = (std::pow((max - min) * r + 1.0, x) - 1.0) / r + min;
    }
    else
    {
        v = (max - min) * x + min;
        if (d->fineStep > 0.0)
            v = roundToStep(v, d->fineStep);
    }
    // Stepped parameters end on whole numbers even without a fineStep: 0 to 3 at x = 0.4 gives
    // 1.2, then 1.
    if (d->taper == kVekTaperStepped)
        v = std::round(v) + 0.0;
    // Far outside 0..1 the maps overflow; saturate at the end of the range that x points to.
    if (!std::isfinite(v))
        return x > 0.0 ? max : min;
    return v;
}

// Inverse of normalizedToValue apart from its rounding. Values below the minimum give 0, but
// finite values above the maximum give more than 1: 15 in a linear range of 0 to 10 gives 1.5.
double ZvParameterSet::valueToNormalized(int index, double v) const
{
    const VekPlugInParameter* d = descriptor(index);
    if (d == nullptr || std::isnan(v))
        return 0.0;
    if (v == std::numeric_limits<double>::infinity())
        return 1.0;
    const double min = d->minimum;
    const double max = d->maximum;
    // Keeps an empty or reversed range, or a NaN limit, from reaching the divisions below.
    if (!(max > min))
        return 0.0;
    if (v < min)
        v = min;

    double x;
    if (isLogTaper(d->taper))
    {
        const double r = taperRatio(d->taper);
        // Undoes the power form: 9 in a range of 0 to 99 with ratio 1 gives log(10) / log(100) =
        // 0.5. The clamp to the minimum above keeps the argument of the first logarithm at 1 or
        // more.
        x = std::log((v - min) * r + 1.0) / std::log((max - min) * r + 1.0);
    }
    else
    {
        x = (v - min) / (max - min);
    }
    if (!std::isfinite(x))
        return 1.0; // only a huge v overflows
    return x < 0.0 ? 0.0 : x;
}

double ZvParameterSet::getMaximum(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->maximum : 0.0;
}

double ZvParameterSet::getMinimum(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->minimum : 0.0;
}

double ZvParameterSet::getDefault(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->defaultValue : 0.0;
}

// Changes the loaded copy, not the static table, so a call before load has no effect. NaN and
// infinities are ignored; the value is not limited to the parameter's range.
void ZvParameterSet::setDefault(int index, double value)
{
    if (index >= 0 && index < int(loadedParameters.size()) && std::isfinite(value))
        loadedParameters[std::size_t(index)].defaultValue = value;
}

int ZvParameterSet::getTaper(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->taper : 0;
}

double ZvParameterSet::getFineStep(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->fineStep : 0.0;
}

double ZvParameterSet::getCoarseStep(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->coarseStep : 0.0;
}

// An invalid index gives kNoParameterId instead of 0.
std::uint32_t ZvParameterSet::getParameterId(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->id : kNoParameterId;
}

// Returns -1 for an unknown id; passing that on to the index getters gives their fallback values.
int ZvParameterSet::getParameterIndex(std::uint32_t id) const
{
    const auto found = parameterIndexById.find(id);
    return found != parameterIndexById.end() ? found->second : -1;
}

void ZvParameterSet::getMeterName(int index, char* buffer, int length) const
{
    const VekPlugInMeter* m = getMeterInfo(index);
    copyText(buffer, m != nullptr ? m->name : "", length);
}

// Gives 0 for an invalid index, so 0 alone does not prove that a meter exists.
std::uint32_t ZvParameterSet::getMeterId(int index) const
{
    const VekPlugInMeter* m = getMeterInfo(index);
    return m != nullptr ? m->id : 0;
}

int ZvParameterSet::getMeterIndex(std::uint32_t id) const
{
    const auto found = meterIndexById.find(id);
    return found != meterIndexById.end() ? found->second : -1;
}

// Points into loadedMeters, so the caller must not release it or use it after the set is gone.
const VekPlugInMeter* ZvParameterSet::getMeterInfo(int index) const
{
    if (index < 0 || index >= int(loadedMeters.size()))
        return nullptr;
    return &loadedMeters[std::size_t(index)];
}

int ZvParameterSet::getCallbackArgument(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->callbackArgument : 0;
}

bool ZvParameterSet::isAutomatable(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr && d->automatable != 0;
}

int ZvParameterSet::getDisplayStyle(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->displayStyle : 0;
}

// May be nullptr, either for a bad index or for a parameter without names. A non-null list ends
// with a nullptr entry, as formatValue relies on.
const char* const* ZvParameterSet::getValueNames(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->valueNames : nullptr;
}

// The userData field holds a parse callback, as the return type shows; nullptr is possible even
// for a valid index.
VekParseValueCallback ZvParameterSet::getUserData(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->userData : nullptr;
}

VekFormatValueCallback ZvParameterSet::getFormatCallback(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->formatValue : nullptr;
}

VekFormatValueCallback ZvParameterSet::getFormatWithUnitCallback(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->formatValueWithUnit : nullptr;
}

double ZvParameterSet::getSkew(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->skew : 0.0;
}

std::uint8_t ZvParameterSet::getFlag(int index) const
{
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->flag : 0;
}

// Replaces the whole list of blendId. The ids are stored as given, without checking that such
// parameters exist.
void ZvParameterSet::setBlendList(std::uint32_t blendId, const std::vector<std::uint32_t>& ids)
{
    blendLists[blendId] = ids;
}
}
