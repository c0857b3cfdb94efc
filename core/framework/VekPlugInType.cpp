/*
 * Describes one type of plug-in to a host: its names, ids, channel layouts, parameters, meters,
 * help links and DSP implementations. It also creates the instances and keeps a list of them:
 * instantiatePlugIn adds an entry, instantiate accepts only listed plug-ins, and plugInDestroyed
 * takes the entry out again. Parameter and meter questions go to parameterSet when there is one
 * and otherwise to the static descriptor, group and meter tables. Implementations, the metadata
 * handle and the id lookups are made on first use and then kept, so the data behind them has to be
 * in place before the first query.
 */
#include "core/framework/VekPlugInType.h"

#include "core/framework/ZvPlugInVersion.h"

#include "core/framework/IVekPlugInEnvironment.h"
#include "core/framework/IVekPlugInProcessingHost.h"
#include "core/framework/IVekPlugInTypeGroup.h"
#include "core/framework/VekStatus.h"
#include "core/log/ZvDebugLog.h"
#include "core/parameters/IZvParameterSet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* kLinkServiceAddress = "https://www.zvlabs.com";

// Copies at most length - 1 bytes and then terminates the text, so length must be the full size of
// the buffer. With length 4, "Gain" arrives as "Gai". A null text is written as an empty string,
// which lets callers pass table fields without checking them.
void copyText(char* buffer, const char* text, int length)
{
    if (buffer == nullptr || length < 1)
        return;
    if (text == nullptr)
        text = "";
    const std::size_t n = std::min(std::strlen(text), std::size_t(length) - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

// A maxLength of 0 or less means no limit. A positive one gives a string of exactly that size, cut
// or filled up with NUL characters: "EQ" with 4 has size() 4 and ends in two NULs. Anything
// appended to such a result would land behind the NULs, so code that joins names asks for length
// 0.
std::string sized(std::string text, int maxLength)
{
    if (maxLength > 0)
        text.resize(std::size_t(maxLength), '\0');
    return text;
}

// Plain ASCII ranges keep the result independent of the locale, so the same name gives the same
// file name on each system. Spaces and other punctuation are rejected.
bool isDocumentationNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '(' || c == ')'
        || c == '-';
}

// Binary search over (index, id) pairs, which must be sorted by id as buildLookup leaves them.
// Gives the index stored with the id, or -1 when the id is absent.
int findInLookup(const std::vector<std::pair<int, std::uint32_t>>& lookup, std::uint32_t id)
{
    const auto found = std::lower_bound(lookup.begin(), lookup.end(), id,
                                        [](const std::pair<int, std::uint32_t>& entry, std::uint32_t wanted) {
                                            return entry.second < wanted;
                                        });
    return found != lookup.end() && found->second == id ? found->first : -1;
}

// Turns a table in index order into pairs sorted by id. Ids 30, 10, 20 become (1, 10), (2, 20),
// (0, 30), so a search for 20 yields index 2. A negative count is handled as an empty table.
template <typename IdOf>
void buildLookup(std::vector<std::pair<int, std::uint32_t>>& lookup, int count, IdOf idOf)
{
    lookup.clear();
    lookup.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        lookup.emplace_back(i, idOf(i));
    // The sort has to be stable: rows with equal ids stay in index order, and lower_bound then
    // lands on the lowest index among them.
    std::stable_sort(lookup.begin(), lookup.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
}
}

// --- Zv::PortableString -------------------------------------------------------------------------------

Zv::PortableString::~PortableString()
{
    // The object owns its text, which set allocates with new[].
    delete[] text;
}

// Null clears the string to a null pointer, which differs from setting "": that allocates one byte
// for the terminator. getMetadataHandle relies on get() being able to return null.
void Zv::PortableString::set(const char* newText)
{
    if (newText == nullptr)
    {
        delete[] text;
        text = nullptr;
        length = 0;
        return;
    }
    set(newText, std::strlen(newText));
}

// Takes an explicit length, so the text may contain NUL bytes and need not be terminated. With a
// length of 0, newText is not read and may be null.
void Zv::PortableString::set(const char* newText, std::size_t newLength)
{
    // The new block is filled before the old one is freed. newText may therefore point into the
    // current text, and if the allocation throws, the old text and length are still intact.
    char* copy = new char[newLength + 1];
    if (newLength > 0)
        std::memcpy(copy, newText, newLength);
    copy[newLength] = '\0';
    delete[] text;
    text = copy;
    length = newLength;
}

// The pointer stays owned by this object and is valid only until the next set or the destructor.
const char* Zv::PortableString::get() const
{
    return text;
}

// --- Framework functions ------------------------------------------------------------------------------

std::string fourCharCodeToString(std::uint32_t code)
{
    std::string text(4, '\0');
    // Takes the most significant byte first, whatever the byte order of the machine: 0x41424344
    // gives "ABCD", with shifts of 24, 16, 8 and 0.
    for (int i = 0; i < 4; ++i)
        text[std::size_t(i)] = char((code >> (24 - 8 * i)) & 0xFFu);
    return text;
}

// --- VekPlugInType ------------------------------------------------------------------------------------

VekPlugInType::VekPlugInType(IVekPlugInTypeGroup* groupIn, IVekPlugInEnvironment* environmentIn, std::uint32_t code)
    : codeForText(code),
      typeCode(code),
      name("Undefined Plugin"),
      fullName("Undefined Plugin"),
      description("Undefined Plugin Description"),
      updateGroup("+KRN"),
      updateSubgroup("+KRN"),
      group(groupIn),
      environment(environmentIn)
{
}

// The metadata handle goes back to the environment that issued it, so the environment must outlive
// this type. If getMetadataHandle never obtained one, there is nothing to release.
VekPlugInType::~VekPlugInType()
{
    if (environment != nullptr && metadataHandle != nullptr)
        environment->releaseMetadataHandle(metadataHandle);
}

std::string VekPlugInType::buildHelpLink(const std::string& key, const std::string& version,
                                         const std::string& product)
{
    return std::string(kLinkServiceAddress) + "/l/?l=" + key + "&v=" + version + "&p=" + product;
}

// Appends to helpLinks without clearing it, so a second call lists each link twice. Version,
// product code and page name are built into the strings here; later changes to those fields do not
// reach links already added.
void VekPlugInType::addHelpLinks()
{
    const std::string version = getVersionText();
    const std::string product = getProductCodeText();
    const std::string page = getProductPageName();
    const struct
    {
        const char* key;
        std::string title;
        std::int32_t flags;
    } rows[] = {
        { "zvsite", "Corvane Website", 8 },
        { "zvsupport", "Corvane Tech Support", 0 },
        { "zvfaq", "Corvane FAQs", 8 },
        { "prod", page + " Product Page", 4 },
        { "um", page + " Users Guide [PDF]", 8 },
    };
    for (const auto& row : rows)
        helpLinks.push_back({ buildHelpLink(row.key, version, product), row.title, row.flags });
}

// A null result tells instantiatePlugIn that there is nothing to list, and it passes the null on
// to its caller.
IVekPlugIn* VekPlugInType::createPlugInImplementation(IVekPlugInEnvironment*, IVekPlugInProcessingHost*)
{
    return nullptr;
}

// Takes the plug-in off the list but does not delete it. Null or an unlisted pointer returns
// kVekNoSuchPlugIn and leaves instanceCount alone, which keeps the count in step with the list
// when a plug-in is reported twice.
int VekPlugInType::plugInDestroyed(IVekPlugIn* plugIn)
{
    const auto found = plugIn != nullptr ? std::find(instances.begin(), instances.end(), plugIn) : instances.end();
    if (found == instances.end())
        return kVekNoSuchPlugIn;
    instances.erase(found);
    --instanceCount;
    return kVekNoError;
}

void* VekPlugInType::getSharcImplementation(VekRuntimeArchitecture, int)
{
    return nullptr;
}

// Defaults to the answer of getSharcImplementation, so a type that supplies only that one serves
// both SHARC architectures.
void* VekPlugInType::getSharcImplementation2(VekRuntimeArchitecture architecture, int index)
{
    return getSharcImplementation(architecture, index);
}

// Builds the resource name, resolves it to a path and lets the environment load the object. Each
// step that fails ends in null, which QueryImplementation reports.
void* VekPlugInType::loadDspObject(VekRuntimeArchitecture architecture, int)
{
    std::string file;
    try
    {
        file = "build/" + getDspObjectFileName(architecture);
    }
    catch (const std::invalid_argument&)
    {
        // getDspObjectFileName throws for an architecture that has no DSP file; here that simply
        // means there is no implementation.
        return nullptr;
    }
    char path[1024];
    copyResourcePath(file.c_str(), path, sizeof path);
    // An empty path is taken to mean that the resource was not found.
    if (path[0] != '\0' && environment != nullptr)
        return environment->loadDspObject(architecture, path);
    return nullptr;
}

// Picks the source by architecture: the SHARC cases ask the type's own methods, the DSP cases load
// a file. Any other value gives null, so a new architecture needs a case here before
// QueryImplementation can serve it.
void* VekPlugInType::getImplementationForArchitecture(VekRuntimeArchitecture architecture)
{
    switch (architecture)
    {
        case kVekArchitectureSharc: return getSharcImplementation(architecture, 0);
        case kVekArchitectureSharc2: return getSharcImplementation2(architecture, 0);
        case kVekArchitectureDspMac:
        case kVekArchitectureDsp3d: return loadDspObject(architecture, int(architecture) - 10);
        default: return nullptr;
    }
}

// A type described only by the static tables has no parameterSet and gets null here.
Zv::IZvParameterValues* VekPlugInType::createParameterValues()
{
    return parameterSet ? parameterSet->createParameterValues() : nullptr;
}

// The file is named after the type code: 0x41424344 gives "metadata/ABCD.pluginmd".
std::string VekPlugInType::metadataResourceName() const
{
    return "metadata/" + fourCharCodeToString(typeCode) + ".pluginmd";
}

// A resource that cannot be located is reported as an empty string, so the caller does not see the
// kResourcePathFailed marker.
void VekPlugInType::getMetadataPath(Zv::PortableString& sink)
{
    const std::string path = GetPathForResource(metadataResourceName().c_str());
    sink.set(path != kResourcePathFailed ? path.c_str() : "");
}

// Sets the sink only after the whole file has been read. On any failure the sink keeps what it
// had, so a caller that passes a fresh string can tell failure by its null text.
void VekPlugInType::readMetadata(Zv::PortableString& sink)
{
    const std::string path = GetPathForResource(metadataResourceName().c_str());
    if (path == kResourcePathFailed)
        return;
    // The "e" in the mode is a C library extension that marks the descriptor close-on-exec, so
    // processes started meanwhile do not inherit it.
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr)
        return;
    // Checks the opened file rather than its path, so type and size belong to the very file that
    // is read below. The size limit is applied before the buffer is allocated.
    struct stat entry {};
    if (fstat(fileno(file), &entry) != 0 || !S_ISREG(entry.st_mode) || entry.st_size < 0
        || std::uint64_t(entry.st_size) > kMaxMetadataBytes)
    {
        // Only a file of the wrong kind or size is logged; one that cannot be located or opened is
        // passed over silently.
        logMessage(1, "VPIT[%p]: Error: metadata '%s' is not a readable file of at most %zu bytes\n",
                   static_cast<void*>(this), path.c_str(), kMaxMetadataBytes);
        std::fclose(file);
        return;
    }
    std::vector<char> text(std::size_t(entry.st_size));
    // An empty vector may have a null data pointer, so fread is skipped for it. An empty file then
    // counts as fully read and sets the sink to "" rather than leaving it null.
    const std::size_t got = text.empty() ? 0 : std::fread(text.data(), 1, text.size(), file);
    std::fclose(file);
    // A short read, for example after an I/O error, is dropped whole instead of passing on partial
    // metadata.
    if (got == text.size())
        sink.set(text.data(), text.size());
}

