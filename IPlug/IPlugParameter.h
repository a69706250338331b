#pragma once

#include <atomic>
#include <initializer_list>
#include <memory>
#include <vector>

#include "wdlstring.h"

namespace iplug {

// One parameter of the plug-in. The value is held in the parameter's own units (the real value);
// hosts, controllers and knobs see it as a normalised value 0..1 through the parameter's shape.
// Everything but the value is written only during initialisation, before the parameter is shared
// between threads; the value is one atomic double that any thread may store or load.
class IParam {
public:
    enum EParamType { kTypeNone = 0, kTypeBool = 1, kTypeInt = 2, kTypeEnum = 3, kTypeDouble = 4 };

    // A hint for hosts; this plug-in only uses the custom unit.
    enum EParamUnit { kUnitCustom = 21 };

    enum EFlags {
        kFlagsNone = 0,
        kFlagCannotAutomate = 1,
        kFlagStepped = 2,
        kFlagNegateDisplay = 4,
        kFlagSignDisplay = 8,
        kFlagMeta = 16
    };

    // Curve kinds reported to hosts that draw parameter curves.
    enum EDisplayType {
        kDisplayLinear = 0,
        kDisplayLog = 1,
        kDisplaySquared = 3,
        kDisplaySquareRoot = 4,
        kDisplayCubed = 5,
        kDisplayCubeRoot = 6
    };

    // Replaces the built-in formatting: receives the real value and fills the text.
    using DisplayFunc = void (*)(double value, WDL_String& display);

    static constexpr int kMaxTextLength = 32;  // name, label, group and display texts, with the NUL
    static constexpr int kMaxDisplayPrecision = 6;

    // The curve between normalised and real values.
    class Shape {
    public:
        virtual ~Shape() = default;
        virtual std::unique_ptr<Shape> Clone() const = 0;
        // Called once the parameter's range is set.
        virtual void Init(const IParam&) {}
        virtual EDisplayType GetDisplayType() const = 0;
        virtual double NormalizedToValue(double normalized, const IParam& param) const noexcept = 0;
        virtual double ValueToNormalized(double value, const IParam& param) const noexcept = 0;
    };

    class ShapeLinear : public Shape {
    public:
        std::unique_ptr<Shape> Clone() const override { return std::make_unique<ShapeLinear>(*this); }
        EDisplayType GetDisplayType() const override { return kDisplayLinear; }
        double NormalizedToValue(double normalized, const IParam& param) const noexcept override;
        double ValueToNormalized(double value, const IParam& param) const noexcept override;
    };

    // real = min + (max - min) * n^power: a power above 1 spreads the low end of the range over
    // more of a knob's travel.
    class ShapePowCurve : public Shape {
    public:
        explicit ShapePowCurve(double power) : mPower(power) {}
        std::unique_ptr<Shape> Clone() const override { return std::make_unique<ShapePowCurve>(*this); }
        EDisplayType GetDisplayType() const override;
        double NormalizedToValue(double normalized, const IParam& param) const noexcept override;
        double ValueToNormalized(double value, const IParam& param) const noexcept override;

    private:
        double mPower;
    };

    // real = e^(a + n * b), spanning min..max logarithmically (a minimum at or below zero is taken
    // as a tiny positive number).
    class ShapeExp : public Shape {
    public:
        std::unique_ptr<Shape> Clone() const override { return std::make_unique<ShapeExp>(*this); }
        void Init(const IParam& param) override;
        EDisplayType GetDisplayType() const override { return kDisplayLog; }
        double NormalizedToValue(double normalized, const IParam& param) const noexcept override;
        double ValueToNormalized(double value, const IParam& param) const noexcept override;

    private:
        double mAdd = 0.0;
        double mMul = 1.0;
    };

    IParam();
    IParam(const IParam&) = delete;
    IParam& operator=(const IParam&) = delete;

