#pragma once

// One plug-in configuration that a module offers (the product's mono and stereo variants): identity texts
// and four-character codes, channel configuration, parameter metadata (from its parameter set, or from
// static tables when it has none), the list of its live plug-ins, instantiation, editor creation, meters,
// metadata and help links. The type belongs to its group and outlives every plug-in it made.
//
// Threads: the message thread (the thread that owns the shell) for everything; plug-ins of the type ask
// their metadata on the same thread. The type takes no lock. Where a metadata query is also reached from
// the audio thread (a VST3 offline block converting a queued value), it must not allocate, lock or log:
// those queries are marked "any thread". Text copies into a caller's buffer are cut to length - 1 bytes
// and terminated. Length arguments of the name queries: 0 means no limit, n > 0 sizes the text to exactly
// n characters (cut, or padded with NULs).

#include "core/framework/VekRuntimeArchitecture.h"
#include "core/parameters/VekPlugInParameter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zv
{
class IZvParameterSet;
class IZvParameterValues;
class PortableString;
}
class IVekPlugIn;
class IVekPlugInEnvironment;
class IVekPlugInProcessingHost;
class IZvPlugInUI;

// One entry of the editor's information menu.
struct VekHelpLink
{
    std::string address; // link service address with the key, version and product code
    std::string title;
    std::int32_t flags = 0;
};

// One line of the about page: a linked text and the gap after it (editor units).
struct VekAboutLink
{
    std::string address;
    std::string text;
    std::int32_t gap = 0;
};

// Three four-character ids that identify one deployment of a type to a host (12 bytes).
struct VekPlugInIds
{
    std::uint32_t ids[3] = { 0, 0, 0 };
};

class IVekPlugInType
{
public:
    // --- Instances --------------------------------------------------------------------------------

    // Message thread: a new plug-in object of this type, owned by the caller; nullptr in the base.
    // Does not list it: callers use instantiatePlugIn.
    virtual IVekPlugIn* createPlugInImplementation(IVekPlugInEnvironment* environment,
                                                   IVekPlugInProcessingHost* processingHost) = 0;
    // Message thread (from the plug-in's destructor): takes the plug-in off the instance list; 2 for null
    // or a plug-in not listed (nothing changes), else 0.
    virtual int plugInDestroyed(IVekPlugIn* plugIn) = 0;

    // --- Outboard implementations (unused natively) -------------------------------------------------

    // Message thread: the SHARC implementation for (architecture, index); nullptr when none.
    virtual void* getSharcImplementation(VekRuntimeArchitecture architecture, int index) = 0;
    // Message thread: the second entry of the same (the base forwards to getSharcImplementation).
    virtual void* getSharcImplementation2(VekRuntimeArchitecture architecture, int index) = 0;
    // Message thread: loads the DSP object file of architecture 10 or 11 through the environment;
    // nullptr when nothing was loaded. `index` is architecture - 10.
    virtual void* loadDspObject(VekRuntimeArchitecture architecture, int index) = 0;
    // Message thread: the implementation for an architecture (1, 9: SHARC; 10, 11: DSP object); nullptr
    // for any other.
    virtual void* getImplementationForArchitecture(VekRuntimeArchitecture architecture) = 0;

    // Message thread: deletes the parameter set and gives the metadata handle back to the environment;
    // neither deletes nor detaches the plug-ins still listed.
    virtual ~IVekPlugInType() = default;

    // Message thread: a new values object from the parameter set, owned by the caller; nullptr without a set.
    virtual Zv::IZvParameterValues* createParameterValues() = 0;

    // --- Metadata -----------------------------------------------------------------------------------

    // Message thread: the metadata file's text into `sink`; the sink is left as it was when there is no file.
    virtual void readMetadata(Zv::PortableString& sink) = 0;
    // Message thread: the resolved metadata path into `sink`.
    virtual void getMetadataPath(Zv::PortableString& sink) = 0;
    // Message thread: the environment's handle for the metadata text, fetched once and kept; nullptr when
    // there is no environment or no handle.
    virtual void* getMetadataHandle() = 0;

    // Any thread: true when the type has a side-chain input.
    virtual bool hasSidechainInput() const = 0;

    // Message thread: createPlugInImplementation; a non-null result is listed and counted. The caller owns
    // the plug-in (the shell).
    virtual IVekPlugIn* instantiatePlugIn(IVekPlugInEnvironment* environment,
                                          IVekPlugInProcessingHost* processingHost) = 0;
    // Message thread: places a listed plug-in in a slot of `processingHost` (its instantiatePlugIn);
    // 2 for a plug-in this type did not make (the host is not reached), else the host's status.
    virtual int instantiate(IVekPlugIn* plugIn, IVekPlugInProcessingHost* processingHost) = 0;
    // Message thread: number of live plug-ins of this type.
    virtual int getNumInstances() const = 0;
    // Message thread: a live plug-in (not owned); nullptr for an index outside 0 .. count - 1.
    virtual IVekPlugIn* getInstance(int index) const = 0;