// Fetches the handle once and keeps it until the destructor releases it. A null handle is not
// remembered as an answer, so the next call reads the file and asks the environment again.
void* VekPlugInType::getMetadataHandle()
{
    if (metadataHandle == nullptr && environment != nullptr)
    {
        Zv::PortableString text;
        readMetadata(text);
        // If no metadata could be read, the environment is asked with an empty string instead of a
        // null pointer.
        metadataHandle = environment->getMetadataHandle(text.get() != nullptr ? text.get() : "");
    }
    return metadataHandle;
}

// First step of bringing up a plug-in: create and list it. It works with the environment passed
// in, not the stored one. Exceptions from creation end here as a log line and a null result, so
// callers have to test for null.
IVekPlugIn* VekPlugInType::instantiatePlugIn(IVekPlugInEnvironment* environmentIn,
                                             IVekPlugInProcessingHost* processingHost)
{
    try
    {
        instances.reserve(instances.size() + 1); // listing the new plug-in cannot fail afterwards
        IVekPlugIn* plugIn = createPlugInImplementation(environmentIn, processingHost);
        // Null is never listed, so each entry of instances is a real plug-in and instanceCount
        // rises only with the list.
        if (plugIn != nullptr)
        {
            instances.push_back(plugIn);
            ++instanceCount;
        }
        return plugIn;
    }
    catch (const std::exception& e)
    {
        logMessage(1, "VPIT[%p]: Error: creating a plug-in of '%s' failed: %s\n", static_cast<void*>(this),
                   name.c_str(), e.what());
    }
    catch (...)
    {
        logMessage(1, "VPIT[%p]: Error: creating a plug-in of '%s' failed\n", static_cast<void*>(this), name.c_str());
    }
    return nullptr;
}

