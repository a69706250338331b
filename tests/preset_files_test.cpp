// Program and bank files: what we write, what we read back, the foreign variants we accept, and
// that hostile files change nothing or stay inside their buffers. Every instrument here lives in a
// temporary home folder.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "rz.h"
#include "test_home.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The program count that every bank in these tests is built for and checked against:
// BankFileLayout expects it in the header's count word, and withEmptyRecords pads a chunk payload
// up to this many records.
constexpr int kPrograms = 64;
// A parameter program (FxCk) is a 56-byte header followed by one big-endian float per parameter.
// The header holds magic, size word, kind, version, identifier, plug-in version and count at 4
// bytes each, then a 28-byte name field.
constexpr int kProgramParamsRecordBytes = 56 + 4 * kNumParams;

// Gives the tests the start-up fields that a user's settings and the bundle would set.
class TestRZ : public RZ {
public:
    // Builds the instrument with a default InstanceInfo, the same way makePlug and every fixture
    // instance get theirs.
    TestRZ() : RZ(iplug::InstanceInfo{}) {}
    // Sets the start-up fields directly, so a test can point an instance at a missing bank or at a
    // bundle folder before calling initAllPrograms.
    void setStartupBank(const std::string& path) { startupBankFile.Set(path.c_str()); }
    void setPluginFolder(const std::string& path) { pluginFolder.Set(path.c_str()); }
};

// The instance ends its life through release(), not delete, so every Plug hands it back that way
// when it goes out of scope.
struct Releaser {
    void operator()(TestRZ* plug) const { plug->release(); }
};
using Plug = std::unique_ptr<TestRZ, Releaser>;

Plug makePlug() { return Plug(new TestRZ()); }

// Reads the whole file byte for byte. A path that cannot be opened yields an empty vector, because
// the stream iterator starts at its end.
Bytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Opens in the default output mode, so an existing file is truncated and replaced. The rejection
// loop relies on this to rewrite "bad" for each case.
void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads four bytes as a big-endian signed integer, with no bounds check: callers make sure pos + 3
// is inside the vector. For example, bytes 00 00 27 12 read as 10002.
int32_t beAt(const Bytes& bytes, size_t pos) {
    return static_cast<int32_t>(uint32_t{bytes[pos]} << 24 | uint32_t{bytes[pos + 1]} << 16 |
                                uint32_t{bytes[pos + 2]} << 8 | bytes[pos + 3]);
}

// Appends the most significant byte first, so 10002 becomes 00 00 27 12. Negative values go
// through uint32_t and come out in two's complement.
void putBE(Bytes& bytes, int32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
}

// Writes the float's raw IEEE bits big-endian, so 1.0f becomes 3F 80 00 00, the layout FxCk
// program values use.
void putBEFloat(Bytes& bytes, float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    putBE(bytes, bits);
}

// Appends least significant byte first, the order the chunk payload uses for its name lengths; for
// example, 3 becomes 03 00 00 00.
void putLE(Bytes& bytes, int32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
}

