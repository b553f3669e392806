// The Linux program's settings file as anyone may have written it: the input is the file. The
// store reads the five values (each text read leniently and clamped into its type) without a
// fault; what the file held stays as it was, byte for byte, with only the missing values added
// at its end; a second reading gives the same values and leaves the file alone; a value stored
// back as it was read reads back the same; every warning is one line of printable text.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "settings/fileRegistry.h"
#include "settings/mdlProperty.h"

namespace {
void fail(const char* what) {
    std::fprintf(stderr, "settings file: %s\n", what);
    std::abort();
}

// A folder of this process's own, in memory where there is one (the writes fsync).
const std::string& folder() {
    static const std::string dir = [] {
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string t = base + "/plx-settings-fuzz.XXXXXX";
        if (!mkdtemp(t.data())) fail("no folder");
        return t;
    }();
    return dir;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Values {
    int64_t count, size, speed, color, random;
    bool operator==(const Values& o) const {
        return count == o.count && size == o.size && speed == o.speed && color == o.color && random == o.random;
    }
};

Values readAll(plx::SettingsStore& s) {
    return {s.getBallCount(), s.getBallSize(), s.getBallSpeed(), s.getBackColor(), s.getRandomSize()};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = folder() + "/settings";
    const std::string original(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << original;
    }
    std::string warnings;
    plx::FileRegistry file(path, [&](const std::string& w) { warnings += w + "\n"; });
    plx::SettingsStore store(file);
    const Values first = readAll(store);
    const std::string after = contents(path);
    if (after.compare(0, original.size(), original) != 0) fail("what the file held was changed");
    size_t added = original.size();
    if (after.size() > added && !original.empty() && original.back() != '\n') {
        if (after[added] != '\n') fail("an added value not on a line of its own");
        ++added;
    }
    for (size_t i = added; i < after.size(); ++i)
        if (after[i] != '\n' && (static_cast<unsigned char>(after[i]) < 0x20 || after[i] == 0x7f))
            fail("an added value with a control character");
    const Values second = readAll(store);
    if (!(second == first)) fail("a second reading gave other values");
    if (contents(path) != after) fail("a second reading changed the file");
    // Stored back as read, each reads back the same.
    store.setBallCount(static_cast<int16_t>(first.count));
    store.setBallSize(static_cast<int16_t>(first.size));
    store.setBallSpeed(static_cast<int16_t>(first.speed));
    store.setBackColor(static_cast<int32_t>(first.color));
    store.setRandomSize(static_cast<uint8_t>(first.random));
    if (!(readAll(store) == first)) fail("a value stored back read back otherwise");
    size_t start = 0;
    while (start < warnings.size()) {
        const size_t end = warnings.find('\n', start);
        for (size_t i = start; i < end; ++i)
            if (static_cast<unsigned char>(warnings[i]) < 0x20 || warnings[i] == 0x7f) fail("a warning of two lines");
        start = end + 1;
    }
    unlink(path.c_str());
    return 0;
}
