/*
 * Converts between the XML text of a settings file and a list of name-value pairs, holding both
 * directions to the same size, count and UTF-8 limits. Reading is one left-to-right pass: the
 * parsing steps share a cursor, move it past what they accept, and a tag or value that does not
 * fit ends the whole read with a short reason. Writing checks every pair before it builds any
 * text, then escapes what the reader will decode. Both entry points work in a local and hand it
 * over only on success, so a failure leaves the caller's out as it was.
 */
#include "presets/ZvSettingsXml.h"

#include "presets/ZvUtf8.h"

#include <cstdint>

namespace
{
// Holds a view, not a copy, so the text must outlive the Reader. pos never goes beyond
// text.size(), which keeps every substr(pos, ...) from throwing. It is not rewound, so each Reader
// serves one read.
class Reader
{
public:
    explicit Reader(std::string_view text) : text(text) {}

    bool read(ZvSettingsValues& out, std::string& error)
    {
        // Tested first so that a binary file is reported as such and not as bad UTF-8 or a missing
        // element.
        if (text.size() >= 4 && (text.substr(0, 4) == "PROP" || text.substr(0, 4) == "CPRP"))
            return fail(error, "binary property form");
        if (text.size() > kMaxSettingsFileBytes)
            return fail(error, "too large");
        // The whole text is checked once here, which lets the later steps copy raw bytes into
        // values without looking at their encoding.
        if (!isValidUtf8(text))
            return fail(error, "not UTF-8");
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            pos = 3;
        skipMisc();
        if (startsWith("<?xml"))
        {
            if (!skipPast("?>"))
                return fail(error, "unterminated declaration");
            skipMisc();
        }
        if (!readOpenTag("PROPERTIES"))
            return fail(error, "no PROPERTIES element");
        // Attributes on PROPERTIES must be well formed but are otherwise ignored. For
        // <PROPERTIES/> empty comes back true, the loop is skipped and the read succeeds with no
        // values.
        bool empty = false;
        std::vector<std::pair<std::string, std::string>> attributes;
        if (!readAttributes(attributes, empty))
            return fail(error, "damaged PROPERTIES tag");
        if (!empty)
        {
            for (;;)
            {
                if (!skipMisc())
                    return fail(error, "damaged comment");
                if (startsWith("</"))
                {
                    if (!readCloseTag("PROPERTIES"))
                        return fail(error, "damaged end tag");
                    break;
                }
                if (!readValue(out))
                    return fail(error, "damaged VALUE element");
                // Checked after each element, so the list never grows more than one pair past the
                // limit.
                if (out.size() > kMaxSettingsValues)
                    return fail(error, "too many values");
            }
        }
        // Only white space and comments may follow the root element; a second element or stray
        // text leaves pos short of the end and fails the read.
        if (!skipMisc() || pos != text.size())
            return fail(error, "text after the PROPERTIES element");
        return true;
    }

private:
    static bool fail(std::string& error, const char* what)
    {
        error = what;
        return false;
    }

