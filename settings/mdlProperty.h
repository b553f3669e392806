#pragma once
// The settings store: five text values under one per-user registry key, each created with its
// default the first time it is read. Every call goes to the backend, except the repeated reads
// of one value while a field starts (RepeatedReads).
#include <cstdint>
#include <string>

namespace plx {

extern const char* const settingsRoot;  // "HKCU\\Software\\VESK\\PLX\\"
// The value name in a full name ("MAX_MAL" of settingsRoot + "MAX_MAL"); empty for the root
// itself and for a name outside it. For the backends that keep value names alone.
std::string valueName(const std::string& fullName);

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
    // True when a read costs far more than copying a short text (the system registry): the
    // store may then answer a value read over and over from memory (SettingsStore::RepeatedReads).
    virtual bool costlyReads() const { return false; }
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

    // While one is alive, and the backend's reads are costly, "SIZE_RANDOM" (read once per
    // ball when a field starts) comes from the backend once and then from memory, until the
    // store writes anything. Each call still gives what the backend would: only the store
    // writes within that time.
    class RepeatedReads {
    public:
        explicit RepeatedReads(SettingsStore& s) : s_(s) { ++s_.repeatedReads_; }
        ~RepeatedReads() {
            if (--s_.repeatedReads_ == 0) s_.randomSizeKept_ = false;
        }
        RepeatedReads(const RepeatedReads&) = delete;
        RepeatedReads& operator=(const RepeatedReads&) = delete;

    private:
        SettingsStore& s_;
    };

private:
    int64_t get(const char* name, int64_t defaultValue, int64_t lo, int64_t hi, bool* readable);
    void set(const char* name, int64_t v);
    RegistryBackend& backend_;
    int repeatedReads_ = 0;
    bool randomSizeKept_ = false;
    int64_t randomSize_ = 0;
    bool randomSizeReadable_ = true;
};

}  // namespace plx
