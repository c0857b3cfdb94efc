/*
 * Builds the name and value lists for the two version-check requests and works out the host text
 * that one of them carries. The host text takes two steps: detectHostKind reduces a program path
 * to a kind, and hostTextForKind looks that kind up in a fixed table; currentHostText joins the
 * two for the running process. serviceFields receives the host text from its caller, while
 * widgetFields sends none. System values are read anew on each call, and nothing is kept between
 * calls.
 */
#include "editor/update/ZvUpdateCheckForm.h"

#include <utility>

namespace ZvUpdateCheckForm
{
namespace
{
struct HostText
{
    // The lookup key, compared exactly and with case, so a detected kind must be spelled as it is
    // here to be found.
    const char* kind;
    const char* text;
};

// By the toolkit's enumerator names; later versions of a listed host send its generic text.
constexpr HostText kHostTexts[] = {
    { "AbletonLive6", "Ableton Live 6" },
    { "AbletonLive7", "Ableton Live 7" },
    { "AbletonLive8", "Ableton Live 8" },
    { "AbletonLive9", "Ableton Live" },
    { "AbletonLive10", "Ableton Live" },
    { "AbletonLive11", "Ableton Live" },
    { "AbletonLiveGeneric", "Ableton Live" },
    { "AdobeAudition", "Adobe Audition" },
    { "AdobePremierePro", "Adobe Premiere" },
    { "AppleLogic", "Apple Logic" },
    { "BitwigStudio", "Bitwig Studio" },
    { "CakewalkSonar8", "Cakewalk Sonar 8" },
    { "CakewalkSonarGeneric", "Cakewalk Sonar" },
    { "DaVinciResolve", "DaVinci Resolve" },
    { "AvidProTools", "ProTools" },
    { "DigitalPerformer", "DigitalPerformer" },
    { "FinalCut", "Final Cut" },
    { "FruityLoops", "FruityLoops" },
    { "MagixSamplitude", "Magix Samplitude" },
    { "MergingPyramix", "Pyramix" },
    { "MuseReceptorGeneric", "Muse Receptor" },
    { "Reaper", "Reaper" },
    { "Renoise", "Renoise" },
    { "SteinbergCubase4", "Steinberg Cubase 4" },
    { "SteinbergCubase5", "Steinberg Cubase 5" },
    { "SteinbergCubase5Bridged", "Steinberg Cubase 5 Bridged" },
    { "SteinbergCubase6", "Steinberg Cubase 6" },
    { "SteinbergCubase7", "Steinberg Cubase 7" },
    { "SteinbergCubase8", "Steinberg Cubase 8" },
    { "SteinbergCubase8_5", "Steinberg Cubase 8" },
    { "SteinbergCubase9", "Steinberg Cubase" },
    { "SteinbergCubase9_5", "Steinberg Cubase" },
    { "SteinbergCubase10", "Steinberg Cubase" },
    { "SteinbergCubase10_5", "Steinberg Cubase" },
    { "SteinbergCubaseGeneric", "Steinberg Cubase" },
    { "SteinbergNuendo3", "Steinberg Nuendo 3" },
    { "SteinbergNuendo4", "Steinberg Nuendo 4" },
    { "SteinbergNuendo5", "Steinberg Nuendo 5" },
    { "SteinbergNuendoGeneric", "Steinberg Nuendo" },
    { "SteinbergWavelab5", "Steinberg Wavelab 5" },
    { "SteinbergWavelab6", "Steinberg Wavelab 6" },
    { "SteinbergWavelab7", "Steinberg Wavelab 7" },
    { "SteinbergWavelab8", "Steinberg Wavelab 8" },
    { "SteinbergWavelabGeneric", "Steinberg Wavelab" },
    { "SteinbergTestHost", "Steinberg TestHost" },
    { "StudioOne", "Studio One" },
    { "Tracktion3", "Tracktion 3" },
    { "TracktionGeneric", "Tracktion" },
    { "TracktionWaveform", "Tracktion" },
    { "VBVSTScanner", "VBVSTScanner" },
    { "WaveBurner", "WaveBurner" },
    { "VekConsole3d", "VekConsole3d" },
};
}

// Takes the first row whose kind matches. detectHostKind can also return "Ardour", "pluginval",
// "JUCEPluginHost" and "UnknownHost", which have no row and so all end as "Unknown".
std::string hostTextForKind(const std::string& kind)
{
    for (const HostText& h : kHostTexts)
        if (kind == h.kind)
            return h.text;
    return "Unknown";
}

std::string detectHostKind(const juce::String& hostPath)
{
    // The whole path is tested here, with case, so a folder name is enough:
    // "/opt/VekConsole3d/bin/run" gives "VekConsole3d" whatever the program is called.
    if (hostPath.contains("VekConsole3d"))
        return "VekConsole3d";
    // From here on only the last path component counts; a folder named "Ardour" has no effect. The
    // tests run in order and the first match wins.
    const juce::String name = juce::File(hostPath).getFileName();
    if (name.containsIgnoreCase("Ardour"))
        return "Ardour";
    // A prefix test, placed before the "Tracktion" one so that a name holding both words is taken
    // as Waveform: "Waveform12" matches, "MyWaveform" does not. Both kinds have the text
    // "Tracktion" in the table.
    if (name.startsWithIgnoreCase("Waveform"))
        return "TracktionWaveform";
    if (name.containsIgnoreCase("Tracktion"))
        return "TracktionGeneric";
    // Unlike its neighbours this test heeds case: "BitwigStudio" matches, "bitwig-studio" falls
    // through to "UnknownHost".
    if (name.startsWith("Bitwig"))
        return "BitwigStudio";
    if (name.containsIgnoreCase("pluginval"))
        return "pluginval";
    if (name.containsIgnoreCase("AudioPluginHost"))
        return "JUCEPluginHost";
    return "UnknownHost";
}

std::string currentHostText()
{
    // hostApplicationPath names the program that loaded the plugin, where the toolkit's
    // current-executable location could name the plugin's own binary.
    const juce::File host = juce::File::getSpecialLocation(juce::File::hostApplicationPath);
    return hostTextForKind(detectHostKind(host.getFullPathName()));
}

// The host text and platform are passed through unchanged. Fields with an empty value stay in the
// list, and encodeFormBody then writes their name alone, without an equals sign.
ZvFormFields serviceFields(const ZvUpdateCheckInfo& info, const std::string& hostText,
                           const std::string& pluginPlatform)
{
    using S = juce::SystemStats;
    // Gives UTF-8 bytes, which is what encodeFormBody assumes when it reads the values back.
    auto s = [](const juce::String& v) { return v.toStdString(); };
    return {
        { "request", "zvshell_versioncheck" },
        { "product", s(info.productName) },
        { "product_code", s(info.productCode) },
        { "product_group", s(info.productGroup) },
        { "product_sgroup", s(info.productSubgroup) },
        { "version", s(info.version) },
        { "build", std::to_string(info.build) },
        { "os_vers", s(S::getOperatingSystemName()) },
        { "os_platform", "linux" },
        { "locale", s(S::getUserRegion()) },
        { "lang", s(S::getUserLanguage()) },
        { "displang", s(S::getDisplayLanguage()) },
        { "host", hostText },
        { "comp", "" },
        { "un", "" },
        { "model", "" },
        { "os_prod_vers", "" },
        { "cpu_type", "" },
        { "num_cores", std::to_string(S::getNumCpus()) },
        { "cpu_speed", std::to_string(S::getCpuSpeedInMegahertz()) },
        { "mem_size", std::to_string(S::getMemorySizeInMegabytes()) },
        { "plugin_platform", pluginPlatform },
    };
}

// Numbers go out as plain decimal text, so 16384 megabytes of memory is sent as "16384".
ZvFormFields widgetFields(const std::string& productText, const std::string& familyName)
{
    using S = juce::SystemStats;
    return {
        { "request", "versioncheck" },
        { "product", productText },
        { "version", "CUR_VERS" },
        { "build", "CUR_BUILD" },
        { "64bit", S::isOperatingSystem64Bit() ? "YES" : "NO" },
        { "OS", S::getOperatingSystemName().toStdString() },
        { "mem", std::to_string(S::getMemorySizeInMegabytes()) },
        { "cpus", std::to_string(S::getNumCpus()) },
        { "cpuspeed", std::to_string(S::getCpuSpeedInMegahertz()) },
        { "os_platform", "linux" },
        { "plugin_platform", familyName },
    };
}
}
