/*
 * Checks filter designs from the single-section formulas up to the type table that selects among
 * them. A design record carries a type, its settings and a linked list of sections; designFilter
 * reads the record, writes coefficients and a realisation into the sections and returns a status.
 * The helpers evaluate a section from either form, so the two can be compared with each other and
 * with reference data. Vek records are designed separately and converted to sections where both
 * forms are needed. Some designs also adjust fields of the record, so the record is an output as
 * well.
 */
#include "displays/maths/EqBandResponse.h"
#include "displays/maths/FilterTypeTable.h"
#include "displays/maths/SectionDesigns.h"
#include "displays/maths/SectionRealisations.h"
#include "tests/displays/maths/MathsFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <vector>

namespace
{
using Complex = std::complex<double>;
constexpr double fs = 44100.0;

// x is the frequency as a fraction of the sample rate. This returns z itself, so code that works
// in powers of z^-1 has to invert it.
Complex zAt(double x) { return std::polar(1.0, 2.0 * std::numbers::pi * x); }

Complex coefficientResponse(const FilterSection& s, double x)
{
    const Complex zi = 1.0 / zAt(x);
    return (s.b0 + s.b1 * zi + s.b2 * zi * zi) / (1.0 + s.a1 * zi + s.a2 * zi * zi);
}

// Evaluates the state-space form C (zI - A)^-1 B + D, writing the 2 by 2 inverse as adjugate over
// determinant. The names in the comment below count from 1 while the array counts from 0, so r2 is
// r[1]. Both diagonal entries of A are r[1], and r[7] is the direct term D.
Complex realisationResponse(const FilterSection& s, double x)
{
    const double* r = s.realisation;
    const Complex z = zAt(x);
    const Complex det = (z - r[1]) * (z - r[1]) - r[0] * r[2];
    // [r6 r7] adj(zI - A) [r4 r5]^T / det, A = [[r2, r3], [r1, r2]]
    const Complex s1 = (z - r[1]) * r[3] + r[2] * r[4];
    const Complex s2 = r[0] * r[3] + (z - r[1]) * r[4];
    return r[7] + (r[5] * s1 + r[6] * s2) / det;
}

// Follows the next links and multiplies the sections, as they act in series; a null pointer gives
// 1.
Complex chainResponse(const FilterSection* s, double x)
{
    Complex h = 1.0;
    for (; s != nullptr; s = s->next)
        h *= coefficientResponse(*s, x);
    return h;
}

// Owns the sections in a vector and links them by raw pointers into it. The vector must not grow
// after construction, and a copied Chain would still link to the sections of its source.
struct Chain
{
    explicit Chain(int n) : sections(static_cast<size_t>(n))
    {
        // The bound i + 1 < n leaves the last section's next untouched, so the walk in
        // chainResponse ends there.
        for (int i = 0; i + 1 < n; ++i)
            sections[static_cast<size_t>(i)].next = &sections[static_cast<size_t>(i + 1)];
    }
    FilterSection* first() { return sections.empty() ? nullptr : sections.data(); }
    std::vector<FilterSection> sections;
};

// The record holds a bare pointer into chain, so the chain must outlive it. Attenuation comes
// before ripple in the argument list, and both are plain numbers that are easy to swap.
FilterDesignRecord record(int type, float f, float gain, float q, float att, float ripple, Chain& chain)
{
    FilterDesignRecord r;
    r.type = type;
    r.frequency = f;
    r.gain = gain;
    r.q = q;
    r.attenuation = att;
    r.ripple = ripple;
    r.enabled = 1;
    r.sections = chain.first();
    return r;
}

// gainDb is converted because the record stores a linear gain. The fields, enabled included, must
// be set before designVekSection, which computes the coefficients from them.
VekSectionRecord vek(int kind, double f, double gainDb, double octaves)
{
    VekSectionRecord r;
    r.kind = kind;
    r.frequency = f;
    r.gain = dbToGain(gainDb);
    r.bandwidth = octaves;
    r.enabled = 1;
    designVekSection(r);
    return r;
}

// Copies the coefficients but not a realisation, so one of the form functions must run before
// realisationResponse can be used on the result.
FilterSection sectionOf(const VekSectionRecord& v)
{
    FilterSection s;
    s.b0 = v.b0, s.b1 = v.b1, s.b2 = v.b2, s.a1 = v.a1, s.a2 = v.a2;
    return s;
}

// Exact comparison works because a pass-through consists of plain ones and zeros. realisation[7]
// is the direct term, which has to be 1 for the input to pass unchanged.
bool isPassThrough(const FilterSection& s)
{
    return s.b0 == 1.0 && s.b1 == 0.0 && s.b2 == 0.0 && s.a1 == 0.0 && s.a2 == 0.0 && s.realisation[7] == 1.0;
}
}

