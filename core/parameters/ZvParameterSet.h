/*
 * Declares a parameter set that starts with borrowed tables and two ids, and becomes usable for
 * queries once setProductId has copied the tables. Construct it, set the product id, then query by
 * index or translate ids to indices through the maps. Most getters share the protected descriptor
 * lookup, so they treat bad indices and an unloaded set alike. Derived sets can use that lookup
 * and switch on the generic preset flag.
 */
#pragma once

// The parameter set over a type's static tables: loaded copies of the descriptors with "AB Blend" appended,
// the compatible (manufacturer, product) pairs, the id maps and the blend lists.
// Thread contract: IZvParameterSet.h.

#include "core/parameters/IZvParameterSet.h"

#include <set>
#include <utility>

namespace Zv
{
class ZvParameterSet : public IZvParameterSet
{
public:
    // The static tables are borrowed (never written) and must outlive the set.
    // Adds (manufacturerId, productId) as compatible when both are non-zero. Nothing is loaded yet.
    ZvParameterSet(const VekPlugInParameter* parameters, int numParameters, const VekPlugInParameterGroup* groups,
                   int numGroups, const VekPlugInMeter* meters, int numMeters, std::uint32_t manufacturerId,
                   std::uint32_t productId);
    ~ZvParameterSet() override = default;

    // getBlendLists and getMeterInfo hand out addresses inside this object, so it must stay in
    // place while they are in use.
    ZvParameterSet(const ZvParameterSet&) = delete;
    ZvParameterSet& operator=(const ZvParameterSet&) = delete;

    // The descriptor appended at load.
    static const VekPlugInParameter& blendParameter();
    // Serves both as the id of the appended descriptor and as the key of its blend list. A static
    // parameter with this id would no longer be found by id, because the blend descriptor is
    // indexed after it.
    static constexpr std::uint32_t kBlendParameterId = 0x6162426Cu; // 'abBl'

    // False until the first setProductId; constructing the set or setting the manufacturer does
    // not change it.
    bool isLoaded() const { return loaded; }

    void setManufacturerId(std::uint32_t id) override;
    void setProductId(std::uint32_t id) override;
    void addCompatibleProduct(std::uint32_t manufacturer, std::uint32_t product) override;

    // A reference to the live map, not a copy: a later setBlendList or the first load shows
    // through it.
    const BlendLists& getBlendLists() const override { return blendLists; }
    std::uint32_t getManufacturerId() const override { return manufacturerId; }
    std::uint32_t getProductId() const override { return productId; }
    bool isCompatibleProduct(std::uint32_t manufacturer, std::uint32_t product) const override;

    // Counts the appended blend parameter too, so 12 static parameters give 13 after load and 0
    // before it.
    int getNumParameters() const override { return int(loadedParameters.size()); }

    void getGroupName(int group, char* buffer, int length) const override;
    const char* getGroupItemLabel(int group, int item, char* buffer, int length) const override;
    void getParameterName(int index, char* buffer, int length) const override;
    const char* getParameterNamePtr(int index) const override;
    void getParameterLongName(int index, char* buffer, int length) const override;
    const char* getParameterUnitPtr(int index) const override;
    void getParameterUnit(int index, char* buffer, int length) const override;
    void getParameterUnitText(int index, char* buffer, int length) const override;

    char* formatValue(const IVekParameterTextContext* context, int index, double value, char* buffer,
                      int length) const override;
    char* formatValueWithUnit(const IVekParameterTextContext* context, int index, double value, char* buffer,
                              int length) const override;

    int getGroup(int index) const override;
    int getGroupItem(int index) const override;

    double normalizedToValue(int index, double x) const override;
    double valueToNormalized(int index, double v) const override;

    double getMaximum(int index) const override;
    double getMinimum(int index) const override;
    double getDefault(int index) const override;
    void setDefault(int index, double value) override;
    int getTaper(int index) const override;
    double getFineStep(int index) const override;
    double getCoarseStep(int index) const override;

    std::uint32_t getParameterId(int index) const override;
    int getParameterIndex(std::uint32_t id) const override;

    int getNumMeters() const override { return int(loadedMeters.size()); }
    void getMeterName(int index, char* buffer, int length) const override;
    std::uint32_t getMeterId(int index) const override;
    int getMeterIndex(std::uint32_t id) const override;
    const VekPlugInMeter* getMeterInfo(int index) const override;

    int getCallbackArgument(int index) const override;
    // Indices are used as they are here, and no range check is made.
    int mapParameterIndex(int index) const override { return index; }
    // Gives code that holds only the interface access to this class without a cast. Ownership does
    // not move.
    ZvParameterSet* asParameterSet() override { return this; }
    bool hasGenericPresets() const override { return genericPresets; }

    bool isAutomatable(int index) const override;
    int getDisplayStyle(int index) const override;
    const char* const* getValueNames(int index) const override;
    VekParseValueCallback getUserData(int index) const override;
    VekFormatValueCallback getFormatCallback(int index) const override;
    VekFormatValueCallback getFormatWithUnitCallback(int index) const override;
    double getSkew(int index) const override;
    std::uint8_t getFlag(int index) const override;

    void setBlendList(std::uint32_t blendId, const std::vector<std::uint32_t>& ids) override;

protected:
    // Product sets switch this on in their constructor.
    void setGenericPresets(bool on) { genericPresets = on; }

    // The loaded descriptor of index, or nullptr out of range.
    const VekPlugInParameter* descriptor(int index) const;

private:
    // Called from setProductId, and does nothing after the first time.
    void load();

    // Zero whenever the matching table pointer is null, so pointer plus count is a valid range for
    // each of the three tables.
    const int numStaticParameters;
    const VekPlugInParameter* const staticParameters;
    const int numStaticGroups;
    const VekPlugInParameterGroup* const staticGroups;
    const int numStaticMeters;
    const VekPlugInMeter* const staticMeters;
    std::uint32_t manufacturerId = 0;
    std::uint32_t productId = 0;

    // Filled once and not resized afterwards, which keeps pointers from descriptor valid. Elements
    // can still change through setDefault.
    std::vector<VekPlugInParameter> loadedParameters;
    std::vector<VekPlugInParameterGroup> loadedGroups;
    std::vector<VekPlugInMeter> loadedMeters;
    // Guards load against a second run, which would discard changed defaults and reset the blend's
    // own list.
    bool loaded = false;
    // Entries are added but not removed, so ids that the set had earlier remain compatible after a
    // change.
    std::set<std::pair<std::uint32_t, std::uint32_t>> compatibleProducts;
    // Built once at load, read-only afterwards: lookups from any thread never change them.
    std::map<std::uint32_t, int> parameterIndexById;
    // For a repeated meter id the highest index wins, as with parameters.
    std::map<std::uint32_t, int> meterIndexById;
    // Maps a blend parameter's id to the ids of the parameters it covers. It can hold entries
    // before load, which then overwrites only the one for kBlendParameterId.
    BlendLists blendLists;
    // Off unless a derived class calls setGenericPresets; within this class it is only reported by
    // hasGenericPresets.
    bool genericPresets = false;
};
}
