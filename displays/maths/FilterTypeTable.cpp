#include "displays/maths/FilterTypeTable.h"

#include "displays/maths/CoefficientMatrix.h"
#include "displays/maths/EllipticPrototype.h"
#include "displays/maths/SectionDesigns.h"
#include "displays/maths/SectionRealisations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace
{
// Kept apart from -1 so that a caller can tell a list that is too short from a design that failed.
constexpr int32_t noSections = -826;
// The one rate of all designs here: entries work with frequency / fs, where 0.5 is the top of the
// band.
constexpr double fs = filterDesignSampleRate;

using Realise = int32_t (*)(FilterSection&);

int32_t sectionCount(const FilterDesignRecord& r) noexcept
{
    int32_t n = 0;
    for (auto* s = r.sections; s != nullptr; s = s->next)
        ++n;
    return n;
}

void setCoefficients(FilterSection& s, double b0, double b1, double b2, double a1, double a2) noexcept
{
    s.b0 = b0;
    s.b1 = b1;
    s.b2 = b2;
    s.a1 = a1;
    s.a2 = a2;
}

void passThrough(FilterSection& s, Realise realise)
{
    // Coefficients are stored before realise is called, here and in the place functions, so it
    // works on the new values.
    setCoefficients(s, 1.0, 0.0, 0.0, 0.0, 0.0);
    realise(s);
}

void passThroughAll(FilterDesignRecord& r, Realise realise)
{
    for (auto* s = r.sections; s != nullptr; s = s->next)
        passThrough(*s, realise);
}

bool finite(double b0, double b1, double b2, double a1, double a2) noexcept
{
    return std::isfinite(b0) && std::isfinite(b1) && std::isfinite(b2) && std::isfinite(a1) && std::isfinite(a2);
}

// A designed single section, or -1 (section untouched) when the design is not finite.
int32_t placeSingle(FilterSection& s, double b0, double b1, double b2, double a1, double a2, Realise realise)
{
    if (!finite(b0, b1, b2, a1, a2))
        return -1;
    setCoefficients(s, b0, b1, b2, a1, a2);
    realise(s);
    return 0;
}

// Spreads the gain over the rows and fills the list in order with formNormal; -1 (nothing written) when any
// coefficient would not be finite. Sections beyond the rows become pass-through.
int32_t placeRows(FilterDesignRecord& r, const CoefficientMatrix& num, const CoefficientMatrix& den, int32_t rows,
                  double gain)
{
    if (rows <= 0)
        return -1;
    // Each row takes an equal share as its b0, so the product over the rows is the gain: 0.25 over
    // 2 rows gives 0.5 each. A negative gain over several rows becomes NaN and is refused below.
    const double b0 = std::pow(gain, 1.0 / rows);
    int32_t i = 0;
    // A separate pass over the whole list before the first write, so a bad last row cannot leave
    // the list half updated.
    for (auto* s = r.sections; s != nullptr && i < rows; s = s->next, ++i)
        if (!finite(b0, b0 * num.at(i, 0), b0 * num.at(i, 1), den.at(i, 0), den.at(i, 1)))
            return -1;
    i = 0;
    for (auto* s = r.sections; s != nullptr; s = s->next, ++i)
    {
        if (i < rows)
        {
            setCoefficients(*s, b0, b0 * num.at(i, 0), b0 * num.at(i, 1), den.at(i, 0), den.at(i, 1));
            formNormal(*s);
        }
        else
            passThrough(*s, formNormal);
    }
    return 0;
}

void mirror(CoefficientMatrix& num, CoefficientMatrix& den, int32_t rows) noexcept
{
    for (int32_t i = 0; i < rows; ++i)
    {
        num.at(i, 0) = -num.at(i, 0);
        den.at(i, 0) = -den.at(i, 0);
    }
}

// Edge offsets (dB) of the elliptic shelves and peaks from the gain u. A field replaces the default only inside
// (0, 6): a zero offset puts an edge gain on a far gain, where no elliptic design exists.
double passbandOffset(double u, double ripple) noexcept
{
    double v;
    // Small gains use a third of themselves and larger ones at least 0.1 dB: u = 0.15 gives 0.05,
    // u = 1 gives 0.1 and u = 6 gives 0.3, while u = -6 gives -0.1. The result carries the sign of
    // u, so the edge gain moves from 0 dB towards u.
    if (u < 0.0)
        v = u > -0.3 ? -u / 3.0 : 0.1;
    else
        v = u > 2.0 ? u / 20.0 : (u > 0.3 ? 0.1 : u / 3.0);
    if (ripple > 0.0 && ripple < 6.0)
        v = ripple;
    v = std::min(6.0, v);
    return u < 0.0 ? -v : v;
}

double stopbandOffset(double u, double attenuation) noexcept
{
    double l;
    // The counterpart of passbandOffset with the roles of boost and cut exchanged, and a sign that
    // leads back from u towards 0 dB. u = 6 gives -0.1, an edge at 5.9 dB; u = -6 gives 0.3, an
    // edge at -5.7 dB.
    if (u > 0.0)
        l = u < 0.3 ? u / 3.0 : 0.1;
    else
        l = u < -2.0 ? -u / 20.0 : (u < -0.3 ? 0.1 : -u / 3.0);
    if (attenuation > 0.0 && attenuation < 6.0)
        l = attenuation;
    l = std::min(6.0, l);
    return u > 0.0 ? -l : l;
}

// What a band design needs to place itself: the coefficient for applyAllpassShift and the band
// edge w before that shift.
struct BandShift
{
    double alpha;
    double w;
};

BandShift bandShift(const FilterDesignRecord& r) noexcept
{
    // Squaring sends the top of the prototype's band, 0.5, to 0.25, so every band is first centred
    // on a quarter of the rate. alpha belongs to the move from there to the record's frequency,
    // and the width is worked out for the same alpha.
    const double alpha = allpassShiftCoefficient(0.25, r.frequency / fs);
    return {alpha, prototypeBandwidth(alpha, r.frequency / r.q / fs)};
}

// ---- Parametric and shelves

bool flatGain(const FilterDesignRecord& r) noexcept
{
    // A gain of 0 dB with the default offsets would make all four prototype gains equal, for which
    // no design exists, so the callers pass the signal through instead.
    return r.enabled == 0 || r.gain == 0.0f;
}

// The elliptic shelf or peak prototype of the record's gain u, its edge gains offset by the default amounts.
int32_t gainPrototype(const FilterDesignRecord& r, double edge, int32_t order, double& gain, CoefficientMatrix& num,
                      CoefficientMatrix& den)
{
    const double u = r.gain;
    const double p = passbandOffset(u, r.ripple);
    const double s = stopbandOffset(u, r.attenuation);
    // Left at 0 because the callers give an order above 0, in which case the design writes ratio
    // without reading it.
    double ratio = 0.0;
    // The far gain on the low side is 1 and on the high side u. The stopband edge lies s dB away
    // from u, as multiplying the two linear gains adds their decibels.
    return designEllipticPrototype(1.0, dbToGain(p), dbToGain(s) * dbToGain(u), dbToGain(u), edge, order, ratio, gain,
                                   num, den);
}

int32_t parametricA(FilterDesignRecord& r)
{
    if (r.sections == nullptr)
        return noSections;
    if (flatGain(r))
        return passThrough(*r.sections, formSection), 0;
    double b0, b1, b2, a1, a2;
    designPeakingSection(r.frequency / fs, r.frequency / r.q / fs, r.gain, b0, b1, b2, a1, a2);
    return placeSingle(*r.sections, b0, b1, b2, a1, a2, formSection);
}

int32_t parametricB(FilterDesignRecord& r)
{
    const int32_t n = sectionCount(r);
    if (n == 0)
        return noSections;
    // A single section uses the plain peaking design, and with it formSection in place of
    // formNormal.
    if (n == 1)
        return parametricA(r);
    if (flatGain(r))
        return passThroughAll(r, formNormal), 0;
    const auto shift = bandShift(r);
    double gain = 0.0;
    CoefficientMatrix num, den;
    // The prototype edge is twice the wanted one because squaring halves frequencies: w = 0.2 asks
    // for 0.4, which lands on 0.2 and, by symmetry, 0.3. Order n gives about n / 2 rows and
    // squaring doubles them, so the result fits the n sections.
    int32_t rows = gainPrototype(r, 2.0 * shift.w, n, gain, num, den);
    if (rows <= 0)
        return -1;
    // Squaring comes first: it makes the band around a quarter of the rate from which alpha was
    // computed. It also updates rows, which the shift and placeRows depend on.
    applyBandSquare(num, den, rows);
    applyAllpassShift(num, den, gain, rows, shift.alpha);
    return placeRows(r, num, den, rows, gain);
}

template <bool high>
int32_t shelfA(FilterDesignRecord& r)
{
    if (r.sections == nullptr)
        return noSections;
    if (flatGain(r))
        return passThrough(*r.sections, formSection), 0;
    double b0, b1, b2, a1, a2;
    if (high)
    {
        // The section design is used for low shelves, so a high shelf is designed at the reflected
        // frequency, 0.1 for 0.4, and turned round by negating the two z^-1 coefficients.
        designShelfSection(0.5 - r.frequency / fs, r.gain, b0, b1, b2, a1, a2);
        b1 = -b1;
        a1 = -a1;
    }
    else
        designShelfSection(r.frequency / fs, r.gain, b0, b1, b2, a1, a2);
    return placeSingle(*r.sections, b0, b1, b2, a1, a2, formSection);
}

template <bool high>
int32_t shelfB(FilterDesignRecord& r)
{
    const int32_t n = sectionCount(r);
    if (n == 0)
        return noSections;
    if (flatGain(r))
        return passThroughAll(r, formNormal), 0;
    double gain = 0.0;
    CoefficientMatrix num, den;
    // The other way round from shelfA: the prototype has its gain u at the top of the band and so
    // is a high shelf already, and the low shelf is the one designed at the reflected edge and
    // mirrored. Order 2n fills n rows.
    const int32_t rows = gainPrototype(r, high ? r.frequency / fs : 0.5 - r.frequency / fs, 2 * n, gain, num, den);
    if (rows <= 0)
        return -1;
    if (!high)
        mirror(num, den, rows);
    return placeRows(r, num, den, rows, gain);
}

// ---- Elliptic pass and stop types

template <bool high>
int32_t passFilter(FilterDesignRecord& r)
{
    const int32_t n = sectionCount(r);
    if (n == 0)
        return noSections;
    if (r.enabled == 0)
    {
        passThroughAll(r, formNormal);
        return 0;
    }
    // A ripple of 0 would put the edge gain on the passband gain, where no design exists, hence
    // the lower limit of 0.01 dB.
    const double ripple = std::clamp(static_cast<double>(r.ripple), 0.01, 6.0);
    const double attenuation = std::clamp(static_cast<double>(r.attenuation), 10.0, 120.0);
    // The prototype is a low-pass. A high-pass at 0.1 is designed as a low-pass at 0.4 and
    // mirrored before it is placed.
    const double edge = high ? 0.5 - r.frequency / fs : r.frequency / fs;
    int32_t order = 2 * n;
    double ratio = 0.0, gain = 0.0;
    CoefficientMatrix num, den;
    const int32_t rows = designEllipticPrototype(1.0, dbToGain(-ripple), dbToGain(-attenuation), 0.0, edge, order,
                                                 ratio, gain, num, den);
    if (rows <= 0)
        return -1;
    if (high)
        mirror(num, den, rows);
    return placeRows(r, num, den, rows, gain);
}

template <bool stop>
int32_t bandFilter(FilterDesignRecord& r)
{
    const int32_t n = sectionCount(r);
    // A band needs at least two sections here; a shorter list is refused even when the filter is
    // disabled.
    if (n < 2)
        return noSections;
    if (r.enabled == 0)
    {
        passThroughAll(r, formNormal);
        return 0;
    }
    // These limits are written into the caller's record, so the record shows the values used. They
    // have to come before bandShift, which reads q, and before the ripple clamp.
    if (stop && n == 3)
    {
        r.q = std::max(r.q, 0.35f);
        r.ripple = std::min(r.ripple, 1.0f);
    }
    const double ripple = std::clamp(static_cast<double>(r.ripple), 0.01, stop ? 5.0 : 6.0);
    const double attenuation = std::clamp(static_cast<double>(r.attenuation), 10.0, 120.0);
    const auto shift = bandShift(r);
    // Order n yields up to n sections after squaring. For n = 3 there are 2 rows; the first-order
    // one contributes a root at the origin that is dropped, so 4 shrinks to 3.
    int32_t order = n;
    double ratio = 0.0, gain = 0.0;
    CoefficientMatrix num, den;
    // A band-stop squares the low-pass as it is, moving its stopband from the top of the band to
    // 0.25. A band-pass needs its passband there: for w = 0.2 the low-pass edge is 0.1, the mirror
    // moves it to 0.4, and squaring leaves 0.2 to 0.3 passing.
    int32_t rows = designEllipticPrototype(1.0, dbToGain(-ripple), dbToGain(-attenuation), 0.0,
                                           stop ? 2.0 * shift.w : 0.5 - 2.0 * shift.w, order, ratio, gain, num, den);
    if (rows <= 0)
        return -1;
    if (!stop)
        mirror(num, den, rows);
    applyBandSquare(num, den, rows);
    applyAllpassShift(num, den, gain, rows, shift.alpha);
    return placeRows(r, num, den, rows, gain);
}

int32_t notch(FilterDesignRecord& r)
{
    if (r.sections == nullptr)
        return noSections;
    if (r.enabled == 0)
    {
        passThrough(*r.sections, formNormal);
        return 0;
    }
    // The limit is written back to the record and must precede bandShift, which divides by q.
    if (r.q < 1.0f)
        r.q = 1.0f;
    const auto shift = bandShift(r);
    const double c = std::cos(4.0 * std::numbers::pi * shift.w);
    const double d = 1.0 - c * c;
    if (d < 0.0)
    {
        std::fputs("Notch: discriminant < 0??\n", stderr);
        return -1;
    }
    // Both candidates solve c p^2 + 2 p + c = 0 and are reciprocals, so at most one lies below 1
    // in size. For w = 0.2, c is about -0.809 and the first gives about 0.51.
    double pole = (std::sqrt(d) - 1.0) / c;
    if (!(pole >= 0.0 && pole < 1.0))
        pole = (-1.0 - std::sqrt(d)) / c;
    // When c is positive both candidates are negative, and an exact 0 is refused here too. A fixed
    // value near the matching end of the range then stands in.
    if (!(pole > 0.0 && pole < 1.0))
        pole = shift.w > 0.375 ? 0.99999 : 0.00001;
    CoefficientMatrix num(1, 2), den(1, 2);
    // Zeros at +j and -j put the notch at a quarter of the rate. The poles lie on the same axis at
    // radius sqrt(pole), so a pole value closer to 1 narrows the notch.
    num.at(0, 1) = 1.0;
    den.at(0, 1) = pole;
    // At z = 1 and z = -1 the numerator is 2 and the denominator 1 + pole, so this gain makes both
    // ends of the band exactly 1. The shift keeps those two points where they are.
    double gain = (pole + 1.0) / 2.0;
    applyAllpassShift(num, den, gain, 1, shift.alpha);
    return placeSingle(*r.sections, gain, gain * num.at(0, 0), gain * num.at(0, 1), den.at(0, 0), den.at(0, 1),
                       formNormal);
}

// ---- Fixed and Vek rows

template <int row>
int32_t fixedFilter(FilterDesignRecord& r)
{
    static constexpr double table[5][5] = {
        {0.46138407193320491, -0.093576071933204885, 0.0, -0.632192, 0.0},
        {0.46134946812780991, -0.55491852185561974, 0.093569053727809895, -1.632042, 0.6320971712},
        {0.999925, -0.999925, 0.0, -0.99985, 0.0},
        {3.9287522138540716, -6.8965709237215753, 2.9744125098675043, -0.934062, 0.0},
        {0.25453374139343055, -0.2377502955534305, 0.0, -1.75541, 0.757088344584},
    };
    if (r.sections == nullptr)
        return noSections;
    if (r.enabled == 0)
    {
        passThrough(*r.sections, formReal);
        return 0;
    }
    const auto& c = table[row - 8];
    return placeSingle(*r.sections, c[0], c[1], c[2], c[3], c[4], formReal);
}

int32_t vekFilter(FilterDesignRecord& r)
{
    if (r.sections == nullptr)
        return noSections;
    // Types outside 13 to 20 are passed through, which keeps the kind below within 0 to 7.
    if (r.enabled == 0 || r.type < 13 || r.type > 20)
    {
        passThrough(*r.sections, formSection);
        return 0;
    }
    VekSectionRecord v;
    // Depends on the table holding these rows in the same order as the kinds of VekBandFields:
    // type 13 is kind 0, peaking, and type 20 is kind 7, notch.
    v.kind = r.type - 13;
    // Held to at most 0.495 of the sample rate, just under half of it.
    v.frequency = std::clamp(static_cast<double>(r.frequency), 0.0, fs * 0.5 * 0.99);
    v.gain = dbToGain(r.gain);
    v.bandwidth = r.q;
    v.sampleRate = static_cast<float>(fs);
    v.enabled = 1;
    designVekSection(v);
    return placeSingle(*r.sections, v.b0, v.b1, v.b2, v.a1, v.a2, formSection);
}

constexpr uint8_t f0 = 0, f1 = 1;
}

