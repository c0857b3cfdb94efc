/*
 * Turns a preset record into bytes and back, compares records, makes their ids and replaces preset
 * files on disk. Both stream readers go through parse(), which checks the layout and fills a
 * separate Parsed; members change only once nothing can fail any more, and a refusal puts the
 * stream back. writeToStream() builds the whole record in memory in the order parse() expects, so
 * the two must change together. writeToFile() sends that record through a temporary file, syncs it
 * and renames it over the old one, reporting failures through errno.
 */
#include "presets/record/ZvGenericPreset.h"

#include "core/log/ZvDebugLog.h"

#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using json = nlohmann::json;

// Deeper payloads are refused: the MessagePack decoder and every later copy of the value recurse.
constexpr std::size_t kMaxPayloadDepth = 256;

// Returns nothing, so callers write "return logRefusal(...), false" to log and refuse in one
// statement.
void logRefusal(const char* what)
{
    logMessage(1, "Preset record refused: %s\n", what);
}

// Shifting fixes the byte order whatever the host's is: 0x01020304 is appended as 04 03 02 01.
void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putU64(std::vector<uint8_t>& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t getU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint64_t getU64(const uint8_t* p)
{
    return uint64_t(getU32(p)) | (uint64_t(getU32(p + 4)) << 32);
}

// Record offsets are computed in 64 bits but the stream takes 32, so larger positions are refused
// instead of being cut. Success means the seek answered with exactly the position asked for.
bool seekTo(ZvGenericPresetStream& s, uint64_t position)
{
    return position <= UINT32_MAX && s.seek(static_cast<uint32_t>(position)) == position;
}

bool readU32(ZvGenericPresetStream& s, uint32_t& v)
{
    uint8_t b[4];
    if (s.read(4, b) != 0)
        return false;
    v = getU32(b);
    return true;
}

bool readU64(ZvGenericPresetStream& s, uint64_t& v)
{
    uint8_t b[8];
    if (s.read(8, b) != 0)
        return false;
    v = getU64(b);
    return true;
}

// Walks an encoded value without building it: refuses nesting beyond kMaxPayloadDepth and containers
// that announce more elements than there are bytes left.
class PayloadShapeCheck final : public nlohmann::json_sax<json>
{
public:
    // Takes the payload's size in bytes, the upper limit for what a container may announce. In the
    // handlers below, true continues the walk and false ends it.
    explicit PayloadShapeCheck(std::size_t size) : bytes(size) {}

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t elements) override { return open(elements); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return close(); }
    bool start_array(std::size_t elements) override { return open(elements); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool open(std::size_t elements)
    {
        // The value -1 means the length is unknown, as in JSON text. Otherwise each element needs
        // at least one byte, so an array announcing 1000 elements in a 50-byte payload is refused
        // before anything is reserved for it.
        if (elements != std::size_t(-1) && elements > bytes)
            return false;
        // A nesting depth of 256 passes and 257 stops the walk.
        return ++depth <= kMaxPayloadDepth;
    }
    bool close()
    {
        --depth;
        return true;
    }

    std::size_t bytes;
    std::size_t depth = 0;
};

// Goes over the bytes twice: the shape check must accept them before the real decoder builds a
// value. Both passes are strict, so bytes left over after the value, or an empty payload, make it
// fail.
bool decodePayload(uint32_t payloadTag, const std::vector<uint8_t>& bytes, json& out)
{
    PayloadShapeCheck check(bytes.size());
    if (payloadTag == ZvGenericPreset::kPayloadTagMsgPack)
    {
        if (!json::sax_parse(bytes.begin(), bytes.end(), &check, json::input_format_t::msgpack, true))
            return false;
        // With exceptions turned off, a decoding error gives a discarded value, which the final
        // test turns into false.
        out = json::from_msgpack(bytes.begin(), bytes.end(), true, false);
    }
    else
    {
        if (!json::sax_parse(bytes.begin(), bytes.end(), &check, json::input_format_t::json, true, false))
            return false;
        out = json::parse(bytes.begin(), bytes.end(), nullptr, false, false);
    }
    return !out.is_discarded();
}
}