// Second step, which hands a plug-in from instantiatePlugIn to the processing host. The list check
// compares pointers only, so a plug-in that has already been reported destroyed is turned away
// without being dereferenced.
int VekPlugInType::instantiate(IVekPlugIn* plugIn, IVekPlugInProcessingHost* processingHost)
{
    if (plugIn == nullptr || std::find(instances.begin(), instances.end(), plugIn) == instances.end())
        return kVekNoSuchPlugIn;
    if (processingHost == nullptr)
        return kVekNoHost;
    const int result = processingHost->instantiatePlugIn(plugIn, nullptr, 0);
    // kVekDriverNoDevice is returned to the caller like any other result but not logged as an
    // error.
    if (result != kVekNoError && result != kVekDriverNoDevice)
        logMessage(1, "VPIT[%p]: Error: %d [%s] while instantiating plug.\n", static_cast<void*>(this), result,
                   errorText(result));
    return result;
}

// An index is a position in the current list and not a lasting id: when entry 0 of three is
// destroyed, the former entry 1 answers to index 0.
IVekPlugIn* VekPlugInType::getInstance(int index) const
{
    if (index < 0 || index >= instanceCount || std::size_t(index) >= instances.size())
        return nullptr;
    return instances[std::size_t(index)];
}

// Falls back on the environment's generic editor and ignores the first argument. Null covers both
// a missing environment and an exception during creation.
IZvPlugInUI* VekPlugInType::createEditor(int, IVekPlugIn* plugIn)
{
    if (environment == nullptr)
        return nullptr;
    try
    {
        return environment->createGenericEditor(plugIn);
    }
    catch (...)
    {
        return nullptr;
    }
}

