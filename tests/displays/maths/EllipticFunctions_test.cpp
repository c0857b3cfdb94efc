/*
 * Checks elliptic integrals, Jacobi functions and the nome inversion against reference rows in a
 * JSON fixture. Identities add a second check that needs no fixture, such as sc(u) = tan(am u) and
 * the link between K(k) and the arithmetic-geometric mean.
 */
#include "displays/maths/EllipticFunctions.h"
#include "tests/displays/maths/MathsFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

// ellipK is held to 2e-8, far looser than the 1e-12 used for the other functions, so a check that
// compares against it cannot be tighter than that.
TEST(EllipticFunctions, CompleteIntegralMatchesReferenceWithinTheApproximation)
{
    for (const auto& row : loadMathsFixture("elliptic_functions.json")["ellipk"])
        EXPECT_NEAR(ellipK(row["k"]), row["K"].get<double>(), 2e-8) << "k = " << row["k"];
}

TEST(EllipticFunctions, JacobiFunctionsMatchReference)
{
    for (const auto& row : loadMathsFixture("elliptic_functions.json")["ellipj"])
    {
        double sn, cn, dn;
        jacobiSnCnDn(row["u"], row["k"], sn, cn, dn);
        EXPECT_NEAR(sn, row["sn"].get<double>(), 1e-12) << "u = " << row["u"] << " k = " << row["k"];
        EXPECT_NEAR(cn, row["cn"].get<double>(), 1e-12) << "u = " << row["u"] << " k = " << row["k"];
        EXPECT_NEAR(dn, row["dn"].get<double>(), 1e-12) << "u = " << row["u"] << " k = " << row["k"];
    }
}

// Includes phi beyond pi and below 0, where a quadrant count that only looks at the sign of each step goes wrong.
TEST(EllipticFunctions, IncompleteIntegralMatchesReferenceOnEveryBranch)
{
    for (const auto& row : loadMathsFixture("elliptic_functions.json")["ellipf"])
    {
        const double k = row["k"];
        // ellipF takes the modular angle rather than the modulus, hence asin(k): k = 0.8 is passed
        // as about 0.927.
        EXPECT_NEAR(ellipF(row["phi"], std::asin(k)), row["F"].get<double>(), 1e-12) << "phi = " << row["phi"];
    }
    // sc(u) = tan(am u): the inverse of sc at tan(0.9) is F(0.9).
    EXPECT_NEAR(ellipArcSc(0.8, std::tan(0.9)), 0.9825431, 1e-6);
    // sc is odd, so negating the argument must negate the result.
    EXPECT_NEAR(ellipArcSc(0.8, -std::tan(0.9)), -0.9825431, 1e-6);
}

TEST(EllipticFunctions, ModulusFromNomeRatioMatchesReference)
{
    for (const auto& row : loadMathsFixture("elliptic_functions.json")["nome"])
    {
        double bigK = 0.0, k = 0.0;
        modulusFromNome(row["x"], bigK, k);
        const double refK = row["K"], refk = row["k"];
        // Both bounds are relative, because K grows without limit as k nears 1 and k itself can be
        // very small.
        EXPECT_NEAR(bigK, refK, 1e-11 * refK) << "x = " << row["x"];
        EXPECT_NEAR(k, refk, 1e-9 * refk) << "x = " << row["x"];
    }
    double bigK = 0.0, k = 0.0;
    // Comparisons with NaN are false, so a loop that ends only once a convergence test holds would
    // run forever.
    modulusFromNome(std::nan(""), bigK, k); // must return, not loop
    SUCCEED();
}

TEST(EllipticFunctions, AgmTablesConvergeAndIntPowCoversEveryPath)
{
    // The start values are 1, k' = sqrt(1 - 0.64) = 0.6 and k = 0.8. The result n is the index of
    // the converged entry, and staying below the last slot shows that the iteration ended before
    // the table ran out.
    const int n = agmTables(1.0, std::sqrt(1.0 - 0.64), 0.8);
    ASSERT_GT(n, 0);
    ASSERT_LT(n, agmTableSize - 1);
    // pi / (2 AGM(1, k')) is K(k).
    EXPECT_NEAR(3.14159265358979 / (2.0 * agmTableA()[n]), ellipK(0.8), 2e-8);
    for (int e : {-5, -1, 0, 1, 2, 3, 4, 7, 13, 30})
        EXPECT_NEAR(intPow(0.97, e), std::pow(0.97, e), 1e-14 * std::pow(0.97, e)) << "n = " << e;
}
