#pragma once
// The settings as a text file of "NAME=TEXT" lines (the value names and texts the Windows
// registry holds), for the Linux program's own window. A value the file lacks is appended;
// a line the user wrote is never rewritten by a read; a file that cannot be read is never
// written at all. Every call reads the file afresh, as the registry is read.
#include <functional>
#include <string>

#include "settings/mdlProperty.h"

namespace plx {

// $XDG_CONFIG_HOME/plx/settings when that is an absolute path, else $HOME/.config/plx/settings;
// empty when neither gives one. Arguments may be null.
std::string settingsFilePath(const char* xdgConfigHome, const char* home);

class FileRegistry : public RegistryBackend {
public:
    // warn gets one line the first time the file cannot be read or written.
    FileRegistry(std::string path, std::function<void(const std::string&)> warn);

    Read read(const std::string& fullName, std::string& text) override;
    bool write(const std::string& fullName, const std::string& text) override;

    const std::string& path() const { return path_; }

private:
    enum class Load { Ok, Missing, Failed };
    Load load(std::string& content);
    void warnOnce(const std::string& what);

    std::string path_;
    std::function<void(const std::string&)> warn_;
    bool warned_ = false;
    bool broken_ = false;  // the file could not be read: it is left alone from then on
};

}  // namespace plx
