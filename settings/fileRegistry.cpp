/*
 * Keeps settings as NAME=TEXT lines in one text file and serves them through the read and write
 * calls of RegistryBackend. Both calls cut the full name down with valueName, load the file afresh
 * and look the name up with findValue; write then either puts a changed copy in the file's place
 * or appends a line. They share broken_, which a failed load sets and nothing clears, so later
 * reads report Unreadable and later writes return false without opening the file. Warnings pass
 * through warnOnce, which lets one through per object.
 */
#include "settings/fileRegistry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace plx {

namespace {

// Larger files are not a settings file of ours.
constexpr size_t kMaxFileBytes = 1 << 20;

std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

// The text of the last "NAME=TEXT" line for name; blank lines and '#' comments are skipped.
bool findValue(const std::string& content, const std::string& name, std::string& text) {
    bool found = false;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(pos, end - pos);
        // Without a final newline, end is content.size() and pos lands one past it, which ends the
        // loop.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trimmed(line.substr(0, eq));
        if (key.empty() || key[0] == '#' || key != name) continue;
        // Only the key is trimmed, and the split is at the first '=': "A = b=c" gives key "A" and
        // text " b=c". The scan goes on, so a later duplicate replaces this text.
        text = line.substr(eq + 1);
        found = true;
    }
    return found;
}

bool writeAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 counts as failure too, or the loop could spin without progress.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Creates the folders above path (0700, as for a new configuration home).
bool makeParents(const std::string& path) {
    // The search starts at 1 to skip the root slash, and the last component is left out:
    // "/a/b/settings" makes "/a", then "/a/b". A folder that exists already is no error.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

std::string settingsFilePath(const char* xdgConfigHome, const char* home) {
    // Relative XDG paths are invalid and must be ignored.
    if (xdgConfigHome && xdgConfigHome[0] == '/') return std::string(xdgConfigHome) + "/plx/settings";
    if (home && home[0] == '/') {
        // Trailing slashes go so that the join has just one: "/home/u//" gives
        // "/home/u/.config/plx/settings". A home of "/" is kept by the loop and turned into an
        // empty prefix below.
        std::string h = home;
        while (h.size() > 1 && h.back() == '/') h.pop_back();
        return (h == "/" ? std::string() : h) + "/.config/plx/settings";
    }
    return {};
}

FileRegistry::FileRegistry(std::string path, std::function<void(const std::string&)> warn)
    : path_(std::move(path)), warn_(std::move(warn)) {}

void FileRegistry::warnOnce(const std::string& what) {
    if (warned_) return;
    warned_ = true;
    if (warn_) warn_(what);
}

FileRegistry::Load FileRegistry::load(std::string& content) {
    content.clear();
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // An absent file is a normal first start: no warning, and write may create it. Other
        // errors count as Failed, which stops all writing.
        if (errno == ENOENT) return Load::Missing;
        warnOnce(path_ + ": " + std::strerror(errno) + "; using the defaults, the file is left as it is");
        return Load::Failed;
    }
    char buf[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            warnOnce(path_ + ": " + std::strerror(errno) + "; using the defaults, the file is left as it is");
            ok = false;
            break;
        }
        if (n == 0) break;
        content.append(buf, static_cast<size_t>(n));
        // A NUL byte or more than kMaxFileBytes marks foreign content. Checking after each block
        // also bounds the memory used to the limit plus one buffer.
        if (content.size() > kMaxFileBytes || std::memchr(buf, '\0', static_cast<size_t>(n))) {
            warnOnce(path_ + ": not a settings file; using the defaults, the file is left as it is");
            ok = false;
            break;
        }
    }
    ::close(fd);
    return ok ? Load::Ok : Load::Failed;
}

RegistryBackend::Read FileRegistry::read(const std::string& fullName, std::string& text) {
    const std::string name = valueName(fullName);
    if (name.empty() || broken_) return Read::Unreadable;
    std::string content;
    switch (load(content)) {
    case Load::Missing:
        // An absent file and an absent name give the same answer, to which
        // SettingsStore::readSetting responds by storing the default.
        return Read::Missing;
    case Load::Failed:
        broken_ = true;
        return Read::Unreadable;
    case Load::Ok:
        break;
    }
    return findValue(content, name, text) ? Read::Ok : Read::Missing;
}

bool FileRegistry::write(const std::string& fullName, const std::string& text) {
    const std::string name = valueName(fullName);
    // A newline in the text would split it into a second line that later reads would take as an
    // entry of its own.
    if (name.empty() || broken_ || text.find('\n') != std::string::npos) return false;
    std::string content;
    const Load l = load(content);
    if (l == Load::Failed) {
        broken_ = true;
        return false;
    }
    auto failed = [&](const std::string& path) {
        warnOnce(path + ": " + std::strerror(errno) + "; the settings are not stored");
        return false;
    };
    std::string old;
    if (l == Load::Ok && findValue(content, name, old)) {
        // An equal text leaves the file untouched, so storing a value just read costs no rewrite.
        if (old == text) return true;
        // A changed value: the whole file anew beside it, then in its place, so that a failure
        // leaves the old one whole. Only that value's lines change.
        std::string out;
        size_t pos = 0;
        while (pos < content.size()) {
            size_t end = content.find('\n', pos);
            const bool last = end == std::string::npos;
            if (last) end = content.size();
            std::string line = content.substr(pos, end - pos);
            pos = end + 1;
            const size_t eq = line.find('=');
            // Each line with this name gets the new text, duplicates included: "A=1" and "A=2"
            // both become "A=3". Other lines, comments among them, are copied as they are.
            if (eq != std::string::npos && trimmed(line.substr(0, eq)) == name) line = name + "=" + text;
            out += line;
            if (!last) out += '\n';
        }
        if (out.empty() || out.back() != '\n') out += '\n';
        const std::string tmp = path_ + ".new";
        // The copy sits in the same folder because rename cannot cross file systems. O_TRUNC
        // clears what an interrupted earlier write may have left there.
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return failed(tmp);
        // The data must reach the disk before the rename; otherwise a crash could leave the real
        // name pointing at an incomplete file.
        const bool ok = writeAll(fd, out) && ::fsync(fd) == 0;
        ::close(fd);
        if (!ok || ::rename(tmp.c_str(), path_.c_str()) != 0) {
            // The warning is built before unlink, which could change errno.
            const bool r = failed(path_);
            ::unlink(tmp.c_str());
            return r;
        }
        return true;
    }
    // A new value is appended: what the file holds stays as it is.
    if (l == Load::Missing && !makeParents(path_)) return failed(path_);
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return failed(path_);
    std::string line;
    // If the last line lacks its newline, one goes first, or the new entry would be glued to it:
    // after "A=1" the bytes added are "\nB=2\n".
    if (!content.empty() && content.back() != '\n') line += '\n';
    line += name + "=" + text + "\n";
    const bool ok = writeAll(fd, line);
    ::close(fd);
    return ok ? true : failed(path_);
}

}  // namespace plx