void putText(Bytes& bytes, const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

// Pads with zeros or truncates to exactly 28 bytes. A name of 28 bytes or more is therefore
// written without a terminator, which ProgramNameFieldWithoutTerminatorKeepsAllItsBytes exercises.
void putNameField(Bytes& bytes, const std::string& name) {
    std::string field = name;
    field.resize(28, '\0');
    putText(bytes, field);
}

// Copies exactly length bytes, embedded zeros included, so comparisons against marker strings see
// every byte; there is no bounds check.
std::string textAt(const Bytes& bytes, size_t pos, size_t length) {
    return std::string(reinterpret_cast<const char*>(bytes.data()) + pos, length);
}

// A distinct, in-range value for every parameter, different from its default.
void setDistinctValues(iplug::IPluginBase& plug, double offset) {
    for (int i = 0; i < plug.NParams(); ++i) {
        iplug::IParam& param = *plug.GetParam(i);
        // Chooses the side of the range away from the default: a default below 0.5 gives 0.8 -
        // offset, otherwise 0.2 + offset. That way no parameter keeps its default value.
        const double normalized = param.GetDefault(true) < 0.5 ? 0.8 - offset : 0.2 + offset;
        // The 0.003 * i step makes neighbouring parameters differ. For example, parameter 10 with
        // a default of 0.1 and offset 0 is set to 0.83 normalised.
        param.SetNormalized(normalized + 0.003 * i);
    }
}

std::vector<double> values(const iplug::IPluginBase& plug) {
    std::vector<double> result;
    // Collects plain values, not normalised ones, and the tests compare these vectors exactly.
    for (int i = 0; i < plug.NParams(); ++i) result.push_back(plug.GetParam(i)->Value());
    return result;
}

std::vector<std::string> names(const iplug::IPluginBase& plug) {
    std::vector<std::string> result;
    for (int i = 0; i < plug.NPresets(); ++i) result.emplace_back(plug.GetPresetName(i));
    return result;
}

// A header of a parameter-value program (FxCk) with this plug-in's identity.
Bytes parameterProgramHeader(const iplug::IPluginBase& plug, const std::string& name, int32_t version = 1,
                             int32_t paramCount = kNumParams) {
    Bytes bytes;
    putText(bytes, "CcnK");
    // The size word counts everything after the magic and the size word itself. It always claims a
    // full record, even when a test then appends fewer floats, so a short file disagrees with its
    // own header.
    putBE(bytes, kProgramParamsRecordBytes - 8);
    putText(bytes, "FxCk");
    putBE(bytes, version);
    putBE(bytes, plug.GetUniqueID());
    putBE(bytes, plug.GetPluginVersion(true));
    putBE(bytes, paramCount);
    putNameField(bytes, name);
    return bytes;
}

// A bank chunk (FBCh) file around the given payload.
Bytes chunkBankFile(const iplug::IPluginBase& plug, const Bytes& payload) {
    Bytes bytes;
    putText(bytes, "CcnK");
    // Unlike the FxCk header above, this size word is payload plus the full 160-byte header, which
    // is the convention expectContainerHeader checks in files the plug-in writes.
    putBE(bytes, static_cast<int32_t>(payload.size()) + 160);
    putText(bytes, "FBCh");
    putBE(bytes, 2);
    putBE(bytes, plug.GetUniqueID());
    putBE(bytes, plug.GetPluginVersion(true));
    putBE(bytes, kPrograms);
    // The current-program word at offset 28 is 0. resize then zero-fills the reserved bytes up to
    // 156, where the payload size word goes, and the payload starts at 160.
    putBE(bytes, 0);
    bytes.resize(156, 0);
    putBE(bytes, static_cast<int32_t>(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// A bank chunk of `records` followed by empty records up to the program count, untitled ones.
Bytes withEmptyRecords(Bytes records, int recordCount) {
    // Each padding record is a little-endian name length of 0 followed by a 0 flag byte, 5 bytes
    // per record. For example, recordCount 1 appends 63 such records, 315 bytes.
    for (int i = recordCount; i < kPrograms; ++i) {
        putLE(records, 0);
        records.push_back(0);
    }
    return records;
}

class PresetFiles : public ::testing::Test {
protected:
    // Every file a test writes or reads lives inside the temporary home, so nothing leaks between
    // tests.
    std::filesystem::path file(const char* name) const { return home.Path() / name; }

    // Declared before plug, so the temporary home is created before the instance is built and
    // destroyed only after it has been released.
    ScopedTestHome home;
    Plug plug = makePlug();
};

TEST_F(PresetFiles, FreshInstanceWithoutBanksHasEmptyPrograms) {
    for (int i = 0; i < kPrograms; ++i) {
        EXPECT_STREQ(plug->GetPresetName(i), "empty");
        EXPECT_FALSE(plug->GetPreset(i)->mInitialized);
    }
    // A fresh instance reports an empty start-up bank path, the same value a missing start-up bank
    // falls back to.
    EXPECT_STREQ(plug->startupBankPath(), "");
}

TEST_F(PresetFiles, ProgramRoundTripRestoresEveryValueAndTheName) {
    setDistinctValues(*plug, 0.0);
    plug->ModifyCurrentPreset("Bright Tines");
    ASSERT_TRUE(plug->SavePresetAsFXP(file("p.fxp").c_str()));
    const std::vector<double> saved = values(*plug);

    Plug other = makePlug();
    // Recalling program 3 first makes it the current program. The loaded program lands there, and
    // the index stays 3 afterwards.
    other->RestorePreset(3);
    ASSERT_TRUE(other->LoadPresetFromFXP(file("p.fxp").c_str()));
    EXPECT_EQ(values(*other), saved);
    EXPECT_STREQ(other->GetPresetName(3), "Bright Tines");
    EXPECT_EQ(other->GetCurrentPresetIdx(), 3);
}

TEST_F(PresetFiles, ProgramLoadedIntoANeverFilledProgramIsNamedAsAUserPreset) {
    setDistinctValues(*plug, 0.0);
    plug->ModifyCurrentPreset("Bright Tines");
    ASSERT_TRUE(plug->SavePresetAsFXP(file("p.fxp").c_str()));

    Plug other = makePlug();
    ASSERT_TRUE(other->LoadPresetFromFXP(file("p.fxp").c_str()));
    EXPECT_EQ(values(*other), values(*plug));
    // Even though the file carries "Bright Tines", program 0 of this instance, never recalled
    // before the load, is expected under the user-preset name numbered from one.
    EXPECT_STREQ(other->GetPresetName(0), "user preset 1");
}

// The header both file kinds share: the container's magic, its byte size (header + payload, the
// payload size standing in the header's last word), kind, version, plug-in identifier, plug-in
// version and the count of values or programs.
void expectContainerHeader(const Bytes& bytes, int32_t headerBytes, const char* kind, int32_t version, int32_t uniqueId,
                           int32_t count) {
    // The payload size sits in the header's last word: offset 56 for a 60-byte program header,
    // offset 156 for a 160-byte bank header.
    const int32_t payload = beAt(bytes, static_cast<size_t>(headerBytes) - 4);
    // The file must hold exactly the header plus the payload, with no trailing bytes.
    EXPECT_EQ(bytes.size(), static_cast<size_t>(headerBytes + payload));
    EXPECT_EQ(textAt(bytes, 0, 4), "CcnK");
    EXPECT_EQ(beAt(bytes, 4), payload + headerBytes);
    EXPECT_EQ(textAt(bytes, 8, 4), kind);
    EXPECT_EQ(beAt(bytes, 12), version);
    EXPECT_EQ(beAt(bytes, 16), uniqueId);
    // Every file written here is expected to carry 10002 in the plug-in version word.
    EXPECT_EQ(beAt(bytes, 20), 10002);
    EXPECT_EQ(beAt(bytes, 24), count);
}

TEST_F(PresetFiles, ProgramFileLayout) {
    plug->RestorePreset(0);
    plug->ModifyCurrentPreset("A name longer than twenty-eight bytes");
    ASSERT_TRUE(plug->SavePresetAsFXP(file("p.fxp").c_str()));
    const Bytes bytes = readBytes(file("p.fxp"));
    // 76 bytes is 60 of header, 8 of marker and 8 of tag, the furthest offset the checks below
    // read.
    ASSERT_GE(bytes.size(), 76u);
    expectContainerHeader(bytes, 60, "FPCh", 1, plug->GetUniqueID(), kNumParams);
    // The name is cut to 27 characters with a terminating zero in the 28th byte; the field itself
    // always spans offsets 28 to 55.
    EXPECT_EQ(textAt(bytes, 28, 28), std::string("A name longer than twenty-e") + '\0');
    EXPECT_EQ(textAt(bytes, 60, 8), std::string("tffp\0\0\1\0", 8));
    EXPECT_EQ(textAt(bytes, 68, 8), "RZ_1.0.0");
}

TEST_F(PresetFiles, BankFileLayout) {
    plug->RestorePreset(7);
    ASSERT_TRUE(plug->SaveBankAsFXB(file("b.fxb").c_str()));
    const Bytes bytes = readBytes(file("b.fxb"));
    // 168 bytes is the 160-byte header plus the 8-byte marker; the first program record starts
    // right after them.
    ASSERT_GE(bytes.size(), 168u);
    expectContainerHeader(bytes, 160, "FBCh", 2, plug->GetUniqueID(), kPrograms);
    // The current-program word records the program recalled before saving.
    EXPECT_EQ(beAt(bytes, 28), 7);
    // The 124 bytes between the current-program word and the payload size word are written as
    // zeros.
    EXPECT_EQ(textAt(bytes, 32, 124), std::string(124, '\0'));
    EXPECT_EQ(textAt(bytes, 160, 8), std::string("tffp\0\0\1\0", 8));
    // The first record: "empty", not initialised.
    EXPECT_EQ(textAt(bytes, 168, 4 + 5 + 1), std::string("\5\0\0\0empty\0", 10));
}

// Fills some programs with distinct names and values and leaves the others empty.
void fillBank(iplug::IPluginBase& plug) {
    // Fills programs 0, 3, 6 and so on up to 63, which is 22 programs. Each gets an offset of
    // 0.001 * i so that no two filled programs hold the same values.
    for (int i = 0; i < kPrograms; i += 3) {
        plug.RestorePreset(i);
        setDistinctValues(plug, 0.001 * i);
        plug.ModifyCurrentPreset(("Program " + std::to_string(i)).c_str());
    }
    // Ends on program 5, which is not among the filled ones, so the saved current program is one
    // that was left empty.
    plug.RestorePreset(5);
}

void expectSameBank(TestRZ& loaded, TestRZ& source) {
    EXPECT_EQ(names(loaded), names(source));
    for (int i = 0; i < kPrograms; ++i) {
        SCOPED_TRACE(i);
        // The initialised flags must match program by program before any values are compared, and
        // empty programs are skipped.
        ASSERT_EQ(loaded.GetPreset(i)->mInitialized, source.GetPreset(i)->mInitialized);
        if (!source.GetPreset(i)->mInitialized) continue;
        // Recalls the same program on both instances, so this comparison also changes each one's
        // current program.
        ASSERT_TRUE(source.RestorePreset(i));
        ASSERT_TRUE(loaded.RestorePreset(i));
        EXPECT_EQ(values(loaded), values(source));
    }
}

TEST_F(PresetFiles, BankRoundTripKeepsTheCurrentProgram) {
    fillBank(*plug);
    ASSERT_TRUE(plug->SaveBankAsFXB(file("b.fxb").c_str()));

    Plug other = makePlug();
    other->RestorePreset(9);
    ASSERT_TRUE(other->LoadBankFromFXB(file("b.fxb").c_str()));
    // Loading a chunk bank keeps the loading instance's current program, 9, rather than the 5
    // stored in the file.
    EXPECT_EQ(other->GetCurrentPresetIdx(), 9);
    expectSameBank(*other, *plug);
}

TEST_F(PresetFiles, BankPayloadWithoutVersionMarkerIsReadFromItsStart) {
    fillBank(*plug);
    ASSERT_TRUE(plug->SaveBankAsFXB(file("b.fxb").c_str()));
    Bytes bytes = readBytes(file("b.fxb"));
    // Drops the 8-byte marker that sits at 160 to 167, so the rewrapped payload starts directly
    // with the first record.
    const Bytes payload(bytes.begin() + 168, bytes.end());
    writeBytes(file("unmarked.fxb"), chunkBankFile(*plug, payload));

    Plug other = makePlug();
    ASSERT_TRUE(other->LoadBankFromFXB(file("unmarked.fxb").c_str()));
    expectSameBank(*other, *plug);
}

TEST_F(PresetFiles, UntaggedProgramChunkInABankIsStoredTagged) {
    Bytes payload;
    // One record: a name length of 3, "Old", and a flag byte of 1, followed directly by the
    // program data with no tag in front.
    putLE(payload, 3);
    putText(payload, "Old");
    payload.push_back(1);
    std::vector<double> expected;
    for (int i = 0; i < kNumParams; ++i) {
        const iplug::IParam& param = *plug->GetParam(i);
        // Even-numbered parameters get their minimum and odd ones their maximum, so a misplaced
        // value would show up.
        const double value = param.GetMin() + (param.GetMax() - param.GetMin()) * (i % 2);
        expected.push_back(value);
        // Each value is the double's in-memory bytes in host byte order.
        putText(payload, std::string(reinterpret_cast<const char*>(&value), sizeof value));
    }
    writeBytes(file("old.fxb"), chunkBankFile(*plug, withEmptyRecords(payload, 1)));

    ASSERT_TRUE(plug->LoadBankFromFXB(file("old.fxb").c_str()));
    EXPECT_STREQ(plug->GetPresetName(0), "Old");
    const iplug::IByteChunk& stored = plug->GetPreset(0)->mChunk;
    ASSERT_GE(stored.Size(), 8);
    // Although the file held untagged data, the stored chunk starts with the 8-byte tag that
    // written programs carry.
    EXPECT_EQ(std::memcmp(stored.GetData(), "RZ_1.0.0", 8), 0);
    EXPECT_EQ(values(*plug), expected);
}

// A parameter program sets every value; one that ends before its last value is refused whole.
TEST_F(PresetFiles, ParameterProgramSetsNormalisedValuesOnlyWhenItHoldsThemAll) {
    plug->RestorePreset(0);
    const std::vector<double> before = values(*plug);
    // The refused counts come before the whole one, so before still describes the plug's values at
    // each refused load. The 10 case assumes more than 10 parameters.
    for (const int present : {0, 10, int{kNumParams} - 1, int{kNumParams}}) {
        SCOPED_TRACE(present);
        Bytes bytes = parameterProgramHeader(*plug, "Floats");
        for (int i = 0; i < present; ++i) putBEFloat(bytes, 1.0f);
        writeBytes(file("f.fxp"), bytes);
        const bool whole = present == kNumParams;
        EXPECT_EQ(plug->LoadPresetFromFXP(file("f.fxp").c_str()), whole);
        for (int i = 0; i < kNumParams; ++i)
            EXPECT_EQ(plug->GetParam(i)->Value(), whole ? plug->GetParam(i)->GetMax() : before[i]) << i;
        EXPECT_STREQ(plug->GetPresetName(0), whole ? "Floats" : "user preset 1");
    }
}

TEST_F(PresetFiles, ParameterBankFillsItsProgramsAndRecallsItsCurrentOne) {
    Bytes bytes;
    putText(bytes, "CcnK");
    // The size word is left at zero, and the load below still succeeds.
    putBE(bytes, 0);
    putText(bytes, "FxBk");
    putBE(bytes, 1);
    putBE(bytes, plug->GetUniqueID());
    // Plug-in version 1, then a count of 2 programs, then the current program to recall.
    putBE(bytes, 1);
    putBE(bytes, 2);
    putBE(bytes, 1);  // the program to recall afterwards
    // Parameter records follow directly at offset 156; unlike a chunk bank, there is no payload
    // size word.
    bytes.resize(156, 0);
    for (const float value : {0.0f, 1.0f}) {
        Bytes record = parameterProgramHeader(*plug, value == 0.0f ? "Low" : "High");
        for (int i = 0; i < kNumParams; ++i) putBEFloat(record, value);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    writeBytes(file("f.fxb"), bytes);

    ASSERT_TRUE(plug->LoadBankFromFXB(file("f.fxb").c_str()));
    EXPECT_STREQ(plug->GetPresetName(0), "Low");
    EXPECT_STREQ(plug->GetPresetName(1), "High");
    EXPECT_STREQ(plug->GetPresetName(2), "empty");
    EXPECT_EQ(plug->GetCurrentPresetIdx(), 1);
    for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(plug->GetParam(i)->Value(), plug->GetParam(i)->GetMax()) << i;
    ASSERT_TRUE(plug->RestorePreset(0));
    for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(plug->GetParam(i)->Value(), plug->GetParam(i)->GetMin()) << i;
}

TEST_F(PresetFiles, ParameterBankIgnoresRecordsBeyondItsProgramCount) {
    Bytes bytes;
    putText(bytes, "CcnK");
    putBE(bytes, 0);
    putText(bytes, "FxBk");
    putBE(bytes, 1);
    putBE(bytes, plug->GetUniqueID());
    putBE(bytes, 1);
    // Six more records than the bank holds; all of them are present in the file, and only the
    // first kPrograms are expected to be used.
    putBE(bytes, kPrograms + 6);
    bytes.resize(156, 0);
    for (int r = 0; r < kPrograms + 6; ++r) {
        Bytes record = parameterProgramHeader(*plug, "Record " + std::to_string(r));
        for (int i = 0; i < kNumParams; ++i) putBEFloat(record, 0.5f);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    writeBytes(file("many.fxb"), bytes);

    ASSERT_TRUE(plug->LoadBankFromFXB(file("many.fxb").c_str()));
    // The last program takes the 64th record; records 64 to 69 are not expected to spill anywhere.
    EXPECT_STREQ(plug->GetPresetName(kPrograms - 1), "Record 63");
}

// Each case edits a valid file; a rejected file leaves names, values and current program alone.
struct Rejection {
    const char* what;
    void (*edit)(Bytes& bytes);
};

const Rejection kRejections[] = {
    {"another plug-in's identifier", [](Bytes& b) { b[19] ^= 1; }},
    {"format version 2 for a program, 3 for a bank", [](Bytes& b) { b[15] = b[15] == 1 ? 2 : 3; }},
    {"wrong container magic", [](Bytes& b) { b[0] = 'X'; }},
    {"unknown file magic", [](Bytes& b) { b[8] = 'Z'; }},
    {"empty file", [](Bytes& b) { b.clear(); }},
    {"cut inside the header", [](Bytes& b) { b.resize(18); }},
    {"cut one byte short", [](Bytes& b) { b.pop_back(); }},
    {"cut in the middle of the chunk", [](Bytes& b) { b.resize(b.size() / 2); }},
    {"a chunk that ends before its last value, sizes agreeing",
     [](Bytes& b) {
         // The payload size word is at 56 in a program file and at 156 in a bank. The edit drops
         // the last 8 bytes and lowers that word by 8, so it still matches the bytes present.
         const size_t payloadSizeAt = textAt(b, 8, 4) == "FPCh" ? 56 : 156;
         b.resize(b.size() - 8);
         Bytes size;
         putBE(size, beAt(b, payloadSizeAt) - 8);
         std::copy(size.begin(), size.end(), b.begin() + static_cast<std::ptrdiff_t>(payloadSizeAt));
     }},
};

TEST_F(PresetFiles, RejectedFilesChangeNothing) {
    fillBank(*plug);
    ASSERT_TRUE(plug->SavePresetAsFXP(file("p.fxp").c_str()));
    ASSERT_TRUE(plug->SaveBankAsFXB(file("b.fxb").c_str()));
    Plug target = makePlug();
    // A named current program at 2 gives the rejection checks a name, values and an index that any
    // partial load would disturb.
    target->RestorePreset(2);
    target->ModifyCurrentPreset("Untouched");
    const std::vector<std::string> namesBefore = names(*target);
    const std::vector<double> valuesBefore = values(*target);

    const auto expectUnchanged = [&](const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(names(*target), namesBefore);
        EXPECT_EQ(values(*target), valuesBefore);
        EXPECT_EQ(target->GetCurrentPresetIdx(), 2);
    };
    for (const Rejection& c : kRejections) {
        for (const char* name : {"p.fxp", "b.fxb"}) {
            Bytes bytes = readBytes(file(name));
            if (std::string(name) == "b.fxb" && std::string(c.what).find("version") != std::string::npos)
                continue;  // a chunk bank's format version is not checked
            c.edit(bytes);
            writeBytes(file("bad"), bytes);
            // Each damaged file goes to both loaders, so a program file is also offered as a bank
            // and the other way round.
            EXPECT_FALSE(target->LoadPresetFromFXP(file("bad").c_str()));
            EXPECT_FALSE(target->LoadBankFromFXB(file("bad").c_str()));
            expectUnchanged(std::string(c.what) + " in " + name);
        }
    }
    // The paths are null, empty, missing, and the home folder itself, a directory rather than a
    // file.
    for (const char* path : {static_cast<const char*>(nullptr), "", "/nonexistent/p.fxp", home.Path().c_str()}) {
        EXPECT_FALSE(target->LoadPresetFromFXP(path));
        EXPECT_FALSE(target->LoadBankFromFXB(path));
        expectUnchanged(path ? path : "null path");
    }
    // Saving fails for the same null and empty paths and for a file in a folder that does not
    // exist.
    for (const char* path : {static_cast<const char*>(nullptr), "", "/nonexistent/folder/b.fxb"}) {
        EXPECT_FALSE(target->SavePresetAsFXP(path));
        EXPECT_FALSE(target->SaveBankAsFXB(path));
    }
}

TEST_F(PresetFiles, ParameterBankWithABadRecordChangesNothing) {
    Bytes bytes;
    putText(bytes, "CcnK");
    putBE(bytes, 0);
    putText(bytes, "FxBk");
    putBE(bytes, 1);
    putBE(bytes, plug->GetUniqueID());
    putBE(bytes, 1);
    putBE(bytes, 2);
    bytes.resize(156, 0);
    // The first record is whole. The second claims one value fewer than it carries, yet the whole
    // bank is refused, so the good first record is not kept either.
    for (const int32_t paramCount : {int32_t{kNumParams}, int32_t{kNumParams - 1}}) {
        Bytes record = parameterProgramHeader(*plug, "Record", 1, paramCount);
        for (int i = 0; i < kNumParams; ++i) putBEFloat(record, 0.5f);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    writeBytes(file("bad.fxb"), bytes);
    const std::vector<double> before = values(*plug);

    EXPECT_FALSE(plug->LoadBankFromFXB(file("bad.fxb").c_str()));
    EXPECT_STREQ(plug->GetPresetName(0), "empty");
    EXPECT_EQ(values(*plug), before);
}

TEST_F(PresetFiles, ProgramNameFieldWithoutTerminatorKeepsAllItsBytes) {
    plug->RestorePreset(0);
    Bytes bytes = parameterProgramHeader(*plug, "");
    // All 28 bytes of the name field are set to 'N', with no terminator.
    std::fill(bytes.begin() + 28, bytes.begin() + 56, 'N');
    for (int i = 0; i < kNumParams; ++i) putBEFloat(bytes, 0.5f);
    writeBytes(file("n.fxp"), bytes);

    ASSERT_TRUE(plug->LoadPresetFromFXP(file("n.fxp").c_str()));
    EXPECT_EQ(std::string(plug->GetPresetName(0)), std::string(28, 'N'));
}

// Hostile bank chunks: the file header is valid, the payload is not. A chunk that ends before its
// last program does is refused and changes nothing; a whole one with odd names is read inside its
// buffers.
struct HostileChunk {
    const char* what;
    Bytes payload;
    const char* firstName;  // the name program 0 has afterwards; null for a refused chunk
};

// The length word and the text are written independently, so a test can make them disagree.
Bytes nameRecord(int32_t length, const std::string& text) {
    Bytes bytes;
    putLE(bytes, length);
    putText(bytes, text);
    return bytes;
}

TEST_F(PresetFiles, HostileBankChunksStayInsideTheirBuffers) {
    const std::string longName(300, 'L');
    // A length of 300 with all 300 bytes present is a well-formed record whose name is longer than
    // a preset name holds.
    Bytes longName255 = nameRecord(300, longName);
    longName255.push_back(0);
    // A length of -5 with no text and a 0 flag byte is expected to load with an empty name.
    Bytes negative = nameRecord(-5, "");
    negative.push_back(0);
    // Five bytes with a zero at index 2, expected to be read as "ab".
    Bytes innerZero = nameRecord(5, std::string("ab\0cd", 5));
    innerZero.push_back(0);
    // A filled record whose chunk carries the tag and then a length far past the payload's end.
    Bytes cutProgram = nameRecord(3, "Cut");
    cutProgram.push_back(1);
    putText(cutProgram, "RZ_1.0.0");
    putLE(cutProgram, 0);
    putLE(cutProgram, 1000000);  // a name length far past the end
    // Sixty-four empty records with the very last flag byte removed, 319 bytes.
    Bytes lastProgramCut = withEmptyRecords({}, 0);
    lastProgramCut.pop_back();

    const std::vector<HostileChunk> cases = {
        {"empty payload", {}, nullptr},
        {"name length past the end", nameRecord(1000, "abc"), nullptr},
        {"huge name length", nameRecord(0x7fffffff, "abc"), nullptr},
        {"program chunk cut in its header", withEmptyRecords(cutProgram, 1), nullptr},
        {"the last program cut", lastProgramCut, nullptr},
        {"name longer than a program name holds", withEmptyRecords(longName255, 1), "long"},
        {"negative name length", withEmptyRecords(negative, 1), ""},
        {"name with an inner zero", withEmptyRecords(innerZero, 1), "ab"},
    };
    for (const HostileChunk& c : cases) {
        SCOPED_TRACE(c.what);
        Plug target = makePlug();
        target->RestorePreset(kPrograms - 1);  // the recall after loading then leaves program 0 alone
        const std::vector<std::string> namesBefore = names(*target);
        writeBytes(file("h.fxb"), chunkBankFile(*target, c.payload));
        // A load is expected to succeed exactly when the case names a first program.
        EXPECT_EQ(target->LoadBankFromFXB(file("h.fxb").c_str()), c.firstName != nullptr);
        if (!c.firstName) {
            EXPECT_EQ(names(*target), namesBefore);
            continue;
        }
        const std::string first = target->GetPresetName(0);
        // "long" stands for a name of kMaxNameLength 'L' characters, the 300-byte name cut to what
        // a preset holds.
        EXPECT_EQ(first, c.firstName == std::string("long") ? std::string(iplug::IPreset::kMaxNameLength, 'L')
                                                            : std::string(c.firstName));
        // An initialised program always holds a chunk that recalls.
        for (int i = 0; i < kPrograms; ++i) {
            if (target->GetPreset(i)->mInitialized) {
                EXPECT_TRUE(target->RestorePreset(i)) << i;
            }
        }
    }
}

TEST_F(PresetFiles, MissingStartupBankFallsBackToTheFactoryBankAndIsForgotten) {
    fillBank(*plug);
    const std::filesystem::path bundleFolder = home.Path() / "plugins";
    // The factory bank is placed at Contents/Resources/init.fxb inside an RZ.vst3 bundle under the
    // plug-in folder.
    const std::filesystem::path resources = bundleFolder / "RZ.vst3/Contents/Resources";
    std::filesystem::create_directories(resources);
    ASSERT_TRUE(plug->SaveBankAsFXB((resources / "init.fxb").c_str()));

    Plug other = makePlug();
    other->setStartupBank((home.Path() / "missing.fxb").string());
    // The folder is given with a trailing separator.
    other->setPluginFolder(bundleFolder.string() + "/");
    other->initAllPrograms();
    // The missing start-up bank is forgotten, and the programs come from the bundle's init.fxb
    // instead.
    EXPECT_STREQ(other->startupBankPath(), "");
    EXPECT_EQ(names(*other), names(*plug));
}

TEST_F(PresetFiles, ConstructionLoadsTheChosenStartupBank) {
    fillBank(*plug);
    ASSERT_TRUE(plug->SaveBankAsFXB(file("startup.fxb").c_str()));
    // The choice made on this instance is expected to be picked up by an instance constructed
    // afterwards.
    plug->setStartupFxb(file("startup.fxb").c_str());

    Plug other = makePlug();
    EXPECT_EQ(std::string(other->startupBankPath()), file("startup.fxb").string());
    EXPECT_EQ(names(*other), names(*plug));
}

}  // namespace
