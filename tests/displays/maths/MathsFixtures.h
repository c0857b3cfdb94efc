#pragma once

#include <nlohmann/json.hpp>

#include <complex>
#include <fstream>
#include <string>
#include <vector>

// Reference tables written by make_fixtures.py.
inline nlohmann::json loadMathsFixture(const std::string& name)
{
    std::ifstream in(std::string(ZV_DISPLAY_FIXTURES) + "/" + name);
    return nlohmann::json::parse(in);
}

inline double dB(double magnitude) { return 20.0 * std::log10(magnitude); }
