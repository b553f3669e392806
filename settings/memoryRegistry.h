#pragma once
// An in-memory registry backend: for tests and for running the core without Windows.
#include <map>
#include <string>
#include <vector>

#include "settings/mdlProperty.h"

namespace plx {

class MemoryRegistry : public RegistryBackend {
public:
    std::map<std::string, std::string> values;
    std::map<std::string, bool> unreadable;  // names whose read fails although they exist
    bool failWrites = false;
    bool costly = false;  // what costlyReads answers
    std::vector<std::string> log;  // "R name" / "W name=text", in call order

    Read read(const std::string& fullName, std::string& text) override {
        log.push_back("R " + fullName);
        if (unreadable.count(fullName)) return Read::Unreadable;
        auto it = values.find(fullName);
        if (it == values.end()) return Read::Missing;
        text = it->second;
        return Read::Ok;
    }
    bool costlyReads() const override { return costly; }
    bool write(const std::string& fullName, const std::string& text) override {
        log.push_back("W " + fullName + "=" + text);
        if (failWrites) return false;
        values[fullName] = text;
        return true;
    }
};

}  // namespace plx
