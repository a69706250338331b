// Filling the 64 programs when the plug-in starts: the user's startup bank, else the factory bank
// that ships in the bundle's resources.

#include "synth.h"

namespace {

// Relative to the folder that contains the bundle.
constexpr const char* kFactoryBankPath = "RZ.vst3/Contents/Resources/init.fxb";

}  // namespace

void Synth::loadStartupBank() {
    if (LoadBankFromFXB(startupBankFile.Get())) return;
    // Forgotten in memory only: the settings file changes when the user saves settings.
    startupBankFile.Set("");
    initAllPrograms();
}

void Synth::initAllPrograms() {
    if (LoadBankFromFXB(startupBankFile.Get())) return;
    startupBankFile.Set("");
    // Outside a bundle there is no factory bank; a relative path would read whatever lies in the
    // working folder.
    if (pluginFolder.GetLength() == 0) return;
    WDL_String factoryBank(pluginFolder.Get());
    factoryBank.Append(kFactoryBankPath);
    // Without it the programs stay empty and the parameters keep their defaults.
    LoadBankFromFXB(factoryBank.Get());
}