// Holds what parse() found until the readers take it over, so a refusal halfway leaves the preset
// untouched.
struct ZvGenericPreset::Parsed
{
    uint32_t version = 0;
    uint32_t words[4] = {};
    std::string name;
    // The number of pairs the record announces; repeated ids can make the resulting map smaller.
    uint32_t count = 0;
    bool hasUID = false;
    uint64_t uid = 0;
    bool hasPayload = false;
    bool whole = false;
    json payload;
    std::vector<std::pair<uint32_t, double>> pairs;
};

void ZvGenericPreset::setValue(uint32_t id, double value)
{
    values[id] = value;
    // Taken from the map again because a header-only read may have left the announced count here.
    valueCount = static_cast<uint32_t>(values.size());
}

// Works from both ends: header, name and pairs are measured from the start, payload trailer and
// unique id from the end, and the two must meet. Members are not changed, but allocation can
// throw, so callers catch.
bool ZvGenericPreset::parse(ZvGenericPresetStream& s, bool withValues, Parsed& out) const
{
    if (!s.isOpen())
        return false;
    const uint32_t start = s.tell();
    const uint32_t total = s.length();
    if (total < start)
        return false;
    const uint64_t available = total - start;
    if (available > kMaxRecordBytes)
        return logRefusal("larger than 1 MiB"), false;

    uint32_t magic = 0;
    // A stream without the magic is refused without a log entry, unlike a record that begins
    // properly and then proves damaged.
    if (available < 4 || !readU32(s, magic) || magic != kMagic)
        return false;

    // magic, version, four header words, name length
    constexpr uint64_t kFixedHeader = 28;
    if (available < kFixedHeader)
        return logRefusal("truncated header"), false;
    uint32_t nameLength = 0;
    if (!readU32(s, out.version) || !readU32(s, out.words[0]) || !readU32(s, out.words[1])
        || !readU32(s, out.words[2]) || !readU32(s, out.words[3]) || !readU32(s, nameLength))
        return logRefusal("unreadable header"), false;

    // Bytes that must follow the pairs apart from the payload: none in version 0, the 8-byte id in
    // version 1, and tag, length and id (4 + 4 + 8) from version 2 on.
    const uint64_t trailer = out.version == 0 ? 0 : out.version == 1 ? 8 : 16;
    // Summed in 64 bits, as a name length near 4 GiB would wrap in 32 and pass. The 4 is the value
    // count word, and the earlier header check keeps the subtraction from going below zero.
    if (uint64_t(nameLength) + 4 + trailer > available - kFixedHeader)
        return logRefusal("name length beyond the end"), false;
    out.name.resize(nameLength);
    if (nameLength > 0 && s.read(nameLength, out.name.data()) != 0)
        return logRefusal("unreadable name"), false;
    // The name ends at its first zero byte, but later offsets must keep using nameLength, the
    // space it takes in the record.
    if (const auto zero = out.name.find('\0'); zero != std::string::npos)
        out.name.resize(zero);

    if (!readU32(s, out.count))
        return logRefusal("unreadable value count"), false;
    const uint64_t pairsStart = kFixedHeader + nameLength + 4;
    // Each pair takes 12 bytes, a 4-byte id and an 8-byte value. This test also bounds the later
    // reserve by the bytes really there.
    if (uint64_t(out.count) * 12 > available - pairsStart - trailer)
        return logRefusal("value count beyond the end"), false;
    const uint64_t pairsEnd = pairsStart + uint64_t(out.count) * 12;

    if (out.version == 1 && pairsEnd + 8 != available)
        return logRefusal("length does not match the record"), false;
    // Version 0 accepts extra bytes after the pairs but then reports that the record was not read
    // whole.
    out.whole = out.version == 0 ? pairsEnd == available : true;
    if (out.version >= 2)
    {
        uint32_t payloadTag = 0;
        uint32_t payloadLength = 0;
        if (!seekTo(s, total - 16) || !readU32(s, payloadTag) || !readU32(s, payloadLength))
            return logRefusal("unreadable payload trailer"), false;
        // For a 4-byte name, 2 pairs and a 1-byte payload, the pairs start at 36 and end at 60.
        // The total must then be 60 + 1 + 16 = 77, with the tag at 61, the length at 65 and the id
        // at 69.
        if (pairsEnd + payloadLength + 16 != available)
            return logRefusal("payload length does not match the record"), false;
        if (payloadTag == kPayloadTagMsgPack || payloadTag == kPayloadTagJson)
        {
            std::vector<uint8_t> bytes(payloadLength);
            if (!seekTo(s, start + pairsEnd) || (payloadLength > 0 && s.read(payloadLength, bytes.data()) != 0))
                return logRefusal("unreadable payload"), false;
            if (!decodePayload(payloadTag, bytes, out.payload))
                return logRefusal("payload does not decode"), false;
            out.hasPayload = true;
        }
        else
            out.whole = false;
    }
    if (out.version >= 1)
    {
        if (!seekTo(s, total - 8) || !readU64(s, out.uid))
            return logRefusal("unreadable unique id"), false;
        out.hasUID = true;
    }

    // The trailer reads moved the stream. Both the pair loop below and a caller that wants only
    // the header need it at the first pair.
    if (!seekTo(s, start + pairsStart))
        return logRefusal("cannot return to the value pairs"), false;
    if (!withValues)
        return true;
    out.pairs.reserve(out.count);
    for (uint32_t i = 0; i < out.count; ++i)
    {
        uint32_t id = 0;
        uint64_t bits = 0;
        if (!readU32(s, id) || !readU64(s, bits))
            return logRefusal("unreadable value pair"), false;
        // Copies the bits unchanged, so NaN and negative zero survive. The vector keeps stream
        // order, which lets the last of several equal ids win in the merge.
        out.pairs.emplace_back(id, std::bit_cast<double>(bits));
    }
    return true;
}

