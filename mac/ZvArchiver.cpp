/*
 * Turns named fields into tagged text or big-endian binary and back, over a stream it does not
 * own. Text reads go through next and unread, which put one pushed-back character in front of the
 * stream; the tag parsers are built on these two. Binary reads take whole runs of bytes and do not
 * look at the pushed-back character. Fields must be asked for in the order they were written,
 * since a stored key that differs from the expected one throws. In text, fields left over at the
 * end of a group are skipped by endGroup.
 */
#include "mac/ZvArchiver.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{
// Bounds the recursion of skipNestedElement, so deeply nested input ends in an exception and not
// in a stack overflow.
constexpr int kMaxNesting = 64;
constexpr std::size_t kReadChunk = 65536;

bool isSpace(char c)
{
    // The cast keeps bytes above 127 from reaching isspace as negative values, which is undefined.
    return c != '\0' && std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::uint32_t textToBits(const std::string& text)
{
    // Keeps the low 32 bits, so "-1" and "4294967295" both give 0xFFFFFFFF and readInt32 returns
    // -1 for either. Text that does not start with a number gives 0.
    return std::uint32_t(std::strtoll(text.c_str(), nullptr, 10));
}
}

ZvArchiver::ZvArchiver(ZvArchiveStream& s, bool binaryForm, bool readingFields)
    : stream(s), binary(binaryForm), reading(readingFields)
{
}

// --- Text reading ---------------------------------------------------------------------------------------

char ZvArchiver::next()
{
    // A pushed-back 0 counts as a character, so an end of stream that was put back is seen again
    // by the next reader.
    if (pushedBack >= 0)
    {
        const char c = char(pushedBack);
        pushedBack = -1;
        return c;
    }
    return stream.readChar();
}

void ZvArchiver::unread(char c)
{
    // Going through unsigned char keeps byte 0xFF as 255; as -1 it would mean that nothing is
    // pushed back. There is room for one character, so a second unread before next replaces the
    // first.
    pushedBack = static_cast<unsigned char>(c);
}

void ZvArchiver::skipSpace()
{
    char c = next();
    while (isSpace(c))
        c = next();
    unread(c);
}

char ZvArchiver::nextNonSpace()
{
    skipSpace();
    return next();
}

// Attributes may use either quote style and come in any order. Only k is kept, the last one if it
// is repeated; others, such as s, are parsed and dropped, so sizes are not checked in the text
// form.
bool ZvArchiver::readAttributes(std::string& keyValue, bool& selfClosing)
{
    bool haveKey = false;
    selfClosing = false;
    for (;;)
    {
        char c = nextNonSpace();
        if (c == '>')
            return haveKey;
        if (c == '\0')
            throw malformedAttributes();
        if (c == '/')
        {
            if (next() != '>')
                throw malformedAttributes();
            selfClosing = true;
            return haveKey;
        }
        std::string name;
        while (c != '=' && !isSpace(c))
        {
            if (c == '>' || c == '\0')
                throw malformedAttributes();
            name += c;
            c = next();
        }
        // The name ended at '=' or at a space; after a space the '=' may still follow, as in k =
        // 'x'.
        if (c != '=' && nextNonSpace() != '=')
            throw malformedAttributes();
        const char quote = nextNonSpace();
        if (quote != '\'' && quote != '"')
            throw malformedAttributes();
        std::string value;
        // Only the quote that opened the value ends it, so '>' and '/' may occur inside.
        for (c = next(); c != quote; c = next())
        {
            if (c == '\0')
                throw malformedAttributes();
            value += c;
        }
        if (name == "k")
        {
            keyValue = value;
            haveKey = true;
        }
    }
}

void ZvArchiver::expectEndTag(char letter)
{
    if (next() != letter || nextNonSpace() != '>')
        throw malformedArchive();
}