TEST(SectionRealisations, EveryFormReproducesTheTransferFunction)
{
    std::vector<std::pair<const char*, FilterSection>> cases = {
        {"bell", sectionOf(vek(0, 1000, 12, 1))},
        {"low-pass", sectionOf(vek(3, 1000, 0, 1))},
        {"high-pass", sectionOf(vek(4, 200, 0, 1))},
        {"band-pass", sectionOf(vek(5, 1000, 0, 1))},
    };
    FilterSection peak;
    designPeakingSection(1000 / fs, 500 / fs, 12, peak.b0, peak.b1, peak.b2, peak.a1, peak.a2);
    cases.emplace_back("peaking", peak);

    using Form = int32_t (*)(FilterSection&);
    const std::pair<const char*, Form> forms[] = {{"formSection", formSection}, {"formNormal", formNormal},
                                                  {"formReal", formReal}};
    for (const auto& [name, coefficients] : cases)
        for (const auto& [formName, form] : forms)
        {
            // A form function writes its realisation into the section, so each one gets a fresh
            // copy and cannot profit from an earlier result.
            FilterSection s = coefficients;
            // The form functions return a shift, which must lie between 0 and 4 for these cases.
            const int32_t shift = form(s);
            EXPECT_GE(shift, 0);
            EXPECT_LE(shift, 4);
            for (double x : {0.001, 0.01, 0.05, 0.1, 0.2, 0.3, 0.45})
                EXPECT_LT(std::abs(realisationResponse(s, x) - coefficientResponse(s, x)), 5e-12)
                    << name << " " << formName << " x " << x;
        }
}

TEST(SectionRealisations, RealDiscriminantMessagesKeepTheirText)
{
    // The denominator z^2 + 1.9 z + 0.5 has discriminant 3.61 - 2 = 1.61, so its roots are real
    // and the message for that case is printed. The message shows a1 and a2 under the names b1 and
    // b2.
    FilterSection s;
    s.a1 = 1.9;
    s.a2 = 0.5;
    s.b2 = 0.1;
    testing::internal::CaptureStdout();
    formReal(s);
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 returns 0 only if the output starts with this text; whatever follows
    // it is not compared.
    EXPECT_EQ(out.rfind("formReal: disc for a12 < 0, = -0.504167, b1 = 1.9, b2 = 0.5\n", 0), 0u) << out;
}

TEST(VekSections, ButterworthAndBandPassKindsMatchReference)
{
    for (const auto& d : loadMathsFixture("butterworth.json")["designs"])
    {
        const auto v = vek(d["kind"], d["frequency"], 0.0, d["bandwidth"]);
        const auto& b = d["b"];
        const auto& a = d["a"];
        SCOPED_TRACE("kind " + std::to_string(d["kind"].get<int>()) + " at " + std::to_string(d["frequency"].get<double>()));
        EXPECT_NEAR(v.b0, b[0].get<double>(), 1e-12);
        EXPECT_NEAR(v.b1, b[1].get<double>(), 1e-12);
        EXPECT_NEAR(v.b2, b[2].get<double>(), 1e-12);
        // The fixture's a[0] is the implied leading 1, so its a[1] and a[2] line up with the
        // record's a1 and a2.
        EXPECT_NEAR(v.a1, a[1].get<double>(), 1e-12);
        EXPECT_NEAR(v.a2, a[2].get<double>(), 1e-12);
        EXPECT_EQ(v.denominatorCount, 2);
        EXPECT_EQ(v.numeratorCount, 3);
    }
}

