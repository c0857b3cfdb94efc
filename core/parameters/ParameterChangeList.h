#pragma once

#include <cstdint>
#include <vector>

// The parameters that one operation changed, as (index, value) pairs in the order they were appended;
// the same index may appear more than once. Filled and read on the thread that changes the parameter
// values.
class ParameterChangeList
{
public:
    ParameterChangeList();

    void append(std::int32_t index, double value);
    int count() const;
    // Parallel arrays of count() entries; valid until the next append.
    const std::int32_t* indices() const;
    const double* values() const;

private:
    std::vector<std::int32_t> indexArray;
    std::vector<double> valueArray;
};