std::string ZvArchiver::readTextField(const char* key)
{
    if (nextNonSpace() != '<')
        throw malformedArchive();
    const char letter = nextNonSpace();
    std::string keyValue;
    bool selfClosing = false;
    // An element without k is accepted for any key. A wrong key is reported before a wrong element
    // letter.
    if (readAttributes(keyValue, selfClosing) && keyValue != key)
        throw incorrectKey();
    if (letter != 'f')
        throw malformedArchive();
    std::string content;
    if (selfClosing)
        return content;
    for (;;)
    {
        const char c = next();
        if (c == '\0')
            throw malformedArchive();
        if (c == '<')
        {
            const char d = next();
            if (d == '/')
                break;
            // A '<' that starts no end tag stays in the content as plain text; nested markup is
            // noted here, not parsed.
            sawMarkup = true;
            unread(d);
        }
        content += c;
    }
    expectEndTag('f');
    return content;
}

// After the '<' of a nested element: its name, attributes, content and matching end tag.
void ZvArchiver::skipNestedElement(int nesting)
{
    if (nesting > kMaxNesting)
        throw malformedArchive();
    std::string name;
    char c = next();
    for (; c != '>' && c != '/' && !isSpace(c); c = next())
    {
        if (c == '\0')
            throw malformedArchive();
        name += c;
    }
    // The terminator goes back because readAttributes must see the '>' or '/' itself.
    unread(c);
    if (name.empty())
        throw malformedArchive();
    std::string keyValue;
    bool selfClosing = false;
    readAttributes(keyValue, selfClosing);
    if (selfClosing)
        return;
    for (;;)
    {
        c = next();
        if (c == '\0')
            throw malformedArchive();
        if (c != '<')
            continue;
        const char d = next();
        if (d != '/')
        {
            unread(d);
            // The child consumes its own end tag, so the next end tag met in this loop belongs to
            // this element.
            skipNestedElement(nesting + 1);
            continue;
        }
        std::string endName;
        char e = next();
        for (; e != '>' && !isSpace(e); e = next())
        {
            if (e == '\0')
                throw malformedArchive();
            endName += e;
        }
        if (e != '>' && nextNonSpace() != '>')
            throw malformedArchive();
        if (endName != name)
            throw malformedArchive();
        return;
    }
}

// --- Groups ---------------------------------------------------------------------------------------------

void ZvArchiver::writeIndent()
{
    for (std::int64_t i = 0; i < depth; ++i)
        stream.writeChar('\t');
}

void ZvArchiver::beginGroup()
{
    if (binary)
        return;
    if (!reading)
    {
        writeIndent();
        stream.writeFormatted("<g>\n");
        ++depth;
        return;
    }
    if (nextNonSpace() != '<')
        throw malformedArchive();
    const char letter = nextNonSpace();
    std::string keyValue;
    bool selfClosing = false;
    readAttributes(keyValue, selfClosing);
    if (letter != 'g' || selfClosing)
        throw malformedArchive();
    ++depth;
}

void ZvArchiver::endGroup()
{
    if (binary)
        return;
    // Lowered before the indent is written, so the end marker lines up with its start marker.
    --depth;
    if (!reading)
    {
        writeIndent();
        stream.writeFormatted("</g>\n");
        return;
    }
    // Passes over text and elements the caller did not read, so a group may carry extra fields at
    // its end. An extra field between expected ones still fails on its key in readTextField.
    for (;;)
    {
        const char c = next();
        if (c == '\0')
            throw malformedArchive();
        if (c != '<')
            continue;
        const char d = next();
        if (d == '/')
            break;
        unread(d);
        skipNestedElement(1);
        sawMarkup = true;
    }
    expectEndTag('g');
}

// --- Binary form ----------------------------------------------------------------------------------------

void ZvArchiver::writeBigEndian(std::uint32_t value)
{
    // Most significant byte first on any machine: 258 becomes 0, 0, 1, 2.
    const std::uint8_t bytes[4] = {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
                                   std::uint8_t(value)};
    stream.writeBytes(bytes, 4);
}