    // substr clips at the end of the text, so a tail shorter than s simply compares unequal.
    bool startsWith(std::string_view s) const { return text.substr(pos, s.size()) == s; }
    bool atSpace() const
    {
        return pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n');
    }
    void skipSpace()
    {
        while (atSpace())
            ++pos;
    }
    // On failure pos stays where it was.
    bool skipPast(std::string_view end)
    {
        const auto found = text.find(end, pos);
        if (found == std::string_view::npos)
            return false;
        pos = found + end.size();
        return true;
    }
    // White space and comments; false on an unterminated comment.
    bool skipMisc()
    {
        for (;;)
        {
            skipSpace();
            if (!startsWith("<!--"))
                return true;
            pos += 4;
            if (!skipPast("-->"))
                return false;
        }
    }
    // Takes the longest run of name characters, so "VALUES" does not pass for "VALUE" when the tag
    // is compared.
    bool readName(std::string_view& name)
    {
        const std::size_t start = pos;
        while (pos < text.size())
        {
            const char c = text[pos];
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.' || c == ':'))
                break;
            ++pos;
        }
        name = text.substr(start, pos - start);
        return !name.empty();
    }
    bool readOpenTag(std::string_view tag)
    {
        if (!startsWith("<"))
            return false;
        ++pos;
        std::string_view name;
        return readName(name) && name == tag;
    }
    // The caller must have seen "</" at pos already; the two characters are skipped unchecked.
    bool readCloseTag(std::string_view tag)
    {
        pos += 2;
        std::string_view name;
        if (!readName(name) || name != tag)
            return false;
        skipSpace();
        if (!startsWith(">"))
            return false;
        ++pos;
        return true;
    }
    // Expects a code point decodeReference has let through. The lead byte carries the length mark
    // and the top bits, each later byte six more: 0x20AC gives E2 82 AC.
    static void appendUtf8(std::string& out, std::uint32_t c)
    {
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // entity is the text between "&" and ";". "#xE9" is read as hex, 14 * 16 + 9 = 233, and
    // appended as C3 A9.
    static bool decodeReference(std::string_view entity, std::string& out)
    {
        static constexpr std::pair<std::string_view, char> named[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [name, c] : named)
            if (entity == name)
            {
                out += c;
                return true;
            }
        if (entity.size() < 2 || entity[0] != '#')
            return false;
        const bool hex = entity[1] == 'x';
        const std::string_view digits = entity.substr(hex ? 2 : 1);
        // Eight digits at most keep code within 32 bits: FFFFFFFF just fits.
        if (digits.empty() || digits.size() > 8)
            return false;
        std::uint32_t code = 0;
        for (const char c : digits)
        {
            std::uint32_t d;
            if (c >= '0' && c <= '9')
                d = static_cast<std::uint32_t>(c - '0');
            else if (hex && c >= 'a' && c <= 'f')
                d = static_cast<std::uint32_t>(c - 'a' + 10);
            else if (hex && c >= 'A' && c <= 'F')
                d = static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return false;
            code = code * (hex ? 16u : 10u) + d;
        }
        // The UTF-8 check in read() saw only the reference's ASCII characters, so zero, surrogates
        // and values above the Unicode range have to be refused here to keep the decoded value
        // valid.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        appendUtf8(out, code);
        return true;
    }
    bool readQuoted(std::string& value)
    {
        if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\''))
            return false;
        // Only the same kind of quote ends the value; the other kind is ordinary text inside it.
        const char quote = text[pos++];
        for (;;)
        {
            if (pos >= text.size())
                return false;
            const char c = text[pos++];
            if (c == quote)
                return true;
            if (c == '<')
                return false;
            if (c == '&')
            {
                // pos is already past the "&". Ten characters is the longest reference
                // decodeReference can accept, "#x" and eight digits.
                const auto end = text.find(';', pos);
                if (end == std::string_view::npos || end - pos > 10 || !decodeReference(text.substr(pos, end - pos), value))
                    return false;
                pos = end + 1;
            }
            else
                value += c;
        }
    }
    // Attributes up to ">" or "/>"; empty tells which.
    bool readAttributes(std::vector<std::pair<std::string, std::string>>& attributes, bool& empty)
    {
        for (;;)
        {
            // Noted before the space is skipped, because an attribute needs white space in front
            // of it: a="1"b="2" is refused, while "/>" or ">" may follow directly.
            const bool spaced = atSpace();
            skipSpace();
            if (startsWith("/>"))
            {
                pos += 2;
                empty = true;
                return true;
            }
            if (startsWith(">"))
            {
                ++pos;
                empty = false;
                return true;
            }
            std::string_view name;
            if (!spaced || !readName(name))
                return false;
            skipSpace();
            if (!startsWith("="))
                return false;
            ++pos;
            skipSpace();
            std::string value;
            if (!readQuoted(value))
                return false;
            attributes.emplace_back(std::string(name), std::move(value));
        }
    }
    bool readValue(ZvSettingsValues& out)
    {
        if (!readOpenTag("VALUE"))
            return false;
        std::vector<std::pair<std::string, std::string>> attributes;
        bool empty = false;
        if (!readAttributes(attributes, empty))
            return false;
        if (!empty)
        {
            // Only white space may stand between the tags: element content is not a form we write.
            skipSpace();
            if (!startsWith("</") || !readCloseTag("VALUE"))
                return false;
        }
        // These point into attributes, which stays unchanged while they are used. When an
        // attribute is repeated the last one wins; unknown ones are ignored.
        const std::string* name = nullptr;
        const std::string* value = nullptr;
        for (const auto& [key, text] : attributes)
            if (key == "name")
                name = &text;
            else if (key == "val")
                value = &text;
        // An element with no name, or an empty one, is dropped without making the file damaged. A
        // missing val reads as an empty string. Names that occur twice are both kept, in file
        // order.
        if (name != nullptr && !name->empty())
            out.emplace_back(*name, value != nullptr ? *value : std::string());
        return true;
    }

    std::string_view text;
    std::size_t pos = 0;
};

void appendEscaped(std::string& out, const std::string& text)
{
    for (const char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // Control characters go out as decimal references, a line feed as "&#10;", since XML
            // parsers turn a raw one inside an attribute into a space. The cast matters where char
            // is signed: bytes of multi-byte characters would be negative there and count as below
            // 0x20.
            if (static_cast<unsigned char>(c) < 0x20)
                out += "&#" + std::to_string(static_cast<int>(c)) + ";";
            else
                out += c;
        }
    }
}
}

// Replaces what out held, never adds to it; error is set only on failure.
bool readSettingsXml(std::string_view text, ZvSettingsValues& out, std::string& error)
{
    ZvSettingsValues values;
    if (!Reader(text).read(values, error))
        return false;
    out = std::move(values);
    return true;
}

bool writeSettingsXml(const ZvSettingsValues& values, std::string& out, std::string& error)
{
    const auto refuse = [&error](const char* what) {
        error = what;
        return false;
    };
    if (values.size() > kMaxSettingsValues)
        return refuse("too many values");
    // Counts the unescaped bytes. Escaping never shortens text, so a sum over the limit already
    // rules the result out before any of it is built.
    std::size_t bytes = 0;
    for (const auto& [name, value] : values)
    {
        if (name.empty())
            return refuse("empty name");
        for (const std::string* t : { &name, &value })
        {
            // A NUL is valid UTF-8 and would pass the next check, but the reader refuses the
            // "&#0;" it would become.
            if (t->find('\0') != std::string::npos)
                return refuse("NUL character");
            if (!isValidUtf8(*t))
                return refuse("not UTF-8");
            bytes += t->size();
        }
        if (bytes > kMaxSettingsFileBytes)
            return refuse("too large");
    }
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n";
    if (values.empty())
        text += "<PROPERTIES/>\n";
    else
    {
        text += "<PROPERTIES>\n";
        for (const auto& [name, value] : values)
        {
            text += "  <VALUE name=\"";
            appendEscaped(text, name);
            text += "\" val=\"";
            appendEscaped(text, value);
            text += "\"/>\n";
        }
        text += "</PROPERTIES>\n";
    }
    // Needed besides the earlier sum because escaping and markup add bytes: 300,000 ampersands
    // pass that one, yet grow to 1,500,000 bytes as "&amp;".
    if (text.size() > kMaxSettingsFileBytes)
        return refuse("too large");
    out = std::move(text);
    return true;
}