bool ZvGenericPreset::readHeaderFromStream(ZvGenericPresetStream& stream)
{
    const uint32_t start = stream.isOpen() ? stream.tell() : 0;
    try
    {
        Parsed p;
        if (parse(stream, false, p))
        {
            // Nothing from here on allocates: words are assigned and the name and payload are
            // swapped in. The value map stays as it was, so valueCount may differ from its size.
            headerWord0 = p.words[0];
            manufacturerCode = p.words[1];
            productCode = p.words[2];
            typeCode = p.words[3];
            name.swap(p.name);
            valueCount = p.count;
            if (p.hasUID)
                uid = p.uid;
            if (p.hasPayload)
                payload.swap(p.payload);
            return true;
        }
    }
    catch (...)
    {
        logRefusal("out of memory");
    }
    if (stream.isOpen())
        stream.seek(start);
    return false;
}

bool ZvGenericPreset::readFromStream(ZvGenericPresetStream& stream)
{
    ReadForm form;
    return readFromStream(stream, form);
}

bool ZvGenericPreset::readFromStream(ZvGenericPresetStream& stream, ReadForm& form)
{
    const uint32_t start = stream.isOpen() ? stream.tell() : 0;
    try
    {
        Parsed p;
        if (parse(stream, true, p))
        {
            // Merging into a copy keeps a failed allocation from leaving half the values changed.
            // A map {1: 0.5} and a record {1: 0.7, 2: 0.1} give {1: 0.7, 2: 0.1}.
            ValueMap merged = values;
            for (const auto& [id, value] : p.pairs)
                merged[id] = value;
            headerWord0 = p.words[0];
            manufacturerCode = p.words[1];
            productCode = p.words[2];
            typeCode = p.words[3];
            name.swap(p.name);
            if (p.hasUID)
                uid = p.uid;
            if (p.hasPayload)
                payload.swap(p.payload);
            values.swap(merged);
            valueCount = static_cast<uint32_t>(values.size());
            form = { p.version, p.whole };
            return true;
        }
    }
    catch (...)
    {
        logRefusal("out of memory");
    }
    if (stream.isOpen())
        stream.seek(start);
    return false;
}

