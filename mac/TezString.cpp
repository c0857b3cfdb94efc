/*
 * Keeps an optional C string in an owned copy; a null text is archived as empty and reads back as
 * an empty string.
 */
#include "mac/TezString.h"

#include <cstring>

std::unique_ptr<TezString> TezString::create()
{
    return std::make_unique<TezString>();
}

void TezString::set(const char* text)
{
    if (text == nullptr)
    {
        fData.reset();
        return;
    }
    const std::size_t length = std::strlen(text);
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), text, length + 1);
    // The old text is freed only once the copy exists, so `text` may point into it.
    fData = std::move(copy);
}

void TezString::archive(ZvArchiver& archiver)
{
    if (archiver.isReading())
        fData = archiver.readString("fData");
    else
        archiver.writeString("fData", fData.get());
}
