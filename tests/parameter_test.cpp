/*
 * Pins down the WDL_String and IParam behaviour the plug-in relies on. This covers string length
 * limits and formatting that reads the string's own text. It also covers parameter initialisation,
 * stepping and clamping, normalised mapping through linear, power and exponential shapes, and
 * numeric display and text parsing. display() renders a real value with or without the per-value
 * display texts. showTwice is a custom display function used to show that such a function
 * overrides all built-in formatting. Every test builds its own objects, so no state is shared
 * between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "IPlugParameter.h"
#include "wdlstring.h"

using iplug::IParam;

namespace {
// The value is always treated as real, never normalised. Passing false for withDisplayText skips
// per-value texts, so the numeric form shows even where a text exists.
std::string display(const IParam& param, double value, bool withDisplayText = true) {
    WDL_String text;
    param.GetDisplay(value, false, text, withDisplayText);
    return text.Get();
}

// The "x" prefix and the doubling make it obvious in output that this function, and not the
// display texts or the negate flag, produced the text.
void showTwice(double value, WDL_String& out) { out.SetFormatted(32, "x%g", value * 2.0); }
}  // namespace

// ---- WDL_String ----

TEST(WDLString, EmptyStringIsNeverNull) {
    WDL_String s;
    ASSERT_NE(s.Get(), nullptr);
    EXPECT_STREQ(s.Get(), "");
    s.Set("abc");
    // Setting from nullptr empties the string rather than leaving "abc" or a null buffer.
    s.Set(nullptr);
    EXPECT_STREQ(s.Get(), "");
    EXPECT_EQ(s.GetLength(), 0);
}

TEST(WDLString, SetAndAppendHonourMaxlen) {
    WDL_String s;
    // The maxlen argument limits how many source characters are copied: 3 of "abcdef" here, and 2
    // of "xyz" on the next call.
    s.Set("abcdef", 3);
    EXPECT_STREQ(s.Get(), "abc");
    s.Append("xyz", 2);
    EXPECT_STREQ(s.Get(), "abcxy");
    s.Append("!");
    EXPECT_STREQ(s.Get(), "abcxy!");
    EXPECT_EQ(s.GetLength(), 6);
}

TEST(WDLString, FormattedTextIsCutToMaxlen) {
    WDL_String s;
    // The formatted output "123-abcdef" is cut to 5 characters, and AppendFormatted with 3 adds
    // only "wxy". A maxlen of 0 leaves the string empty.
    s.SetFormatted(5, "%d-%s", 123, "abcdef");
    EXPECT_STREQ(s.Get(), "123-a");
    s.AppendFormatted(3, "%s", "wxyz");
    EXPECT_STREQ(s.Get(), "123-awxy");
    s.SetFormatted(0, "%s", "anything");
    EXPECT_STREQ(s.Get(), "");
}

TEST(WDLString, FormattingMayReadItsOwnText) {
    WDL_String s("name");
    // Both arguments point into the string's own buffer, so formatting must read them before
    // overwriting that buffer.
    s.SetFormatted(64, "%s/%s", s.Get(), s.Get());
    EXPECT_STREQ(s.Get(), "name/name");
    s.AppendFormatted(64, "+%s", s.Get());
    EXPECT_STREQ(s.Get(), "name/name+name/name");
    // The source starts five characters into the string's own text (just past "name/"), so Set
    // must cope with overlapping memory.
    s.Set(s.Get() + 5);
    EXPECT_STREQ(s.Get(), "name+name/name");
}

TEST(WDLString, SetLenGivesRoomToWriteIntoAndLengthFollowsTheText) {
    WDL_String s("ab");
    // SetLen grows the buffer but keeps the text. After writing through Get(), GetLength follows
    // the terminator (7), not the 16 allotted, and SetLen(3) then cuts the text to "wri".
    s.SetLen(16);
    EXPECT_STREQ(s.Get(), "ab");
    std::strcpy(s.Get(), "written");
    EXPECT_EQ(s.GetLength(), 7);
    s.Append("+");
    EXPECT_STREQ(s.Get(), "written+");
    s.SetLen(3);
    EXPECT_STREQ(s.Get(), "wri");
}

TEST(WDLString, CopiesAreIndependentAndCompareByText) {
    WDL_String a("one");
    // The copy owns separate storage, so appending to b leaves a unchanged. == and != compare
    // text.
    WDL_String b(a);
    b.Append("two");
    EXPECT_TRUE(a == "one");
    EXPECT_TRUE(b == "onetwo");
    EXPECT_TRUE(a != b);
    WDL_String c(std::move(b));
    EXPECT_TRUE(c == "onetwo");
}

// ---- IParam: construction and initialisation ----

TEST(IParam, FreshParameterHasTheNeutralState) {
    IParam p;
    EXPECT_EQ(p.Type(), IParam::kTypeNone);
    EXPECT_EQ(p.Unit(), IParam::kUnitCustom);
    EXPECT_EQ(p.Value(), 0.0);
    EXPECT_EQ(p.GetMin(), 0.0);
    EXPECT_EQ(p.GetMax(), 1.0);
    EXPECT_EQ(p.GetStep(), 1.0);
    EXPECT_EQ(p.GetDefault(), 0.0);
    EXPECT_EQ(p.GetFlags(), 0);
    EXPECT_EQ(p.GetDisplayPrecision(), 0);
    EXPECT_STREQ(p.GetName(), "");
    EXPECT_STREQ(p.GetLabel(), "");
    EXPECT_STREQ(p.GetGroup(), "");
    EXPECT_EQ(p.NDisplayTexts(), 0);
}

TEST(IParam, DisplayPrecisionFollowsTheStep) {
    struct Case {
        double step;
        int precision;
    };
    // Precision is the number of decimals the step needs: 0.5 needs 1, 0.25 needs 2, and 100 needs
    // 0. It is capped at 6, so 1e-9 also gives 6.
    const Case cases[] = {{1.0, 0}, {0.5, 1}, {0.01, 2}, {0.25, 2}, {0.001, 3}, {1e-9, 6}, {100.0, 0}};
    for (const Case& c : cases) {
        IParam p;
        p.InitDouble("p", 0.0, 0.0, 1000.0, c.step);
        EXPECT_EQ(p.GetDisplayPrecision(), c.precision) << "step " << c.step;
    }
}

TEST(IParam, InitDoubleStoresItsArgumentsAndConstrainsOnlyTheValue) {
    IParam p;
    // The default 7 lies above max 5. It is stored unchanged, while the value and the normalised
    // default are clamped to 5 and 1.0.
    p.InitDouble("Cutoff", 7.0, 0.0, 5.0, 0.01, "Hz", IParam::kFlagMeta, "Filter");
    EXPECT_EQ(p.Type(), IParam::kTypeDouble);
    EXPECT_STREQ(p.GetName(), "Cutoff");
    EXPECT_STREQ(p.GetLabel(), "Hz");
    EXPECT_STREQ(p.GetGroup(), "Filter");
    EXPECT_EQ(p.GetFlags(), IParam::kFlagMeta);
    EXPECT_EQ(p.GetDefault(), 7.0);  // stored unchanged
    EXPECT_EQ(p.Value(), 5.0);       // constrained
    EXPECT_EQ(p.GetDefault(true), 1.0);
    double lo = -1, hi = -1;
    p.GetBounds(lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 5.0);
}

TEST(IParam, InitDoubleRaisesMaxToOneStepAboveMin) {
    IParam p;
    // Max 1 is below min 2, so max is raised to min + step = 2.5.
    p.InitDouble("p", 0.0, 2.0, 1.0, 0.5);
    EXPECT_EQ(p.GetMin(), 2.0);
    EXPECT_EQ(p.GetMax(), 2.5);
    EXPECT_EQ(p.Value(), 2.0);
}

TEST(IParam, LongTextsAreCutTo31Characters) {
    const std::string longName(40, 'n');
    IParam p;
    // Name, label and display text are each 40 characters long and are all cut to 31.
    p.InitDouble(longName.c_str(), 0.0, 0.0, 1.0, 0.01, longName.c_str());
    p.SetDisplayText(0.5, longName.c_str());
    EXPECT_EQ(std::string(p.GetName()), std::string(31, 'n'));
    EXPECT_EQ(std::string(p.GetLabel()), std::string(31, 'n'));
    EXPECT_EQ(std::string(p.GetDisplayText(0.5)), std::string(31, 'n'));
}

TEST(IParam, IntegerParameterIsSteppedAndShowsWholeNumbers) {
    IParam p;
    p.InitInt("Bend", 2, -12, 12);
    EXPECT_EQ(p.Type(), IParam::kTypeInt);
    EXPECT_EQ(p.GetFlags(), IParam::kFlagStepped);
    EXPECT_EQ(p.GetStep(), 1.0);
    EXPECT_EQ(p.Value(), 2.0);
    EXPECT_EQ(display(p, p.Value()), "2");
    EXPECT_EQ(display(p, -12.0), "-12");
    // 0.52 * 24 - 12 = 0.48, which rounds to 0.
    p.SetNormalized(0.52);
    EXPECT_EQ(p.Value(), 0.0);
}

TEST(IParam, EnumShowsAndParsesItsTextsCaseSensitively) {
    IParam p;
    // An enumeration's max is the number of texts minus one, and it is always stepped.
    p.InitEnum("Switch", 1, {"Off", "On"});
    EXPECT_EQ(p.Type(), IParam::kTypeEnum);
    EXPECT_EQ(p.GetMax(), 1.0);
    EXPECT_EQ(p.GetFlags(), IParam::kFlagStepped);
    EXPECT_EQ(p.NDisplayTexts(), 2);
    WDL_String text;
    p.GetDisplay(text);
    EXPECT_STREQ(text.Get(), "On");
    double value = -1.0;
    // MapDisplayText needs an exact, case-sensitive match. StringToValue returns 0 for any text it
    // cannot match, including digits, and GetDisplayTextAtIdx returns "" for an index outside the
    // texts.
    EXPECT_TRUE(p.MapDisplayText("On", value));
    EXPECT_EQ(value, 1.0);
    EXPECT_FALSE(p.MapDisplayText("on", value));
    EXPECT_EQ(p.StringToValue("On"), 1.0);
    EXPECT_EQ(p.StringToValue("on"), 0.0);
    EXPECT_EQ(p.StringToValue("1"), 0.0);  // no number parsing for enumerations
    EXPECT_STREQ(p.GetDisplayTextAtIdx(0, &value), "Off");
    EXPECT_EQ(value, 0.0);
    EXPECT_STREQ(p.GetDisplayTextAtIdx(2, &value), "");
    EXPECT_STREQ(p.GetDisplayTextAtIdx(-1), "");
}

TEST(IParam, LabelIsHiddenWhileTheValueHasADisplayText) {
    IParam p;
    p.InitDouble("Rate", 0.0, 0.0, 10.0, 0.5, "Hz");
    // Only the value 0 has a text, yet the label check at 428 still treats 0.5 as that value.
    p.SetDisplayText(0.0, "Sync");
    WDL_String text;
    EXPECT_STREQ(p.GetLabel(), "");
    p.GetDisplayWithLabel(text);
    EXPECT_STREQ(text.Get(), "Sync");
    // The label looks at the value truncated to a whole number, which still has the text.
    p.Set(0.5);
    EXPECT_STREQ(p.GetLabel(), "");
    p.GetDisplayWithLabel(text);
    // The number itself is not truncated, so 0.5 shows with the one decimal its 0.5 step gives.
    EXPECT_STREQ(text.Get(), "0.5");
    p.Set(1.0);
    EXPECT_STREQ(p.GetLabel(), "Hz");
    p.GetDisplayWithLabel(text, false);
    // With false as the second argument, the text is the number, a space, then the label.
    EXPECT_STREQ(text.Get(), "1.0 Hz");
}

TEST(IParam, FirstDisplayTextForAValueWins) {
    IParam p;
    p.InitDouble("p", 0.0, 0.0, 1.0, 0.01);
    p.SetDisplayText(1.0, "first");
    // The second text for the same value is not used; the first stays.
    p.SetDisplayText(1.0, "second");
    EXPECT_EQ(display(p, 1.0), "first");
    EXPECT_EQ(display(p, 1.0, false), "1.00");
    // An empty text falls through to numeric formatting.
    p.SetDisplayText(0.5, "");
    // An empty text counts as no text at all.
    EXPECT_EQ(display(p, 0.5), "0.50");
}

// ---- IParam: constraining and mapping ----

TEST(IParam, StoresAreSteppedHalfAwayFromZeroThenClamped) {
    struct Case {
        double step, min, max;
        bool stepped;
        double in, stored;
    };
    // NaN is stored as min, +inf as max and -inf as min.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Stepped inputs round half away from zero: 0.5 to 1, -0.5 to -1, 2.5 to 3, and 0.375 on a
    // 0.25 step (1.5 steps) to 0.5. Unstepped 0.123 is kept. 5.4 rounds to 5 and is then within
    // range.
    const Case cases[] = {
        {1.0, 0.0, 10.0, true, 0.123, 0.0},  {1.0, 0.0, 10.0, true, 0.5, 1.0},
        {1.0, -5.0, 5.0, true, -0.5, -1.0},  {1.0, -5.0, 5.0, true, 2.5, 3.0},
        {0.25, 0.0, 10.0, true, 0.375, 0.5}, {1.0, 0.0, 10.0, false, 0.123, 0.123},
        {0.01, 0.0, 10.0, false, -3.0, 0.0}, {0.01, 0.0, 10.0, false, 12.0, 10.0},
        {1.0, -5.0, 5.0, true, 5.4, 5.0},    {0.01, 2.0, 10.0, false, nan, 2.0},
        {0.01, 2.0, 10.0, false, inf, 10.0}, {0.01, 2.0, 10.0, false, -inf, 2.0},
    };
    for (const Case& c : cases) {
        IParam p;
        // Default equals min, so the value before Set is always in range.
        p.InitDouble("p", c.min, c.min, c.max, c.step, "", c.stepped ? IParam::kFlagStepped : 0);
        p.Set(c.in);
        EXPECT_EQ(p.Value(), c.stored) << "in " << c.in << " step " << c.step;
    }
}

TEST(IParam, NormalisedInputIsMappedThenConstrainedAndOutputIsClamped) {
    IParam p;
    p.InitDouble("p", 0.0, -1.0, 1.0, 0.01);
    // Linear on -1..1 gives -1 + 2 · 0.75 = 0.5. Normalised inputs outside 0..1, and NaN, land on
    // max or min. ToNormalized clamps its result to 0..1.
    EXPECT_DOUBLE_EQ(p.FromNormalized(0.75), 0.5);
    EXPECT_EQ(p.FromNormalized(1.5), 1.0);
    EXPECT_EQ(p.FromNormalized(-0.5), -1.0);
    EXPECT_EQ(p.FromNormalized(std::numeric_limits<double>::quiet_NaN()), -1.0);
    EXPECT_DOUBLE_EQ(p.ToNormalized(0.5), 0.75);
    EXPECT_EQ(p.ToNormalized(7.0), 1.0);
    EXPECT_EQ(p.ToNormalized(-7.0), 0.0);
    p.SetNormalized(0.25);
    EXPECT_DOUBLE_EQ(p.Value(), -0.5);
    EXPECT_DOUBLE_EQ(p.GetNormalized(), 0.25);
}

TEST(IParam, PowCurveSpreadsTheLowEndOfTheRange) {
    IParam p;
    p.InitDouble("Speed", 4.6, 0.0, 25.0, 0.01, "", 0, "", IParam::ShapePowCurve(2.0));
    EXPECT_DOUBLE_EQ(p.FromNormalized(0.5), 6.25);
    // The inverse is sqrt(6.25 / 25) = 0.5. The default 4.6 gives sqrt(0.184) ≈ 0.428952.
    EXPECT_DOUBLE_EQ(p.ToNormalized(6.25), 0.5);
    EXPECT_NEAR(p.GetDefault(true), 0.428952, 1e-6);

    IParam root;
    root.InitDouble("fc", 0.0, 0.0, 1.0, 0.01, "", 0, "", IParam::ShapePowCurve(0.5));
    EXPECT_DOUBLE_EQ(root.FromNormalized(0.5), std::sqrt(0.5));
    // With a power of 0.5 the inverse squares: 0.75² = 0.5625.
    EXPECT_NEAR(root.ToNormalized(0.75), 0.5625, 1e-12);
}

TEST(IParam, PowCurveReportsItsCurveKind) {
    struct Case {
        double power;
        IParam::EDisplayType type;
    };
    // The reported kind names the inverse of the curve: a power of 3 reports cube root, and a
    // power of 0.5 reports squared.
    const Case cases[] = {{3.0, IParam::kDisplayCubeRoot},
                          {2.0, IParam::kDisplaySquareRoot},
                          {1.0, IParam::kDisplayLinear},
                          {0.5, IParam::kDisplaySquared},
                          {0.3, IParam::kDisplayCubed}};
    for (const Case& c : cases)
        EXPECT_EQ(IParam::ShapePowCurve(c.power).GetDisplayType(), c.type) << "power " << c.power;
}

TEST(IParam, ExpShapeSpansTheRangeLogarithmically) {
    IParam p;
    p.InitDouble("Freq", 20.0, 20.0, 20000.0, 1.0, "", 0, "", IParam::ShapeExp());
    // The exponential shape maps to min · (max/min)^n, so the midpoint is the geometric mean,
    // about 632.46. For 2000, log(100) / log(1000) = 2/3.
    EXPECT_NEAR(p.FromNormalized(0.5), std::sqrt(20.0 * 20000.0), 1e-9);
    EXPECT_NEAR(p.ToNormalized(2000.0), 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(p.FromNormalized(1.0), 20000.0, 1e-9);

    IParam fromZero;
    fromZero.InitDouble("Gain", 0.0, 0.0, 1.0, 0.01, "", 0, "", IParam::ShapeExp());
    // When min is 0, the lower end of the curve becomes 1e-8, so normalised 0 maps to 1e-8, while
    // the real value 0 still maps back to 0.
    EXPECT_NEAR(fromZero.FromNormalized(0.0), 1e-8, 1e-20);
    EXPECT_EQ(fromZero.ToNormalized(0.0), 0.0);
}

// ---- IParam: text ----

TEST(IParam, NumericDisplayCases) {
    struct Case {
        double step;
        int flags;
        double value;
        const char* shown;
    };
    // -0.0 shows without a minus sign. The negate flag flips the sign but leaves zero alone. The
    // sign flag adds "+" only to positive values with decimals. Step 1 rounds half away from zero,
    // and 1e300 saturates at the largest int. Values outside -1..1 are shown unclamped.
    const Case cases[] = {
        {0.01, 0, 0.5, "0.50"},
        {0.01, 0, -0.0, "0.00"},
        {0.01, IParam::kFlagNegateDisplay, 0.5, "-0.50"},
        {0.01, IParam::kFlagNegateDisplay, 0.0, "0.00"},
        {0.01, IParam::kFlagSignDisplay, 0.5, "+0.50"},
        {0.01, IParam::kFlagSignDisplay, -0.5, "-0.50"},
        {0.01, IParam::kFlagSignDisplay, 0.0, "0.00"},
        {0.01, IParam::kFlagSignDisplay | IParam::kFlagNegateDisplay, 0.5, "-0.50"},
        {1.0, 0, 2.5, "3"},
        {1.0, 0, -2.5, "-3"},
        {1.0, IParam::kFlagSignDisplay, 2.0, "2"},  // whole numbers carry no sign
        {1.0, IParam::kFlagNegateDisplay, -0.0, "0"},
        {1.0, 0, 1e300, "2147483647"},
    };
    for (const Case& c : cases) {
        IParam p;
        p.InitDouble("p", 0.0, -1.0, 1.0, c.step, "", c.flags);
        EXPECT_EQ(display(p, c.value), c.shown) << "value " << c.value << " flags " << c.flags;
    }
}

TEST(IParam, BuiltInFormattingWritesAtMost32Characters) {
    IParam p;
    // A 1e-6 step gives six decimals. -1e300 at that precision would be hundreds of characters, so
    // the text is cut to 32.
    p.InitDouble("p", 0.0, 0.0, 1.0, 0.000001);
    const std::string shown = display(p, -1e300);
    EXPECT_EQ(shown.size(), 32u);
    EXPECT_EQ(shown.substr(0, 4), "-100");
}

TEST(IParam, DisplayFunctionReplacesAllBuiltInFormatting) {
    IParam p;
    p.InitDouble("p", 0.0, 0.0, 10.0, 0.01, "", IParam::kFlagNegateDisplay, "", IParam::ShapeLinear(),
                 IParam::kUnitCustom, showTwice);
    p.SetDisplayText(1.0, "one");
    // showTwice's "x2" wins over both the display text "one" and the negate flag.
    EXPECT_EQ(display(p, 1.0), "x2");
    WDL_String text;
    p.GetDisplay(0.25, true, text);  // normalised 0.25 is 2.5
    EXPECT_STREQ(text.Get(), "x5");
}

TEST(IParam, NormalisedDisplayIsConstrainedFirst) {
    IParam p;
    // Normalised 0.52 becomes 0.48 and is stepped to 0. Normalised 1.7 is clamped to 12.
    p.InitInt("Bend", 2, -12, 12);
    WDL_String text;
    p.GetDisplay(0.52, true, text);
    EXPECT_STREQ(text.Get(), "0");
    p.GetDisplay(1.7, true, text);
    EXPECT_STREQ(text.Get(), "12");
}

TEST(IParam, TypedTextIsReadAsARealValue) {
    struct Case {
        int flags;
        const char* text;
        double value;
    };
    // Leading spaces and trailing units are ignored, while text that isn't a number reads as 0.
    // Numbers are clamped, so 17 gives max 2. The negate flag flips typed input, a display text
    // ("one") parses back to its value, and "nan" lands on min.
    const Case cases[] = {
        {0, "0.25", 0.25},
        {0, " 0.5 Hz", 0.5},
        {0, "abc", 0.0},
        {0, "", 0.0},
        {0, "17", 2.0},
        {0, "-0.3", -0.3},
        {IParam::kFlagNegateDisplay, "-0.3", 0.3},
        {0, "one", 1.5},
        {0, "nan", -1.0},
    };
    for (const Case& c : cases) {
        IParam p;
        p.InitDouble("p", 0.0, -1.0, 2.0, 0.01, "", c.flags);
        p.SetDisplayText(1.5, "one");
        EXPECT_DOUBLE_EQ(p.StringToValue(c.text), c.value) << "text \"" << c.text << "\"";
    }
    IParam p;
    p.InitDouble("p", 0.0, -1.0, 2.0, 0.01);
    // A null text reads as 0 rather than being dereferenced.
    EXPECT_EQ(p.StringToValue(nullptr), 0.0);
}
