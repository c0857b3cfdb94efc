#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Rows of [c1, c2] coefficients, one per factor z^2 + c1 z + c2 (first-order factors have c2 = 0), stored row after
// row in one zero-initialised array. Message thread (or any single thread); allocates on construction and resize.
class CoefficientMatrix
{
public:
    CoefficientMatrix() = default;
    // Throws std::length_error for a negative element count.
    CoefficientMatrix(int32_t rows, int32_t columns);

    CoefficientMatrix(const CoefficientMatrix&) = default;
    CoefficientMatrix& operator=(const CoefficientMatrix&) = default;
    CoefficientMatrix(CoefficientMatrix&& other) noexcept;
    // Takes the other's array and leaves it empty (0 rows).
    CoefficientMatrix& operator=(CoefficientMatrix&& other) noexcept;

    // New entries are zero; the element count becomes rows * columns. Throws std::length_error when negative.
    void resize(int32_t rows, int32_t columns);

    int32_t rows() const noexcept { return rowCount; }
    int32_t columns() const noexcept { return columnCount; }
    double& at(int32_t row, int32_t column) noexcept { return values[static_cast<std::size_t>(row * columnCount + column)]; }
    double at(int32_t row, int32_t column) const noexcept
    {
        return values[static_cast<std::size_t>(row * columnCount + column)];
    }
    const double* data() const noexcept { return values.data(); }

private:
    int32_t rowCount = 0;
    int32_t columnCount = 0;
    std::vector<double> values;
};
