#pragma once

// Stands in for the update-check widget (type code 33) until that widget is part of the library: it draws
// nothing and asks nothing.
//
// Threads: message thread only.

#include "widgets/base/ZvWidget.h"

class ZvUpdateCheckPlaceholder : public ZvWidget
{
public:
    // `productName` is the descriptor's style text (may be null).
    explicit ZvUpdateCheckPlaceholder(const char* productName)
        : productName(juce::String::fromUTF8(productName != nullptr ? productName : ""))
    {
        setInterceptsMouseClicks(false, false);
    }
    const juce::String& GetProductName() const { return productName; }
    void paint(juce::Graphics&) override {}

private:
    juce::String productName;
};
