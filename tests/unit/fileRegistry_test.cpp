// The settings file of the Linux program's own window, through the settings store.
#include "settings/fileRegistry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "settings/overrideRegistry.h"

using namespace plx;

namespace {

// Gives each test a temporary folder of its own. The settings path lies two folders below it, and
// neither exists at first, so a test that writes without put also exercises the making of the
// folders.
class FileRegistryTest : public ::testing::Test {
public:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/plx-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/cfg/plx/settings";
    }
    void TearDown() override { (void)std::system(("rm -rf '" + dir + "'").c_str()); }

    // Reads in binary so that carriage returns and zero bytes compare exactly; a file that does
    // not exist gives an empty text.
    std::string contents() const {
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Makes the folder first, since an output stream creates the file but not its parents. Earlier
    // contents are replaced.
    void put(const std::string& text) {
        (void)std::system(("mkdir -p '" + dir + "/cfg/plx'").c_str());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Each call gives a registry with fresh state over the same path; its warnings collect in the
    // fixture, which outlives it.
    FileRegistry registry() {
        return FileRegistry(path, [this](const std::string& w) { warnings.push_back(w); });
    }

    std::string dir, path;
    std::vector<std::string> warnings;
};

// A braced list is evaluated from left to right, so on an empty file this order is also the order
// in which the defaults are written.
void readAll(SettingsStore& s, std::vector<int64_t>& out) {
    out = {s.getBallSpeed(), s.getBallSize(), s.getBallCount(), s.getBackColor(), s.getRandomSize()};
}

}  // namespace

TEST_F(FileRegistryTest, DefaultsAreWrittenOnceInTheRegistrysNamesAndTexts) {
    FileRegistry reg = registry();
    SettingsStore store(reg);
    std::vector<int64_t> v;
    readAll(store, v);
    EXPECT_EQ(v, (std::vector<int64_t>{15, 400, 20, 16711680, 1}));
    const std::string first = "SPEED_MAL=15\nSIZE_MAL=400\nMAX_MAL=20\nCOLOR_FON=16711680\nSIZE_RANDOM=1\n";
    EXPECT_EQ(contents(), first);
    struct stat st;
    ASSERT_EQ(stat((dir + "/cfg/plx").c_str(), &st), 0);
    // Masks out the file type bits; the folder made for the settings is open to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    readAll(store, v);
    EXPECT_EQ(contents(), first) << "a second read writes nothing";
    EXPECT_TRUE(warnings.empty());
}

TEST_F(FileRegistryTest, HandEditedTextsAreReadLenientlyAndNeverRewritten) {
    // Mixes comments, both kinds of line end, spaces around names and values, and a last line
    // without a newline.
    const std::string mine = "# mine\r\n  MAX_MAL = 1e9 balls\r\nSIZE_MAL=-3.5\n\nCOLOR_FON=255\nSPEED_MAL=\njunk line";
    put(mine);
    FileRegistry reg = registry();
    SettingsStore store(reg);
    // The leading number counts and the word after it is ignored; 1e9 is then held at 32767.
    EXPECT_EQ(store.getBallCount(), 32767);
    EXPECT_EQ(store.getBallSize(), -4);
    EXPECT_EQ(store.getBackColor(), 255);
    // A name with nothing after the equals sign is present, so it reads as 0 and does not fall
    // back to the default 15.
    EXPECT_EQ(store.getBallSpeed(), 0);
    EXPECT_EQ(contents(), mine) << "reading the user's lines changes nothing";
    EXPECT_EQ(store.getRandomSize(), 1);
    // The text ended without a newline, so one is put in before the new entry; otherwise it would
    // run on from "junk line".
    EXPECT_EQ(contents(), mine + "\nSIZE_RANDOM=1\n") << "only the missing value is appended";
}

TEST_F(FileRegistryTest, TheLastLineOfANameCounts) {
    put("MAX_MAL=5\nMAX_MAL=6\n");
    FileRegistry reg = registry();
    SettingsStore store(reg);
    EXPECT_EQ(store.getBallCount(), 6);
}

TEST_F(FileRegistryTest, AChangedValueReplacesOnlyItsLine) {
    put("# keep\nMAX_MAL=5\nSIZE_MAL=300\n");
    FileRegistry reg = registry();
    SettingsStore store(reg);
    // The value is changed in place: the comment above and the setting below keep their position
    // and text.
    store.setBallCount(9);
    EXPECT_EQ(contents(), "# keep\nMAX_MAL=9\nSIZE_MAL=300\n");
}

TEST_F(FileRegistryTest, AFileThatCannotBeReadIsNeverWritten) {
    // The kept text is what must still be in the file afterwards. The binary case passes the
    // length 12 explicitly, because a plain literal would end at its zero byte.
    struct Case { const char* what; std::function<void(FileRegistryTest&)> make; std::string kept; };
    const std::vector<Case> cases = {
        {"a folder in its place", [](FileRegistryTest& t) {
             (void)std::system(("mkdir -p '" + t.path + "'").c_str()); }, ""},
        {"a binary file", [](FileRegistryTest& t) { t.put(std::string("MAX_MAL=5\n\0\x01", 12)); },
         std::string("MAX_MAL=5\n\0\x01", 12)},
        {"a file too large", [](FileRegistryTest& t) { t.put(std::string(2 << 20, 'x')); },
         std::string(2 << 20, 'x')},
    };
    for (const Case& c : cases) {
        (void)std::system(("rm -rf '" + dir + "/cfg'").c_str());
        // The warnings belong to the fixture and would otherwise add up across the cases.
        warnings.clear();
        c.make(*this);
        FileRegistry reg = registry();
        SettingsStore store(reg);
        std::vector<int64_t> v;
        readAll(store, v);
        EXPECT_EQ(v, (std::vector<int64_t>{15, 400, 20, 16711680, 1})) << c.what;
        // An explicit change must not reach the file either, and together with the five reads it
        // may raise only one warning.
        store.setBallCount(3);
        EXPECT_EQ(warnings.size(), 1u) << c.what << ": one warning";
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0) << c.what;
        // A folder has no contents to compare; for that case it is enough that the path still
        // exists.
        if (!S_ISDIR(st.st_mode)) {
            EXPECT_EQ(contents(), c.kept) << c.what;
        }
    }
}

