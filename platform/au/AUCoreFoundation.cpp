/*
 * Implements a small set of Core Foundation calls on one reference-counted object type, whose kind
 * tag tells strings, URLs, data, numbers, arrays and dictionaries apart. Containers retain what
 * they are given and release it when they are deleted. The read functions check the kind first, so
 * null or an object of another kind gives an empty answer, and what they return is borrowed: it
 * carries no extra reference.
 */
#include "platform/au/AUCoreFoundation.h"

#include <cstring>

namespace
{
// Raised in make and lowered where CFRelease deletes, so a count that does not return to its
// earlier value shows a leaked reference.
std::atomic<long> liveObjects{0};

ZvCFObject* make(ZvCFObject::Kind kind)
{
    ++liveObjects;
    return new ZvCFObject(kind);
}
}

CFTypeRef CFRetain(CFTypeRef object)
{
    if (object != nullptr)
        object->references.fetch_add(1);
    return object;
}

void CFRelease(CFTypeRef object)
{
    // fetch_sub gives the count before the subtraction: from 2 the object stays, from 1 this was
    // the last reference and the teardown follows.
    if (object == nullptr || object->references.fetch_sub(1) != 1)
        return;
    // Releasing the children can delete them in turn, down through nested containers. Containers
    // that hold each other never reach zero.
    for (CFTypeRef item : object->items)
        CFRelease(item);
    for (const auto& entry : object->entries)
        CFRelease(entry.second);
    --liveObjects;
    delete object;
}

int zvCFRetainCount(CFTypeRef object)
{
    return object != nullptr ? object->references.load() : 0;
}

long zvCFLiveObjectCount()
{
    return liveObjects.load();
}

bool zvCFIsKind(CFTypeRef object, ZvCFObject::Kind kind)
{
    return object != nullptr && object->kind == kind;
}

CFStringRef CFStringCreateWithCString(const char* text)
{
    if (text == nullptr)
        return nullptr;
    ZvCFObject* object = make(ZvCFObject::Kind::string);
    object->text = text;
    return object;
}

bool CFStringGetCString(CFStringRef string, char* buffer, long size)
{
    // The terminator needs room too: "abc" fits a buffer of 4 but not of 3. On failure the buffer
    // is left untouched, never truncated.
    if (!zvCFIsKind(string, ZvCFObject::Kind::string) || buffer == nullptr || size <= 0
        || long(string->text.size()) >= size)
        return false;
    std::memcpy(buffer, string->text.c_str(), string->text.size() + 1);
    return true;
}

const char* zvCFStringText(CFStringRef string)
{
    // Points into the object's own text, so it is valid only as long as the object lives.
    return zvCFIsKind(string, ZvCFObject::Kind::string) ? string->text.c_str() : nullptr;
}

CFURLRef CFURLCreateWithFileSystemPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    ZvCFObject* object = make(ZvCFObject::Kind::url);
    object->text = path;
    return object;
}

const char* zvCFURLPath(CFURLRef url)
{
    return zvCFIsKind(url, ZvCFObject::Kind::url) ? url->text.c_str() : nullptr;
}

CFDataRef CFDataCreate(const UInt8* bytes, long length)
{
    ZvCFObject* object = make(ZvCFObject::Kind::data);
    // Null bytes or a length of 0 or less still yield an object, with no content; callers should
    // go by CFDataGetLength, as the byte pointer of an empty object may be null.
    if (bytes != nullptr && length > 0)
        object->bytes.assign(bytes, bytes + length);
    return object;
}

const UInt8* CFDataGetBytePtr(CFDataRef data)
{
    return zvCFIsKind(data, ZvCFObject::Kind::data) ? data->bytes.data() : nullptr;
}

long CFDataGetLength(CFDataRef data)
{
    return zvCFIsKind(data, ZvCFObject::Kind::data) ? long(data->bytes.size()) : 0;
}

CFNumberRef CFNumberCreateSInt32(SInt32 value)
{
    ZvCFObject* object = make(ZvCFObject::Kind::number);
    object->number = value;
    return object;
}

bool CFNumberGetSInt32(CFNumberRef number, SInt32* value)
{
    if (!zvCFIsKind(number, ZvCFObject::Kind::number) || value == nullptr)
        return false;
    *value = number->number;
    return true;
}

CFArrayRef CFArrayCreate(const CFTypeRef* values, long count)
{
    ZvCFObject* object = make(ZvCFObject::Kind::array);
    // The array takes its own reference to each value, so the caller still has to release the ones
    // it holds.
    for (long i = 0; i < count; ++i)
        object->items.push_back(CFRetain(values[i]));
    return object;
}

long CFArrayGetCount(CFArrayRef array)
{
    return zvCFIsKind(array, ZvCFObject::Kind::array) ? long(array->items.size()) : 0;
}

CFTypeRef CFArrayGetValueAtIndex(CFArrayRef array, long index)
{
    // The count is 0 for null or another kind, so no index passes the test and `array` is not
    // dereferenced then.
    return index >= 0 && index < CFArrayGetCount(array) ? array->items[std::size_t(index)] : nullptr;
}

CFMutableDictionaryRef CFDictionaryCreateMutable()
{
    return make(ZvCFObject::Kind::dictionary);
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const char* key, CFTypeRef value)
{
    if (!zvCFIsKind(dictionary, ZvCFObject::Kind::dictionary) || key == nullptr)
        return;
    CFTypeRef& slot = dictionary->entries[key];
    // Retain comes before release because the new value may be the one already stored: with a
    // count of 1, releasing first would delete it. A new key starts with a null slot, which
    // CFRelease ignores.
    CFRetain(value);
    CFRelease(slot);
    slot = value;
}

CFTypeRef CFDictionaryGetValue(CFDictionaryRef dictionary, const char* key)
{
    if (!zvCFIsKind(dictionary, ZvCFObject::Kind::dictionary) || key == nullptr)
        return nullptr;
    // find is used because operator[] would add an entry for a missing key. A key stored with a
    // null value reads the same as a missing one.
    const auto found = dictionary->entries.find(key);
    return found != dictionary->entries.end() ? found->second : nullptr;
}
