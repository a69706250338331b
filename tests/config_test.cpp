/*
 * Checks how the instrument finds, creates, reads and rewrites its configuration file inside a
 * fresh temporary home. Each test lays out the home and any file first, because making the
 * instrument already locates the file, creates it when needed and reads it; later loadConfig calls
 * read it again. Tests then change the settings that the Instrument subclass exposes, save with a
 * selector and inspect the result through the profile reader, exact bytes or permission bits. Each
 * case gets its own ConfigHome, and instruments are ended through release() by InstrumentPtr.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "WDL/swell/swell-ini.h"
#include "config_home.h"
#include "rz.h"

namespace {

namespace fs = std::filesystem;

// The instrument with its settings in reach of the tests.
class Instrument : public RZ {
public:
    // Subclass only to reach the settings RZ keeps protected.
    Instrument() : RZ(iplug::InstanceInfo{}) {}
    using RZ::controllerMap;
    using RZ::ignoreProgramChangeOn;
    using RZ::midiThruOn;
    using RZ::programFolder;
    using RZ::scale;
    using RZ::startupBankFile;
};

// Deleter that ends an instrument through release() rather than delete.
struct Release {
    void operator()(Instrument* instrument) const { instrument->release(); }
};
using InstrumentPtr = std::unique_ptr<Instrument, Release>;

InstrumentPtr makeInstrument() { return InstrumentPtr(new Instrument); }

// The "<missing>" default tells an absent key apart from an empty one.
std::string readKey(const std::string& file, const char* section, const char* key) {
    char value[1024];
    GetPrivateProfileString(section, key, "<missing>", value, sizeof value, file.c_str());
    return value;
}

// Keeps the permission bits, special bits included; a failed stat is reported and the zeroed
// status then gives 0.
mode_t permissionsOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Permission checks do not hold for the superuser.
bool runningAsRoot() { return ::geteuid() == 0; }

TEST(ConfigFile, FirstStartCreatesFolderAndEmptyFileWithExactBitsAndKeepsTheMask) {
    ConfigHome home;
    // Mask 027 alone would cut 0774 to 0750 and 0666 to 0640, so the exact bits expected below
    // show that the instrument sets them itself.
    const mode_t hostMask = 027;
    const mode_t previousMask = ::umask(hostMask);
    InstrumentPtr rz = makeInstrument();
    // Putting the old mask back returns the one in effect, which must still be 027: the instrument
    // may not leave its own mask behind.
    const mode_t maskAfter = ::umask(previousMask);

    EXPECT_EQ(maskAfter, hostMask);
    ASSERT_TRUE(fs::is_directory(home.configFolder()));
    EXPECT_EQ(permissionsOf(home.configFolder()), 0774u);
    ASSERT_TRUE(fs::is_regular_file(home.configFile()));
    EXPECT_EQ(permissionsOf(home.configFile()), 0666u);
    EXPECT_EQ(fs::file_size(home.configFile()), 0u);

    EXPECT_EQ(rz->configFilePath(), home.configFile());
    // First-start defaults: half-size editor, both switches off, no startup bank, programs in the
    // home folder and no controller bound.
    EXPECT_EQ(rz->windowScale(), 0.5f);
    EXPECT_FALSE(rz->midiThru());
    EXPECT_FALSE(rz->ignoreProgramChange());
    EXPECT_STREQ(rz->startupBankPath(), "");
    EXPECT_EQ(rz->programFolder.Get(), home.path());
    for (int controller = 0; controller < Synth::kNumLearnableControllers; ++controller)
        EXPECT_EQ(rz->controllerMap[controller], -1) << controller;
    // An existing empty file loads without error.
    EXPECT_EQ(rz->loadConfig(), 0);
}

TEST(ConfigFile, FirstStartCopiesTheOlderFileOnceAndLeavesItInPlace) {
    ConfigHome home;
    const std::string older =
        "[Editor]\nScale=0.75\n\n; a comment the copy keeps\n[MIDI Control]\nCC74=10\n\n[MIDI Global]\nMIDI "
        "Thru=true\n";
    ConfigHome::writeFile(home.olderConfigFile(), older);

    InstrumentPtr first = makeInstrument();
    // The older text, comment and section order included, must reach the new file byte for byte.
    EXPECT_EQ(ConfigHome::readFile(home.configFile()), older);
    EXPECT_EQ(permissionsOf(home.configFile()), 0666u);
    EXPECT_EQ(ConfigHome::readFile(home.olderConfigFile()), older);
    EXPECT_EQ(first->windowScale(), 0.75f);
    EXPECT_TRUE(first->midiThru());
    EXPECT_EQ(first->learnedParameter(74), 10);

    // Once the new file exists the older one is no longer consulted.
    ConfigHome::writeFile(home.olderConfigFile(), "[Editor]\nScale=1.5\n");
    // With the new file present, a second start keeps its content and ignores the changed older
    // file.
    InstrumentPtr second = makeInstrument();
    EXPECT_EQ(ConfigHome::readFile(home.configFile()), older);
    EXPECT_EQ(second->windowScale(), 0.75f);
}

TEST(ConfigFile, SavingEverythingWritesSortedSectionsThatReadBack) {
    ConfigHome home;
    const std::string programs = home.path() + "/Programs";
    const std::string bank = home.path() + "/Banks/start.fxb";
    {
        InstrumentPtr rz = makeInstrument();
        WDL_String programPath(programs.c_str());
        rz->storeProgramPath(&programPath);
        EXPECT_EQ(rz->setStartupFxb(bank.c_str()), 0);
        // Learning binds in three steps: learn on, pick the parameter, then controller 74 arrives.
        rz->doMidiLearn(true);
        rz->setMidiLearnParam(kTonePercussive);
        rz->setMidiLearnCC(74);
        EXPECT_EQ(rz->saveConfig(Synth::kSaveAllSettings), 0);
    }
    // Sections come out alphabetically with sorted keys, the scale with six decimals and a blank
    // line after each section; CC74=10 takes kTonePercussive to be parameter 10.
    const std::string expected =
        "[Editor]\n"
        "Scale=0.500000\n"
        "\n"
        "[Global]\n"
        "Path to Program Files=" +
        programs +
        "\n"
        "\n"
        "[MIDI Control]\n"
        "CC74=10\n"
        "\n"
        "[MIDI Global]\n"
        "Ignore Program Change=false\n"
        "MIDI Thru=false\n"
        "\n"
        "[Startup Bank]\n"
        "File=" +
        bank +
        "\n"
        "\n";
    EXPECT_EQ(ConfigHome::readFile(home.configFile()), expected);

    InstrumentPtr next = makeInstrument();
    EXPECT_EQ(next->programFolder.Get(), programs);
    EXPECT_EQ(next->learnedParameter(74), kTonePercussive);
}

TEST(ConfigFile, EachSelectorRewritesItsSettingAndTheStartupBankOnly) {
    struct Case {
        int selector;
        const char* scale;
        const char* midiThru;
        const char* ignoreProgramChange;
        const char* cc5;
        const char* cc6;
    };
    const Case cases[] = {
        {Synth::kSaveWindowScale, "1.250000", "false", "false", "3", "<missing>"},
        {Synth::kSaveMidiThru, "0.750000", "true", "false", "3", "<missing>"},
        {Synth::kSaveIgnoreProgramChange, "0.750000", "false", "true", "3", "<missing>"},
        // Everything: the controller section then holds exactly the controllers bound now.
        {Synth::kSaveAllSettings, "1.250000", "true", "true", "<missing>", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        ConfigHome home;
        // Every case starts from this same hand-written file and the same changed state below,
        // then saves with one selector.
        ConfigHome::writeFile(home.configFile(),
                              "[Editor]\nScale=0.750000\n[Global]\nPath to Program Files=/old/programs\n"
                              "[MIDI Control]\nCC5=3\n[MIDI Global]\nIgnore Program Change=false\nMIDI Thru=false\n"
                              "[Startup Bank]\nFile=/old/bank.fxb\nNote=not ours\n");
        InstrumentPtr rz = makeInstrument();
        rz->scale = 1.25f;
        rz->midiThruOn = true;
        rz->ignoreProgramChangeOn = true;
        // Controller 5 is unbound and 6 bound to parameter 2, so only a full save drops CC5 and
        // adds CC6.
        rz->controllerMap[5] = -1;
        rz->controllerMap[6] = 2;
        // No selector saves a folder set directly: the file keeps /old/programs in every case.
        rz->programFolder.Set("/new/programs");
        rz->startupBankFile.Set("/new/bank.fxb");

        EXPECT_EQ(rz->saveConfig(c.selector), 0);

        const std::string file = home.configFile();
        // Each selector rewrites the startup bank section whole, so the foreign Note key
        // disappears.
        EXPECT_EQ(readKey(file, "Startup Bank", "File"), "/new/bank.fxb");
        EXPECT_EQ(readKey(file, "Startup Bank", "Note"), "<missing>");
        EXPECT_EQ(readKey(file, "Editor", "Scale"), c.scale);
        EXPECT_EQ(readKey(file, "MIDI Global", "MIDI Thru"), c.midiThru);
        EXPECT_EQ(readKey(file, "MIDI Global", "Ignore Program Change"), c.ignoreProgramChange);
        EXPECT_EQ(readKey(file, "MIDI Control", "CC5"), c.cc5);
        EXPECT_EQ(readKey(file, "MIDI Control", "CC6"), c.cc6);
        EXPECT_EQ(readKey(file, "Global", "Path to Program Files"), "/old/programs");
    }
}

TEST(ConfigFile, HandEditedValuesReadAsTheirRulesSay) {
    ConfigHome home;
    // Values are case-sensitive while section and key names match in any case and spaces around
    // keys and values are trimmed; a controller value reads its leading number, text without one
    // unbinds, and an empty value keeps what was there.
    ConfigHome::writeFile(home.configFile(),
                          "[MIDI Global]\n"
                          "MIDI Thru=TRUE\n"
                          "  Ignore Program Change   =   true   \n"
                          "[MIDI Control]\n"
                          "CC7=0\n"
                          "CC8=letters\n"
                          "CC9=\n"
                          "CC10=12 and more\n"
                          "CC11=99\n"
                          "[editor]\n"
                          "scale=0.75\n");
    InstrumentPtr rz = makeInstrument();
    // Earlier state that the file must overrule, or keep where a value is empty.
    rz->midiThruOn = true;
    rz->controllerMap[8] = 5;
    rz->controllerMap[9] = 4;

    EXPECT_EQ(rz->loadConfig(), 0);
    EXPECT_FALSE(rz->midiThru());
    EXPECT_TRUE(rz->ignoreProgramChange());
    EXPECT_EQ(rz->learnedParameter(7), 0);
    EXPECT_EQ(rz->controllerMap[8], -1);
    EXPECT_EQ(rz->learnedParameter(9), 4);
    EXPECT_EQ(rz->learnedParameter(10), 12);
    // An index no parameter has stays in the map but drives nothing.
    EXPECT_EQ(rz->controllerMap[11], 99);
    EXPECT_EQ(rz->learnedParameter(11), -1);
    EXPECT_EQ(rz->windowScale(), 0.75f);
}

TEST(ConfigFile, SwitchesAndScaleTakeOnlyUsableValues) {
    struct SwitchCase {
        const char* text;
        bool before;
        bool after;
    };
    // Only the text true, optionally in single quotes, switches on; other text switches off, and
    // an empty value keeps the earlier state.
    const SwitchCase switchCases[] = {
        {"true", false, true}, {"'true'", false, true}, {"True", true, false},
        {"yes", true, false},  {"", true, true},        {"", false, false},
    };
    for (const SwitchCase& c : switchCases) {
        SCOPED_TRACE(std::string("MIDI Thru=") + c.text);
        ConfigHome home;
        ConfigHome::writeFile(home.configFile(), std::string("[MIDI Global]\nMIDI Thru=") + c.text + "\n");
        InstrumentPtr rz = makeInstrument();
        rz->midiThruOn = c.before;
        // Construction already read the file, so it is read again once `before` is set.
        rz->loadConfig();
        EXPECT_EQ(rz->midiThru(), c.after);
    }

    struct ScaleCase {
        const char* text;
        float scale;
    };
    // A leading number is read and trailing text ignored, as in "1.5 wide"; zero, negatives,
    // words, infinities, NaN, overflow, an empty value and 1e-50 all leave the 0.5 default.
    const ScaleCase scaleCases[] = {
        {"0.75", 0.75f}, {"1.5 wide", 1.5f}, {"+2", 2.0f},    {"0", 0.5f}, {"-1", 0.5f},    {"abc", 0.5f},
        {"inf", 0.5f},   {"nan", 0.5f},      {"1e999", 0.5f}, {"", 0.5f},  {"1e-50", 0.5f},
    };
    for (const ScaleCase& c : scaleCases) {
        SCOPED_TRACE(std::string("Scale=") + c.text);
        ConfigHome home;
        ConfigHome::writeFile(home.configFile(), std::string("[Editor]\nScale=") + c.text + "\n");
        InstrumentPtr rz = makeInstrument();
        EXPECT_EQ(rz->windowScale(), c.scale);
    }
}

TEST(ConfigFile, MissingFileIsReportedAndReadsAsEmpty) {
    ConfigHome home;
    InstrumentPtr rz = makeInstrument();
    rz->midiThruOn = true;
    rz->controllerMap[74] = kTonePercussive;
    // Removed after construction, so the explicit load is what finds the file missing.
    ASSERT_TRUE(fs::remove(home.configFile()));

    EXPECT_EQ(rz->loadConfig(), Synth::kConfigFileMissing);
    // A switch without a value keeps its state; a controller without an entry is not bound.
    EXPECT_TRUE(rz->midiThru());
    EXPECT_EQ(rz->learnedParameter(74), -1);

    // Saving puts the file back.
    rz->saveConfig(Synth::kSaveAllSettings);
    // A full save recreates the file, which then loads without error.
    EXPECT_EQ(rz->loadConfig(), 0);
    EXPECT_EQ(readKey(home.configFile(), "MIDI Global", "MIDI Thru"), "true");
}

TEST(ConfigFile, WithoutAPlaceForTheFileEverySettingKeepsItsDefault) {
    struct Case {
        const char* name;
        bool musicFolder;
        bool readOnlyMusicFolder;
        bool unsetHome;
    };
    // In both cases no configuration folder can be made: loading reports the file missing,
    // settings keep defaults, and saving still returns 0 without creating anything.
    const Case cases[] = {
        {"read-only Music folder", true, true, false},
        {"no home", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The superuser can write into a read-only folder, so that case is skipped for root.
        if (c.readOnlyMusicFolder && runningAsRoot()) continue;
        ConfigHome home(c.musicFolder);
        if (c.readOnlyMusicFolder) fs::permissions(home.musicFolder(), fs::perms::owner_read | fs::perms::owner_exec);
        if (c.unsetHome) unsetenv("HOME");

        InstrumentPtr rz = makeInstrument();
        EXPECT_FALSE(fs::exists(home.configFolder()));
        EXPECT_EQ(rz->loadConfig(), Synth::kConfigFileMissing);
        EXPECT_EQ(rz->windowScale(), 0.5f);
        EXPECT_FALSE(rz->midiThru());
        EXPECT_EQ(rz->saveConfig(Synth::kSaveAllSettings), 0);
        EXPECT_FALSE(fs::exists(home.configFolder()));
        EXPECT_EQ(fs::exists(home.musicFolder()), c.musicFolder);
    }
}

TEST(ConfigFile, AMissingMusicFolderIsMadeSoThatSettingsLast) {
    ConfigHome home(false);
    InstrumentPtr rz = makeInstrument();
    // The missing Music folder is made, then the configuration folder with its usual 0774.
    EXPECT_TRUE(fs::is_directory(home.musicFolder()));
    EXPECT_EQ(permissionsOf(home.configFolder()), 0774u);
    rz->midiThruOn = true;
    EXPECT_EQ(rz->saveConfig(Synth::kSaveAllSettings), 0);
    EXPECT_EQ(readKey(home.configFile(), "MIDI Global", "MIDI Thru"), "true");
}

TEST(ConfigFile, AFolderWhereTheFileShouldBeIsLeftAlone) {
    ConfigHome home;
    // A directory takes the file's name before the instrument starts.
    fs::create_directories(home.configFile());
    InstrumentPtr rz = makeInstrument();
    EXPECT_EQ(rz->windowScale(), 0.5f);
    rz->midiThruOn = true;
    // Saving still returns 0 but leaves the directory empty and adds nothing beside it.
    EXPECT_EQ(rz->saveConfig(Synth::kSaveAllSettings), 0);
    EXPECT_TRUE(fs::is_directory(home.configFile()));
    EXPECT_TRUE(fs::is_empty(home.configFile()));
    EXPECT_EQ(std::distance(fs::directory_iterator(home.configFolder()), fs::directory_iterator()), 1);
}

TEST(ConfigFile, AFileThatCannotBeRewrittenStaysAsItWas) {
    if (runningAsRoot()) GTEST_SKIP() << "the superuser may write anywhere";
    ConfigHome home;
    const std::string content = "[MIDI Global]\nMIDI Thru=true\n";
    ConfigHome::writeFile(home.configFile(), content);
    InstrumentPtr rz = makeInstrument();
    // Only the folder turns read-only; the file stays writable, so unchanged content shows that
    // saving must create a file in the folder rather than write in place.
    fs::permissions(home.configFolder(), fs::perms::owner_read | fs::perms::owner_exec);

    rz->midiThruOn = false;
    rz->saveConfig(Synth::kSaveAllSettings);

    EXPECT_EQ(ConfigHome::readFile(home.configFile()), content);
    // The failed save also leaves no extra file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.configFolder()), fs::directory_iterator()), 1);
}

TEST(ConfigFile, ALinkedFileIsReadAndWrittenThroughTheLink) {
    ConfigHome home;
    const std::string target = home.path() + "/dotfiles/rz.ini";
    ConfigHome::writeFile(target, "[Editor]\nScale=0.75\n");
    fs::create_directories(home.configFolder());
    fs::create_symlink(target, home.configFile());

    InstrumentPtr rz = makeInstrument();
    EXPECT_EQ(rz->windowScale(), 0.75f);
    rz->midiThruOn = true;
    rz->saveConfig(Synth::kSaveMidiThru);

    // The link survives and its target gets the key, while the untouched Scale keeps its own text
    // 0.75 instead of six decimals.
    EXPECT_TRUE(fs::is_symlink(home.configFile()));
    EXPECT_EQ(readKey(target, "MIDI Global", "MIDI Thru"), "true");
    EXPECT_EQ(readKey(target, "Editor", "Scale"), "0.75");
}

TEST(ConfigFile, DamagedFilesGiveDefaultsAndAreRewrittenWhole) {
    std::string binary;
    // 4096 bytes of a fixed pattern that is not text.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37 + 11) & 0xff);
    struct Case {
        const char* name;
        std::string content;
        int cc7;
    };
    // A cut after a complete entry keeps it: CC7=1 survives both cuts, while binary content and a
    // bare header give no binding.
    const Case cases[] = {
        {"binary", binary, -1},
        {"cut inside a header", "[MIDI Control]\nCC7=1\n[MIDI Glo", 1},
        {"cut inside a key", "[MIDI Control]\nCC7=1\nCC8", 1},
        {"only a header", "[MIDI Global", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigHome home;
        ConfigHome::writeFile(home.configFile(), c.content);
        InstrumentPtr rz = makeInstrument();
        EXPECT_EQ(rz->windowScale(), 0.5f);
        EXPECT_FALSE(rz->midiThru());
        EXPECT_FALSE(rz->ignoreProgramChange());
        EXPECT_EQ(rz->controllerMap[7], c.cc7);

        // Saving everything rewrites the damaged file whole, so a new instrument reads the same
        // binding and MIDI Thru=false is found.
        rz->saveConfig(Synth::kSaveAllSettings);
        InstrumentPtr next = makeInstrument();
        EXPECT_EQ(next->controllerMap[7], c.cc7);
        EXPECT_EQ(readKey(home.configFile(), "MIDI Global", "MIDI Thru"), "false");
    }
}

TEST(ConfigFile, SavingOneSettingKeepsWhatAnotherProcessWroteMeanwhile) {
    ConfigHome home;
    InstrumentPtr rz = makeInstrument();
    // Another process replaces the file the way the profile functions do: a new file renamed over it.
    const std::string replacement = home.configFolder() + "/.other";
    ConfigHome::writeFile(replacement, "[Global]\nPath to Program Files=/elsewhere\n");
    // The replacement lands after this instrument already read the file.
    fs::rename(replacement, home.configFile());

    rz->midiThruOn = true;
    // Saving one switch merges into the current file, so the other process's program path survives
    // and a later load picks it up.
    rz->saveConfig(Synth::kSaveMidiThru);

    EXPECT_EQ(readKey(home.configFile(), "Global", "Path to Program Files"), "/elsewhere");
    EXPECT_EQ(readKey(home.configFile(), "MIDI Global", "MIDI Thru"), "true");
    EXPECT_EQ(rz->loadConfig(), 0);
    EXPECT_EQ(rz->programFolder.Get(), std::string("/elsewhere"));
}

}  // namespace