TEST_F(FileRegistryTest, AFolderThatCannotBeMadeGivesTheDefaultsAndAWarning) {
    // The settings folder's parent is a link to nowhere: nothing can be made below it.
    (void)std::system(("ln -s '" + dir + "/nowhere/x' '" + dir + "/cfg'").c_str());
    FileRegistry reg = registry();
    SettingsStore store(reg);
    EXPECT_EQ(store.getBallCount(), 20);
    EXPECT_EQ(store.getBallSize(), 400);
    // Both defaults fail to be stored, yet the user is told once.
    EXPECT_EQ(warnings.size(), 1u);
}

// Overridden names are answered before the file is asked, so their values never reach it. SIZE_MAL
// has no override, so its default passes through and is stored as usual.
TEST_F(FileRegistryTest, OptionsAreNeverStored) {
    FileRegistry file = registry();
    OverrideRegistry reg(file, {{"MAX_MAL", "3"}, {"COLOR_FON", "255"}});
    SettingsStore store(reg);
    EXPECT_EQ(store.getBallCount(), 3);
    EXPECT_EQ(store.getBackColor(), 255);
    EXPECT_EQ(store.getBallSize(), 400);
    EXPECT_EQ(contents(), "SIZE_MAL=400\n");
}

// An XDG folder counts only if it is an absolute path; otherwise .config under an absolute home is
// used, without doubling a trailing slash. If neither serves, the path is empty.
TEST(SettingsFilePath, XdgRules) {
    struct Case { const char* xdg; const char* home; const char* path; };
    const Case cases[] = {
        {"/x/cfg", "/home/u", "/x/cfg/plx/settings"},
        {nullptr, "/home/u", "/home/u/.config/plx/settings"},
        {"", "/home/u", "/home/u/.config/plx/settings"},
        {"relative/cfg", "/home/u/", "/home/u/.config/plx/settings"},
        {nullptr, "/", "/.config/plx/settings"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
        {"rel", "also/rel", ""},
    };
    // Null pointers are printed as "(null)" because streaming a null char pointer is undefined.
    for (const Case& c : cases)
        EXPECT_EQ(settingsFilePath(c.xdg, c.home), c.path) << (c.xdg ? c.xdg : "(null)") << " " << (c.home ? c.home : "(null)");
}
