// A field's start reads "SIZE_RANDOM" once per ball. From a backend with costly reads the store
// answers the repeats from memory while the field starts: the balls come out bit for bit the
// same, with one read (and the default written once on a fresh profile), and the store reads
// the backend again afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screen/frmScreen.h"
#include "screen/nullScreenHost.h"
#include "screen/raster.h"
#include "settings/memoryRegistry.h"

using namespace plx;

namespace {
std::string full(const char* name) { return std::string(settingsRoot) + name; }

struct Started {
    MemoryRegistry reg;
    std::vector<Ball> balls;
    int randomSizeReads = 0, randomSizeWrites = 0;
};

// Starts a field of `count` balls on `reg`'s values, with the same clock each time.
void start(Started& s, bool costly) {
    s.reg.costly = costly;
    SettingsStore store(s.reg);
    RasterSurface surface(1024, 768, 15, kDesignBackColor);
    NullScreenHost host;
    uint64_t clock = 77;
    FrmScreen screen(surface, host, store, [&] { return clock += 13; });
    screen.start();
    s.balls = screen.balls;
    for (const std::string& e : s.reg.log) {
        if (e == "R " + full("SIZE_RANDOM")) ++s.randomSizeReads;
        if (e.rfind("W " + full("SIZE_RANDOM"), 0) == 0) ++s.randomSizeWrites;
    }
}
}  // namespace

TEST(RepeatedReads, ACostlyBackendGivesTheSameBallsFromOneRead) {
    struct Case {
        const char* what;
        const char* randomSize;  // nullptr: missing
        bool unreadable;
    } const cases[] = {{"random sizes", "1", false}, {"full size", "0", false}, {"odd text", " 7e-1x", false},
                       {"fresh profile", nullptr, false}, {"unreadable", "0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Started plain, kept;
        for (Started* s : {&plain, &kept}) {
            s->reg.values[full("MAX_MAL")] = "500";
            if (c.randomSize) s->reg.values[full("SIZE_RANDOM")] = c.randomSize;
            if (c.unreadable) s->reg.unreadable[full("SIZE_RANDOM")] = true;
        }
        start(plain, false);
        start(kept, true);
        EXPECT_EQ(plain.randomSizeReads, 500);
        EXPECT_EQ(kept.randomSizeReads, 1);
        EXPECT_EQ(kept.randomSizeWrites, plain.randomSizeWrites);
        EXPECT_EQ(kept.randomSizeWrites, c.randomSize || c.unreadable ? 0 : 1);
        ASSERT_EQ(plain.balls.size(), kept.balls.size());
        EXPECT_EQ(0, std::memcmp(plain.balls.data(), kept.balls.data(), plain.balls.size() * sizeof(Ball)));
        EXPECT_EQ(kept.reg.values, plain.reg.values);
    }
}

TEST(RepeatedReads, OnlyWhileAFieldStartsAndNotPastAWrite) {
    MemoryRegistry reg;
    reg.costly = true;
    reg.values[full("SIZE_RANDOM")] = "1";
    SettingsStore store(reg);
    EXPECT_EQ(store.getRandomSize(), 1);
    reg.values[full("SIZE_RANDOM")] = "0";
    EXPECT_EQ(store.getRandomSize(), 0);  // no scope: read again
    {
        SettingsStore::RepeatedReads scope(store);
        EXPECT_EQ(store.getRandomSize(), 0);
        reg.values[full("SIZE_RANDOM")] = "1";  // behind the store's back: the kept value stands
        EXPECT_EQ(store.getRandomSize(), 0);
        store.setBallCount(3);  // any write through the store lets the next read go through
        EXPECT_EQ(store.getRandomSize(), 1);
        store.setRandomSize(0);
        EXPECT_EQ(store.getRandomSize(), 0);
    }
    reg.values[full("SIZE_RANDOM")] = "1";
    EXPECT_EQ(store.getRandomSize(), 1);  // the scope is over
}
