/*
 * Keeps the two counts and the flat array in step: sizes pass through checkedCount before the
 * array is made or changed, and a moved-from matrix drops to 0 rows to match its emptied array.
 */
#include "displays/maths/CoefficientMatrix.h"

#include <stdexcept>

namespace
{
size_t checkedCount(int32_t rows, int32_t columns)
{
    const auto count = static_cast<int64_t>(rows) * columns;
    // Each factor is tested as well, since two negatives give a positive product: -2 x -3 = 6.
    if (rows < 0 || columns < 0 || count < 0)
        throw std::length_error("CoefficientMatrix: negative element count");
    return static_cast<size_t>(count);
}
}

CoefficientMatrix::CoefficientMatrix(int32_t rows, int32_t columns)
    : rowCount(rows), columnCount(columns), values(checkedCount(rows, columns), 0.0)
{
}

CoefficientMatrix::CoefficientMatrix(CoefficientMatrix&& other) noexcept
    : rowCount(other.rowCount), columnCount(other.columnCount), values(std::move(other.values))
{
    other.rowCount = 0;
    other.values.clear();
}

CoefficientMatrix& CoefficientMatrix::operator=(CoefficientMatrix&& other) noexcept
{
    if (this != &other)
    {
        rowCount = other.rowCount;
        columnCount = other.columnCount;
        values = std::move(other.values);
        other.rowCount = 0;
        other.values.clear();
    }
    return *this;
}

void CoefficientMatrix::resize(int32_t rows, int32_t columns)
{
    // Counted first, so a throw here or in the array's resize leaves both counts as they were.
    // Going from 2 x 2 to 2 x 3 moves entry (1, 0), index 2, to (0, 2).
    const auto count = checkedCount(rows, columns);
    // Entries keep their element index, as in one flat array; the new tail is zero.
    values.resize(count, 0.0);
    rowCount = rows;
    columnCount = columns;
}