// With flexibleChannels set, the maxima are upper limits; otherwise they are the one accepted
// layout. For maxima of 2 in and 2 out, a request for 1 in and 2 out passes only in the flexible
// case.
bool VekPlugInType::supportsChannelConfig(int inputs, int outputs) const
{
    if (flexibleChannels != 0)
        return inputs <= maxInputs && outputs <= maxOutputs;
    return inputs == maxInputs && outputs == maxOutputs;
}

std::uint32_t VekPlugInType::getGroupManufacturerCode() const
{
    return group != nullptr ? group->getManufacturerCode() : 0;
}

// An override of 0 means not set, so 0 itself cannot be forced. The group's code is used then, or
// 0 when there is no group.
std::uint32_t VekPlugInType::getManufacturerId() const
{
    return manufacturerIdOverride != 0 ? manufacturerIdOverride : getGroupManufacturerCode();
}

// As with the manufacturer, an override of 0 means not set, and the type code serves as the
// product id.
std::uint32_t VekPlugInType::getProductId() const
{
    return productIdOverride != 0 ? productIdOverride : getTypeCode();
}

// n counts from 1, so n = 1 reads entry 0. Zero, negative and too large values give a default
// VekPlugInIds.
VekPlugInIds VekPlugInType::getPlugInIds(int n) const
{
    if (n < 1 || std::size_t(n) > plugInIds.size())
        return {};
    return plugInIds[std::size_t(n) - 1];
}

std::string VekPlugInType::getVendorName() const
{
    return group != nullptr ? group->getVendorName() : std::string();
}

