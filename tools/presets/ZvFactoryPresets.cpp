// zv_factory_presets <library.presets> <output folder>
// Makes the factory preset files from their settings: each section of the library is set on a plug-in of every
// product type and written as the preset manager reads it, into
// <output folder>/Corvane/ZvPresets/<type's preset folder>/<category>/<name>.zvpreset. The output folder's
// Corvane tree is made anew; anything wrong in the library stops the tool with its line and nothing written.

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IVekPlugInType.h"
#include "core/framework/IVekPlugInTypeGroup.h"
#include "core/framework/VekPlugInEnvironment.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"
#include "core/shell/ZvShellPlugInProcessingHost.h"
#include "presets/ZvGenericPresetManager.h"
#include "presets/record/ZvGenericPreset.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Turns a text library of settings into binary preset files. The library is first parsed into
// sections and settings, then each section is applied to a new plug-in of each product type,
// captured as a record and serialised into a map from path to bytes. Only when that map is
// complete is the old tree removed and the new one written. Errors do not travel back through
// return values: the first one prints a message and ends the process, so code after a check can
// rely on it having passed.
struct Setting
{
    int line;
    std::string name;
    std::string text;
};

struct Section
{
    int line;
    std::string category;
    std::string name;
    // Kept in the order of the file, which is also the order in which makeRecord applies them.
    std::vector<Setting> settings;
};

// Exits on the spot, without unwinding the callers' locals. The attribute lets callers such as
// plainValue end in a failure without a return value.
[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "zv_factory_presets: %s\n", message.c_str());
    std::exit(1);
}

// Carriage returns count as blanks, so a library with Windows line ends reads the same.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    // A blank text has to leave here, because substr would throw on npos.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// One plain folder entry: what the preset commands accept as a name.
bool isPlainEntry(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.front() == '.')
        return false;
    // Read as unsigned, so that UTF-8 bytes above 0x7F pass; as signed chars they could be
    // negative and look like control characters. Separators are refused because the name becomes
    // one step of a path.
    for (const unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    return true;
}

std::vector<Section> readLibrary(const fs::path& path)
{
    std::ifstream in(path);
    if (!in)
        fail("cannot read " + path.string());
    std::vector<Section> sections;
    // Keys are "category/name". Neither part may hold a slash, so two different pairs cannot give
    // the same key.
    std::set<std::string> seen;
    std::string raw;
    // Counts in the loop header, so comments and blank lines are counted too and messages match
    // the file.
    for (int line = 1; std::getline(in, raw); ++line)
    {
        const std::string text = trimmed(raw);
        const std::string where = path.filename().string() + ":" + std::to_string(line) + ": ";
        // Only a leading # makes a comment; further along the line it belongs to the value.
        if (text.empty() || text.front() == '#')
            continue;
        if (text.front() == '[')
        {
            const auto slash = text.find('/');
            if (text.back() != ']' || slash == std::string::npos)
                fail(where + "a section reads [<category>/<name>]");
            // For "[Bass/Deep Sub]" the slash is at 5 and the size is 15, so the category takes 4
            // characters from 1 and the name 8 from 6. A second slash ends up in the name and is
            // refused below.
            Section section{line, trimmed(text.substr(1, slash - 1)), trimmed(text.substr(slash + 1, text.size() - slash - 2)), {}};
            if (!isPlainEntry(section.category) || !isPlainEntry(section.name))
                fail(where + "category and name must each be one plain folder entry");
            if (!seen.insert(section.category + "/" + section.name).second)
                fail(where + "preset listed twice");
            sections.push_back(std::move(section));
            continue;
        }
        // Splits at the first equals sign, so a value may contain more of them. A setting ahead of
        // the first section has nowhere to go and is an error.
        const auto equals = text.find('=');
        if (sections.empty() || equals == std::string::npos)
            fail(where + "expected [<category>/<name>] or <parameter name>=<value>");
        sections.back().settings.push_back({line, trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1))});
    }
    // Stops here because main would otherwise clear the old presets and put nothing in their
    // place.
    if (sections.empty())
        fail(path.string() + " lists no preset");
    return sections;
}

// The plain value of a setting's text, as the renderer takes it: a value name, or a number in the parameter's
// range followed by nothing or the parameter's unit.
double plainValue(IVekPlugIn& plugIn, int index, const Setting& setting, const std::string& where)
{
    if (const char* const* names = plugIn.getValueNames(index))
    {
        // The list ends with a null pointer, and a name's position counts up from the minimum:
        // with minimum 0 the third name gives 2. The match is exact, including case.
        for (int i = 0; names[i] != nullptr; ++i)
            if (setting.text == names[i])
                return plugIn.getMinimum(index) + i;
        fail(where + "\"" + setting.text + "\" is no value of " + setting.name);
    }
    const char* first = setting.text.c_str();
    char* end = nullptr;
    const double value = std::strtod(first, &end);
    const std::string rest = trimmed(end);
    const char* unit = plugIn.getParameterUnitPtr(index);
    // "3 dB" parses as 3 with "dB" left over, which must equal the unit. strtod also accepts "inf"
    // and "nan"; nan has to be refused here, since it would pass both range comparisons below.
    if (end == first || !std::isfinite(value) || !(rest.empty() || (unit != nullptr && rest == unit)))
        fail(where + "\"" + setting.text + "\" is no value of " + setting.name);
    if (value < plugIn.getMinimum(index) || value > plugIn.getMaximum(index))
        fail(where + setting.text + " lies outside the range of " + setting.name);
    return value;
}

