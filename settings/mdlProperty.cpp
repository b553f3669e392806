/*
 * Turns typed settings into decimal texts in a RegistryBackend and back. The getters go through
 * get and readSetting, which stores the default when a value is missing, so a read can also write.
 * The setters go through set and writeSetting, where a write of any setting drops the kept
 * SIZE_RANDOM value.
 */
#include "settings/mdlProperty.h"

#include <limits>

#include "settings/numText.h"

namespace plx {

const char* const settingsRoot = "HKCU\\Software\\VESK\\PLX\\";

std::string valueName(const std::string& fullName) {
    const std::string root = settingsRoot;
    // A name outside the root, or the root alone, gives an empty result, which FileRegistry
    // refuses. The root followed by "MAX_MAL" gives "MAX_MAL".
    if (fullName.size() <= root.size() || fullName.compare(0, root.size(), root) != 0) return {};
    return fullName.substr(root.size());
}

std::string SettingsStore::readSetting(const std::string& fullName, const std::string& defaultText,
                                       bool* readable) {
    std::string text;
    if (readable) *readable = true;
    switch (backend_.read(fullName, text)) {
    case RegistryBackend::Read::Ok:
        return text;
    case RegistryBackend::Read::Missing:
        writeSetting(fullName, defaultText);
        return defaultText;
    case RegistryBackend::Read::Unreadable:
        break;
    }
    // A missing value leaves the flag true; only an unreadable one clears it, and FrmOptions::load
    // then shows the default without storing it.
    if (readable) *readable = false;
    // A value of another type, or no registry at all: never overwrite what may be there.
    return defaultText;
}

void SettingsStore::writeSetting(const std::string& fullName, const std::string& text) {
    randomSizeKept_ = false;
    (void)backend_.write(fullName, text);
}

// Clamping happens in 64 bits, before the getters cast to their narrower type, so the cast cannot
// wrap: a stored 40000 for MAX_MAL comes back as 32767.
int64_t SettingsStore::get(const char* name, int64_t defaultValue, int64_t lo, int64_t hi, bool* readable) {
    const std::string text = readSetting(settingsRoot + std::string(name), decimalText(defaultValue), readable);
    // Out-of-range texts are clamped into the type; the stored text is left as it is.
    return nearestInteger(lenientNumber(text), lo, hi);
}

void SettingsStore::set(const char* name, int64_t v) {
    writeSetting(settingsRoot + std::string(name), decimalText(v));
}

namespace {
template <class T> constexpr int64_t lo() { return std::numeric_limits<T>::min(); }
template <class T> constexpr int64_t hi() { return std::numeric_limits<T>::max(); }
}  // namespace

int16_t SettingsStore::getBallCount(bool* readable) {
    return static_cast<int16_t>(get("MAX_MAL", 20, lo<int16_t>(), hi<int16_t>(), readable));
}
int16_t SettingsStore::getBallSize(bool* readable) {
    return static_cast<int16_t>(get("SIZE_MAL", 400, lo<int16_t>(), hi<int16_t>(), readable));
}
int16_t SettingsStore::getBallSpeed(bool* readable) {
    return static_cast<int16_t>(get("SPEED_MAL", 15, lo<int16_t>(), hi<int16_t>(), readable));
}
int32_t SettingsStore::getBackColor(bool* readable) {
    return static_cast<int32_t>(get("COLOR_FON", 16711680, lo<int32_t>(), hi<int32_t>(), readable));
}
uint8_t SettingsStore::getRandomSize(bool* readable) {
    if (randomSizeKept_) {
        // The flag is kept with the value, so a default standing in for an unreadable value is
        // still reported as such on repeated calls.
        if (readable) *readable = randomSizeReadable_;
        return static_cast<uint8_t>(randomSize_);
    }
    // A local flag records the outcome even when the caller passes null.
    bool read = true;
    const int64_t v = get("SIZE_RANDOM", 1, lo<uint8_t>(), hi<uint8_t>(), &read);
    if (readable) *readable = read;
    // Kept only after the read and any default it wrote: a write clears it.
    if (repeatedReads_ > 0 && backend_.costlyReads()) {
        randomSize_ = v;
        randomSizeReadable_ = read;
        randomSizeKept_ = true;
    }
    return static_cast<uint8_t>(v);
}
void SettingsStore::setBallCount(int16_t v) { set("MAX_MAL", v); }
void SettingsStore::setBallSize(int16_t v) { set("SIZE_MAL", v); }
void SettingsStore::setBallSpeed(int16_t v) { set("SPEED_MAL", v); }
void SettingsStore::setBackColor(int32_t v) { set("COLOR_FON", v); }
void SettingsStore::setRandomSize(uint8_t v) { set("SIZE_RANDOM", v); }

}  // namespace plx