// Only the two DSP architectures have files: a type code text of "ABCD" gives "ABCD_mac.dspobj" or
// "ABCD_3d.dspobj". Others throw std::invalid_argument, which loadDspObject catches and any other
// caller must expect.
std::string VekPlugInType::getDspObjectFileName(VekRuntimeArchitecture architecture) const
{
    if (architecture == kVekArchitectureDspMac)
        return getTypeCodeText() + "_mac.dspobj";
    if (architecture == kVekArchitectureDsp3d)
        return getTypeCodeText() + "_3d.dspobj";
    throw std::invalid_argument("Invalid VekRuntimeArchitecture: RTA is not defined.");
}

std::vector<std::string> VekPlugInType::getLogoNames() const
{
    return group != nullptr ? group->getLogoNames() : std::vector<std::string>();
}

// Length 0 asks for the unpadded name, since the result is joined into link titles.
std::string VekPlugInType::getProductPageName() const
{
    return productPageName.empty() ? getName(0) : productPageName;
}

std::string VekPlugInType::getProductCodeText() const
{
    return productCodeText.empty() ? getTypeCodeText() : productCodeText;
}

std::string VekPlugInType::getVersionText() const
{
    return versionText();
}

int VekPlugInType::getBuildNumber() const
{
    // The leading :: selects the free function; without it the method would call itself without
    // end.
    return ::getBuildNumber();
}

// A limit of exactly 9 is answered with the short name; any other limit cuts or pads the normal
// one, so "Compressor" at 8 becomes "Compress".
std::string VekPlugInType::getName(int maxLength) const
{
    if (maxLength == 9)
        return getShortName(9);
    return sized(name, maxLength);
}

// Falls back on the name field and not on getName, because getName(9) calls this method and the
// two would recurse forever.
std::string VekPlugInType::getShortName(int maxLength) const
{
    return sized(shortName.empty() ? name : shortName, maxLength);
}

// The fallback goes through getName, so without a display name a limit of 9 yields the short name.
// A display name that is set is just cut or padded.
std::string VekPlugInType::getDisplayName(int maxLength) const
{
    return displayName.empty() ? getName(maxLength) : sized(displayName, maxLength);
}

// Falls back step by step: identifier name, then display name, then whatever getName gives for
// that length.
std::string VekPlugInType::getIdentifierName(int maxLength) const
{
    return identifierName.empty() ? getDisplayName(maxLength) : sized(identifierName, maxLength);
}

// Falls back on the name field directly, so the special case for length 9 in getName does not
// apply here.
std::string VekPlugInType::getFullName(int maxLength) const
{
    return sized(fullName.empty() ? name : fullName, maxLength);
}

std::string VekPlugInType::getDescription(int maxLength) const
{
    return sized(description, maxLength);
}

// The result has at least one entry, since an empty list is replaced by the plain name.
std::vector<std::string> VekPlugInType::getDisplayNames() const
{
    if (displayNames.empty())
        return { getName(0) };
    return displayNames;
}

// Looks up the implementation on the first request and returns the cached pointer afterwards. The
// instruction set number is used both as cache slot and as architecture value, so the two
// numberings must agree.
void* VekPlugInType::QueryImplementation(int instructionSet)
{
    if (instructionSet >= 0 && instructionSet < instructionSetCount)
    {
        if (implementations.size() < std::size_t(instructionSetCount))
            implementations.resize(std::size_t(instructionSetCount), nullptr);
        // This reference points into the vector, so nothing called from
        // getImplementationForArchitecture may resize implementations while it is in use.
        void*& cached = implementations[std::size_t(instructionSet)];
        if (cached == nullptr)
            cached = getImplementationForArchitecture(VekRuntimeArchitecture(instructionSet));
        // A null result leaves the slot empty, so a failed lookup is tried and logged again on the
        // next request.
        if (cached != nullptr)
            return cached;
    }
    logMessage(1, "Error: VekPlugInType::QueryImplementation for isa %d in '%s' not implemented!\n", instructionSet,
               name.c_str());
    return nullptr;
}

