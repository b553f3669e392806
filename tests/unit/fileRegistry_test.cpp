// The settings file of the Linux program's own window, through the settings store.
#include "settings/fileRegistry.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <future>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "settings/overrideRegistry.h"

using namespace plx;

namespace {

class FileRegistryTest : public ::testing::Test {
public:
    void SetUp() override {
        char tmpl[] = "/tmp/plx-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/cfg/plx/settings";
    }
    void TearDown() override { (void)std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string contents() const {
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    void put(const std::string& text) {
        (void)std::system(("mkdir -p '" + dir + "/cfg/plx'").c_str());
        std::ofstream(path, std::ios::binary) << text;
    }
    FileRegistry registry() {
        return FileRegistry(path, [this](const std::string& w) { warnings.push_back(w); });
    }

    std::string dir, path;
    std::vector<std::string> warnings;
};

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
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    readAll(store, v);
    EXPECT_EQ(contents(), first) << "a second read writes nothing";
    EXPECT_TRUE(warnings.empty());
}

TEST_F(FileRegistryTest, HandEditedTextsAreReadLenientlyAndNeverRewritten) {
    const std::string mine = "# mine\r\n  MAX_MAL = 1e9 balls\r\nSIZE_MAL=-3.5\n\nCOLOR_FON=255\nSPEED_MAL=\njunk line";
    put(mine);
    FileRegistry reg = registry();
    SettingsStore store(reg);
    EXPECT_EQ(store.getBallCount(), 32767);
    EXPECT_EQ(store.getBallSize(), -4);
    EXPECT_EQ(store.getBackColor(), 255);
    EXPECT_EQ(store.getBallSpeed(), 0);
    EXPECT_EQ(contents(), mine) << "reading the user's lines changes nothing";
    EXPECT_EQ(store.getRandomSize(), 1);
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
    store.setBallCount(9);
    EXPECT_EQ(contents(), "# keep\nMAX_MAL=9\nSIZE_MAL=300\n");
}

TEST_F(FileRegistryTest, AFileThatCannotBeReadIsNeverWritten) {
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
        warnings.clear();
        c.make(*this);
        FileRegistry reg = registry();
        SettingsStore store(reg);
        std::vector<int64_t> v;
        readAll(store, v);
        EXPECT_EQ(v, (std::vector<int64_t>{15, 400, 20, 16711680, 1})) << c.what;
        store.setBallCount(3);
        EXPECT_EQ(warnings.size(), 1u) << c.what << ": one warning";
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0) << c.what;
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
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(FileRegistryTest, OptionsAreNeverStored) {
    FileRegistry file = registry();
    OverrideRegistry reg(file, {{"MAX_MAL", "3"}, {"COLOR_FON", "255"}});
    SettingsStore store(reg);
    EXPECT_EQ(store.getBallCount(), 3);
    EXPECT_EQ(store.getBackColor(), 255);
    EXPECT_EQ(store.getBallSize(), 400);
    EXPECT_EQ(contents(), "SIZE_MAL=400\n");
}

TEST_F(FileRegistryTest, AFullDiskNeverStoresACutShortValue) {
    // A file size limit cuts writes short as a full disk does: the first bytes land, then the
    // write fails. Whatever the limit, the file holds whole lines of the defaults or nothing,
    // and a later run without the limit reads every default and adds what is missing.
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &old), 0);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const std::string whole = "SPEED_MAL=15\nSIZE_MAL=400\nMAX_MAL=20\nCOLOR_FON=16711680\nSIZE_RANDOM=1\n";
    for (const rlim_t limit : {1, 10, 11, 12, 13, 20, 24, 25, 30, 37, 40, 50, 58, 60, 68}) {
        (void)std::system(("rm -rf '" + dir + "/cfg'").c_str());
        warnings.clear();
        rlimit small = saved;
        small.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        std::vector<int64_t> v;
        {
            FileRegistry reg = registry();
            SettingsStore store(reg);
            readAll(store, v);
        }
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        EXPECT_EQ(v, (std::vector<int64_t>{15, 400, 20, 16711680, 1})) << "limit " << limit;
        EXPECT_EQ(warnings.size(), 1u) << "limit " << limit;
        auto lines = [&] {
            const std::string kept = contents();
            EXPECT_TRUE(kept.empty() || kept.back() == '\n') << "limit " << limit << ": " << kept;
            std::vector<std::string> out;
            std::stringstream in(kept);
            for (std::string line; std::getline(in, line);) {
                EXPECT_NE(whole.find(line + "\n"), std::string::npos) << "limit " << limit << ": " << line;
                out.push_back(line);
            }
            return out;
        };
        (void)lines();
        FileRegistry again = registry();
        SettingsStore store(again);
        readAll(store, v);
        EXPECT_EQ(v, (std::vector<int64_t>{15, 400, 20, 16711680, 1})) << "limit " << limit;
        EXPECT_EQ(lines().size(), 5u) << "limit " << limit;
    }
    sigaction(SIGXFSZ, &old, nullptr);
    // A changed value that does not fit leaves the old file whole.
    put("MAX_MAL=5\n");
    rlimit small = saved;
    small.rlim_cur = 8;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &old), 0);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    {
        FileRegistry reg = registry();
        SettingsStore store(reg);
        store.setBallCount(12345);
    }
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_EQ(contents(), "MAX_MAL=5\n");
}

