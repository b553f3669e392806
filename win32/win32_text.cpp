/*
 * Converts text between UTF-8 and UTF-16, each way in two calls: the first measures the result,
 * the second fills a string of that size.
 */
#include "win32/win32_text.h"

#include <windows.h>

namespace plx {

std::wstring widen(const std::string& s) {
    // The conversion call treats a zero length as an error, so empty text returns early.
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
    return w;
}

std::string narrow(const wchar_t* w, size_t length) {
    if (length == 0) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, int(length), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, int(length), s.data(), n, nullptr, nullptr);
    return s;
}

}  // namespace plx
