#pragma once

// Our Core Foundation stand-in: reference-counted strings (UTF-8), data, 32-bit numbers, arrays and
// dictionaries with string keys, file URLs, as the Audio Unit shell uses them. Create/Copy results start with one
// reference; release each one once.
//
// Threads: an object is used by one thread at a time; the reference count is atomic.

#include "platform/au/AUTypes.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

struct ZvCFObject
{
    enum class Kind
    {
        string,
        data,
        number,
        array,
        dictionary,
        url
    };
    explicit ZvCFObject(Kind k) : kind(k) {}
    virtual ~ZvCFObject() = default;

    const Kind kind;
    mutable std::atomic<int> references{1};
    std::string text;                              // string; url: its file-system path
    std::vector<std::uint8_t> bytes;               // data
    SInt32 number = 0;                             // number
    std::vector<CFTypeRef> items;                  // array (retained)
    std::map<std::string, CFTypeRef> entries;      // dictionary (retained values)
};

CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
int zvCFRetainCount(CFTypeRef object);
// Live objects of the process (tests check that nothing leaks).
long zvCFLiveObjectCount();

CFStringRef CFStringCreateWithCString(const char* text);
// Copies the text, NUL-terminated, into buffer; false when it does not fit or the object is no string.
bool CFStringGetCString(CFStringRef string, char* buffer, long size);
const char* zvCFStringText(CFStringRef string); // nullptr for no string

// A file URL for a POSIX path (nullptr for none).
CFURLRef CFURLCreateWithFileSystemPath(const char* path);
const char* zvCFURLPath(CFURLRef url); // nullptr for no URL

CFDataRef CFDataCreate(const UInt8* bytes, long length);
const UInt8* CFDataGetBytePtr(CFDataRef data);
long CFDataGetLength(CFDataRef data);

CFNumberRef CFNumberCreateSInt32(SInt32 value);
bool CFNumberGetSInt32(CFNumberRef number, SInt32* value);

// An array of the values, each retained.
CFArrayRef CFArrayCreate(const CFTypeRef* values, long count);
long CFArrayGetCount(CFArrayRef array);
CFTypeRef CFArrayGetValueAtIndex(CFArrayRef array, long index);

CFMutableDictionaryRef CFDictionaryCreateMutable();
// Retains the value (releasing one it replaces).
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const char* key, CFTypeRef value);
// The value (not retained), nullptr when absent.
CFTypeRef CFDictionaryGetValue(CFDictionaryRef dictionary, const char* key);
bool zvCFIsKind(CFTypeRef object, ZvCFObject::Kind kind);
