#pragma once
// Outcome of a host operation: success, or a text that says what went wrong.

#include <string>
#include <utility>

#include "pluginterfaces/base/funknown.h"

namespace rzhost {

class Status {
public:
    static Status success() { return Status(); }
    static Status failure(std::string text) { return Status(std::move(text)); }

    bool ok() const { return text.empty(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return text; }

private:
    Status() = default;
    explicit Status(std::string failureText)
        : text(failureText.empty() ? std::string("unknown failure") : std::move(failureText)) {}

    std::string text;
};

// The symbolic name of an SDK result code ("kResultOk", "kNotImplemented", ...), or its number.
std::string resultName(Steinberg::tresult result);

// A failure text for `call` unless `result` is kResultOk.
Status checkResult(const char* call, Steinberg::tresult result);

}  // namespace rzhost
