/*
 * Turns a type's code, name, VST3 id text and category bits into class ids, a compatibility JSON
 * and a sub-category string. buildVst3ClassInfo lower-cases the name, settles the current id,
 * gathers the replaced ids in a set and writes both into the JSON. Derived ids share one
 * formatter, so changing its layout or the name's spelling changes them and loses the match with
 * ids already in use.
 */
#include "shells/common/ZvVst3ClassInfo.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

namespace
{
// Packs the first letter into the highest byte: "Zvgt" gives 0x5A766774. The array size admits
// only four-letter literals, and the uint8_t casts prevent sign extension.
constexpr std::uint32_t code(const char (&t)[5])
{
    return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16)
         | (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint32_t(std::uint8_t(t[3]));
}

const std::map<std::uint32_t, std::uint32_t>& oldClassIdTable()
{
    static const std::map<std::uint32_t, std::uint32_t> table{{code("GRT2"), code("Zvgt")}};
    return table;
}

bool isHexId(const std::string& text)
{
    return text.size() == 32
        && std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string withoutBlanks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

bool hasMakerPrefix(const std::string& n) { return n.rfind("zv", 0) == 0 || n.rfind("kt", 0) == 0; }

// Without a maker prefix, the spellings with "zv " in front count too. The set drops duplicates: a
// name free of white space gives the same id from both calls.
void addIdsFor(std::set<std::string>& ids, std::uint32_t c, const std::string& n)
{
    if (!hasMakerPrefix(n))
    {
        ids.insert(vst3ClassIdFromVst2Id(c, "zv " + n, false));
        ids.insert(vst3ClassIdFromVst2IdCompact(c, "zv " + n));
    }
    ids.insert(vst3ClassIdFromVst2Id(c, n, false));
    ids.insert(vst3ClassIdFromVst2IdCompact(c, n));
}

// The order of the table, not of the bits, decides the text: 0x14 gives "Fx|Delay|Dynamics".
std::string subCategoriesOf(int flags)
{
    static const std::pair<int, const char*> bits[] = {
        {0x40, "|Channel Strip"}, {0x10, "|Delay"},      {0x2, "|EQ"},           {0x4, "|Dynamics"},
        {0x80, "|Mastering"},     {0x20, "|Reverb"},     {0x100, "|Analyzer"},   {0x400000, "|Tools"},
        {0x8000, "|Distortion"},  {0x10000, "|Guitar"},  {0x2000000, "|Modulation"}};
    std::string text = (flags & 0x400) != 0 ? "Instrument" : "Fx";
    for (const auto& [bit, name] : bits)
        if ((flags & bit) != 0)
            text += name;
    return text;
}
}

// 6 + 8 + 9 x 2 digits make 32. Code 0x5A766774 with the name "zv" gives 565354, 5A766774, 7A76
// and seven 00 pairs; names that differ only after their ninth byte share an id.
std::string vst3ClassIdFromVst2Id(std::uint32_t c, const std::string& name, bool variant)
{
    char text[33];
    std::snprintf(text, sizeof text, "%06X%08X", variant ? 0x565345u : 0x565354u, unsigned(c));
    std::string id(text);
    for (std::size_t i = 0; i < 9; ++i)
    {
        std::snprintf(text, sizeof text, "%02X", i < name.size() ? unsigned(static_cast<unsigned char>(name[i])) : 0u);
        id += text;
    }
    return id;
}

std::string vst3ClassIdFromVst2IdCompact(std::uint32_t c, const std::string& name)
{
    std::string compact;
    for (const char ch : name)
        if (!std::isspace(static_cast<unsigned char>(ch)))
            compact += ch;
    return vst3ClassIdFromVst2Id(c, compact, false);
}

std::uint32_t oldVst2IdOf(std::uint32_t stereoTypeCode)
{
    const auto& table = oldClassIdTable();
    const auto found = table.find(stereoTypeCode);
    return found == table.end() ? 0 : found->second;
}

Vst3ClassInfo buildVst3ClassInfo(const Vst3TypeIdentity& identity)
{
    Vst3ClassInfo info;
    const std::uint32_t c = identity.typeCode;
    const std::string n = lower(identity.name);
    const std::string m = withoutBlanks(n);

    if (isHexId(identity.vst3ClassIdText))
    {
        std::string upper = identity.vst3ClassIdText;
        for (char& ch : upper)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        info.classId = upper;
        // The derived id joins the old ones here, so the JSON maps it to the explicit id.
        info.oldClassIds.insert(vst3ClassIdFromVst2Id(c, m, false));
    }
    else
        info.classId = vst3ClassIdFromVst2Id(c, m, false);

    addIdsFor(info.oldClassIds, c, n);
    // An older code brings in its own ids under the same name spellings.
    if (const std::uint32_t old = oldVst2IdOf(c); old != 0)
        addIdsFor(info.oldClassIds, old, n);

    nlohmann::json entry = nlohmann::json::object();
    entry["New"] = info.classId;
    entry["Old"] = nlohmann::json::array();
    // The set iterates in ascending order, which keeps the JSON text stable; its ids are plain
    // hexadecimal, so dump meets no invalid UTF-8.
    for (const auto& id : info.oldClassIds)
        entry["Old"].push_back(id);
    info.compatibilityJson = nlohmann::json::array({entry}).dump();

    // The displayed name keeps its original case; only the ids use the lower-case one.
    info.name = identity.name;
    info.subCategories = subCategoriesOf(identity.categoryFlags);
    return info;
}
