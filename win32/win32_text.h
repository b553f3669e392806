#pragma once
// The core keeps texts in UTF-8; Win32 takes and gives UTF-16.
#include <cstddef>
#include <string>

namespace plx {

std::wstring widen(const std::string& s);
std::string narrow(const wchar_t* w, size_t length);
inline std::string narrow(const std::wstring& w) { return narrow(w.data(), w.size()); }

}  // namespace plx
