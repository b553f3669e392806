#pragma once
// The settings' texts in the real per-user registry, through the Win32 registry API.
#include "settings/mdlProperty.h"

namespace plx {

class Win32Registry : public RegistryBackend {
public:
    // Full names are "HKCU\<key path>\<value name>" (HKEY_CURRENT_USER also accepted).
    Read read(const std::string& fullName, std::string& text) override;
    bool write(const std::string& fullName, const std::string& text) override;
    // Each read opens the key and queries it: several calls into the system (the Wine server).
    bool costlyReads() const override { return true; }
};

}  // namespace plx
