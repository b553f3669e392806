/*
 * Reads and writes settings as texts in the current user's registry hive, where one full name
 * gives both the key and the value. Both directions first take the name apart with splitName, and
 * a name it refuses never reaches the registry. A read turns strings and integers into text and
 * tells a value that does not exist from one it cannot turn into text. A write stores a string
 * whatever type was there before. No key stays open between calls.
 */
#include "win32/win32_registry.h"

#include <windows.h>

#include "win32/win32_text.h"

#include <string>
#include <vector>

namespace plx {
namespace {
// Splits "HKCU\Software\VESK\PLX\MAX_MAL" into the hive, the key path and the value name.
bool splitName(const std::string& fullName, HKEY& root, std::wstring& key, std::wstring& value) {
    static const struct { const char* prefix; HKEY root; } roots[] = {
        {"HKCU\\", HKEY_CURRENT_USER}, {"HKEY_CURRENT_USER\\", HKEY_CURRENT_USER}};
    // The prefixes end in a backslash and are compared case-sensitively, so "hkcu\A\B" matches
    // neither.
    for (const auto& r : roots) {
        const std::string p = r.prefix;
        if (fullName.compare(0, p.size(), p) != 0) continue;
        const std::string rest = fullName.substr(p.size());
        // The last backslash divides the rest: "HKCU\A\B\C" gives key "A\B" and value "C", while
        // "HKCU\C" has no key path and is refused.
        const size_t slash = rest.rfind('\\');
        if (slash == std::string::npos) return false;
        root = r.root;
        key = widen(rest.substr(0, slash));
        value = widen(rest.substr(slash + 1));
        return true;
    }
    return false;
}
}  // namespace

RegistryBackend::Read Win32Registry::read(const std::string& fullName, std::string& text) {
    HKEY root;
    std::wstring key, value;
    if (!splitName(fullName, root, key, value)) return Read::Unreadable;
    std::vector<BYTE> data(256);
    DWORD type = 0, size = 0;
    LSTATUS rc;
    for (int tries = 0; tries < 8; ++tries) {
        // The call overwrites size with a byte count, so each round must set it to the buffer's
        // length again.
        size = static_cast<DWORD>(data.size());
        rc = RegGetValueW(root, key.c_str(), value.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                          data.data(), &size);
        if (rc != ERROR_MORE_DATA) break;
        // A needed size of 600 makes the buffer 616 bytes; the spare room and the loop allow for a
        // value that grows between calls. Still too small after eight rounds ends as Unreadable.
        data.resize(size > data.size() ? size + 16 : data.size() * 2);
    }
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) return Read::Missing;
    if (rc != ERROR_SUCCESS) return Read::Unreadable;
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ: {
        // Up to the first NUL: the whole text, or the first string of a multi-string.
        const auto* w = reinterpret_cast<const wchar_t*>(data.data());
        size_t len = 0, max = size / sizeof(wchar_t);
        while (len < max && w[len] != L'\0') ++len;
        text = narrow(w, len);
        return Read::Ok;
    }
    case REG_DWORD:
        if (size < sizeof(DWORD)) return Read::Unreadable;
        text = std::to_string(*reinterpret_cast<const DWORD*>(data.data()));
        return Read::Ok;
    case REG_QWORD:
        if (size < sizeof(ULONGLONG)) return Read::Unreadable;
        text = std::to_string(*reinterpret_cast<const ULONGLONG*>(data.data()));
        return Read::Ok;
    default:
        return Read::Unreadable;  // binary and other types are not texts; leave them alone
    }
}

bool Win32Registry::write(const std::string& fullName, const std::string& text) {
    HKEY root;
    std::wstring key, value;
    if (!splitName(fullName, root, key, value)) return false;
    HKEY h = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr) != ERROR_SUCCESS)
        return false;
    const std::wstring w = widen(text);
    // The byte count includes the terminating NUL: "12" is stored as 6 bytes.
    const LSTATUS rc = RegSetValueExW(h, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                                      static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}

}  // namespace plx