// Shared by the four word getters, which pass table numbers 0 to 3; the table number itself is not
// checked. An instruction set without an entry gives 0, which a caller cannot tell from a stored
// 0.
std::int32_t VekPlugInType::implementationWord(int table, int instructionSet) const
{
    const auto& words = implementationWords[table];
    if (instructionSet < 0 || instructionSet >= instructionSetCount || std::size_t(instructionSet) >= words.size())
        return 0;
    return words[std::size_t(instructionSet)];
}

std::int32_t VekPlugInType::getImplementationWord1(int instructionSet) const
{
    return implementationWord(0, instructionSet);
}

std::int32_t VekPlugInType::getImplementationWord2(int instructionSet) const
{
    return implementationWord(1, instructionSet);
}

std::int32_t VekPlugInType::getImplementationWord3(int instructionSet) const
{
    return implementationWord(2, instructionSet);
}

std::int32_t VekPlugInType::getImplementationWord4(int instructionSet) const
{
    return implementationWord(3, instructionSet);
}

// Reads only the flag table and loads nothing, so the flags have to be kept in agreement with what
// QueryImplementation can deliver.
bool VekPlugInType::hasImplementation(int instructionSet) const
{
    if (instructionSet < 0 || instructionSet >= instructionSetCount
        || std::size_t(instructionSet) >= implementationFlags.size())
        return false;
    return implementationFlags[std::size_t(instructionSet)] != 0;
}

// Gives -1 for a channel outside maxInputs and also for one that has no role entry: with maxInputs
// 2 and a single role listed, channel 1 returns -1.
int VekPlugInType::getInputChannelRole(int channel) const
{
    return channel >= 0 && channel < maxInputs && std::size_t(channel) < inputRoles.size()
             ? inputRoles[std::size_t(channel)]
             : -1;
}

int VekPlugInType::getOutputChannelRole(int channel) const
{
    return channel >= 0 && channel < maxOutputs && std::size_t(channel) < outputRoles.size()
             ? outputRoles[std::size_t(channel)]
             : -1;
}

// The role is checked again before it indexes the name table, which turns -1 as well as a role
// number beyond the table into an empty name.
const char* VekPlugInType::getInputChannelName(int channel) const
{
    const int role = getInputChannelRole(channel);
    return role >= 0 && role < channelRoleCount ? channelRoleName[role] : "";
}

const char* VekPlugInType::getOutputChannelName(int channel) const
{
    const int role = getOutputChannelRole(channel);
    return role >= 0 && role < channelRoleCount ? channelRoleName[role] : "";
}

// --- Parameter metadata -------------------------------------------------------------------------------

const VekPlugInParameter* VekPlugInType::descriptor(int index) const
{
    // The single bounds check for the descriptor table. Null stands for a missing table or a bad
    // index, and the getters below turn it into a neutral value.
    return descriptors != nullptr && index >= 0 && index < parameterCount ? &descriptors[index] : nullptr;
}

const VekPlugInParameterGroup* VekPlugInType::groupRow(int index) const
{
    return groups != nullptr && index >= 0 && index < groupCount ? &groups[index] : nullptr;
}

// A parameterSet takes over completely: while it exists, the static tables are not consulted, and
// the other parameter getters follow the same rule.
int VekPlugInType::getNumParameters() const
{
    return parameterSet ? parameterSet->getNumParameters() : parameterCount;
}

void VekPlugInType::getGroupName(int groupIndex, char* buffer, int length) const
{
    if (parameterSet)
        return parameterSet->getGroupName(groupIndex, buffer, length);
    const VekPlugInParameterGroup* g = groupRow(groupIndex);
    copyText(buffer, g != nullptr ? g->name : "", length);
}

void VekPlugInType::getGroupItemName(int groupIndex, int item, char* buffer, int length) const
{
    if (parameterSet)
    {
        parameterSet->getGroupItemLabel(groupIndex, item, buffer, length);
        return;
    }
    const VekPlugInParameterGroup* g = groupRow(groupIndex);
    // Both the label table and the item index are checked here; a null label inside the table is
    // turned into an empty string by copyText.
    const bool has = g != nullptr && g->itemLabels != nullptr && item >= 0 && item < g->itemCount;
    copyText(buffer, has ? g->itemLabels[item] : "", length);
}

void VekPlugInType::getParameterName(int index, char* buffer, int length) const
{
    if (parameterSet)
        return parameterSet->getParameterName(index, buffer, length);
    const VekPlugInParameter* d = descriptor(index);
    copyText(buffer, d != nullptr ? d->name : "", length);
}

