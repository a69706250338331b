/*
 * Holds a field's text with a caret byte offset and an all-or-nothing selection flag. Insert,
 * Backspace and Delete first call DeleteSelection, so selected text is replaced as a whole; caret
 * moves step over whole UTF-8 sequences, and OnKey maps key codes onto these calls.
 */
#include "ITextEntryModel.h"

#include "IPlugStructs.h"
#include "IUTF8.h"

namespace iplug {
namespace igraphics {
namespace {

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

bool IsControlCharacter(const std::string& character) {
    const auto byte = static_cast<unsigned char>(character[0]);
    return character.size() == 1 && (byte < 0x20 || byte == 0x7F);
}

}  // namespace

// The selection is off while the initial text goes in, then turned on so the first typed key
// replaces all of it.
ITextEntryModel::ITextEntryModel(const char* initial, int maxLength) : mMaxLength(maxLength < 1 ? 0 : maxLength) {
    mAllSelected = false;
    Insert(initial);
    mCaret = mText.size();
    mAllSelected = true;
}

void ITextEntryModel::Insert(const char* utf8) {
    const std::string typed = MakeValidUTF8(utf8);
    DeleteSelection();
    // room counts characters; with no limit it is the byte count, which no character count can
    // exceed. A limit of 5 over 3 characters leaves room for 2.
    int room = mMaxLength > 0 ? mMaxLength - UTF8Length(mText) : static_cast<int>(typed.size());
    std::string accepted;
    for (size_t i = 0; i < typed.size() && room > 0;) {
        const int length = UTF8SequenceLength(typed.data() + i, typed.size() - i);
        const std::string character = typed.substr(i, static_cast<size_t>(length));
        i += static_cast<size_t>(length);
        if (IsControlCharacter(character)) continue;
        accepted += character;
        --room;
    }
    mText.insert(mCaret, accepted);
    mCaret += accepted.size();
}

void ITextEntryModel::Backspace() {
    if (DeleteSelection() || mCaret == 0) return;
    // The caret sits at a boundary, so stepping back removes one whole character, such as both
    // bytes of a two-byte sequence.
    const size_t start = PreviousBoundary(mCaret);
    mText.erase(start, mCaret - start);
    mCaret = start;
}

void ITextEntryModel::Delete() {
    if (DeleteSelection() || mCaret == mText.size()) return;
    mText.erase(mCaret, NextBoundary(mCaret) - mCaret);
}

void ITextEntryModel::Left() {
    // With all selected, Left and Right collapse the selection to the matching end instead of
    // moving one character.
    if (mAllSelected)
        mCaret = 0;
    else if (mCaret > 0)
        mCaret = PreviousBoundary(mCaret);
    mAllSelected = false;
}

void ITextEntryModel::Right() {
    if (mAllSelected)
        mCaret = mText.size();
    else if (mCaret < mText.size())
        mCaret = NextBoundary(mCaret);
    mAllSelected = false;
}

void ITextEntryModel::Home() {
    mCaret = 0;
    mAllSelected = false;
}

void ITextEntryModel::End() {
    mCaret = mText.size();
    mAllSelected = false;
}

void ITextEntryModel::SelectAll() {
    mAllSelected = true;
    mCaret = mText.size();
}

ITextEntryModel::EResult ITextEntryModel::OnKey(const IKeyPress& key) {
    switch (key.VK) {
        case kReturn:
            return EResult::Commit;
        case kEscape:
            return EResult::Cancel;
        case kBackspace:
            Backspace();
            return EResult::Edited;
        case kDelete:
            Delete();
            return EResult::Edited;
        case kLeft:
            Left();
            return EResult::Edited;
        case kRight:
            Right();
            return EResult::Edited;
        case kHome:
            Home();
            return EResult::Edited;
        case kEnd:
            End();
            return EResult::Edited;
        default:
            break;
    }
    const std::string typed = MakeValidUTF8(key.utf8);
    // Other keys with no text, or with a lone control character, are reported as unused.
    if (typed.empty() || IsControlCharacter(typed)) return EResult::Ignored;
    Insert(typed.c_str());
    return EResult::Edited;
}

size_t ITextEntryModel::PreviousBoundary(size_t offset) const {
    do --offset;
    while (offset > 0 && IsContinuation(mText[offset]));
    return offset;
}

size_t ITextEntryModel::NextBoundary(size_t offset) const {
    do ++offset;
    while (offset < mText.size() && IsContinuation(mText[offset]));
    return offset;
}

bool ITextEntryModel::DeleteSelection() {
    if (!mAllSelected) return false;
    mAllSelected = false;
    // The flag is cleared even for an empty text, which returns false so Backspace and Delete fall
    // through to their own end checks.
    if (mText.empty()) return false;
    mText.clear();
    mCaret = 0;
    return true;
}

}  // namespace igraphics
}  // namespace iplug
