// Drives the in-place text field's editing rules with arbitrary keys and typed bytes: the text must
// stay valid UTF-8 within its limit, with the caret on a character boundary inside it.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "IPlugStructs.h"
#include "ITextEntryModel.h"
#include "IUTF8.h"

namespace {

using iplug::igraphics::ITextEntryModel;

const int kKeys[] = {ITextEntryModel::kBackspace, ITextEntryModel::kDelete, ITextEntryModel::kLeft,
                     ITextEntryModel::kRight,     ITextEntryModel::kHome,   ITextEntryModel::kEnd};

void check(const ITextEntryModel& model) {
    const std::string& text = model.GetText();
    if (iplug::igraphics::MakeValidUTF8(text.c_str()) != text) abort();
    if (model.GetMaxLength() > 0 && iplug::igraphics::UTF8Length(text) > model.GetMaxLength()) abort();
    const int caret = model.GetCaret();
    if (caret < 0 || caret > static_cast<int>(text.size())) abort();
    if (caret < static_cast<int>(text.size()) && (static_cast<unsigned char>(text[caret]) & 0xC0) == 0x80) abort();
}

}  // namespace

// Input: one byte of limit, up to 32 bytes of initial text ending at a zero, then commands: a byte
// below 16 is an editing key, any other starts up to four bytes of typed text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int maxLength = data[0] % 40;
    size_t pos = 1;
    std::string initial;
    while (pos < size && data[pos] != 0 && initial.size() < 32) initial += static_cast<char>(data[pos++]);
    ++pos;
    ITextEntryModel model(initial.c_str(), maxLength);
    check(model);
    while (pos < size) {
        const uint8_t command = data[pos++];
        if (command < 16) {
            model.OnKey(iplug::IKeyPress("", kKeys[command % 6]));
        } else {
            char typed[5] = {static_cast<char>(command)};
            for (int i = 1; i < 4 && pos < size && data[pos] >= 0x80; ++i) typed[i] = static_cast<char>(data[pos++]);
            model.OnKey(iplug::IKeyPress(typed, 0));
        }
        check(model);
    }
    return 0;
}