TEST(VekSections, BellShelvesRiaaAndNotchShapes)
{
    const auto bell = vek(0, 1000, 12, 1);
    EXPECT_NEAR(bell.b0, 1.222427678416, 1e-11);
    EXPECT_NEAR(bell.b1, -1.832020334401, 1e-11);
    EXPECT_NEAR(bell.b2, 0.628345667289, 1e-11);
    EXPECT_NEAR(bell.a2, 0.850773345705, 1e-11);
    const VekSectionRecord bells[] = {bell};
    // A bell has its full gain at the centre and returns to unity at both dc and half the sample
    // rate.
    EXPECT_NEAR(dB(bandMagnitude(1000 / fs, bells)), 12.0, 1e-4);
    EXPECT_NEAR(dB(bandMagnitude(0.0, bells)), 0.0, 1e-9);
    EXPECT_NEAR(dB(bandMagnitude(0.5, bells)), 0.0, 1e-9);

    // Kind 2 acts above its frequency and kind 1 below it. Each must be at unity at the opposite
    // end, while a point well inside the shelf must come within 1 dB of the 9 dB asked for.
    const VekSectionRecord hi[] = {vek(2, 5000, 9, 1)};
    const VekSectionRecord lo[] = {vek(1, 300, -9, 1)};
    EXPECT_NEAR(bandMagnitude(0.0, hi), 1.0, 1e-13);
    EXPECT_NEAR(bandMagnitude(0.5, lo), 1.0, 1e-13);
    EXPECT_GT(dB(bandMagnitude(0.45, hi)), 8.0);
    EXPECT_LT(dB(bandMagnitude(0.0, lo)), -8.0);

    const auto riaa = vek(6, 1000, 0, 1);
    EXPECT_EQ(riaa.numeratorCount, 2);
    const VekSectionRecord riaas[] = {riaa};
    // A gain of 10 at dc is 20 dB.
    EXPECT_NEAR(bandMagnitude(0.0, riaas), 10.0, 1e-12);

    // The notch is a bell of 0.1 octave (boost) or 0.026 octave (cut); the bandwidth field is kept.
    auto notch = vek(7, 2000, 6, 1.5);
    const auto narrowBell = vek(0, 2000, 6, 0.1);
    EXPECT_DOUBLE_EQ(notch.b0, narrowBell.b0);
    EXPECT_DOUBLE_EQ(notch.a2, narrowBell.a2);
    EXPECT_EQ(notch.bandwidth, 1.5);
    // A cut selects the narrower width of 0.026, so this comparison covers the other branch of the
    // notch.
    EXPECT_DOUBLE_EQ(vek(7, 2000, -6, 1.5).a1, vek(0, 2000, -6, 0.026).a1);

    // A disabled band is its unity-gain self (shelves) or a unity bell; kinds outside 0..7 keep their coefficients.
    VekSectionRecord off;
    off.kind = 5;
    off.gain = 4.0;
    designVekSection(off);
    const VekSectionRecord offs[] = {off};
    // offs already holds a copy with the flag cleared. Setting the flag without designing again
    // makes bandMagnitude use the stored coefficients, which shows that they are unity themselves,
    // up to rounding. The disabled copy must give exactly 1.
    off.enabled = 1;
    const VekSectionRecord enabledOffs[] = {off};
    EXPECT_NEAR(bandMagnitude(0.1, enabledOffs), 1.0, 1e-12);
    EXPECT_EQ(bandMagnitude(0.1, offs), 1.0);
    VekSectionRecord odd;
    odd.kind = 9;
    odd.enabled = 1;
    // The value 0.25 is a marker that would change if the unknown kind were given coefficients.
    odd.b1 = 0.25;
    designVekSection(odd);
    EXPECT_EQ(odd.b1, 0.25);
    EXPECT_EQ(odd.numeratorCount, 1);
}

TEST(SectionDesigns, PeakingAndShelfEdgeGains)
{
    const auto magnitude = [](double b0, double b1, double b2, double a1, double a2, double hz) {
        FilterSection s;
        s.b0 = b0, s.b1 = b1, s.b2 = b2, s.a1 = a1, s.a2 = a2;
        return dB(std::abs(coefficientResponse(s, hz / fs)));
    };
    double b0, b1, b2, a1, a2;
    // The arguments are centre and bandwidth as fractions of the rate, then the gain in dB. The
    // band edges 780.571 and 1280.571 Hz are 500 Hz apart. For the 12 dB peak they lie at half its
    // power, 12 - 3.0103 = 8.9897 dB.
    designPeakingSection(1000 / fs, 500 / fs, 12, b0, b1, b2, a1, a2);
    EXPECT_NEAR(magnitude(b0, b1, b2, a1, a2, 1000), 12.0, 1e-4);
    EXPECT_NEAR(magnitude(b0, b1, b2, a1, a2, 780.571), 8.9897, 1e-3);
    EXPECT_NEAR(magnitude(b0, b1, b2, a1, a2, 1280.571), 8.9897, 1e-3);
    designPeakingSection(1000 / fs, 500 / fs, -3, b0, b1, b2, a1, a2);
    // For the small gain of -3 dB the edge lies at half the decibel value, -1.5, instead of 3 dB
    // away from the peak.
    EXPECT_NEAR(magnitude(b0, b1, b2, a1, a2, 780.571), -1.5, 1e-3);

    designShelfSection(1000 / fs, 12, b0, b1, b2, a1, a2);
    EXPECT_NEAR(magnitude(b0, b1, b2, a1, a2, 0), 12.0, 1e-6);
    EXPECT_NEAR(magnitude(b0, b1, b2, a1, a2, fs / 2), 0.0, 1e-6);
    // The shelf uses the same edge rule as the 12 dB peak, so its corner frequency is also at
    // 8.9897 dB.
    EXPECT_NEAR(magnitude(b0, b1, b2, a1, a2, 1000), 8.9897, 1e-3);
    EXPECT_NEAR(dbToGain(-6.0), std::pow(10.0, -0.3), 1e-15);
}