    // Message thread: reserved query (0).
    virtual int getTypeQueryA() const = 0;

    // --- Editor -------------------------------------------------------------------------------------

    // Message thread: the name of the type's own editor ("n/a" without one); static text, never null.
    virtual const char* getEditorName() const = 0;
    // Message thread: a new editor for `plugIn`; argument 0 asks for the type's own editor, any other value
    // (and a type without one) for the environment's generic editor. The caller owns the editor (the
    // shell's view deletes it; a generic editor may also go back through the environment's deleteEditor).
    // nullptr when none can be made. Must not throw.
    virtual IZvPlugInUI* createEditor(int argument, IVekPlugIn* plugIn) = 0;

    // Message thread: reserved query (0).
    virtual int getTypeQueryB() const = 0;

    // Message thread: the position of the type in its environment's type list; -1 until registered.
    virtual int getEnvironmentIndex() const = 0;
    // Message thread: set by the environment when it registers the group.
    virtual void setEnvironmentIndex(int index) = 0;

    // Message thread: reserved flags (false).
    virtual bool getTypeFlagC() const = 0;
    virtual bool getTypeFlagD() const = 0;

    // --- Channels -----------------------------------------------------------------------------------

    // Any thread: true when any counts up to the maxima are supported, false when only the maxima are.
    virtual bool isFlexibleChannelConfig() const = 0;
    // Any thread: whether (inputs, outputs) is a supported configuration.
    virtual bool supportsChannelConfig(int inputs, int outputs) const = 0;

    // --- Identity -----------------------------------------------------------------------------------

    // Message thread: a copy of the help links.
    virtual std::vector<VekHelpLink> getHelpLinks() const = 0;
    // Any thread: the group's manufacturer code.
    virtual std::uint32_t getGroupManufacturerCode() const = 0;
    // Any thread: the type code ('GRT1', 'GRT2').
    virtual std::uint32_t getTypeCode() const = 0;
    // Any thread: the manufacturer id override, or the group's manufacturer code.
    virtual std::uint32_t getManufacturerId() const = 0;
    // Any thread: the product id override, or the type code.
    virtual std::uint32_t getProductId() const = 0;
    // Message thread: the n-th (1-based) id record; all zero for n < 1 or beyond the list.
    virtual VekPlugInIds getPlugInIds(int n) const = 0;
    // Message thread: the group's vendor name.
    virtual std::string getVendorName() const = 0;
    // Message thread: the DSP object file name of architecture 10 ("_mac.dspobj") or 11 ("_3d.dspobj");
    // throws std::invalid_argument for any other. Never call it from a host entry without catching.
    virtual std::string getDspObjectFileName(VekRuntimeArchitecture architecture) const = 0;
    // Message thread: the four characters of the type code, most significant first.
    virtual std::string getTypeCodeText() const = 0;
    virtual std::string getBundleId() const = 0;
    // Message thread: the group's logo names (a copy).
    virtual std::vector<std::string> getLogoNames() const = 0;
    // Message thread: a copy of the extra string list (empty unless a derived type fills it).
    virtual std::vector<std::string> getStringList() const = 0;
    // Message thread: the product-page name, or getName(0) when it is empty.
    virtual std::string getProductPageName() const = 0;
    // Message thread: the product code text, or getTypeCodeText when it is empty.
    virtual std::string getProductCodeText() const = 0;
    // Message thread: the system's version text and build number.
    virtual std::string getVersionText() const = 0;
    virtual int getBuildNumber() const = 0;
    // Message thread: the update-check product group and subgroup.
    virtual std::string getUpdateGroup() const = 0;
    virtual std::string getUpdateSubgroup() const = 0;
    // Message thread: the VST3 class id as 32 hexadecimal digits.
    virtual std::string getVst3ClassIdText() const = 0;

    // Message thread: names, sized by maxLength as described at the top. getName(9) is getShortName(9).
    virtual std::string getName(int maxLength) const = 0;
    virtual std::string getShortName(int maxLength) const = 0;      // falls back to the name
    virtual std::string getDisplayName(int maxLength) const = 0;    // falls back to getName
    virtual std::string getIdentifierName(int maxLength) const = 0; // falls back to getDisplayName
    virtual std::string getFullName(int maxLength) const = 0;       // falls back to the name
    virtual std::string getDescription(int maxLength) const = 0;
    // Message thread: the names offered to hosts; one entry, getName(0), when none are set.
    virtual std::vector<std::string> getDisplayNames() const = 0;
    // Message thread: the prefix hosts show before the name ("[v4] " for the product).
    virtual std::string getNamePrefix() const = 0;

