/*
 * Tests for VCF, each built through filterAt, which sets the sample rate and peak and then calls
 * update with a cutoff table index before coefficients() is read or process() is run. The tests
 * pin exact coefficients at one index, clamping of the index at both ends of the table,
 * recomputation when index or peak changes, finite and decaying impulse responses, non-finite
 * input, and filters at different rates staying apart.
 */
#include "vcf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kRate = 44100.0;

// Builds a ready filter; update comes last, after rate and peak are set, the same order the tests
// use whenever they change the peak later.
VCF filterAt(double sampleRate, double peak, int index) {
    VCF vcf;
    vcf.setSampleRate(sampleRate);
    vcf.setPeak(peak);
    vcf.update(index);
    return vcf;
}

// Takes the filter by value, so the caller's filter keeps its state; feeds one 1.0 followed by
// zeros and returns length outputs.
std::vector<double> impulseResponse(VCF vcf, int length) {
    std::vector<double> out;
    for (int i = 0; i < length; ++i) out.push_back(vcf.process(i == 0 ? 1.0 : 0.0));
    return out;
}

// Largest absolute sample in the half-open range [from, to); an empty range gives 0.0, and to must
// not exceed samples.size().
double peakMagnitude(const std::vector<double>& samples, size_t from, size_t to) {
    double peak = 0.0;
    for (size_t i = from; i < to; ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

}  // namespace

TEST(VCF, CoefficientsFollowTheCutoffAndPeak) {
    // 440 Hz at 44100 Hz with peak 0.5 (k = 0.86): g = tan(pi 440 / 44100).
    const VCF::Coefficients c = filterAt(kRate, 0.5, 8832).coefficients();
    // The peaks 0, 0.5 and 1 give k = 0.01, 0.86 and 1.71, which fit k = 0.01 + 1.7 × peak.
    EXPECT_NEAR(c.k, 0.86, 1e-15);
    // G equals g/(1 + g): g = tan(π·440/44100) ≈ 0.031355, so G ≈ 0.031355 / 1.031355 ≈ 0.030402.
    EXPECT_NEAR(c.G, 0.030401713472325776, 1e-15);
    EXPECT_NEAR(c.alpha0, 1.0260099750287932, 1e-14);
    EXPECT_NEAR(c.beta2, 0.8085039200241656, 1e-14);
    EXPECT_NEAR(c.beta3, -0.9695982865276742, 1e-14);
    EXPECT_NEAR(filterAt(kRate, 0.0, 8832).coefficients().k, 0.01, 1e-15);
    EXPECT_NEAR(filterAt(kRate, 1.0, 8832).coefficients().k, 1.71, 1e-15);
}

// Indices outside 0 to 17280 take the value at the nearer end: -5 gives the same G as 0, and
// 123456 the same as 17280.
TEST(VCF, CutoffIndexIsClampedToTheTable) {
    struct Case {
        int index;
        double G;
    } const kCases[] = {
        {-5, 0.0005821023300486941},
        {0, 0.0005821023300486941},
        {17280, 0.8669371424712107},
        {123456, 0.8669371424712107},
    };
    for (const Case& c : kCases) EXPECT_NEAR(filterAt(kRate, 0.3, c.index).coefficients().G, c.G, 1e-14) << c.index;
}

// A higher peak at a fixed index must raise alpha0, and a higher index at a fixed peak must raise
// G.
TEST(VCF, RecomputesWhenIndexOrPeakChanges) {
    VCF vcf = filterAt(kRate, 0.2, 8000);
    const double alphaAtLowPeak = vcf.coefficients().alpha0;
    vcf.setPeak(0.9);
    vcf.update(8000);
    EXPECT_GT(vcf.coefficients().alpha0, alphaAtLowPeak);
    const double G = vcf.coefficients().G;
    vcf.update(9000);
    EXPECT_GT(vcf.coefficients().G, G);
}

// Each impulse response runs one second at kRate (44100 samples). It must stay finite, exceed 1e-4
// within its first 2000 samples, and fall below a thousandth of that peak over its last 4100
// samples.
TEST(VCF, ImpulseResponseIsFiniteAndDecays) {
    for (double peak : {0.0, 1.0}) {
        for (int index : {2000, 10429, 17280}) {
            const std::vector<double> response = impulseResponse(filterAt(kRate, peak, index), 44100);
            for (double y : response) ASSERT_TRUE(std::isfinite(y));
            const double early = peakMagnitude(response, 0, 2000);
            EXPECT_GT(early, 1e-4) << peak << " " << index;
            EXPECT_LT(peakMagnitude(response, 40000, 44100), early * 1e-3) << peak << " " << index;
        }
    }
}

// Combines the top table index with the highest peak at lower rates; output must stay finite and
// die below 1e-6 by sample 15000.
TEST(VCF, HighCutoffsAtLowRatesStayStable) {
    for (double rate : {8000.0, 22050.0, 32000.0}) {
        const std::vector<double> response = impulseResponse(filterAt(rate, 1.0, 17280), 20000);
        for (double y : response) ASSERT_TRUE(std::isfinite(y)) << rate;
        EXPECT_LT(peakMagnitude(response, 15000, 20000), 1e-6) << rate;
    }
}

TEST(VCF, NonFiniteInputIsTreatedAsSilence) {
    VCF clean = filterAt(kRate, 0.5, 9000);
    // The copy starts from the same state, so equal input keeps both filters equal.
    VCF hit = clean;
    for (int i = 0; i < 100; ++i) {
        clean.process(0.3);
        hit.process(0.3);
    }
    clean.process(0.0);
    // Where clean gets two zeros, hit gets NaN and infinity; the exact equality below holds only
    // if each acts as 0.0 and leaves no trace.
    hit.process(std::nan(""));
    hit.process(INFINITY);
    clean.process(0.0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(hit.process(0.3), clean.process(0.3));
}

TEST(VCF, FiltersAtDifferentRatesKeepTheirOwnTables) {
    VCF at44 = filterAt(kRate, 0.5, 8832);
    VCF at22 = filterAt(22050.0, 0.5, 8832);
    at44.setPeak(0.5);
    at44.update(8832);
    EXPECT_NEAR(at44.coefficients().G, 0.030401713472325776, 1e-15);
    // The same index gives a larger G at half the rate.
    EXPECT_GT(at22.coefficients().G, at44.coefficients().G);
}
