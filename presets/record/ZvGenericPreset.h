#pragma once

#include "core/text/ZvTextUtilities.h"
#include "presets/record/SettingLocator.h"
#include "presets/record/ZvGenericPresetStream.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

// One complete plug-in state: name, four header words, parameter values keyed by four-character id, a
// 64-bit unique id and a JSON payload. The same bytes are a preset file and the host state of every format.
//
// Byte layout (integers little-endian; L name bytes, N pairs, P payload bytes):
//   magic 'zvbp' | version | header word 0 | manufacturer | product | type | L | name | N |
//   N x (u32 id, f64 value) ascending | payload (MessagePack) | 'msgp' | P | unique id
// Version 0 ends after the pairs, version 1 adds the unique id, version 2 and later the payload.
//
// Threads: one thread at a time (the message thread for files and host state, a host thread for state
// calls); never on the audio thread (everything here allocates). Nothing here throws except getValue.
class ZvGenericPreset
{
public:
    static constexpr uint32_t kTag = fourCC("GPre");
    static constexpr uint32_t kMagic = fourCC("zvbp");
    static constexpr uint32_t kFormatVersion = 2;
    static constexpr uint32_t kPayloadTagMsgPack = fourCC("msgp");
    static constexpr uint32_t kPayloadTagJson = fourCC("json");
    static constexpr uint64_t kUIDFlag = uint64_t(1) << 63;

    using ValueMap = std::map<uint32_t, double>;

    ZvGenericPreset() = default;
    ZvGenericPreset(const ZvGenericPreset&) = default;
    ZvGenericPreset& operator=(const ZvGenericPreset&) = default;

    // Always 'GPre': tells a preset record from a snapshot where only the object is at hand.
    uint32_t getTag() const { return tag; }

    void setName(const std::string& text) { name = text; }
    const std::string& getName() const { return name; }

    // Header word 0: written by the capturing parameter values (0 in this product); records compare equal
    // only when it matches.
    void setHeaderWord0(uint32_t word) { headerWord0 = word; }
    uint32_t getHeaderWord0() const { return headerWord0; }
    void setManufacturerCode(uint32_t code) { manufacturerCode = code; }
    uint32_t getManufacturerCode() const { return manufacturerCode; }
    void setProductCode(uint32_t code) { productCode = code; }
    uint32_t getProductCode() const { return productCode; }
    void setTypeCode(uint32_t code) { typeCode = code; }
    uint32_t getTypeCode() const { return typeCode; }

    // Inserts the pair or overwrites the value of an existing id.
    void setValue(uint32_t id, double value);
    // Throws std::out_of_range when the id is absent; test hasValue first where it may be.
    double getValue(uint32_t id) const { return values.at(id); }
    bool hasValue(uint32_t id) const { return values.count(id) != 0; }
    // The map size, or after readHeaderFromStream alone the count the stream announced.
    uint32_t getValueCount() const { return valueCount; }
    // (id, value) in ascending id order.
    ValueMap::const_iterator valuesBegin() const { return values.begin(); }
    ValueMap::const_iterator valuesEnd() const { return values.end(); }

    uint64_t getUID() const { return uid; }
    void setUID(uint64_t id) { uid = id; }
    // Makes a new time-stamp id (makeNewUID), stores and returns it.
    uint64_t assignNewUID();
    // Microseconds since 1970 with bit 63 set; strictly increasing within the process (a call in the
    // same microsecond as the previous one gets the previous id + 1). Any thread.
    static uint64_t makeNewUID();
    // An id derived from the values and the name, for a file that has none and cannot be rewritten:
    // the same content always gives the same id. Bit 63 set. Not stored.
    uint64_t makeContentUID() const;

    const nlohmann::json& getPayload() const { return payload; }
    nlohmann::json& getPayload() { return payload; }
    void setPayload(const nlohmann::json& value) { payload = value; }

    // Writes the whole record (version 2). False, and possibly a partial record in the stream, when the
    // stream is not open or a write fails; nothing is written to a stream that is not open.
    bool writeToStream(ZvGenericPresetStream& stream) const;

