#pragma once
// The layout of a message box, apart from its window: the title, the message broken into lines
// at its line breaks and wrapped at the box's widest, tabs set to tab stops, and the buttons.

#include <string>
#include <vector>

#include "IGraphicsStructs.h"
#include "Platforms/UIFont.h"

namespace iplug {
namespace igraphics {

class MessageBoxLayout {
public:
    // Sizes in pixels at a screen scale of 1.
    static constexpr float kFontSize = 13.f;
    static constexpr float kTitleFontSize = 15.f;
    static constexpr float kMargin = 16.f;
    static constexpr float kMaxTextWidth = 520.f;
    static constexpr float kTabStop = 48.f;
    static constexpr float kButtonWidth = 80.f;
    static constexpr float kButtonHeight = 26.f;
    static constexpr float kButtonGap = 10.f;
    static constexpr float kMinWidth = 260.f;
    // A longer message is cut: the box must fit on a screen.
    static constexpr int kMaxLines = 40;

    // One run of text on a line, starting at x (box pixels).
    struct Run {
        float x;
        std::string text;
    };
    using Line = std::vector<Run>;

    struct Button {
        std::string label;
        int result;
        IRECT rect;
    };

    MessageBoxLayout(const std::string& title, const std::string& message, EMsgBoxType type, float screenScale);

    float Width() const { return mWidth; }
    float Height() const { return mHeight; }
    const UIFont& Font() const { return mFont; }
    const UIFont& TitleFont() const { return mTitleFont; }
    const std::string& Title() const { return mTitle; }
    float TitleBaseline() const { return mTitleBaseline; }
    const std::vector<Line>& Lines() const { return mLines; }
    // The baseline of the first line; each further line is one line height lower.
    float FirstBaseline() const { return mFirstBaseline; }
    float LineHeight() const { return mLineHeight; }
    const std::vector<Button>& Buttons() const { return mButtons; }
    // The answer of the button at a point of the box, or 0.
    int ButtonAt(float x, float y) const;

private:
    // Past the most lines a box shows, the rest of the message is not laid out.
    bool Full() const { return static_cast<int>(mLines.size()) > kMaxLines; }
    void LayOutParagraph(const std::string& paragraph);
    void AddWord(Line& line, float& x, const std::string& word);

    float mScale;
    UIFont mFont;
    UIFont mTitleFont;
    std::string mTitle;
    std::vector<Line> mLines;
    std::vector<Button> mButtons;
    float mWidth = 0.f;
    float mHeight = 0.f;
    float mTitleBaseline = 0.f;
    float mFirstBaseline = 0.f;
    float mLineHeight = 0.f;
};

}  // namespace igraphics
}  // namespace iplug
