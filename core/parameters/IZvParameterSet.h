#pragma once

// The static parameter metadata of one plug-in type.
//
// Threads: the set is configured (ids, loading, defaults) on the message thread while the type is built;
// afterwards every query may be called from any thread, the audio thread included: queries take no lock,
// allocate nothing and never change the set. Index arguments outside 0 .. getNumParameters() - 1 give the
// neutral answers stated below and never read outside the tables.

#include "core/parameters/VekPlugInParameter.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Zv
{
class IZvParameterValues;
class ZvParameterSet;

// Parameter id -> ids of the parameters that take part in it (the A/B blend: 'abBl' -> the product's fifteen).
using BlendLists = std::map<std::uint32_t, std::vector<std::uint32_t>>;

// getParameterId's answer for an index out of range.
inline constexpr std::uint32_t kNoParameterId = 0xFFFFFFFFu;

class IZvParameterSet : public IVekParameterTextContext
{
public:
    virtual ~IZvParameterSet() = default;

    // Identity. Message thread, while the type is built.
    virtual void setManufacturerId(std::uint32_t id) = 0;           // also adds (id, product id) as compatible
    virtual void setProductId(std::uint32_t id) = 0;                // loads the tables the first time, adds the pair
    virtual void addCompatibleProduct(std::uint32_t manufacturer, std::uint32_t product) = 0; // both non-zero

    // A new values object for this set, owned by the caller; nullptr in the base. Message thread.
    virtual IZvParameterValues* createParameterValues() { return nullptr; }

    virtual const BlendLists& getBlendLists() const = 0;
    virtual std::uint32_t getManufacturerId() const = 0;
    virtual std::uint32_t getProductId() const = 0;
    virtual bool isCompatibleProduct(std::uint32_t manufacturer, std::uint32_t product) const = 0;

    // Parameters loaded, "AB Blend" included; 0 before loading.
    virtual int getNumParameters() const = 0;

    // Texts. Copies are cut to length - 1 bytes and terminated; "" for a row, item or index out of range.
    virtual void getGroupName(int group, char* buffer, int length) const = 0;
    // Without a buffer the label itself; with one, the copy (buffer returned).
    virtual const char* getGroupItemLabel(int group, int item, char* buffer, int length) const = 0;
    virtual void getParameterName(int index, char* buffer, int length) const = 0;
    virtual const char* getParameterNamePtr(int index) const = 0;
    virtual void getParameterLongName(int index, char* buffer, int length) const = 0; // "group item name"
    virtual const char* getParameterUnitPtr(int index) const = 0;
    virtual void getParameterUnit(int index, char* buffer, int length) const = 0;

    // Value texts into buffer (returned). The callbacks get context, or this set when context is null.
    // An index out of range or a missing buffer leaves the buffer untouched.
    virtual char* formatValue(const IVekParameterTextContext* context, int index, double value, char* buffer,
                              int length) const = 0;
    // Written only by the descriptor's with-unit callback; untouched without one.
    virtual char* formatValueWithUnit(const IVekParameterTextContext* context, int index, double value,
                                      char* buffer, int length) const = 0;

    virtual int getGroup(int index) const = 0;
    virtual int getGroupItem(int index) const = 0;

    // Plain <-> normalized along the taper. Any thread, audio thread included. Finite x is not clamped;
    // NaN and -inf give the minimum, +inf the maximum, and no finite input yields an infinite plain value.
    virtual double normalizedToValue(int index, double x) const = 0;
    // v is raised to the minimum first; the result is at least 0 and may exceed 1 for values above the
    // maximum. NaN and -inf give 0, +inf gives 1; the answer is always finite.
    virtual double valueToNormalized(int index, double v) const = 0;

    virtual double getMaximum(int index) const = 0;
    virtual double getMinimum(int index) const = 0;
    virtual double getDefault(int index) const = 0;
    // Replaces the loaded default; ignored out of range or when value is not finite. Message thread,
    // before the set is shared with other threads.
    virtual void setDefault(int index, double value) = 0;
    virtual int getTaper(int index) const = 0;
    virtual double getFineStep(int index) const = 0;
    virtual double getCoarseStep(int index) const = 0;

    // Index <-> four-character id; kNoParameterId / -1 when absent. The maps are built at load.
    virtual std::uint32_t getParameterId(int index) const = 0;
    virtual int getParameterIndex(std::uint32_t id) const = 0;

    virtual int getNumMeters() const = 0;
    virtual void getMeterName(int index, char* buffer, int length) const = 0;
    virtual std::uint32_t getMeterId(int index) const = 0;   // 0 out of range
    virtual int getMeterIndex(std::uint32_t id) const = 0;   // -1 when absent
    virtual const VekPlugInMeter* getMeterInfo(int index) const = 0; // nullptr out of range

    virtual int getCallbackArgument(int index) const = 0;
    virtual int mapParameterIndex(int index) const = 0; // the index unchanged
    virtual ZvParameterSet* asParameterSet() = 0;
    virtual bool hasGenericPresets() const = 0;

    virtual bool isAutomatable(int index) const = 0;
    virtual int getDisplayStyle(int index) const = 0;
    virtual const char* const* getValueNames(int index) const = 0; // nullptr when none
    virtual VekParseValueCallback getUserData(int index) const = 0;
    virtual VekFormatValueCallback getFormatCallback(int index) const = 0;
    virtual VekFormatValueCallback getFormatWithUnitCallback(int index) const = 0;
    virtual double getSkew(int index) const = 0;
    virtual std::uint8_t getFlag(int index) const = 0;

    // Stores (replaces) the list of ids for blendId. Message thread, while the type is built.
    virtual void setBlendList(std::uint32_t blendId, const std::vector<std::uint32_t>& ids) = 0;
};
}
