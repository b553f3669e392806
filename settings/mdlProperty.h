#pragma once
// The settings store: five text values under one per-user registry key, each created with its
// default the first time it is read. Nothing is cached: every call goes to the backend.
#include <cstdint>
#include <string>

namespace plx {

extern const char* const settingsRoot;  // "HKCU\\Software\\VESK\\PLX\\"

// Where the texts live. Names are full names: settingsRoot followed by the value name.
class RegistryBackend {
public:
    enum class Read { Ok, Missing, Unreadable };
    virtual ~RegistryBackend() = default;
    // Missing: no such value (or key). Unreadable: it exists but cannot be read as text,
    // or the registry cannot be reached.
    virtual Read read(const std::string& fullName, std::string& text) = 0;
    // Stores text as a string value, creating the key when needed. False when it failed.
    virtual bool write(const std::string& fullName, const std::string& text) = 0;
};

class SettingsStore {
public:
    explicit SettingsStore(RegistryBackend& backend) : backend_(backend) {}

    // The stored text; a missing value is written back with the default, which is returned.
    // A value that exists but cannot be read gives the default and is left untouched.
    // readable, when given, says whether the text came from the store (false: a value that
    // exists but cannot be read, or no registry).
    std::string readSetting(const std::string& fullName, const std::string& defaultText,
                            bool* readable = nullptr);
    // Stores the text; a failure is silent.
    void writeSetting(const std::string& fullName, const std::string& text);

    // Each getter's readable, when given, is set as readSetting's.
    int16_t getBallCount(bool* readable = nullptr);    // "MAX_MAL", default 20
    int16_t getBallSize(bool* readable = nullptr);     // "SIZE_MAL", default 400
    int16_t getBallSpeed(bool* readable = nullptr);    // "SPEED_MAL", default 15
    int32_t getBackColor(bool* readable = nullptr);    // "COLOR_FON", default 16711680 (blue)
    uint8_t getRandomSize(bool* readable = nullptr);   // "SIZE_RANDOM", default 1
    void setBallCount(int16_t v);
    void setBallSize(int16_t v);
    void setBallSpeed(int16_t v);
    void setBackColor(int32_t v);
    void setRandomSize(uint8_t v);

private:
    int64_t get(const char* name, int64_t defaultValue, int64_t lo, int64_t hi, bool* readable);
    void set(const char* name, int64_t v);
    RegistryBackend& backend_;
};

}  // namespace plx