TEST_F(FileRegistryTest, OnlyARegularFileIsOpened) {
    // A FIFO would block open() until a writer comes; a device or a socket is no settings file.
    // Each gives the defaults, one warning, and is never written.
    struct Case { const char* what; std::function<bool(FileRegistryTest&)> make; };
    const std::vector<Case> cases = {
        {"a FIFO", [](FileRegistryTest& t) { return mkfifo(t.path.c_str(), 0644) == 0; }},
        {"a link to a device", [](FileRegistryTest& t) { return symlink("/dev/null", t.path.c_str()) == 0; }},
        {"a socket", [](FileRegistryTest& t) {
             const int s = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             if (s < 0 || t.path.size() >= sizeof a.sun_path) return false;
             std::strcpy(a.sun_path, t.path.c_str());
             const bool ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
             close(s);
             return ok;
         }},
    };
    for (const Case& c : cases) {
        (void)std::system(("rm -rf '" + dir + "/cfg'; mkdir -p '" + dir + "/cfg/plx'").c_str());
        warnings.clear();
        ASSERT_TRUE(c.make(*this)) << c.what;
        struct stat before;
        ASSERT_EQ(lstat(path.c_str(), &before), 0) << c.what;
        auto run = std::async(std::launch::async, [this] {
            FileRegistry reg = registry();
            SettingsStore store(reg);
            std::vector<int64_t> v;
            readAll(store, v);
            store.setBallCount(3);
            return v;
        });
        if (run.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Held up in open(): a reader and writer on the other end let it go, so that the
            // test can end.
            ADD_FAILURE() << c.what << ": held up";
            std::signal(SIGPIPE, SIG_IGN);  // a write into the FIFO once its reader is gone
            do {
                const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK);
                char buf[4096];
                while (fd >= 0 && read(fd, buf, sizeof buf) > 0) {
                }
                if (fd >= 0) close(fd);
            } while (run.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
            continue;
        }
        EXPECT_EQ(run.get(), (std::vector<int64_t>{15, 400, 20, 16711680, 1})) << c.what;
        EXPECT_EQ(warnings.size(), 1u) << c.what;
        struct stat after;
        ASSERT_EQ(lstat(path.c_str(), &after), 0) << c.what;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what << ": left in its place";
        EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
    }
}

TEST_F(FileRegistryTest, AFileChangedWhileTheNewOneIsWrittenIsReadAgain) {
    put("MAX_MAL=5\n");
    FileRegistry reg = registry();
    int edits = 0;
    reg.setBeforeReplace([&] {
        if (edits++ == 0) put("MAX_MAL=5\nSPEED_MAL=7\n");  // the user saves meanwhile
    });
    SettingsStore store(reg);
    EXPECT_EQ(store.getBallSize(), 400);
    EXPECT_EQ(contents(), "MAX_MAL=5\nSPEED_MAL=7\nSIZE_MAL=400\n");
    store.setBallCount(9);
    EXPECT_EQ(contents(), "MAX_MAL=9\nSPEED_MAL=7\nSIZE_MAL=400\n");
    EXPECT_TRUE(warnings.empty());
    // Nothing is left beside it.
    EXPECT_EQ(std::system(("test \"$(ls -A '" + dir + "/cfg/plx')\" = settings").c_str()), 0);
}

TEST_F(FileRegistryTest, TheFileKeepsItsPermissionsAndItsLink) {
    const std::string real = dir + "/elsewhere";
    std::ofstream(real) << "MAX_MAL=5\n";
    ASSERT_EQ(chmod(real.c_str(), 0600), 0);
    (void)std::system(("mkdir -p '" + dir + "/cfg/plx'").c_str());
    ASSERT_EQ(symlink(real.c_str(), path.c_str()), 0);
    FileRegistry reg = registry();
    SettingsStore store(reg);
    store.setBallCount(8);
    EXPECT_EQ(store.getBallSpeed(), 15);
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(contents(), "MAX_MAL=8\nSPEED_MAL=15\n");
}

TEST_F(FileRegistryTest, WarningsQuoteThePathOnOneLine) {
    path = dir + "/a\nb\x1b/settings";
    (void)std::system(("mkdir -p '" + dir + "/a\nb\x1b'; chmod 000 '" + dir + "/a\nb\x1b'").c_str());
    FileRegistry reg = registry();
    SettingsStore store(reg);
    (void)store.getBallCount();
    (void)std::system(("chmod 700 '" + dir + "/a\nb\x1b'").c_str());
    if (geteuid() == 0 && warnings.empty()) {
        // Root reads the folder anyway: a folder in the file's place gives the warning instead.
        (void)std::system(("rm -rf '" + path + "'; mkdir -p '" + path + "'").c_str());
        FileRegistry again = registry();
        SettingsStore s(again);
        (void)s.getBallCount();
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].find('\n'), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("/a\\nb\\x1b/settings"), std::string::npos) << warnings[0];
}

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
    for (const Case& c : cases)
        EXPECT_EQ(settingsFilePath(c.xdg, c.home), c.path) << (c.xdg ? c.xdg : "(null)") << " " << (c.home ? c.home : "(null)");
}
