#pragma once
// The editing rules of an in-place text field, apart from its window: a UTF-8 text with a caret,
// a limit in characters, and an initial text that is all selected so that typing replaces it.

#include <string>

namespace iplug {
struct IKeyPress;

namespace igraphics {

class ITextEntryModel {
public:
    // Virtual-key codes of the editing keys.
    enum EKey {
        kBackspace = 8,
        kReturn = 13,
        kEscape = 27,
        kEnd = 35,
        kHome = 36,
        kLeft = 37,
        kRight = 39,
        kDelete = 46
    };
    enum class EResult { Edited, Commit, Cancel, Ignored };

    // The initial text is made valid UTF-8 and cut to the limit; a limit below 1 means none.
    ITextEntryModel(const char* initial, int maxLength);

    // Typed text at the caret (replacing the selection); control characters are dropped and what
    // would pass the limit is cut at a character boundary.
    void Insert(const char* utf8);
    void Backspace();
    void Delete();
    void Left();
    void Right();
    void Home();
    void End();
    void SelectAll();
    // One key press: the editing keys, Enter (commit), Escape (cancel), or its text typed.
    EResult OnKey(const IKeyPress& key);

    const std::string& GetText() const { return mText; }
    // The caret as a byte offset into the text, always at a character boundary.
    int GetCaret() const { return static_cast<int>(mCaret); }
    bool AllSelected() const { return mAllSelected; }
    int GetMaxLength() const { return mMaxLength; }

private:
    size_t PreviousBoundary(size_t offset) const;
    size_t NextBoundary(size_t offset) const;
    // Removes the selected text; true when there was a selection.
    bool DeleteSelection();

    std::string mText;
    size_t mCaret = 0;
    bool mAllSelected = true;
    int mMaxLength;
};

}  // namespace igraphics
}  // namespace iplug
