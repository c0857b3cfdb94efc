// Responses of an external filter-design model attached to the EQ display.

#include "displays/eq/ZvTransferFunctionWidget.h"

#include "displays/maths/EqBandResponse.h"

namespace
{
// Evaluates a filter-design model at one frequency by gathering section numerators and
// denominators in separate products and dividing once at the end. One entry point walks an indexed
// array, the other one band's linked list; both skip sections not in use, so an empty model gives
// a response of exactly 1.
void multiply(const EqZPowers& z, const FilterSection& s, std::complex<double>& n, std::complex<double>& d)
{
    n *= s.b0 + s.b1 * z.z[1] + s.b2 * z.z[2];
    d *= 1.0 + s.a1 * z.z[1] + s.a2 * z.z[2];
}
} // namespace

std::complex<double> modelSectionsResponse(double x, const ZvFilterDesignModel& model) noexcept
{
    const EqZPowers z(x);
    std::complex<double> n(1.0, 0.0), d(1.0, 0.0);
    if (model.sections != nullptr)
        for (int32_t i = 0; i < model.sectionCount; ++i)
            if (model.sections[i].inUse != 0)
                multiply(z, model.sections[i], n, d);
    return n / d;
}

std::complex<double> modelBandResponse(double x, const ZvFilterDesignModel& model) noexcept
{
    const EqZPowers z(x);
    std::complex<double> n(1.0, 0.0), d(1.0, 0.0);
    // The list links are base pointers, so every node must really be a ZvFilterModelSection.
    if (model.bands != nullptr && model.bandIndex >= 0)
        for (const FilterSection* s = model.bands[model.bandIndex].sections; s != nullptr; s = s->next)
            if (static_cast<const ZvFilterModelSection*>(s)->inUse != 0)
                multiply(z, *s, n, d);
    return n / d;
}
