#pragma once

#include "pluginterfaces/base/fplatform.h"
#include "pluginterfaces/base/ipluginbase.h"

// Module set-up and tear-down of the plug-in, defined by the plug-in itself. The first
// ModuleEntry of the process calls InitModule and the last ModuleExit calls DeinitModule;
// returning false from InitModule refuses the load.
bool InitModule();
bool DeinitModule();

// The three entry points a Linux host looks up in the module. GetPluginFactory belongs to the
// plug-in, which knows its class; it is declared here so that its definition is exported.
extern "C" {
SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle);
SMTG_EXPORT_SYMBOL bool ModuleExit();
SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();
}