TEST(FilterTypeTable, RowsNamesAndSectionLimits)
{
    EXPECT_EQ(filterTypeCount, 21);
    EXPECT_STREQ(filterTypeTable[19].name, "VekRIAADecode,");
    EXPECT_STREQ(filterTypeTable[0].name, "Parametric");
    const uint8_t bandpass[8] = {1, 1, 0, 1, 1, 1, 0, 0};
    EXPECT_EQ(std::memcmp(filterTypeTable[6].flags, bandpass, 8), 0);
    EXPECT_EQ(filterTypeTable[6].minSections, 2);
    // Valid indices run from 0 to 20, so 21 and -1 are the nearest ones outside. The lookup
    // answers with null and designFilter with status -1.
    EXPECT_EQ(findFilterType(21), nullptr);
    EXPECT_EQ(findFilterType(-1), nullptr);
    Chain chain(1);
    auto r = record(21, 1000, 0, 1, 60, 0.5, chain);
    EXPECT_EQ(designFilter(r, false), -1);
}

TEST(FilterTypeTable, DisabledRecordsGivePassThroughForEveryType)
{
    for (int type = 0; type < filterTypeCount; ++type)
        for (bool multi : {false, true})
        {
            Chain chain(4);
            // The sections start with coefficients that are not a pass-through, so leaving them
            // unwritten would fail the check.
            for (auto& s : chain.sections)
                s.b0 = 3.0, s.a1 = 0.5;
            // The gain of 6 dB is set on purpose: clearing enabled has to override it.
            auto r = record(type, 1000, 6, 1, 60, 0.5, chain);
            r.enabled = 0;
            ASSERT_EQ(designFilter(r, multi), 0) << type;
            EXPECT_TRUE(isPassThrough(chain.sections[0])) << filterTypeTable[type].name << " multi " << multi;
        }
}

TEST(FilterTypeTable, EllipticPassTypesMatchReference)
{
    // low and high point into this object, so it must stay alive for the whole test. The loop
    // picks the low-pass case whose edge equals 1000 / 44100, the edge the records below ask for;
    // the high-pass reference is a separate entry.
    const auto fixture = loadMathsFixture("elliptic_lowpass.json");
    const nlohmann::json* low = nullptr;
    for (const auto& c : fixture["cases"])
        if (std::abs(c["w"].get<double>() - 1000 / fs) < 1e-12)
            low = &c;
    ASSERT_NE(low, nullptr);
    const nlohmann::json* high = &fixture["highpass"];
    for (const auto& [type, ref] : {std::pair{4, low}, std::pair{3, high}})
    {
        Chain chain(2);
        auto r = record(type, 1000, 0, 1, 60, 0.5, chain);
        ASSERT_EQ(designFilter(r, true), 0);
        const auto& xs = (*ref)["x"];
        for (size_t i = 0; i < xs.size(); ++i)
        {
            const double expected = (*ref)["magnitude"][i];
            EXPECT_NEAR(std::abs(chainResponse(chain.first(), xs[i])), expected, 1e-6 * std::max(expected, 1e-3))
                << filterTypeTable[type].name << " x " << xs[i];
        }
        // designFilter fills both forms of a section, and they have to describe the same filter.
        for (auto& s : chain.sections)
            EXPECT_LT(std::abs(realisationResponse(s, 0.1) - coefficientResponse(s, 0.1)), 1e-11);
    }
    // Out-of-range ripple and attenuation are clamped, not passed on.
    Chain a(2), b(2);
    // An attenuation of 500 is clamped to 120 and a ripple of -3 to 0.01. Both records then lead
    // to the same inputs, so the coefficients must match exactly.
    auto wild = record(4, 1000, 0, 1, 500, -3, a);
    auto tame = record(4, 1000, 0, 1, 120, 0.01, b);
    ASSERT_EQ(designFilter(wild, true), 0);
    ASSERT_EQ(designFilter(tame, true), 0);
    EXPECT_EQ(a.sections[0].a1, b.sections[0].a1);
}

