#pragma once

#include "displays/maths/FourierWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

// Power spectrum of a block of samples for the analyser overlays: windowed (mean-1 window), zero-filled to
// N = window length << zero-fill shift, transformed by a real FFT; no history, no scaling by N.
// Message thread (the displays' paint path); takes no lock; no allocation per call unless the transform size changes.
class TezDComplexFourierSink
{
public:
    // Window length: the largest power of two not above requestedSize, at least 4 (smaller sizes are raised to 4).
    // A negative shift counts as 0. Allocates.
    TezDComplexFourierSink(uint32_t requestedSize, float sampleRate, int32_t zeroFillShift);
    virtual ~TezDComplexFourierSink();

    TezDComplexFourierSink(const TezDComplexFourierSink&) = delete;
    TezDComplexFourierSink& operator=(const TezDComplexFourierSink&) = delete;

    // samples: windowLength() floats; out: transformSize() / 2 + 1 floats. Returns out.
    float* computePowerSpectrum(const float* samples, float* out);

    uint32_t windowLength() const noexcept { return length; }
    int32_t zeroFillShift() const noexcept { return shift; }
    int32_t transformSize() const noexcept { return size; }
    float sampleRate() const noexcept { return rate; }
    const FourierWindow& window() const noexcept { return *windowView; }

private:
    uint32_t length = 0;
    int32_t shift = 0;
    int32_t size = 0;
    float rate = 44100.0f;
    std::vector<double> work; // size + 17 entries; the transform's one-based base is work.data() + 4
    std::unique_ptr<FourierWindow> ownedWindow;
    FourierWindow* windowView = nullptr;
};
