#pragma once

// Taper and display delegates: how a parameter maps between its normalized and real value and between its
// real value and text. Any thread; implementations hold only constants.

#include "platform/aax/AAX_Types.h"

template <class T>
class AAX_ITaperDelegate
{
public:
    virtual ~AAX_ITaperDelegate() = default;
    // A new copy owned by the caller.
    virtual AAX_ITaperDelegate* Clone() const = 0;
    virtual T GetMinimumValue() const = 0;
    virtual T GetMaximumValue() const = 0;
    virtual T ConstrainRealValue(T value) const = 0;
    virtual T NormalizedToReal(double normalized) const = 0;
    virtual double RealToNormalized(T real) const = 0;
};

template <class T>
class AAX_IDisplayDelegate
{
public:
    virtual ~AAX_IDisplayDelegate() = default;
    // A new copy owned by the caller.
    virtual AAX_IDisplayDelegate* Clone() const = 0;
    virtual bool ValueToString(T value, AAX_CString* text) const = 0;
    // The text within maxChars characters.
    virtual bool ValueToString(T value, std::int32_t maxChars, AAX_CString* text) const = 0;
    // False (and the value 0) when the text is not a value.
    virtual bool StringToValue(const AAX_CString& text, T* value) const = 0;
};
