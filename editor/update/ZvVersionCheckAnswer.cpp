#include "editor/update/ZvVersionCheckAnswer.h"

#include "editor/update/ZvLinkLauncher.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

namespace
{
using Json = nlohmann::json;

constexpr int kMaxNesting = 64;

// A scalar as the toolkit's variant holds it, so that it reads as a flag and as text as it always has.
juce::var answerVar(const Json& value)
{
    switch (value.type())
    {
    case Json::value_t::boolean: return value.get<bool>();
    case Json::value_t::number_integer: return static_cast<juce::int64>(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
    {
        const auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<juce::int64>(u);
        return static_cast<double>(u);
    }
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::string:
    {
        const auto& s = value.get_ref<const std::string&>();
        return juce::String::fromUTF8(s.data(), static_cast<int>(s.size()));
    }
    default: return {};
    }
}

// An object or array counts as true and as no text.
bool answerFlag(const Json& value)
{
    return value.is_structured() || static_cast<bool>(answerVar(value));
}

juce::String answerText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_structured() ? juce::String() : answerVar(*it).toString();
}

juce::String answerAddress(const Json& object, const char* key)
{
    const auto checked = ZvLinkLauncher::checkedWebAddress(answerText(object, key).toStdString());
    return checked ? juce::String::fromUTF8(checked->c_str()) : juce::String();
}
}

std::optional<ZvVersionCheckAnswer> ZvVersionCheckAnswer::parse(const std::string& text)
{
    // The parser keeps its own stack (it never recurses); the callback refuses what nests too deep.
    bool tooDeep = false;
    const auto limitNesting = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= kMaxNesting)
            tooDeep = true;
        return !tooDeep;
    };
    Json json;
    try
    {
        json = Json::parse(text, limitNesting, /* allow_exceptions */ false);
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
    // Strict JSON, an object or an array at the top; numbers out of a double's range are damage.
    if (tooDeep || json.is_discarded() || !json.is_structured())
        return std::nullopt;
    ZvVersionCheckAnswer answer;
    if (!json.is_object())
        return answer;
    if (const auto it = json.find("updateAvailable"); it != json.end())
        answer.updateAvailable = answerFlag(*it);
    answer.updateVersion = answerText(json, "updateVersion");
    answer.updateURL = answerAddress(json, "updateURL");
    answer.updateReleaseNotesURL = answerAddress(json, "updateReleaseNotesURL");
    answer.currentReleaseNotesURL = answerAddress(json, "currentReleaseNotesURL");
    answer.tipsAndTricksURL = answerAddress(json, "tipsAndTricksURL");
    return answer;
}