// Joins group name, item label and parameter name with spaces. "Band", "1" and "Gain" give "Band 1
// Gain"; without an item label it is "Band Gain". If the group has no name, the result is "Gain"
// alone, even when an item label exists.
void VekPlugInType::getParameterLongName(int index, char* buffer, int length) const
{
    if (parameterSet)
        return parameterSet->getParameterLongName(index, buffer, length);
    // Checked up front so that no strings are built when there is nowhere to write them.
    if (buffer == nullptr || length < 1)
        return;
    const VekPlugInParameter* d = descriptor(index);
    if (d == nullptr)
        return copyText(buffer, "", length);
    const VekPlugInParameterGroup* g = groupRow(d->group);
    const char* groupName = g != nullptr && g->name != nullptr ? g->name : "";
    const char* itemLabel = g != nullptr && g->itemLabels != nullptr && d->groupItem >= 0 && d->groupItem < g->itemCount
                              && g->itemLabels[d->groupItem] != nullptr
                                ? g->itemLabels[d->groupItem]
                                : "";
    const char* parameterName = d->name != nullptr ? d->name : "";
    // Joining the strings allocates memory. If that fails, the buffer keeps its earlier content
    // and the caller sees no exception.
    try
    {
        std::string text;
        if (groupName[0] == '\0')
            text = parameterName;
        else if (itemLabel[0] != '\0')
            text = std::string(groupName) + " " + itemLabel + " " + parameterName;
        else
            text = std::string(groupName) + " " + parameterName;
        copyText(buffer, text.c_str(), length);
    }
    catch (const std::bad_alloc&)
    {
    }
}

void VekPlugInType::getParameterUnit(int index, char* buffer, int length) const
{
    if (parameterSet)
        return parameterSet->getParameterUnit(index, buffer, length);
    const VekPlugInParameter* d = descriptor(index);
    copyText(buffer, d != nullptr ? d->unit : "", length);
}

void VekPlugInType::getParameterUnitText(int index, char* buffer, int length) const
{
    getParameterUnit(index, buffer, length);
}

// The work is done by the row's own function, which receives this type as its first argument. If
// the row or its function is missing, the buffer comes back unwritten, so a caller should
// initialise it first.
char* VekPlugInType::formatValue(int index, double value, char* buffer, int length) const
{
    if (parameterSet)
        return parameterSet->formatValue(nullptr, index, value, buffer, length);
    const VekPlugInParameter* d = descriptor(index);
    if (d != nullptr && d->formatValue != nullptr && buffer != nullptr && length >= 1)
        d->formatValue(this, index, value, buffer, length);
    return buffer;
}

// Uses a separate function of the row. There is no fallback on formatValue, so a row without this
// function leaves the buffer unwritten.
char* VekPlugInType::formatValueWithUnit(int index, double value, char* buffer, int length) const
{
    if (parameterSet)
        return parameterSet->formatValueWithUnit(nullptr, index, value, buffer, length);
    const VekPlugInParameter* d = descriptor(index);
    if (d != nullptr && d->formatValueWithUnit != nullptr && buffer != nullptr && length >= 1)
        d->formatValueWithUnit(this, index, value, buffer, length);
    return buffer;
}

// An unknown index gives 0, which is also the number of the first group, so check the index
// against getNumParameters first.
int VekPlugInType::getGroup(int index) const
{
    if (parameterSet)
        return parameterSet->getGroup(index);
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->group : 0;
}

int VekPlugInType::getGroupItem(int index) const
{
    if (parameterSet)
        return parameterSet->getGroupItem(index);
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->groupItem : 0;
}

// An unknown index gives 0.0 here and in getMinimum, which looks like an empty range and not like
// an error.
double VekPlugInType::getMaximum(int index) const
{
    if (parameterSet)
        return parameterSet->getMaximum(index);
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->maximum : 0.0;
}

double VekPlugInType::getMinimum(int index) const
{
    if (parameterSet)
        return parameterSet->getMinimum(index);
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->minimum : 0.0;
}

double VekPlugInType::getDefault(int index) const
{
    if (parameterSet)
        return parameterSet->getDefault(index);
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->defaultValue : 0.0;
}