    // --- Per-instruction-set tables (outboard model) -----------------------------------------------

    // Message thread: the cached implementation for an instruction-set code, asked of
    // getImplementationForArchitecture on first use; nullptr (with a log line) when there is none.
    virtual void* QueryImplementation(int instructionSet) = 0;
    // Any thread: the code's entry of the four word tables and the flag table; 0 / false outside them.
    virtual std::int32_t getImplementationWord1(int instructionSet) const = 0;
    virtual std::int32_t getImplementationWord2(int instructionSet) const = 0;
    virtual std::int32_t getImplementationWord3(int instructionSet) const = 0;
    virtual std::int32_t getImplementationWord4(int instructionSet) const = 0;
    virtual bool hasImplementation(int instructionSet) const = 0;

    // Any thread: the channel counts of the type (the largest supported configuration).
    virtual int getMaxInputs() const = 0;
    virtual int getMaxOutputs() const = 0;
    // Any thread: the channel role of an input / output (index into channelRoleName); -1 outside the count.
    virtual int getInputChannelRole(int channel) const = 0;
    virtual int getOutputChannelRole(int channel) const = 0;
    // Any thread: the name of that role (static text); "" outside the count or the role table.
    virtual const char* getInputChannelName(int channel) const = 0;
    virtual const char* getOutputChannelName(int channel) const = 0;
    // Any thread: the two option bytes and the category bits.
    virtual std::uint8_t getTypeOptionA() const = 0;
    virtual std::uint8_t getTypeOptionB() const = 0;
    virtual int getCategoryFlags() const = 0;

    // --- Parameter metadata (the set's answer, else the static tables) ------------------------------
    // Index arguments below getNumParameters(); out of range gives neutral answers, never a read outside.

    // Any thread: number of parameters.
    virtual int getNumParameters() const = 0;
    // Message thread: texts copied into the caller's buffer.
    virtual void getGroupName(int group, char* buffer, int length) const = 0;
    virtual void getGroupItemName(int group, int item, char* buffer, int length) const = 0;
    virtual void getParameterName(int index, char* buffer, int length) const = 0;
    // Message thread: "group item name" (the plain name when the group name is empty); buffer unchanged
    // when the text cannot be made.
    virtual void getParameterLongName(int index, char* buffer, int length) const = 0;
    virtual void getParameterUnit(int index, char* buffer, int length) const = 0;
    // Message thread: value text without / with unit into `buffer` (returned); untouched without a callback.
    virtual char* formatValue(int index, double value, char* buffer, int length) const = 0;
    virtual char* formatValueWithUnit(int index, double value, char* buffer, int length) const = 0;
    // Any thread: descriptor fields.
    virtual int getGroup(int index) const = 0;
    virtual int getGroupItem(int index) const = 0;
    virtual double getMaximum(int index) const = 0;
    virtual double getMinimum(int index) const = 0;
    virtual double getDefault(int index) const = 0;
    virtual int getTaper(int index) const = 0;
    virtual int getCallbackArgument(int index) const = 0;
    virtual double getFineStep(int index) const = 0;
    virtual double getCoarseStep(int index) const = 0;
    // Any thread: the four-character id of an index.
    virtual std::uint32_t getParameterId(int index) const = 0;
    // Message thread: the index of an id; -1 when absent. Without a set the sorted lookup is built on first
    // use, so the first call must not be on the audio thread.
    virtual int getParameterIndex(std::uint32_t id) = 0;
    // Any thread: the parameter set (owned by the type); nullptr without one.
    virtual Zv::IZvParameterSet* getParameterSet() const = 0;

    // --- Meters ---------------------------------------------------------------------------------------

    // Message thread: meter table queries; 0 / nullptr / -1 outside it.
    virtual int getNumMeters() const = 0;
    virtual void getMeterName(int index, char* buffer, int length) const = 0;
    virtual std::uint32_t getMeterId(int index) const = 0;
    virtual const VekPlugInMeter* getMeterRow(int index) const = 0;
    // Message thread: like getParameterIndex, for meters.
    virtual int getMeterIndex(std::uint32_t id) = 0;

    // Message thread: the set's generic-preset flag; false without a set.
    virtual bool hasGenericPresets() const = 0;
    // Message thread: the resolved documentation path (a process-wide buffer), or nullptr when empty.
    virtual const char* getDocumentationPath() = 0;
    // Message thread: latency and tail in samples.
    virtual int getLatencySamples() const = 0;
    virtual int getTailSamples() const = 0;

    // Any thread: the static descriptor table used when there is no parameter set (getNumParameters()
    // rows); nullptr when the type has none.
    virtual const VekPlugInParameter* getParameterDescriptors() const = 0;
};
