/*
 * Lays out a message box once, at construction, for a drawing routine to read back through the
 * getters. The title and message are cleaned by Normalised first. The message is then split at its
 * line breaks, and each paragraph is wrapped word by word by LayOutParagraph and AddWord. The
 * layout stops adding lines once Full() reports one line past kMaxLines. Finally the box's width,
 * the baselines and the button rectangles follow from the measured text, and ButtonAt maps a click
 * back to an answer.
 */
#include "MessageBoxLayout.h"

#include <algorithm>
#include <cmath>

#include "IUTF8.h"

namespace iplug {
namespace igraphics {
namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";

// A box shows a few thousand characters at most; a longer message is cut before it is laid out.
constexpr size_t kMaxMessageBytes = 8192;

// Makes the text valid UTF-8 and drops every carriage return, so a CRLF break becomes a single
// line break. It then cuts the text at a character boundary within kMaxMessageBytes and adds an
// ellipsis when anything was cut.
std::string Normalised(const std::string& text) {
    std::string result = MakeValidUTF8(text.c_str());
    result.erase(std::remove(result.begin(), result.end(), '\r'), result.end());
    const size_t kept = UIFont::CharacterBoundaryAtOrBefore(result, kMaxMessageBytes);
    if (kept < result.size()) result = result.substr(0, kept) + kEllipsis;
    return result;
}

}  // namespace

MessageBoxLayout::MessageBoxLayout(const std::string& title, const std::string& message, EMsgBoxType type,
                                   float screenScale)
    : mScale(screenScale > 0.f ? screenScale : 1.f), mFont(kFontSize * mScale), mTitleFont(kTitleFontSize * mScale) {
    const float margin = kMargin * mScale;
    const float maxText = kMaxTextWidth * mScale;
    mTitle = mTitleFont.Fit(Normalised(title).substr(0, Normalised(title).find('\n')), maxText);

    const std::string text = Normalised(message);
    // The bound is `<=`, so an empty message still lays out one empty line, and "a\n" gives two
    // lines, "a" and an empty one.
    for (size_t start = 0; start <= text.size() && !Full();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        LayOutParagraph(text.substr(start, end - start));
        start = end + 1;
    }
    // The layout stops with one line more than kMaxLines. That extra line shows there was more, so
    // the lines are cut back to kMaxLines and the last one is marked.
    if (static_cast<int>(mLines.size()) > kMaxLines) {
        // The last line shown ends with an ellipsis, within the widest a line may be.
        mLines.resize(kMaxLines);
        Line& last = mLines.back();
        // An empty last line gets an empty run at x 0, so the ellipsis has somewhere to go.
        if (last.empty()) last.push_back({0.f, ""});
        Run& run = last.back();
        // The room left is the widest line, minus where the run starts, minus the ellipsis itself.
        const double room = maxText - run.x - mFont.Measure(kEllipsis);
        run.text = run.text.substr(0, mFont.FittingLength(run.text, room)) + kEllipsis;
    }

    float textWidth = mTitle.empty() ? 0.f : static_cast<float>(mTitleFont.Measure(mTitle));
    for (const Line& line : mLines)
        if (!line.empty())
            textWidth = std::max(textWidth, line.back().x + static_cast<float>(mFont.Measure(line.back().text)));

    if (type == kMB_YESNO) {
        mButtons = {{"Yes", kYES, {}}, {"No", kNO, {}}};
    } else {
        mButtons = {{"OK", kOK, {}}};
    }
    const float buttonWidth = kButtonWidth * mScale, buttonHeight = kButtonHeight * mScale;
    // At scale 1, two buttons take 2·80 + 1·10 = 170 pixels. The box is then at least max(260, 170
    // + 32) wide.
    const float buttonsWidth = mButtons.size() * buttonWidth + (mButtons.size() - 1) * kButtonGap * mScale;
    mWidth = std::ceil(std::max({kMinWidth * mScale, textWidth + 2 * margin, buttonsWidth + 2 * margin}));

    mLineHeight = std::ceil(static_cast<float>(mFont.LineHeight()) * 1.15f);
    const float ascent = static_cast<float>(mFont.Ascent());
    float y = margin;
    if (!mTitle.empty()) {
        mTitleBaseline = y + ascent;
        // A title takes one and a half line heights above the message.
        y += mLineHeight * 1.5f;
    }
    mFirstBaseline = y + ascent;
    y += mLines.size() * mLineHeight + margin;
    // The buttons are right-aligned under the text, in the order Yes then No.
    float x = mWidth - margin - buttonsWidth;
    for (Button& button : mButtons) {
        button.rect = IRECT::MakeXYWH(x, y, buttonWidth, buttonHeight);
        x += buttonWidth + kButtonGap * mScale;
    }
    mHeight = std::ceil(y + buttonHeight + margin);
}

int MessageBoxLayout::ButtonAt(float x, float y) const {
    for (const Button& button : mButtons)
        if (button.rect.Contains(x, y)) return button.result;
    return 0;
}

void MessageBoxLayout::LayOutParagraph(const std::string& paragraph) {
    const float maxText = kMaxTextWidth * mScale;
    const float tabStop = kTabStop * mScale;
    const float space = static_cast<float>(mFont.Measure(" "));
    Line line;
    float x = 0.f;
    for (size_t i = 0; i < paragraph.size() && !Full();) {
        const char c = paragraph[i];
        if (c == '\t' || c == ' ') {
            // A tab moves to the next stop; one past the widest line starts a new line.
            x = c == ' ' ? x + space : (std::floor(x / tabStop + 1e-3f) + 1.f) * tabStop;
            if (x > maxText) {
                mLines.push_back(line);
                line.clear();
                x = 0.f;
            }
            ++i;
            continue;
        }
        size_t end = paragraph.find_first_of(" \t", i);
        if (end == std::string::npos) end = paragraph.size();
        AddWord(line, x, paragraph.substr(i, end - i));
        i = end;
    }
    // Each paragraph ends by pushing its current line, even an empty one, so blank lines in the
    // message keep their height.
    mLines.push_back(line);
}

void MessageBoxLayout::AddWord(Line& line, float& x, const std::string& word) {
    const float maxText = kMaxTextWidth * mScale;
    std::string rest = word;
    float width = static_cast<float>(mFont.Measure(rest));
    // A word that overflows goes to a new line, unless it already starts one; x > 0 keeps an
    // overlong word from leaving an empty line behind.
    if (x + width > maxText && x > 0.f) {
        mLines.push_back(line);
        line.clear();
        x = 0.f;
    }
    // A word wider than a whole line is broken between characters.
    while (width > maxText && !Full()) {
        // At least one character is taken even when none fits, so the loop always shortens the
        // word and ends.
        const size_t cut = std::max<size_t>(1, mFont.FittingLength(rest, maxText));
        line.push_back({x, rest.substr(0, cut)});
        mLines.push_back(line);
        line.clear();
        x = 0.f;
        rest = rest.substr(cut);
        width = static_cast<float>(mFont.Measure(rest));
    }
    if (!rest.empty()) line.push_back({x, rest});
    // x advances by the width of the part left on the line, not the whole word.
    x += width;
}

}  // namespace igraphics
}  // namespace iplug
