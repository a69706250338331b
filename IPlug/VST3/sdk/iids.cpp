// Interface identifiers that the VST 3 interface headers declare but that no SDK source file
// defines: the plug-in view, its frame and content scaling, and the Linux run loop with its two
// handler kinds. Each identifier must be defined exactly once per module, so they all live here.

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace Steinberg {

DEF_CLASS_IID(IPlugView)
DEF_CLASS_IID(IPlugFrame)
DEF_CLASS_IID(IPlugViewContentScaleSupport)

namespace Linux {

DEF_CLASS_IID(IRunLoop)
DEF_CLASS_IID(IEventHandler)
DEF_CLASS_IID(ITimerHandler)

}  // namespace Linux
}  // namespace Steinberg