    // Initialisation. Texts longer than 31 characters are cut.
    void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                    const char* label = "", int flags = 0, const char* group = "", const Shape& shape = ShapeLinear(),
                    EParamUnit unit = kUnitCustom, DisplayFunc displayFunc = nullptr);
    void InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label = "", int flags = 0,
                 const char* group = "");
    // One display text per entry, with the values 0, 1, 2 ... in list order.
    void InitEnum(const char* name, int defaultVal, std::initializer_list<const char*> texts, int flags = 0,
                  const char* group = "");

    // Adds a text shown for exactly this value; the first entry for a value wins.
    void SetDisplayText(double value, const char* text);
    void SetDisplayPrecision(int precision) { mDisplayPrecision = precision; }

    // Value access, safe on every thread and free of allocation.
    double Value() const noexcept { return mValue.load(std::memory_order_relaxed); }
    double GetNormalized() const noexcept { return ToNormalized(Value()); }
    void Set(double value) noexcept { mValue.store(Constrain(value), std::memory_order_relaxed); }
    void SetNormalized(double normalized) noexcept {
        mValue.store(FromNormalized(normalized), std::memory_order_relaxed);
    }
    double ToNormalized(double value) const noexcept;
    double FromNormalized(double normalized) const noexcept {
        return Constrain(mShape->NormalizedToValue(normalized, *this));
    }
    // Stepped rounding (halves away from zero), then clamping to the range; NaN becomes the
    // minimum.
    double Constrain(double value) const noexcept;

    double GetDefault(bool normalized = false) const noexcept { return normalized ? ToNormalized(mDefault) : mDefault; }
    double GetMin() const noexcept { return mMin; }
    double GetMax() const noexcept { return mMax; }
    void GetBounds(double& lo, double& hi) const noexcept {
        lo = mMin;
        hi = mMax;
    }
    double GetStep() const noexcept { return mStep; }
    EParamType Type() const noexcept { return mType; }
    EParamUnit Unit() const noexcept { return mUnit; }
    int GetFlags() const noexcept { return mFlags; }
    int GetDisplayPrecision() const noexcept { return mDisplayPrecision; }
    const char* GetName() const noexcept { return mName; }
    const char* GetGroup() const noexcept { return mGroup; }
    // The label, or "" while the current value has a display text of its own.
    const char* GetLabel() const noexcept;

    // Text. A normalised value is first mapped to a real one.
    void GetDisplay(double value, bool normalized, WDL_String& display, bool withDisplayText = true) const;
    void GetDisplay(WDL_String& display, bool withDisplayText = true) const {
        GetDisplay(Value(), false, display, withDisplayText);
    }
    void GetDisplayWithLabel(WDL_String& display, bool withDisplayText = true) const;

    // Display texts: lookups by exact value or exact (case-sensitive) text; "" or false when none.
    const char* GetDisplayText(double value) const noexcept;
    int NDisplayTexts() const noexcept { return static_cast<int>(mDisplayTexts.size()); }
    const char* GetDisplayTextAtIdx(int idx, double* value = nullptr) const noexcept;
    bool MapDisplayText(const char* text, double& value) const noexcept;

    // Reads typed text as a real value; a display function is not inverted.
    double StringToValue(const char* text) const noexcept;

private:
    struct DisplayText {
        double mValue;
        char mText[kMaxTextLength];
    };

    static int PrecisionForStep(double step) noexcept;

    EParamType mType = kTypeNone;
    EParamUnit mUnit = kUnitCustom;
    std::atomic<double> mValue{0.0};
    double mMin = 0.0;
    double mMax = 1.0;
    double mStep = 1.0;
    double mDefault = 0.0;
    int mDisplayPrecision = 0;
    int mFlags = kFlagsNone;
    char mName[kMaxTextLength] = {};
    char mLabel[kMaxTextLength] = {};
    char mGroup[kMaxTextLength] = {};
    std::unique_ptr<Shape> mShape;
    DisplayFunc mDisplayFunction = nullptr;
    std::vector<DisplayText> mDisplayTexts;

    static_assert(std::atomic<double>::is_always_lock_free,
                  "parameter values are shared between threads without locks");
};

}  // namespace iplug