// Takes the first exact match and returns -1 if there is none; parameters without a name are
// skipped.
int findParameter(IVekPlugIn& plugIn, const std::string& name)
{
    for (int i = 0; i < plugIn.getNumParameters(); ++i)
        if (const char* own = plugIn.getParameterNamePtr(i); own != nullptr && name == own)
            return i;
    return -1;
}

// The section set on a fresh plug-in of the type, captured whole; the id follows from the content.
ZvGenericPreset makeRecord(IVekPlugInType& type, VekPlugInEnvironment& environment, const Section& section,
                           const std::string& libraryName)
{
    // Outlives the plug-in that points to it, which is destroyed before this function returns.
    ZvShellPlugInProcessingHost host(&environment);
    IVekPlugIn* plugIn = type.instantiatePlugIn(&environment, nullptr);
    if (plugIn == nullptr)
        fail("cannot make a plug-in of " + type.getProductPageName());
    plugIn->setProcessingHost(&host);
    std::set<int> set;
    for (const Setting& setting : section.settings)
    {
        const std::string where = libraryName + ":" + std::to_string(setting.line) + ": ";
        const int index = findParameter(*plugIn, setting.name);
        if (index < 0)
            fail(where + "no parameter is named \"" + setting.name + "\"");
        // Compares indices rather than texts, so a second setting for the same parameter cannot
        // silently win.
        if (!set.insert(index).second)
            fail(where + setting.name + " set twice");
        plugIn->setParameterValue(index, plainValue(*plugIn, index, setting, where));
    }
    // Captured before the plug-in is destroyed. Parameters the section does not mention keep the
    // value a new plug-in starts with.
    ZvGenericPreset record = plugIn->getCurrentPreset(0);
    plugIn->destroy();
    record.setName(section.name);
    record.setUID(record.makeContentUID());
    return record;
}

std::vector<std::uint8_t> bytesOf(const ZvGenericPreset& record)
{
    MemoryStream stream(1024);
    if (!record.writeToStream(stream))
        fail("cannot write the record of " + record.getName());
    // Copied out, because the buffer goes away with the stream.
    return {stream.getBuffer(), stream.getBuffer() + stream.length()};
}
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: zv_factory_presets <library.presets> <output folder>\n");
        return 2;
    }
    const fs::path library(argv[1]);
    const fs::path output(argv[2]);
    const std::vector<Section> sections = readLibrary(library);

    // Every record first: a type that cannot take a section, or two types sharing a folder that disagree,
    // leave the output as it was.
    VekPlugInEnvironment environment;
    // Declared after the environment it was created with, so it is released first.
    std::unique_ptr<IVekPlugInTypeGroup> group(createGroltPlugInTypeGroup(&environment));
    std::map<fs::path, std::vector<std::uint8_t>> files;
    for (int t = 0; t < group->getNumTypes(); ++t)
    {
        IVekPlugInType* type = group->getType(t);
        if (type == nullptr)
            fail("cannot make product type " + std::to_string(t));
        const fs::path folder = output / "Corvane" / "ZvPresets" / type->getProductPageName();
        for (const Section& section : sections)
        {
            const fs::path file = folder / section.category / (section.name + ZvGenericPresetManager::kExtension);
            const auto bytes = bytesOf(makeRecord(*type, environment, section, library.filename().string()));
            // emplace keeps an existing entry, so types that share a folder must yield identical
            // bytes. Two such types with ten sections give 10 files, not 20.
            if (const auto [at, added] = files.emplace(file, bytes); !added && at->second != bytes)
                fail("the product types make different records of " + section.name);
        }
    }

    std::error_code ec;
    // Removes everything below Corvane, so presets dropped from the library disappear as well. A
    // missing folder is not an error.
    fs::remove_all(output / "Corvane", ec);
    if (ec)
        fail("cannot clear " + (output / "Corvane").string() + ": " + ec.message());
    for (const auto& [file, bytes] : files)
    {
        fs::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Flushing forces buffered bytes out, so a full disk shows up here instead of being lost
        // in the destructor. ec still holds the result of creating the folder.
        if (ec || !out.flush())
            fail("cannot write " + file.string());
    }
    std::printf("zv_factory_presets: %zu preset files in %s\n", files.size(), (output / "Corvane").c_str());
    return 0;
}
