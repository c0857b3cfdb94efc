/*
 * Keeps changed parameters in two parallel vectors, where one position addresses both an index and
 * its value.
 */
#include "core/parameters/ParameterChangeList.h"

ParameterChangeList::ParameterChangeList() = default;

void ParameterChangeList::append(std::int32_t index, double value)
{
    indexArray.push_back(index);
    // If this push fails, the index is taken back so both vectors stay equally long.
    try
    {
        valueArray.push_back(value);
    }
    catch (...)
    {
        indexArray.pop_back();
        throw;
    }
}

int ParameterChangeList::count() const
{
    return static_cast<int>(indexArray.size());
}

const std::int32_t* ParameterChangeList::indices() const
{
    return indexArray.data();
}

const double* ParameterChangeList::values() const
{
    return valueArray.data();
}
