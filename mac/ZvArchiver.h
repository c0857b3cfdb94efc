#pragma once

#include "mac/ZvArchiveStream.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

// Writes and reads objects as sequences of named, typed fields: indented text ("<g>", "<f k='…' s='…'>…</f>")
// or big-endian binary (key length, key, "ATOM", size or length, value). Groups exist only in the text form.
// Format errors throw the exception classes below; no value is returned from a failed read.
//
// Threads: one thread at a time per archiver (the thread that owns its stream).
class ZvArchiver
{
public:
    struct exception : std::exception
    {
        const char* what() const noexcept override { return "ZvArchiver::exception"; }
    };
    struct malformedArchive : exception
    {
        const char* what() const noexcept override { return "ZvArchiver::malformedArchive"; }
    };
    struct malformedAttributes : exception
    {
        const char* what() const noexcept override { return "ZvArchiver::malformedAttributes"; }
    };
    struct datasizeIncompatibility : exception
    {
        const char* what() const noexcept override { return "ZvArchiver::datasizeIncompatibility"; }
    };
    struct incorrectKey : exception
    {
        const char* what() const noexcept override { return "ZvArchiver::incorrectKey"; }
    };

    // The archiver reads (`reading`) or writes `stream`, in the binary or the text form.
    ZvArchiver(ZvArchiveStream& stream, bool binary, bool reading);

    ZvArchiver(const ZvArchiver&) = delete;
    ZvArchiver& operator=(const ZvArchiver&) = delete;

    // Owner thread: group markers; the binary form writes and reads nothing.
    void beginGroup();
    void endGroup();

    // Owner thread: field writers; strings may be null (written empty).
    void writeUInt32(const char* key, std::uint32_t value);
    void writeInt32(const char* key, std::int32_t value);
    void writeBool(const char* key, bool value);
    void writeString(const char* key, const char* text);

    // Owner thread: field readers; a string comes back as a new copy the caller owns.
    std::uint32_t readUInt32(const char* key);
    std::int32_t readInt32(const char* key);
    bool readBool(const char* key);
    std::unique_ptr<char[]> readString(const char* key);

    // Any thread: whether the operations read.
    bool isReading() const { return reading; }
    // Owner thread: whether a text field or group content held a nested element.
    bool sawNestedMarkup() const { return sawMarkup; }

private:
    char next();
    void unread(char c);
    void skipSpace();
    char nextNonSpace();
    // Parses attributes up to '>' (or "/>", then `selfClosing`); answers the value of "k", or none.
    bool readAttributes(std::string& keyValue, bool& selfClosing);
    std::string readTextField(const char* key);
    void skipNestedElement(int nesting);
    void expectEndTag(char letter);

    void writeIndent();
    void writeBinaryKey(const char* key);
    void readBinaryKey(const char* key);
    void writeBigEndian(std::uint32_t value);
    std::uint32_t readBigEndian();
    std::uint32_t readSizedValue(const char* key, std::uint32_t size);

    ZvArchiveStream& stream;
    bool binary;
    std::int64_t depth = 0;
    bool reading;
    bool sawMarkup = false;
    int pushedBack = -1;
};

// An object that a ZvArchiver can write and read.
class ZvArchivable
{
public:
    virtual ~ZvArchivable() = default;
    // Any thread: the class name.
    virtual const char* className() const = 0;
    // Any thread: the class version; 0 for every class here.
    virtual int classVersion() const { return 0; }
    // Owner thread: writes or reads the fields in one fixed order, as the archiver says; a read that throws
    // leaves the object unchanged.
    virtual void archive(ZvArchiver& archiver) = 0;
};