TEST(FilterTypeTable, EllipticParametricAndShelves)
{
    Chain two(2);
    auto peak = record(0, 1000, 12, 2, 60, 6, two);
    ASSERT_EQ(designFilter(peak, true), 0);
    // With two sections the response sits on its ripple at these points: 11.90 dB at the centre
    // and 0.60 dB at both ends. The three-section design below meets its nominal values, 6 dB and
    // 0 dB, at the points probed.
    EXPECT_NEAR(dB(std::abs(chainResponse(two.first(), 1000 / fs))), 11.90, 0.01);
    EXPECT_NEAR(dB(std::abs(chainResponse(two.first(), 0.0))), 0.60, 0.01);
    EXPECT_NEAR(dB(std::abs(chainResponse(two.first(), 0.5))), 0.60, 0.01);

    Chain three(3);
    auto wide = record(0, 1000, 6, 1, 60, 6, three);
    ASSERT_EQ(designFilter(wide, true), 0);
    EXPECT_NEAR(dB(std::abs(chainResponse(three.first(), 1000 / fs))), 6.0, 0.01);
    EXPECT_NEAR(dB(std::abs(chainResponse(three.first(), 0.0))), 0.0, 0.01);

    // Shelves: the gain on their own side of the edge, unity on the other.
    for (const auto& [type, gainSide, unitySide] : {std::tuple{1, 0.45, 0.001}, std::tuple{2, 0.001, 0.45}})
    {
        Chain chain(2);
        auto r = record(type, 2000, -9, 1, 60, 6, chain);
        ASSERT_EQ(designFilter(r, true), 0);
        // The tolerance of 0.5 dB leaves room for ripple on either side. Type 1 applies its gain
        // above the edge and type 2 below it.
        EXPECT_NEAR(dB(std::abs(chainResponse(chain.first(), gainSide))), -9.0, 0.5) << type;
        EXPECT_NEAR(dB(std::abs(chainResponse(chain.first(), unitySide))), 0.0, 0.5) << type;
    }
}

// A ripple or attenuation field of exactly 0 used to become an edge gain equal to a far gain: infinite
// coefficients with status 0. Now the default offsets apply; a field of 0 designs like an out-of-range one.
TEST(FilterTypeTable, ZeroRippleOrAttenuationFieldsGiveFiniteDesigns)
{
    for (int type : {0, 1, 2})
        for (const auto& [att, ripple] : {std::pair{0.0f, 6.0f}, std::pair{60.0f, 0.0f}, std::pair{0.0f, 0.0f}})
        {
            Chain zero(2), outside(2);
            auto r = record(type, 1000, 12, 2, att, ripple, zero);
            // The reference record replaces a zero attenuation by 60 and a zero ripple by 6,
            // values for which the same default offsets are expected.
            auto ref = record(type, 1000, 12, 2, att == 0 ? 60.0f : att, ripple == 0 ? 6.0f : ripple, outside);
            ASSERT_EQ(designFilter(r, true), 0) << type;
            ASSERT_EQ(designFilter(ref, true), 0) << type;
            for (int i = 0; i < 2; ++i)
            {
                const auto& s = zero.sections[static_cast<size_t>(i)];
                // Two infinities of the same sign compare equal, so the equality check below would
                // not catch them without this one.
                EXPECT_TRUE(std::isfinite(s.b0) && std::isfinite(s.b1) && std::isfinite(s.a1) && std::isfinite(s.a2));
                EXPECT_EQ(s.a1, outside.sections[static_cast<size_t>(i)].a1);
            }
        }
}