bool ZvGenericPreset::writeToStream(ZvGenericPresetStream& stream) const
{
    if (!stream.isOpen())
        return false;
    try
    {
        // A discarded payload would encode to no bytes at all, which parse() refuses, so null is
        // written in its place.
        const std::vector<uint8_t> encoded = json::to_msgpack(payload.is_discarded() ? json() : payload);
        if (name.size() > UINT32_MAX || values.size() > UINT32_MAX || encoded.size() > UINT32_MAX)
            return false;
        std::vector<uint8_t> bytes;
        // The 48 fixed bytes are the 28-byte header, the 4-byte value count and the 16-byte
        // trailer.
        bytes.reserve(48 + name.size() + 12 * values.size() + encoded.size());
        putU32(bytes, kMagic);
        putU32(bytes, kFormatVersion);
        putU32(bytes, headerWord0);
        putU32(bytes, manufacturerCode);
        putU32(bytes, productCode);
        putU32(bytes, typeCode);
        putU32(bytes, static_cast<uint32_t>(name.size()));
        bytes.insert(bytes.end(), name.begin(), name.end());
        putU32(bytes, static_cast<uint32_t>(values.size()));
        for (const auto& [id, value] : values)
        {
            putU32(bytes, id);
            putU64(bytes, std::bit_cast<uint64_t>(value));
        }
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
        putU32(bytes, kPayloadTagMsgPack);
        putU32(bytes, static_cast<uint32_t>(encoded.size()));
        putU64(bytes, uid);
        return stream.write(bytes.size(), bytes.data()) == 0;
    }
    catch (...)
    {
        logMessage(1, "Preset record not written: out of memory\n");
        return false;
    }
}

bool ZvGenericPreset::equals(const ZvGenericPreset& other, const std::set<uint32_t>* excluded) const
{
    return equals(other, excluded, ValueMatch());
}

bool ZvGenericPreset::equals(const ZvGenericPreset& other, const std::set<uint32_t>* excluded,
                             const ValueMatch& sameValue) const
{
    if (headerWord0 != other.headerWord0)
        return false;
    // Walks only this record's values and skips ids the other lacks, so a.equals(b) and
    // b.equals(a) may differ when sameValue depends on the order of its values.
    for (const auto& [id, a] : values)
    {
        if (excluded != nullptr && excluded->count(id) != 0)
            continue;
        const auto found = other.values.find(id);
        if (found == other.values.end())
            continue;
        const double b = found->second;
        // Settles equal infinities too, whose difference would be NaN and fail the tolerance test.
        if (a == b)
            continue;
        const double sum = std::abs(a) + std::abs(b);
        // For 100 and 100.001 the tolerance is about 0.002, so they match. For 0.2 and 0.20002 the
        // sum stays below 1 and the fixed 0.00001 applies, so they do not.
        const double tolerance = sum > 1.0 ? sum * 1e-5 : 1e-5;
        // Written as a negated "less than" so that a NaN difference counts as a mismatch and is
        // left to sameValue.
        if (!(std::abs(a - b) < tolerance) && !(sameValue && sameValue(id, a, b)))
            return false;
    }
    return true;
}

uint64_t ZvGenericPreset::makeNewUID()
{
    static std::atomic<uint64_t> last { 0 };
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    const uint64_t stamp = (static_cast<uint64_t>(micros) & ~kUIDFlag) | kUIDFlag;
    uint64_t previous = last.load(std::memory_order_relaxed);
    uint64_t next = 0;
    do
        next = stamp > previous ? stamp : previous + 1;
    while (!last.compare_exchange_weak(previous, next, std::memory_order_relaxed));
    return next;
}

uint64_t ZvGenericPreset::assignNewUID()
{
    uid = makeNewUID();
    return uid;
}

// Mixes the raw value bits in ascending id order, then the name's bytes, with arithmetic that
// wraps at 64 bits. Changing the order or the factor would give existing content a different id.
uint64_t ZvGenericPreset::makeContentUID() const
{
    uint64_t h = 0;
    for (const auto& [id, value] : values)
        h = (h + std::bit_cast<uint64_t>(value)) * 37;
    for (const char c : name)
        h = (h + static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(c)))) * 37;
    return h | kUIDFlag;
}