int VekPlugInType::getTaper(int index) const
{
    if (parameterSet)
        return parameterSet->getTaper(index);
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->taper : 0;
}

int VekPlugInType::getCallbackArgument(int index) const
{
    if (parameterSet)
        return parameterSet->getCallbackArgument(index);
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->callbackArgument : 0;
}

double VekPlugInType::getFineStep(int index) const
{
    if (parameterSet)
        return parameterSet->getFineStep(index);
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->fineStep : 0.0;
}

double VekPlugInType::getCoarseStep(int index) const
{
    if (parameterSet)
        return parameterSet->getCoarseStep(index);
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->coarseStep : 0.0;
}

// Unlike the numeric getters, this one has a distinct answer for an unknown index, kNoParameterId.
std::uint32_t VekPlugInType::getParameterId(int index) const
{
    if (parameterSet)
        return parameterSet->getParameterId(index);
    const VekPlugInParameter* d = descriptor(index);
    return d != nullptr ? d->id : Zv::kNoParameterId;
}

// The reverse of getParameterId, with -1 for an unknown id. The first call fills the lookup, which
// is why the method is not const. The lookup is not rebuilt here, so descriptors and
// parameterCount must be final by then.
int VekPlugInType::getParameterIndex(std::uint32_t id)
{
    if (parameterSet)
        return parameterSet->getParameterIndex(id);
    if (!parameterLookupBuilt)
    {
        // Without a table the count is 0, so the lambda never touches the null pointer and each
        // search ends in -1.
        buildLookup(parameterLookup, descriptors != nullptr ? parameterCount : 0,
                    [this](int i) { return descriptors[i].id; });
        parameterLookupBuilt = true;
    }
    return findInLookup(parameterLookup, id);
}

int VekPlugInType::getNumMeters() const
{
    return parameterSet ? parameterSet->getNumMeters() : meterCount;
}

void VekPlugInType::getMeterName(int index, char* buffer, int length) const
{
    if (parameterSet)
        return parameterSet->getMeterName(index, buffer, length);
    const VekPlugInMeter* m = getMeterRow(index);
    copyText(buffer, m != nullptr ? m->name : "", length);
}

// Unknown meters give 0 and not kNoParameterId as for parameters.
std::uint32_t VekPlugInType::getMeterId(int index) const
{
    if (parameterSet)
        return parameterSet->getMeterId(index);
    const VekPlugInMeter* m = getMeterRow(index);
    return m != nullptr ? m->id : 0;
}

// Public source of meter rows for both cases: the row comes from parameterSet if there is one,
// otherwise from the bounds-checked static table. Null means there is no such meter.
const VekPlugInMeter* VekPlugInType::getMeterRow(int index) const
{
    if (parameterSet)
        return parameterSet->getMeterInfo(index);
    return meters != nullptr && index >= 0 && index < meterCount ? &meters[index] : nullptr;
}

// Works like getParameterIndex with a lookup of its own, so meters and meterCount must also be
// settled before the first call.
int VekPlugInType::getMeterIndex(std::uint32_t id)
{
    if (parameterSet)
        return parameterSet->getMeterIndex(id);
    if (!meterLookupBuilt)
    {
        buildLookup(meterLookup, meters != nullptr ? meterCount : 0, [this](int i) { return meters[i].id; });
        meterLookupBuilt = true;
    }
    return findInLookup(meterLookup, id);
}

// Only a parameterSet can offer generic presets; a type with static tables alone answers false.
bool VekPlugInType::hasGenericPresets() const
{
    return parameterSet && parameterSet->hasGenericPresets();
}

// Derives the file name from the full name by dropping unsupported characters: "Tape Echo (Mk-2)"
// becomes "TapeEcho(Mk-2).dox". Returns null when the resource lookup leaves the path empty.
const char* VekPlugInType::getDocumentationPath()
{
    // One buffer for the process, as callers keep the answer only until the next call.
    static char documentationPath[512];
    std::string resource;
    for (const char c : getFullName(0))
        if (isDocumentationNameCharacter(c))
            resource += c;
    resource += ".dox";
    copyResourcePath(resource.c_str(), documentationPath, sizeof documentationPath);
    return documentationPath[0] != '\0' ? documentationPath : nullptr;
}