    // A stream holding more than this from its position on is refused before anything is read.
    static constexpr uint32_t kMaxRecordBytes = 1u << 20;

    // Reads a record that spans from the stream's position to its end. Every size is checked against what
    // the stream holds before anything is allocated; a record that is damaged, truncated or longer than it
    // says, or whose payload does not decode, is refused: false, the stream back where it was, and this
    // object exactly as it was. A stream that does not start with the magic is refused the same way.
    // On success the header words, name, value count (as the stream gives it), the unique id (version 1
    // and later) and the payload (version 2 and later, tag 'msgp' or 'json'; any other tag leaves it) are
    // replaced, and the stream stands at the first value pair.
    bool readHeaderFromStream(ZvGenericPresetStream& stream);
    // readHeaderFromStream, then the pairs: each is stored with insert-or-overwrite (a repeated id keeps
    // the last value; values already in the map stay unless overwritten), the value count becomes the map
    // size. All or nothing, as above.
    bool readFromStream(ZvGenericPresetStream& stream);

    // What a successful read found: the version word, and whether every byte of the stream was read and
    // understood (version 0 ending after the pairs, version 2 and later with a payload tag decoded here).
    struct ReadForm
    {
        uint32_t version = 0;
        bool whole = false;
    };
    bool readFromStream(ZvGenericPresetStream& stream, ReadForm& form);

    enum class Links
    {
        writeThrough, // a symbolic link keeps pointing where it did; its target is replaced
        replace       // the link itself is replaced by the file; what it pointed to stays as it was
    };
    // Replaces the file at path with exactly this record: written whole to a temporary file in the same
    // folder, flushed and synced, then renamed over the old file, so that a failure leaves the old file
    // as it was. False on any failure (errno then holds its cause), and when the existing file is not
    // writable. Message thread (file system calls).
    bool writeToFile(const std::filesystem::path& path, Links links = Links::writeThrough) const;
    // Opens the file read-only and readFromStream. False when it cannot be opened or is refused.
    bool readFromFile(const std::filesystem::path& path);
    // Opens a regular file for reading ("rb"), links followed; null for a folder, FIFO, device or socket,
    // without waiting on any of them. When null, errno tells why: the open's error, or EINVAL for anything but
    // a regular file.
    static std::FILE* openRegularFile(const std::filesystem::path& path);
    // Creates a new file for writing (mode 0666 less the umask) named name, else name-<number>, exclusively,
    // without following a link and without waiting: a name where anything stands already (a file, a link, a
    // FIFO) is passed over, never opened. The descriptor with its path in created, or -1 with errno set.
    static int createExclusiveFile(const std::string& name, std::string& created);
    // Gives a written file without a name (the open descriptor) the name path: 0, else the errno. The
    // default links it through /proc/self/fd; writeToFile falls back to a named temporary file when it fails.
    // Tests set another; null brings the default back.
    using TemporaryFileNamer = int (*)(int fd, const char* path);
    static void setTemporaryFileNamer(TemporaryFileNamer namer);

    // Header word 0 must match; then every value of this record whose id is not excluded and that the
    // other record also holds must agree within a tolerance of 1e-5 relative to |a| + |b| when that sum
    // is above 1, else 1e-5 absolute. Names, other header words, payload and unique id do not count.
    bool equals(const ZvGenericPreset& other, const std::set<uint32_t>* excluded = nullptr) const;
    // The same, with sameValue(id, a, b) deciding for each value that the tolerance above does not match.
    using ValueMatch = std::function<bool(uint32_t id, double a, double b)>;
    bool equals(const ZvGenericPreset& other, const std::set<uint32_t>* excluded, const ValueMatch& sameValue) const;

private:
    struct Parsed;
    bool parse(ZvGenericPresetStream& stream, bool withValues, Parsed& out) const;

    uint32_t tag = kTag;
    std::string name;
    uint32_t headerWord0 = 0;
    uint32_t manufacturerCode = 0;
    uint32_t productCode = 0;
    uint32_t typeCode = 0;
    uint32_t valueCount = 0;
    ValueMap values;
    uint64_t uid = 0;
    nlohmann::json payload;
};