std::FILE* ZvGenericPreset::openRegularFile(const std::filesystem::path& path)
{
    // Non-blocking, so that a FIFO or a device cannot hold the open; the mode is checked on what was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // Takes the error as an argument because close() may overwrite errno before the caller reads
    // it.
    const auto fail = [fd](int error) -> std::FILE* {
        ::close(fd);
        errno = error;
        return nullptr;
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return fail(errno);
    if (!S_ISREG(info.st_mode))
        return fail(EINVAL);
    // Non-blocking mode was wanted only for the open; clearing the status flags gives the reader
    // an ordinary blocking file.
    if (::fcntl(fd, F_SETFL, 0) != 0)
        return fail(errno);
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr)
        return fail(errno);
    return file;
}

namespace
{
// The process's file mode mask, read without changing it (022 when it cannot be read).
mode_t processUmask()
{
    mode_t mask = 022;
    // umask() can be read only by setting it, which would briefly affect files other threads
    // create. A line such as "Umask: 0022" is read as octal.
    if (std::FILE* status = std::fopen("/proc/self/status", "re"))
    {
        char line[128];
        unsigned value = 0;
        while (std::fgets(line, sizeof line, status) != nullptr)
            if (std::sscanf(line, "Umask: %o", &value) == 1)
            {
                mask = mode_t(value & 0777);
                break;
            }
        std::fclose(status);
    }
    return mask;
}
}

namespace
{
// The /proc entry is itself a symbolic link, so AT_SYMLINK_FOLLOW is needed to link the open file
// and not the entry. A name already taken gives EEXIST, on which writeToFile() tries the next one.
int linkThroughProc(int fd, const char* path)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

std::atomic<ZvGenericPreset::TemporaryFileNamer> temporaryFileNamer { linkThroughProc };
}

void ZvGenericPreset::setTemporaryFileNamer(TemporaryFileNamer namer)
{
    temporaryFileNamer.store(namer != nullptr ? namer : linkThroughProc);
}

