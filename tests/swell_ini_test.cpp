/*
 * Exercises the profile-file functions GetPrivateProfileString, WritePrivateProfileString and
 * WritePrivateProfileSection on real files in a fresh temporary folder made for each test. Reads
 * go through get, which also checks that the returned length matches the string written. The tests
 * cover how hand-written lines are read, the sorted layout written back, writes that change
 * nothing and leave the file untouched, refused names, buffer limits, lists of names, and changes
 * made to a file from outside. Several tests rely on a per-process cache of files: a change whose
 * write-back to disk failed stays visible only while its file remains cached.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "WDL/swell/swell-ini.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// Passed as the default, so a key that is absent reads differently from one whose value is empty.
constexpr const char* kMissing = "<missing>";
// A time long past, so that any rewrite of a file shows in its modification time.
constexpr time_t kOldTime = 1000000000;

class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so pattern becomes the path of the folder it
        // created.
        std::string pattern = (fs::temp_directory_path() / "rz-ini-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }

    void TearDown() override {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
    }

    std::string pathOf(const std::string& name) const { return (fs::path(folder) / name).string(); }

    static void writeFile(const std::string& path, const std::string& text) { testfiles::writeFile(path, text); }
    static std::string readFile(const std::string& path) { return testfiles::readFile(path); }

    // The length check runs only when both section and key are given, since a list of names holds
    // zero bytes and strlen would stop at the first.
    static std::string get(const char* section, const char* key, const std::string& file,
                           const char* defaultValue = kMissing) {
        char out[4096];
        const int length = GetPrivateProfileString(section, key, defaultValue, out, sizeof out, file.c_str());
        if (section && key) {
            EXPECT_EQ(size_t(length), std::strlen(out));
        }
        return out;
    }

    static struct stat statOf(const std::string& path) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        return status;
    }

    // Sets both the access and the modification time to kOldTime.
    static void setOldTime(const std::string& path) {
        const utimbuf times{kOldTime, kOldTime};
        ASSERT_EQ(::utime(path.c_str(), &times), 0);
    }

    std::string folder;
};

TEST_F(ProfileFileTest, ReadsHandWrittenLinesAsTheirWriterMeantThem) {
    const std::string file = pathOf("hand.ini");
    // Keys before any section are ignored, text after "]" on a header line is dropped, spaces and
    // tabs are trimmed around keys and values, a matching pair of quotes is stripped while a lone
    // or mismatched quote stays, only the first "=" splits, ";" starts a key rather than a
    // comment, lines without "=" or with an empty key are skipped, a CR is removed, names compare
    // without case and a later duplicate key wins.
    writeFile(file,
              "before=any section\n"
              "[Main] text after the bracket\n"
              "  Plain = value  \n"
              "\tTabbed\t=\tx\t\n"
              "Spaced=   'a b'   \n"
              "Double=\"x y\"\n"
              "Lone=\"\n"
              "Mismatched='abc\"\n"
              "Equals=a=b\n"
              ";comment=is a key\n"
              "No equals here\n"
              "=empty key\n"
              "Crlf=value\r\n"
              "dup=first\n"
              "DUP=second\n"
              "[Broken\n"
              "AfterBroken=still in Main\n"
              "[]\n"
              "Orphan=after an empty header\n"
              "   [Other]\n"
              "k=v");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // "[Broken" has no closing bracket, so Main stays current; "[]" ends Main, so Orphan is found
    // nowhere; a header may be indented, and the last line needs no newline.
    const Case cases[] = {
        {"Main", "Plain", "value"},
        {"mAIN", "pLAIN", "value"},
        {"Main", "Tabbed", "x"},
        {"Main", "Spaced", "a b"},
        {"Main", "Double", "x y"},
        {"Main", "Lone", "\""},
        {"Main", "Mismatched", "'abc\""},
        {"Main", "Equals", "a=b"},
        {"Main", ";comment", "is a key"},
        {"Main", "Crlf", "value"},
        {"Main", "dup", "second"},
        {"Main", "AfterBroken", "still in Main"},
        {"Main", "before", kMissing},
        {"Main", "No equals here", kMissing},
        {"Main", "", kMissing},
        {"Main", "Orphan", kMissing},
        {"Broken", "AfterBroken", kMissing},
        {"Other", "k", "v"},
        {"Nowhere", "k", kMissing},
    };
    for (const Case& c : cases) EXPECT_EQ(get(c.section, c.key, file), c.expected) << c.section << "/" << c.key;
}

// A missing file gives the default, and a null default gives an empty string; a folder or an empty
// path reads the same way, and a null file name returns the default's length of 1.
TEST_F(ProfileFileTest, MissingFileReadsAsEmpty) {
    EXPECT_EQ(get("S", "k", pathOf("absent.ini"), "fallback"), "fallback");
    EXPECT_EQ(get("S", "k", pathOf("absent.ini"), nullptr), "");
    EXPECT_EQ(get("S", "k", folder), kMissing);  // a folder is not a profile file
    EXPECT_EQ(get("S", "k", ""), kMissing);
    char out[8] = "x";
    EXPECT_EQ(GetPrivateProfileString("S", "k", "d", out, sizeof out, nullptr), 1);
    EXPECT_STREQ(out, "d");
}

// "[a]" repeats "[A]" without regard to case, and the later header drops what the earlier one
// held: x is gone and y reads 9.
TEST_F(ProfileFileTest, DuplicateSectionHeaderDiscardsEarlierEntries) {
    const std::string file = pathOf("dup.ini");
    writeFile(file, "[A]\nx=1\ny=2\n[B]\nz=3\n[a]\ny=9\n");
    EXPECT_EQ(get("A", "x", file), kMissing);
    EXPECT_EQ(get("A", "y", file), "9");
    EXPECT_EQ(get("B", "z", file), "3");
}

// Each junk line is 29 bytes and they are added until junkBytes is reached, so the header lands at
// byte 200013 in the first case and 300005 in the second, either side of 262144. Junk lines before
// any header never count as keys.
TEST_F(ProfileFileTest, HeaderMustAppearWithinTheFirst262144Bytes) {
    struct Case {
        size_t junkBytes;
        const char* expected;
    };
    for (const Case c : {Case{200000, "v"}, Case{300000, kMissing}}) {
        const std::string file = pathOf("junk" + std::to_string(c.junkBytes) + ".ini");
        std::string text;
        while (text.size() < c.junkBytes) text += "junk=line without any header\n";
        writeFile(file, text + "[S]\nk=v\n");
        EXPECT_EQ(get("S", "k", file), c.expected) << c.junkBytes;
        EXPECT_EQ(get("S", "junk", file), kMissing);
    }
}

// The line is cut at 32 MiB: the value returned is four characters short of the x's, the length of
// "big=", so the cut falls among the x's and "tail=lost" is dropped with the rest of the line,
// while the next line reads normally.
TEST_F(ProfileFileTest, OverlongLineIsCutAndItsRestDropped) {
    const std::string file = pathOf("long.ini");
    const size_t lineLimit = size_t{32} << 20;
    writeFile(file, "[S]\nbig=" + std::string(lineLimit, 'x') + "tail=lost\nafter=1\n");
    std::vector<char> out(lineLimit + 16);
    EXPECT_EQ(GetPrivateProfileString("S", "big", "", out.data(), int(out.size()), file.c_str()), int(lineLimit - 4));
    EXPECT_EQ(get("S", "tail", file), kMissing);
    EXPECT_EQ(get("S", "after", file), "1");
}

// Sections and keys are sorted without case, the first spelling of a section name is kept, a value
// is written with its spaces while a read trims them, and each section ends with a blank line.
TEST_F(ProfileFileTest, WritesSortedSectionsAndKeysInTheFixedLayout) {
    const std::string file = pathOf("layout.ini");
    EXPECT_TRUE(WritePrivateProfileString("b", "Zeta", "1", file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("B", "alpha", "2", file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("a", "key", " x y ", file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("a", "Empty", "", file.c_str()));
    EXPECT_EQ(readFile(file), "[a]\nEmpty=\nkey= x y \n\n[b]\nalpha=2\nZeta=1\n\n");
    EXPECT_EQ(get("a", "key", file), "x y");
    EXPECT_EQ(get("a", "Empty", file), "");
}

// Rewriting drops comment, blank and stray lines and sorts what remains.
TEST_F(ProfileFileTest, WritingAHandEditedFileSortsItAndDropsIgnoredLines) {
    const std::string file = pathOf("edited.ini");
    writeFile(file, "; my settings\n[Zed]\nb=2\n# note\na=1\n\n[Alpha]\nk=v\nstray line\n");
    EXPECT_TRUE(WritePrivateProfileString("Alpha", "new", "3", file.c_str()));
    EXPECT_EQ(readFile(file), "[Alpha]\nk=v\nnew=3\n\n[Zed]\na=1\nb=2\n\n");
}

// Names are matched without case, and the stored spelling is kept when the value is replaced.
TEST_F(ProfileFileTest, ExistingNamesKeepTheirStoredSpelling) {
    const std::string file = pathOf("spelling.ini");
    writeFile(file, "[Editor]\nScale=0.5\n");
    EXPECT_TRUE(WritePrivateProfileString("EDITOR", "SCALE", "0.75", file.c_str()));
    EXPECT_EQ(readFile(file), "[Editor]\nScale=0.75\n\n");
}

// A null value deletes a key and a null key deletes the whole section, both matched without case.
TEST_F(ProfileFileTest, DeletesKeysAndSections) {
    const std::string file = pathOf("delete.ini");
    writeFile(file, "[A]\nx=1\ny=2\n[B]\nz=3\n");
    EXPECT_TRUE(WritePrivateProfileString("a", "X", nullptr, file.c_str()));
    EXPECT_EQ(readFile(file), "[A]\ny=2\n\n[B]\nz=3\n\n");
    EXPECT_TRUE(WritePrivateProfileString("b", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(readFile(file), "[A]\ny=2\n\n");
    EXPECT_EQ(get("B", "z", file), kMissing);
}

// Setting the same value under names spelled with another case, deleting what is absent, or
// writing an empty list for an absent section must leave the inode, the old time and the text
// unchanged, with no blank line added.
TEST_F(ProfileFileTest, CallsThatChangeNothingLeaveTheFileUntouched) {
    const std::string file = pathOf("same.ini");
    writeFile(file, "[S]\nk=v\n");
    setOldTime(file);
    const struct stat before = statOf(file);
    const char emptyList[] = "\0";
    EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("s", "K", "v", file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("S", "absent", nullptr, file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("Absent", "k", nullptr, file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("Absent", nullptr, nullptr, file.c_str()));
    EXPECT_TRUE(WritePrivateProfileSection("Absent", emptyList, file.c_str()));
    const struct stat after = statOf(file);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtime, kOldTime);
    EXPECT_EQ(readFile(file), "[S]\nk=v\n");

    EXPECT_TRUE(WritePrivateProfileString("S", "k", "V", file.c_str()));  // values compare with case
    // A real change writes a new file in place of the old, so the inode differs and the layout
    // gains its blank line.
    EXPECT_NE(statOf(file).st_ino, before.st_ino);
    EXPECT_EQ(readFile(file), "[S]\nk=V\n\n");
}

TEST_F(ProfileFileTest, RefusesWritesTheFileCouldNotHold) {
    const std::string file = pathOf("refused.ini");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        const char* file;
    };
    // Refused: a null section, an empty key, a null or empty file name, section names that are
    // empty or contain "]" or a newline, keys with "=", "[", a leading space or a CR, and a value
    // with a newline.
    const Case cases[] = {
        {nullptr, "k", "v", file.c_str()}, {"S", "", "v", file.c_str()},
        {"S", "k", "v", nullptr},          {"S", "k", "v", ""},
        {"a]b", "k", "v", file.c_str()},   {"", "k", "v", file.c_str()},
        {"S\n", "k", "v", file.c_str()},   {"S", "k=1", "v", file.c_str()},
        {"S", "[k]", "v", file.c_str()},   {"S", " k", "v", file.c_str()},
        {"S", "k\r", "v", file.c_str()},   {"S", "k", "v\n[T]\nx=1", file.c_str()},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, c.file))
            << (c.section ? c.section : "null") << "/" << c.key;
    // One bad item refuses the whole section list: a=1 is not written either, and the file is
    // never created.
    const char brokenItem[] = "a=1\0b=2\n[T]\0";
    EXPECT_FALSE(WritePrivateProfileSection("S", brokenItem, file.c_str()));
    EXPECT_FALSE(WritePrivateProfileSection(nullptr, "a=1\0", file.c_str()));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(get("S", "a", file), kMissing);
}

// outSize counts the terminating zero and the returned length does not, and nothing is written at
// or past outSize: 4 gives "abc" with length 3, and a default is cut the same way, "defaults" to
// "defa".
TEST_F(ProfileFileTest, ReadsNeverOverrunTheOutputBuffer) {
    const std::string file = pathOf("buffer.ini");
    writeFile(file, "[S]\nk=abcdef\n");
    struct Case {
        const char* key;
        const char* defaultValue;
        int outSize;
        int expectedLength;
        const char* expected;
    };
    const Case cases[] = {
        {"k", "", 1, 0, ""},      {"k", "", 4, 3, "abc"}, {"k", "", 7, 6, "abcdef"}, {"x", "defaults", 5, 4, "defa"},
        {"x", nullptr, 5, 0, ""},
    };
    for (const Case& c : cases) {
        char out[16];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(GetPrivateProfileString("S", c.key, c.defaultValue, out, c.outSize, file.c_str()), c.expectedLength);
        EXPECT_STREQ(out, c.expected);
        EXPECT_EQ(out[c.outSize], '#') << "wrote past outSize " << c.outSize;
    }
    // A zero outSize writes nothing at all and returns 0, and a null buffer also returns 0.
    char untouched = '#';
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", &untouched, 0, file.c_str()), 0);
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", &untouched, 0, file.c_str()), 0);
    EXPECT_EQ(untouched, '#');
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", nullptr, 16, file.c_str()), 0);
}

// With no section the names of the sections are listed, sorted without case; with a section its
// keys are listed. Each name ends with a zero and the list with one more; the default is never
// used for a list.
TEST_F(ProfileFileTest, ListsSectionNamesAndKeys) {
    const std::string file = pathOf("list.ini");
    writeFile(file, "[beta]\nz=1\nY=2\n[Alpha]\n");
    struct Case {
        const char* section;
        int outSize;
        std::string expected;  // with the final zero bytes
        int expectedLength;
    };
    // A list that needs all of outSize or more returns outSize - 2, with its last name cut to fit:
    // 12 gives 10 and 9 gives 7, while 64 gives the full length 11.
    const Case cases[] = {
        {nullptr, 64, std::string("Alpha\0beta\0\0", 12), 11},
        {nullptr, 12, std::string("Alpha\0beta\0\0", 12), 10},
        {nullptr, 9, std::string("Alpha\0b\0\0", 9), 7},
        {nullptr, 2, std::string("\0\0", 2), 0},
        {"BETA", 64, std::string("Y\0z\0\0", 5), 4},
        {"Alpha", 64, std::string("\0\0", 2), 0},
        {"Gamma", 64, std::string("\0\0", 2), 0},
    };
    for (const Case& c : cases) {
        char out[64];
        std::memset(out, '#', sizeof out);
        const int length = GetPrivateProfileString(c.section, nullptr, "default", out, c.outSize, file.c_str());
        EXPECT_EQ(std::string(out, c.expected.size()), c.expected) << c.outSize;
        EXPECT_EQ(length, c.expectedLength);
        if (c.outSize < 64) {
            EXPECT_EQ(out[c.outSize], '#');
        }
    }
    // With one byte only the terminating zero is written and the length is 0.
    char one[2] = {'#', '#'};
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", one, 1, file.c_str()), 0);
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(one[1], '#');
}

// Items are zero-separated and the list ends at a double zero, so the last item is never read;
// items without "=" or with an empty key are skipped; "  a = 1" is written as "a= 1", its key
// trimmed and the space after "=" kept; the old keys of S go and its stored spelling stays.
TEST_F(ProfileFileTest, WriteSectionReplacesAllKeysOfTheSection) {
    const std::string file = pathOf("section.ini");
    writeFile(file, "[S]\nold=1\nkeep=2\n[T]\nt=1\n");
    const char items[] = "b=2\0no equals sign\0  a = 1\0=nokey\0\0ignored=after the end\0";
    EXPECT_TRUE(WritePrivateProfileSection("s", items, file.c_str()));
    EXPECT_EQ(readFile(file), "[S]\na= 1\nb=2\n\n[T]\nt=1\n\n");

    const std::string longItem = "long=" + std::string(9000, 'v');
    EXPECT_TRUE(WritePrivateProfileSection("L", std::string(longItem + '\0' + '\0').c_str(), file.c_str()));
    std::vector<char> out(16384);
    // An item is cut at 8191 characters, so the value keeps 8191 minus the 5 of "long=", that is
    // 8186.
    EXPECT_EQ(GetPrivateProfileString("L", "long", "", out.data(), int(out.size()), file.c_str()), 8191 - 5);
}

// An empty list for a missing section of a missing file creates no file; for an existing section
// it leaves just the header, and a null list changes nothing.
TEST_F(ProfileFileTest, WriteSectionWithAnEmptyList) {
    const std::string file = pathOf("emptylist.ini");
    const char emptyList[] = "\0";
    EXPECT_TRUE(WritePrivateProfileSection("Missing", emptyList, file.c_str()));
    EXPECT_FALSE(fs::exists(file));

    writeFile(file, "[S]\na=1\n");
    EXPECT_TRUE(WritePrivateProfileSection("S", emptyList, file.c_str()));
    EXPECT_EQ(readFile(file), "[S]\n\n");
    EXPECT_TRUE(WritePrivateProfileSection("T", nullptr, file.c_str()));
    EXPECT_EQ(readFile(file), "[S]\n\n");
}

// Each change from outside is read on the next call. The renamed file keeps both the size and the
// time of the one it replaces, so only the file's identity shows the change.
TEST_F(ProfileFileTest, ChangesMadeOutsideTheLibraryAreSeenOnTheNextRead) {
    const std::string file = pathOf("outside.ini");
    writeFile(file, "[S]\nk=old\n");
    setOldTime(file);
    EXPECT_EQ(get("S", "k", file), "old");

    writeFile(file, "[S]\nk=longer\n");  // in place, another size
    EXPECT_EQ(get("S", "k", file), "longer");

    writeFile(file, "[S]\nk=second\n");  // in place, same size, another time
    setOldTime(file);
    EXPECT_EQ(get("S", "k", file), "second");

    const std::string replacement = pathOf("replacement");
    writeFile(replacement, "[S]\nk=thirds\n");  // a new file renamed over it, same size and time
    setOldTime(replacement);
    ASSERT_EQ(std::rename(replacement.c_str(), file.c_str()), 0);
    EXPECT_EQ(get("S", "k", file), "thirds");

    ASSERT_TRUE(fs::remove(file));
    EXPECT_EQ(get("S", "k", file), kMissing);
}

// The link stays a link and its target gets the change; a dangling link gets its target created.
// The real folder must end with exactly the two targets.
TEST_F(ProfileFileTest, WritingThroughASymbolicLinkWritesItsTarget) {
    fs::create_directory(pathOf("real"));
    struct Case {
        const char* link;
        const char* target;
        const char* initial;
    };
    for (const Case c :
         {Case{"link.ini", "real/rz.ini", "[S]\na=1\n"}, Case{"dangling.ini", "real/new.ini", nullptr}}) {
        const std::string link = pathOf(c.link), target = pathOf(c.target);
        if (c.initial) writeFile(target, c.initial);
        fs::create_symlink(c.target, link);
        EXPECT_TRUE(WritePrivateProfileString("S", "b", "2", link.c_str()));
        EXPECT_TRUE(fs::is_symlink(link)) << c.link;
        EXPECT_EQ(readFile(target), c.initial ? "[S]\na=1\nb=2\n\n" : "[S]\nb=2\n\n");
        EXPECT_EQ(get("S", "b", link), "2");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(pathOf("real")), fs::directory_iterator()), 2)
        << "a temporary file was left behind";
}

// The temporary file cannot be created: the file on disk stays as it was, the change lives on
// in this process's cache.
void expectFailedWriteBackKeepsTheChangeInProcess(const std::string& file) {
    const std::string before = "[S]\nk=disk\n";
    char out[64];
    GetPrivateProfileString("S", "k", "", out, sizeof out, file.c_str());
    EXPECT_STREQ(out, "disk");
    // The write reports success even though the file on disk keeps its old text.
    EXPECT_TRUE(WritePrivateProfileString("S", "k", "memory", file.c_str()));
    std::ifstream in(file);
    std::ostringstream onDisk;
    onDisk << in.rdbuf();
    EXPECT_EQ(onDisk.str(), before);
    GetPrivateProfileString("S", "k", "", out, sizeof out, file.c_str());
    EXPECT_STREQ(out, "memory");
}

TEST_F(ProfileFileTest, ReadOnlyFolderLeavesTheFileIntact) {
    const std::string sub = pathOf("readonly");
    fs::create_directory(sub);
    const std::string file = sub + "/rz.ini";
    writeFile(file, "[S]\nk=disk\n");
    // The file stays writable while its folder is read-only, so only creating a file beside it
    // fails.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(sub.c_str(), 0555), 0);
    // Root may write into any folder, so the check runs in a child that gives that up.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As root the child switches to group and user 65534, and exits with 2 if it cannot.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        expectFailedWriteBackKeepsTheChangeInProcess(file);
        // The child reports its own expectations through its exit status; the cached change dies
        // with it, so the parent still reads the disk text.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(file), "[S]\nk=disk\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(sub), fs::directory_iterator()), 1);
}

TEST_F(ProfileFileTest, TemporaryNameTakenLeavesTheFileIntact) {
    const std::string file = pathOf("rz.ini");
    writeFile(file, "[S]\nk=disk\n");
    // A folder at the temporary name ".rz.ini.new" beside the file keeps the write-back from
    // creating it, and the folder is left in place.
    fs::create_directory(pathOf(".rz.ini.new"));
    expectFailedWriteBackKeepsTheChangeInProcess(file);
    EXPECT_TRUE(fs::is_directory(pathOf(".rz.ini.new")));
}

TEST_F(ProfileFileTest, FailedRenameLeavesNoTemporaryFileBehind) {
    const std::string notAFile = pathOf("folder.ini");
    // The profile path is a folder: the write still returns true and the value reads back from the
    // cache, but nothing replaces the folder and no temporary file is left.
    fs::create_directory(notAFile);
    EXPECT_TRUE(WritePrivateProfileString("S", "k", "memory", notAFile.c_str()));
    EXPECT_EQ(get("S", "k", notAFile), "memory");
    EXPECT_TRUE(fs::is_directory(notAFile));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(ProfileFileTest, GarbageAndTruncatedFilesNeverBreakReadsOrWrites) {
    // A fixed seed gives the same garbage on each run; a third of the bytes are random and the
    // rest come from the alphabet, zero and high bytes included.
    std::mt19937 random(1234);
    const char alphabet[] = "[]=\n\r\t '\"\0abAB\xff\x80";
    for (int round = 0; round < 40; ++round) {
        std::string garbage(size_t(random() % 4000), '\0');
        for (char& c : garbage) c = (random() % 3 == 0) ? char(random()) : alphabet[random() % (sizeof alphabet - 1)];
        const std::string file = pathOf("garbage" + std::to_string(round));
        writeFile(file, garbage);
        get(nullptr, nullptr, file);
        get("a", nullptr, file);
        get("a", "b", file);
        ASSERT_TRUE(WritePrivateProfileString("Written", "key", "value", file.c_str()));
        EXPECT_EQ(get("Written", "key", file), "value");
        // The write-back is checked by reading a copy, which has never been cached.
        fs::copy_file(file, file + ".copy");  // read back from disk, not from the cache
        EXPECT_EQ(get("Written", "key", file + ".copy"), "value");
    }

    const std::string valid = "[One]\nfirst=1\nsecond=22\n\n[Two]\nthird=333\n";
    struct Entry {
        const char* section;
        const char* key;
        const char* value;
    };
    const Entry entries[] = {{"One", "first", "1"}, {"One", "second", "22"}, {"Two", "third", "333"}};
    // Every prefix of the valid file is tried: an entry reads whole once the prefix reaches the
    // end of its value, and before that reads as missing or as a prefix of its value. "first=1"
    // ends at byte 13, so a cut at 12 gives an empty value, a prefix of "1".
    for (size_t length = 0; length <= valid.size(); ++length) {
        const std::string file = pathOf("cut" + std::to_string(length));
        writeFile(file, valid.substr(0, length));
        for (const Entry& e : entries) {
            const size_t lineEnd =
                valid.find(std::string(e.key) + "=" + e.value) + std::strlen(e.key) + 1 + std::strlen(e.value);
            const std::string read = get(e.section, e.key, file);
            if (length >= lineEnd) {
                EXPECT_EQ(read, e.value) << "cut at " << length;
            } else {
                EXPECT_TRUE(read == kMissing || std::string(e.value).rfind(read, 0) == 0) << read;
            }
        }
    }
}

TEST_F(ProfileFileTest, CacheHoldsThe32MostRecentlyUsedFiles) {
    // A change whose write-back failed lives only in the cache: it shows whether a file is still
    // cached or was read from disk again.
    const std::string cached = pathOf("rz.ini");
    writeFile(cached, "[S]\nk=disk\n");
    fs::create_directory(pathOf(".rz.ini.new"));
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "memory", cached.c_str()));
    // Reading a file that does not exist still takes a slot in the cache.
    auto touch = [&](const std::string& name) { get("S", "k", pathOf(name)); };

    // The cached file and 31 others fill the 32 slots, and the read just after makes the cached
    // file the most recent again.
    for (int i = 1; i <= 31; ++i) touch("old" + std::to_string(i));
    EXPECT_EQ(get("S", "k", cached), "memory");
    touch("new1");  // takes the slot of old1, the least recently used
    EXPECT_EQ(get("S", "k", cached), "memory");
    // 32 more files push every earlier entry out, so the cached file is read from disk again.
    for (int i = 2; i <= 33; ++i) touch("new" + std::to_string(i));
    EXPECT_EQ(get("S", "k", cached), "disk");
}

TEST_F(ProfileFileTest, ManyFilesReadBackThroughTheCache) {
    constexpr int kFiles = 40;
    // 40 files are more than the cache holds, so some reads come from disk and some from the
    // cache; every one must give the second round's value, i * 10 + 1.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < kFiles; ++i) {
            const std::string file = pathOf("many" + std::to_string(i) + ".ini");
            const std::string value = std::to_string(i * 10 + round);
            ASSERT_TRUE(WritePrivateProfileString("S", "k", value.c_str(), file.c_str()));
        }
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(get("s", "K", pathOf("many" + std::to_string(i) + ".ini")), std::to_string(i * 10 + 1));
}

TEST_F(ProfileFileTest, ConcurrentWritersInOneProcessLoseNoKey) {
    const std::string file = pathOf("threads.ini");
    constexpr int kThreads = 4, kKeysPerThread = 25;
    std::vector<std::thread> writers;
    // Four threads write 25 keys each to one file; every one of the 100 keys must end up on its
    // own line in the file.
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            for (int k = 0; k < kKeysPerThread; ++k) {
                const std::string key = "k" + std::to_string(t * kKeysPerThread + k);
                WritePrivateProfileString("S", key.c_str(), key.c_str(), file.c_str());
            }
        });
    for (std::thread& writer : writers) writer.join();
    const std::string text = readFile(file);
    for (int i = 0; i < kThreads * kKeysPerThread; ++i) {
        const std::string key = "k" + std::to_string(i);
        EXPECT_NE(text.find("\n" + key + "=" + key + "\n"), std::string::npos) << key;
    }
}

}  // namespace
