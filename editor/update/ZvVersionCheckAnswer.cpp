#include "editor/update/ZvVersionCheckAnswer.h"

#include "editor/update/ZvLinkLauncher.h"

namespace
{
// The toolkit's parser recurses once per level: deeper texts are refused before it sees them.
bool nestingWithin(const std::string& text, int limit)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
        {
            if (++depth > limit)
                return false;
        }
        else if (c == '}' || c == ']')
            --depth;
    }
    return true;
}

juce::String address(const juce::var& object, const char* key)
{
    const juce::String text = object.getProperty(key, {}).toString();
    const auto checked = ZvLinkLauncher::checkedWebAddress(text.toStdString());
    return checked ? juce::String::fromUTF8(checked->c_str()) : juce::String();
}
}

std::optional<ZvVersionCheckAnswer> ZvVersionCheckAnswer::parse(const std::string& text)
{
    if (text.empty() || !nestingWithin(text, 64))
        return std::nullopt;
    const juce::var json = juce::JSON::parse(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
    if (json.isVoid() || json.isUndefined())
        return std::nullopt;
    ZvVersionCheckAnswer answer;
    if (json.hasProperty("updateAvailable"))
        answer.updateAvailable = static_cast<bool>(json["updateAvailable"]);
    answer.updateVersion = json.getProperty("updateVersion", {}).toString();
    answer.updateURL = address(json, "updateURL");
    answer.updateReleaseNotesURL = address(json, "updateReleaseNotesURL");
    answer.currentReleaseNotesURL = address(json, "currentReleaseNotesURL");
    answer.tipsAndTricksURL = address(json, "tipsAndTricksURL");
    return answer;
}