int ZvGenericPreset::createExclusiveFile(const std::string& name, std::string& created)
{
    static std::atomic<unsigned> counter { 0 };
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        // The plain name is tried first, then numbered ones. The counter is shared by the whole
        // process, so later calls go on with new numbers.
        created = attempt == 0 ? name : name + "-" + std::to_string(counter++);
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
        // Only a name already in use is worth another try; other errors, such as a missing folder,
        // go straight back to the caller.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool ZvGenericPreset::readFromFile(const std::filesystem::path& path)
{
    FILE* file = openRegularFile(path);
    if (file == nullptr)
        return false;
    StdFileStream stream(file);
    return readFromStream(stream);
}

bool ZvGenericPreset::writeToFile(const std::filesystem::path& requested, Links links) const
{
    namespace fs = std::filesystem;
    // The caller finds the cause in errno.
    auto fail = [&](const char* what, int error) {
        logMessage(1, "Preset file \"%s\" not saved: %s (%s)\n", requested.c_str(), what,
                   std::error_code(error, std::generic_category()).message().c_str());
        // Set after logging, which may itself change errno.
        errno = error;
        return false;
    };

    std::error_code ec;
    fs::path path = requested;
    const bool isLink = fs::is_symlink(fs::symlink_status(path, ec));
    if (isLink && links == Links::writeThrough)
    {
        // Resolving the link first puts the temporary file in the target's folder and lets the
        // rename replace the target, not the link.
        path = fs::weakly_canonical(path, ec);
        if (ec)
            return fail("cannot resolve link", ec.value());
    }

    // A link that is replaced counts as no file: its target's mode and rights do not matter.
    const bool replacingLink = isLink && links == Links::replace;
    struct stat old {};
    const bool exists = !replacingLink && ::stat(path.c_str(), &old) == 0;
    // ENOENT simply means a new file is being created; with other errors the old file's state is
    // unknown, so the save stops.
    if (!exists && !replacingLink && errno != ENOENT)
        return fail("cannot inspect file", errno);
    if (exists && !S_ISREG(old.st_mode))
        return fail("not a regular file", EISDIR);
    // A rename needs rights on the folder, not on the file, so without this test a read-only
    // preset would be replaced.
    if (exists && ::access(path.c_str(), W_OK) != 0)
        return fail("file is not writable", errno);

    // The temporary file must share the target's folder, since a rename cannot cross file systems.
    // A bare file name has an empty parent, which becomes the current folder.
    fs::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";

    // The new bytes go into a file without a name first, so that a writer killed while it writes or waits
    // for the disk leaves nothing in the folder; it gets a temporary name only for the rename. Where the file
    // system has no such files, or the written one cannot be named (no /proc), a file with a temporary name
    // from the start takes the bytes.
    const std::string tempName = (folder / (".zvsave-" + std::to_string(::getpid()))).string();
    // The temporary name now in use, shared with the lambda below so that clean-up and the final
    // rename act on the same file.
    std::string tempPath;
    // Writes the record into fd (taken: closed on return) and syncs it; an unnamed file is named tempPath
    // after that. 0, else the errno; a file that could not be named is not an error here: `unnamedLeft`.
    auto writeTemporary = [&](int fd, bool unnamed, bool& unnamedLeft) {
        unnamedLeft = false;
        FILE* file = ::fdopen(fd, "wb");
        if (file == nullptr)
        {
            const int error = errno;
            ::close(fd);
            // The descriptor is still ours when fdopen() fails. An unnamed file vanishes with it,
            // while a named one must also be removed.
            if (!unnamed)
                ::unlink(tempPath.c_str());
            return error;
        }
        StdFileStream stream(file);
        // Cleared so that an old error is not taken for this one; a write that fails without
        // setting errno is reported as EIO.
        errno = 0;
        bool written = writeToStream(stream);
        int error = written ? 0 : (errno != 0 ? errno : EIO);
        // The flush must come before fsync(), which covers only bytes that have left the stream's
        // own buffer.
        if (written && stream.flush() != 0)
            written = false, error = errno;
        if (written && ::fsync(::fileno(file)) != 0)
            written = false, error = errno;
        bool named = !unnamed;
        if (written && unnamed)
        {
            // The written file gets its temporary name (not before its bytes are on the disk).
            const TemporaryFileNamer namer = temporaryFileNamer.load();
            // Starts as EEXIST to enter the loop, which goes on only while names are taken: first
            // tempName, then tempName-1, tempName-2 and so on.
            int nameError = EEXIST;
            for (int attempt = 0; attempt < 64 && nameError == EEXIST; ++attempt)
            {
                tempPath = attempt == 0 ? tempName : tempName + "-" + std::to_string(attempt);
                nameError = namer(::fileno(file), tempPath.c_str());
            }
            named = nameError == 0;
            // The bytes were written but cannot be reached by a name. The return value can still
            // be 0, so the caller must test this flag and write again.
            unnamedLeft = !named;
        }
        // A close error counts only when all went well before, so the first cause is the one
        // reported.
        if (stream.close() != 0 && written)
            written = false, error = errno;
        if (!written && named)
            ::unlink(tempPath.c_str());
        return written ? 0 : error;
    };

    bool unnamedLeft = false;
    int error = 0;
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0)
    {
        // Carries the old file's permissions over, because the rename puts a new file in its
        // place.
        if (exists)
            ::fchmod(fd, old.st_mode & 07777);
        else
            ::fchmod(fd, 0666 & ~processUmask()); // some file systems leave the umask out for unnamed files
        error = writeTemporary(fd, true, unnamedLeft);
    }
    // Taken when the unnamed file could not be opened, or was written but not named. The record is
    // then written a second time, and the new result replaces the first.
    if (fd < 0 || unnamedLeft)
    {
        fd = createExclusiveFile(tempName, tempPath);
        if (fd < 0)
            return fail("cannot create temporary file", errno);
        if (exists)
            ::fchmod(fd, old.st_mode & 07777);
        error = writeTemporary(fd, false, unnamedLeft);
    }
    if (error != 0)
        return fail("cannot write preset file", error);

    if (::rename(tempPath.c_str(), path.c_str()) != 0)
    {
        // Saved before unlink(), which may change errno.
        const int renameError = errno;
        ::unlink(tempPath.c_str());
        return fail("cannot replace preset file", renameError);
    }

    // Make the rename itself durable; the new file is in place whatever this answers.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