std::uint32_t ZvArchiver::readBigEndian()
{
    std::uint8_t bytes[4];
    if (stream.readBytes(bytes, 4) != 4)
        throw malformedArchive();
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

// With key "addr" and value 5, writeUInt32 produces 20 bytes: the length 4, the four letters,
// "ATOM", the size 4 and the value 5.
void ZvArchiver::writeBinaryKey(const char* key)
{
    const std::size_t length = std::strlen(key);
    writeBigEndian(std::uint32_t(length));
    stream.writeBytes(key, length);
    stream.writeBytes("ATOM", 4);
}

void ZvArchiver::readBinaryKey(const char* key)
{
    const std::size_t length = std::strlen(key);
    // Comparing the length first means the buffer below is sized by the expected key, not by a
    // number from the stream.
    if (readBigEndian() != length)
        throw incorrectKey();
    std::string stored(length, '\0');
    if (stream.readBytes(stored.data(), length) != length)
        throw malformedArchive();
    if (stored != key)
        throw incorrectKey();
    char atom[4];
    if (stream.readBytes(atom, 4) != 4 || std::memcmp(atom, "ATOM", 4) != 0)
        throw malformedArchive();
}

std::uint32_t ZvArchiver::readSizedValue(const char* key, std::uint32_t size)
{
    readBinaryKey(key);
    const std::uint32_t stored = readBigEndian();
    // The callers here pass 4 or 1, and the stored size must match exactly: a bool field cannot be
    // read as an integer.
    if (stored != size)
        throw datasizeIncompatibility();
    if (size == 4)
        return readBigEndian();
    std::uint8_t byte = 0;
    if (stream.readBytes(&byte, 1) != 1)
        throw malformedArchive();
    return byte;
}

// --- Fields ---------------------------------------------------------------------------------------------

void ZvArchiver::writeUInt32(const char* key, std::uint32_t value)
{
    if (binary)
    {
        writeBinaryKey(key);
        writeBigEndian(4);
        writeBigEndian(value);
        return;
    }
    writeIndent();
    stream.writeFormatted("<f k='%s' s='%d'>%lu</f>\n", key, 4, static_cast<unsigned long>(value));
}

void ZvArchiver::writeInt32(const char* key, std::int32_t value)
{
    // Stored as the same 32 bits, so -1 appears in the text form as 4294967295.
    writeUInt32(key, std::uint32_t(value));
}

void ZvArchiver::writeBool(const char* key, bool value)
{
    if (binary)
    {
        writeBinaryKey(key);
        writeBigEndian(1);
        const std::uint8_t byte = value ? 1 : 0;
        stream.writeBytes(&byte, 1);
        return;
    }
    writeIndent();
    stream.writeFormatted("<f k='%s' s='%d'>%d</f>\n", key, 1, value ? 1 : 0);
}

void ZvArchiver::writeString(const char* key, const char* text)
{
    if (text == nullptr)
        text = "";
    if (binary)
    {
        writeBinaryKey(key);
        const std::size_t length = std::strlen(text);
        writeBigEndian(std::uint32_t(length));
        stream.writeBytes(text, length);
        return;
    }
    writeIndent();
    stream.writeFormatted("<f k='%s'>%s</f>\n", key, text);
}

std::uint32_t ZvArchiver::readUInt32(const char* key)
{
    return binary ? readSizedValue(key, 4) : textToBits(readTextField(key));
}

std::int32_t ZvArchiver::readInt32(const char* key)
{
    return std::int32_t(readUInt32(key));
}

bool ZvArchiver::readBool(const char* key)
{
    // In both forms any value other than 0 reads as true.
    return binary ? readSizedValue(key, 1) != 0 : textToBits(readTextField(key)) != 0;
}

std::unique_ptr<char[]> ZvArchiver::readString(const char* key)
{
    std::string text;
    if (binary)
    {
        readBinaryKey(key);
        std::uint32_t remaining = readBigEndian();
        // Read as the bytes arrive: a damaged length cannot make a large allocation.
        while (remaining > 0)
        {
            // A length of 200000 is read as three chunks of 65536 and one of 3392.
            const std::size_t chunk = std::min<std::size_t>(remaining, kReadChunk);
            const std::size_t start = text.size();
            text.resize(start + chunk);
            if (stream.readBytes(text.data() + start, chunk) != chunk)
                throw malformedArchive();
            remaining -= std::uint32_t(chunk);
        }
    }
    else
    {
        text = readTextField(key);
    }
    // The terminator is copied too. A zero byte inside a binary string is kept, but a caller that
    // treats the result as a C string stops there.
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}
