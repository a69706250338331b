/*
 * Turns SDK result codes into readable text for Status failures.
 */
#include "host/status.h"

namespace rzhost {

std::string resultName(Steinberg::tresult result) {
    using namespace Steinberg;
    switch (result) {
        case kResultOk:
            return "kResultOk";
        case kResultFalse:
            return "kResultFalse";
        case kNoInterface:
            return "kNoInterface";
        case kInvalidArgument:
            return "kInvalidArgument";
        case kNotImplemented:
            return "kNotImplemented";
        case kInternalError:
            return "kInternalError";
        case kNotInitialized:
            return "kNotInitialized";
        case kOutOfMemory:
            return "kOutOfMemory";
        default:
            // Any other code is shown as its number after "result ".
            return "result " + std::to_string(result);
    }
}

Status checkResult(const char* call, Steinberg::tresult result) {
    if (result == Steinberg::kResultOk) return Status::success();
    // Every code but kResultOk is a failure: checkResult("attached", kNotImplemented) gives
    // "attached failed: kNotImplemented".
    return Status::failure(std::string(call) + " failed: " + resultName(result));
}

}  // namespace rzhost