// The index is the record's type, so the order is part of the contract: fixedFilter takes its own
// index as template argument and vekFilter subtracts 13. A row inserted in the middle would break
// both and change the meaning of existing type numbers.
const FilterTypeRow filterTypeTable[filterTypeCount] = {
    {"Parametric", {f1, f1, f1, f1, f0, f1, f0, f0}, 0, parametricA, parametricB, 1, 4},
    {"HiShelf", {f1, f1, f1, f0, f0, f1, f0, f0}, 0, shelfA<true>, shelfB<true>, 1, 4},
    {"LoShelf", {f1, f1, f1, f0, f0, f1, f0, f0}, 0, shelfA<false>, shelfB<false>, 1, 4},
    {"Hipass", {f1, f1, f0, f0, f1, f1, f0, f0}, 0, passFilter<true>, passFilter<true>, 1, 4},
    {"Lowpass", {f1, f1, f0, f0, f1, f1, f0, f0}, 0, passFilter<false>, passFilter<false>, 1, 4},
    {"Notch", {f0, f1, f0, f1, f0, f0, f0, f0}, 0, notch, notch, 1, 1},
    {"Bandpass", {f1, f1, f0, f1, f1, f1, f0, f0}, 0, bandFilter<false>, bandFilter<false>, 2, 4},
    {"Bandstop", {f1, f1, f0, f1, f1, f1, f0, f0}, 0, bandFilter<true>, bandFilter<true>, 2, 4},
    {"Deemphasis", {}, 0, fixedFilter<8>, fixedFilter<8>, 1, 1},
    {"Deemp/NoDC", {}, 0, fixedFilter<9>, fixedFilter<9>, 1, 1},
    {"DC Removal", {}, 0, fixedFilter<10>, fixedFilter<10>, 1, 1},
    {"RIAA (Enc)", {}, 0, fixedFilter<11>, fixedFilter<11>, 1, 1},
    {"RIAA (Dec)", {}, 0, fixedFilter<12>, fixedFilter<12>, 1, 1},
    {"VekPeaking", {f0, f1, f1, f1, f0, f0, f0, f0}, 0, vekFilter, vekFilter, 1, 1},
    {"VekHiShelf", {f0, f1, f1, f1, f0, f0, f0, f0}, 0, vekFilter, vekFilter, 1, 1},
    {"VekLowShelf", {f0, f1, f1, f1, f0, f0, f0, f0}, 0, vekFilter, vekFilter, 1, 1},
    {"VekHiCut", {f0, f1, f0, f0, f0, f0, f0, f0}, 0, vekFilter, vekFilter, 1, 1},
    {"VekLowCut", {f0, f1, f0, f0, f0, f0, f0, f0}, 0, vekFilter, vekFilter, 1, 1},
    {"VekBandPass", {f0, f1, f0, f1, f0, f0, f0, f0}, 0, vekFilter, vekFilter, 1, 1},
    {"VekRIAADecode,", {}, 0, vekFilter, vekFilter, 1, 1},
    {"VekNotch", {f0, f1, f1, f1, f0, f0, f0, f0}, 0, vekFilter, vekFilter, 1, 1},
};

const FilterTypeRow* findFilterType(int32_t type) noexcept
{
    // Both ends are tested because the type is a signed number taken straight from the record;
    // outside the table the answer is null, which designFilter turns into -1.
    return type >= 0 && type < filterTypeCount ? &filterTypeTable[type] : nullptr;
}

int32_t designFilter(FilterDesignRecord& record, bool multiSection)
{
    const auto* row = findFilterType(record.type);
    if (row == nullptr)
        return -1;
    // The choice matters only for the parametric and shelf rows, whose first entry fills just the
    // head section and leaves any later ones untouched. The other rows name the same function
    // twice.
    return (multiSection ? row->entryB : row->entryA)(record);
}
