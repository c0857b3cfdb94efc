/*
 * Turns parameter values into short display texts and typed text back into a value. Each formatter
 * fills a TextBuilder on the stack and ends with copyTo, so the size limit, the termination and
 * the null-buffer test sit in one place. The two SI formatters take scale and prefix from siParts
 * and differ in how they add spaces and the unit. Parsing stands apart and works directly on the
 * caller's text.
 */
#include "core/parameters/ZvParameterText.h"

#include "core/text/ZvTextUtilities.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
// A small fixed text builder: formats without the C locale's decimal point and without allocation.
class TextBuilder
{
public:
    TextBuilder& text(const char* s)
    {
        // Stops at 95 characters to keep the last byte for the terminator. A null s appends
        // nothing, which formatSiValue needs for an exact 0.
        while (s != nullptr && *s != '\0' && used + 1 < sizeof storage)
            storage[used++] = *s++;
        storage[used] = '\0';
        return *this;
    }

    // printf's "%.<precision>g" in the C locale.
    TextBuilder& number(double value, int precision = 6)
    {
        char* const end = storage + sizeof storage - 1;
        const auto result = std::to_chars(storage + used, end, value, std::chars_format::general, precision);
        if (result.ec == std::errc())
            used = std::size_t(result.ptr - storage);
        // After a failed conversion used has not moved, so this cuts off partial output and the
        // number is left out whole.
        storage[used] = '\0';
        return *this;
    }

    // printf's "%.<decimals>f" in the C locale, without the minus of a finite value that shows as zero.
    TextBuilder& fixed(double value, int decimals)
    {
        const std::size_t start = used;
        char* const end = storage + sizeof storage - 1;
        const auto result = std::to_chars(storage + used, end, value, std::chars_format::fixed, decimals);
        if (result.ec == std::errc())
            used = std::size_t(result.ptr - storage);
        storage[used] = '\0';
        const char* const digits = std::strpbrk(storage + start, "123456789");
        // With 2 decimals, -0.001 gives "-0.00": no digit from 1 to 9, so the minus goes. Minus
        // infinity has no such digit either, hence the isfinite test.
        if (std::isfinite(value) && used > start && storage[start] == '-' && digits == nullptr)
        {
            // Moves used - start bytes, which takes the terminator along.
            std::memmove(storage + start, storage + start + 1, used - start);
            --used;
        }
        return *this;
    }

    // Copies into buffer, cut to length - 1 bytes at a UTF-8 character boundary.
    void copyTo(char* buffer, int length) const
    {
        if (buffer == nullptr || length < 1)
            return;
        std::size_t n = used < std::size_t(length - 1) ? used : std::size_t(length - 1);
        // If the first byte left out continues a character, the cut moves back to that character's
        // lead byte: "1µ" with length 3 becomes "1".
        if (n < used)
            while (n > 0 && (std::uint8_t(storage[n]) & 0xC0) == 0x80)
                --n;
        std::memcpy(buffer, storage, n);
        buffer[n] = '\0';
    }

private:
    char storage[96] = {};
    std::size_t used = 0;
};

// Compared by address in formatSiValueWithUnit, so siParts must return this very pointer.
constexpr const char* kMicro = "\xC2\xB5";

// The SI thresholds shared by both SI texts: scaled value and prefix ("" for none, nullptr for an exact 0).
struct SiParts
{
    double scaled;
    const char* prefix;
};

SiParts siParts(double v)
{
    const double a = std::fabs(v);
    if (a >= 1000.0)
        return {v / 1000.0, "k"};
    // Must be tested before the 0.001 limit, which would also accept these values. NaN fails all
    // three tests and gets no prefix.
    if (a <= 0.000001)
        return v == 0.0 ? SiParts{0.0, nullptr} : SiParts{v * 1000000.0, kMicro};
    if (a <= 0.001)
        return {v * 1000.0, "m"};
    return {v, ""};
}
}

void formatBypassValue(const IVekParameterTextContext*, int, double value, char* buffer, int length)
{
    // Anything short of 1 (negative, NaN, fractions) reads as the engaged state.
    TextBuilder().text(value >= 1.0 ? "Off" : "On").copyTo(buffer, length);
}

void formatSiValue(const IVekParameterTextContext*, int, double value, char* buffer, int length)
{
    const SiParts parts = siParts(value);
    TextBuilder().number(parts.scaled).text(parts.prefix).copyTo(buffer, length);
}

void formatSiValueWithUnit(const IVekParameterTextContext* context, int index, double value, char* buffer,
                           int length)
{
    char unit[20] = {};
    if (context != nullptr)
        context->getParameterUnitText(index, unit, int(sizeof unit));
    unit[sizeof unit - 1] = '\0';

    const SiParts parts = siParts(value);
    TextBuilder builder;
    builder.number(parts.scaled);
    // The micro sign follows the number without a space; the other cases put one before the prefix
    // or unit.
    if (parts.prefix == nullptr || parts.prefix[0] == '\0')
        builder.text(" ");
    else if (parts.prefix == kMicro)
        builder.text(kMicro);
    else
        builder.text(" ").text(parts.prefix);
    builder.text(unit).copyTo(buffer, length);
}

void formatPlainValue(double value, char* buffer, int length)
{
    TextBuilder builder;
    // 1500 gives "1.5k", 440 gives "440" and 0.12345 gives "0.123".
    if (value >= 1000.0)
        builder.number(value / 1000.0, 4).text("k");
    else if (value >= 10.0)
        builder.number(value, 4);
    else
        builder.number(value, 3);
    builder.copyTo(buffer, length);
}

void formatFixedValue(double value, int decimals, char* buffer, int length)
{
    TextBuilder().fixed(value, decimals).copyTo(buffer, length);
}

int parseValueTextWithPrefix(const char* text, double* value)
{
    if (value == nullptr)
        return 0;
    *value = 0.0;
    if (text == nullptr)
        return 0;

    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    // std::from_chars does not accept a leading plus.
    if (*p == '+')
        ++p;
    double number = 0.0;
    const auto result = std::from_chars(p, p + std::strlen(p), number, std::chars_format::general);
    if (result.ec != std::errc())
        number = 0.0;

    // Unit letters count too: "2 kHz" gives 2000.
    for (std::size_t i = std::strlen(text); i-- > 0;)
    {
        switch (text[i])
        {
            case 'k':
            case 'K': number *= 1000.0; break;
            case 'm': number /= 1000.0; break;
            case 'u': number /= 1000000.0; break;
            case 'M': number *= 1000000.0; break;
            default: break;
        }
    }
    *value = number;
    return 0;
}
