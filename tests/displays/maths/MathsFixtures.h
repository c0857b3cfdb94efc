#pragma once

#include <nlohmann/json.hpp>

#include <complex>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// Reference tables written by make_fixtures.py, read once and kept, so that a range over a part of one never
// outlives its table.
inline const nlohmann::json& loadMathsFixture(const std::string& name)
{
    static std::map<std::string, nlohmann::json> tables;
    auto found = tables.find(name);
    if (found == tables.end())
    {
        std::ifstream in(std::string(ZV_DISPLAY_FIXTURES) + "/" + name);
        found = tables.emplace(name, nlohmann::json::parse(in)).first;
    }
    return found->second;
}

inline double dB(double magnitude) { return 20.0 * std::log10(magnitude); }