TEST(FilterTypeTable, BandTypesNotchFixedAndVekRows)
{
    // Band-pass and band-stop around the centre frequency.
    Chain bp(4), bs(4);
    auto pass = record(6, 2000, 0, 2, 60, 0.5, bp);
    auto stop = record(7, 2000, 0, 2, 60, 0.5, bs);
    ASSERT_EQ(designFilter(pass, true), 0);
    ASSERT_EQ(designFilter(stop, true), 0);
    // 0.51 covers the 0.5 dB ripple of the passband, and the -59 dB limits leave 1 dB of slack
    // against the 60 dB attenuation.
    EXPECT_NEAR(dB(std::abs(chainResponse(bp.first(), 2000 / fs))), 0.0, 0.51);
    EXPECT_LT(dB(std::abs(chainResponse(bp.first(), 100 / fs))), -59.0);
    EXPECT_LT(dB(std::abs(chainResponse(bs.first(), 2000 / fs))), -59.0);
    EXPECT_NEAR(dB(std::abs(chainResponse(bs.first(), 0.0))), 0.0, 0.51);

    // Too few sections: -826, nothing written.
    Chain one(1);
    // The marker 5 shows that a refused design leaves the section alone.
    one.sections[0].b0 = 5.0;
    auto few = record(6, 2000, 0, 2, 60, 0.5, one);
    EXPECT_EQ(designFilter(few, true), -826);
    EXPECT_EQ(one.sections[0].b0, 5.0);
    // This record is given no sections, so each of the listed types must report the shortage
    // before it touches one.
    FilterDesignRecord empty;
    empty.enabled = 1;
    for (int type : {0, 1, 3, 5, 6, 8, 13})
    {
        empty.type = type;
        EXPECT_EQ(designFilter(empty, true), -826) << type;
    }

    // Three band-stop sections raise Q and lower the ripple in the record.
    Chain three(3);
    // designFilter writes its limits back into the record: q rises from 0.2 to 0.35 and ripple
    // falls from 3 to 1. Code that reuses a record sees the changed values.
    auto narrow = record(7, 2000, 0, 0.2f, 60, 3, three);
    ASSERT_EQ(designFilter(narrow, true), 0);
    EXPECT_EQ(narrow.q, 0.35f);
    EXPECT_EQ(narrow.ripple, 1.0f);

    // Notch: a zero at the frequency, unity far from it; Q below 1 raised in the record.
    Chain n(1);
    auto notch = record(5, 1000, 0, 2, 0, 0, n);
    ASSERT_EQ(designFilter(notch, false), 0);
    // The numerator has its zeros on the unit circle at the notch frequency, so the response there
    // is zero apart from rounding.
    EXPECT_LT(std::abs(chainResponse(n.first(), 1000 / fs)), 1e-12);
    EXPECT_NEAR(dB(std::abs(chainResponse(n.first(), 0.0))), 0.0, 1e-9);
    EXPECT_NEAR(dB(std::abs(chainResponse(n.first(), 0.5))), 0.0, 1e-9);
    auto wideNotch = record(5, 1000, 0, 0.5f, 0, 0, n);
    designFilter(wideNotch, false);
    EXPECT_EQ(wideNotch.q, 1.0f);

    // Fixed rows ignore the frequency.
    Chain riaa(1);
    // The frequency, gain and Q are arbitrary here. Exact equality is expected because a fixed row
    // supplies constants and computes nothing from the settings.
    auto dec = record(12, 123, 5, 3, 0, 0, riaa);
    ASSERT_EQ(designFilter(dec, false), 0);
    EXPECT_EQ(riaa.sections[0].b0, 0.25453374139343055);
    EXPECT_EQ(riaa.sections[0].a2, 0.757088344584);

    // Vek rows: kind row - 13, frequency clamped below 0.495 fs.
    Chain cut(1);
    // Row 16 is kind 16 - 13 = 3. The requested 30000 Hz lies above half the rate and is limited
    // to 0.495 * 44100 = 21829.5 Hz, the frequency of the direct design below.
    auto hiCut = record(16, 30000, 0, 1, 0, 0, cut);
    ASSERT_EQ(designFilter(hiCut, false), 0);
    const auto expected = vek(3, 21829.5, 0, 1);
    EXPECT_DOUBLE_EQ(cut.sections[0].a1, expected.a1);
    EXPECT_DOUBLE_EQ(cut.sections[0].b0, expected.b0);

    // Parametric entry A at 0 dB is a pass-through.
    Chain flat(1);
    auto zeroGain = record(0, 1000, 0, 1, 0, 0, flat);
    // Changing b0 to 2 first shows that the 0 dB case writes a pass-through and does not merely
    // skip the section.
    flat.sections[0].b0 = 2.0;
    ASSERT_EQ(designFilter(zeroGain, false), 0);
    EXPECT_TRUE(isPassThrough(flat.sections[0]));
}
