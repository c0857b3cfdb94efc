#pragma once

// The framework's own AAX delegates: an exponential taper and a scaled number display. Any thread; each
// object holds only its constants. A degenerate range (max = min), power 0 or scale 0 maps to the minimum,
// 0 or "not a value" instead of dividing by zero.

#include "platform/aax/AAX_Delegates.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// real = min + (max - min) * n^(1 / power), normalized = ((real - min) / (max - min))^power, constrained to
// min .. max. RealPrecision -1: no rounding of the real value.
template <class T, int RealPrecision>
class Tez_AAX_ExpTaperDelegate final : public AAX_ITaperDelegate<T>
{
public:
    Tez_AAX_ExpTaperDelegate(T minimum, T maximum, T power) : minimum(minimum), maximum(maximum), power(power) {}

    Tez_AAX_ExpTaperDelegate* Clone() const override { return new Tez_AAX_ExpTaperDelegate(*this); }
    T GetMinimumValue() const override { return minimum; }
    T GetMaximumValue() const override { return maximum; }
    T ConstrainRealValue(T value) const override
    {
        if (value > maximum)
            return maximum;
        if (value < minimum)
            return minimum;
        return value;
    }
    T NormalizedToReal(double normalized) const override
    {
        if (power == T(0) || !(normalized > 0.0))
            return ConstrainRealValue(minimum);
        return ConstrainRealValue(T(minimum + (maximum - minimum) * std::pow(normalized, 1.0 / double(power))));
    }
    double RealToNormalized(T real) const override
    {
        if (maximum == minimum)
            return 0.0;
        return std::pow(double(ConstrainRealValue(real) - minimum) / double(maximum - minimum), double(power));
    }

private:
    T minimum, maximum, power;
};

// Text = value x scale with Precision decimals, "m" after it when the scale is 1000.
template <class T, int Precision, int Spacing>
class Tez_AAX_ScaledNumberDisplayDelegate final : public AAX_IDisplayDelegate<T>
{
public:
    explicit Tez_AAX_ScaledNumberDisplayDelegate(T scale) : scale(scale) {}

    Tez_AAX_ScaledNumberDisplayDelegate* Clone() const override
    {
        return new Tez_AAX_ScaledNumberDisplayDelegate(*this);
    }
    bool ValueToString(T value, AAX_CString* text) const override
    {
        if (text == nullptr)
            return false;
        std::string number = format(value);
        if (scale == T(1000))
            number += 'm';
        text->Set(number.c_str());
        return true;
    }
    // Cut to maxChars; a "." left at the cut goes; "m" only when room remains.
    bool ValueToString(T value, std::int32_t maxChars, AAX_CString* text) const override
    {
        if (text == nullptr || maxChars < 0)
            return false;
        std::string number = format(value);
        if (number.size() > std::size_t(maxChars))
        {
            number.resize(std::size_t(maxChars));
            if (!number.empty() && number.back() == '.')
                number.pop_back();
        }
        if (scale == T(1000) && number.size() < std::size_t(maxChars))
            number += 'm';
        text->Set(number.c_str());
        return true;
    }
    bool StringToValue(const AAX_CString& text, T* value) const override
    {
        if (value == nullptr)
            return false;
        *value = T(0);
        const char* first = text.Get();
        char* end = nullptr;
        const double number = std::strtod(first, &end);
        if (end == first || scale == T(0) || !std::isfinite(number))
            return false;
        *value = T(number / double(scale));
        return true;
    }

private:
    std::string format(T value) const
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", Precision, double(value) * double(scale));
        return buffer;
    }

    T scale;
};
