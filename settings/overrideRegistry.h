#pragma once
// Settings given for one run (the command line's options) laid over a backend: a read of one
// of them gives its text, and nothing about it reaches the backend, so it is never stored.
#include <map>
#include <string>

#include "settings/mdlProperty.h"

namespace plx {

class OverrideRegistry : public RegistryBackend {
public:
    // overrides: value name ("MAX_MAL") to text.
    OverrideRegistry(RegistryBackend& base, std::map<std::string, std::string> overrides)
        : base_(base), overrides_(std::move(overrides)) {}

    Read read(const std::string& fullName, std::string& text) override {
        if (const std::string* t = find(fullName)) {
            text = *t;
            return Read::Ok;
        }
        return base_.read(fullName, text);
    }
    bool write(const std::string& fullName, const std::string& text) override {
        if (find(fullName)) return true;
        return base_.write(fullName, text);
    }

private:
    const std::string* find(const std::string& fullName) const {
        auto it = overrides_.find(valueName(fullName));
        return it == overrides_.end() ? nullptr : &it->second;
    }
    RegistryBackend& base_;
    std::map<std::string, std::string> overrides_;
};

}  // namespace plx
