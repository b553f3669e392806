// What Explorer and Screen Saver Settings read from PLX.scr: the name (string 1), the icon in
// the sizes Windows asks for, the version information, and what the loader reads: the manifest's
// supported Windows versions and execution level, and the PE header's flags.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "win32/resource.h"

namespace {
// PLX.scr is built beside this test program.
std::wstring scrPath() {
    wchar_t self[MAX_PATH];
    // A null module means the running program itself. The call returns the number of characters
    // copied, which sets the string's length.
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring p(self, n);
    // For C:\t\tests.exe the last separator is at index 4, so the first 5 characters, C:\t\, are
    // kept. With no separator, npos + 1 wraps to 0 and the bare file name remains.
    return p.substr(0, p.find_last_of(L"\\/") + 1) + L"PLX.scr";
}

// Each char becomes one wchar_t with no code page conversion, so this suits ASCII text such as a
// version number.
std::wstring widen(const char* s) { return std::wstring(s, s + strlen(s)); }

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Mapped as data, so none of its code runs; the handle serves the resource functions only.
        scr = LoadLibraryExW(scrPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(scr, nullptr) << "cannot open PLX.scr beside the test program";
    }
    void TearDown() override {
        // TearDown also runs after the assertion in SetUp has failed, when there is no handle to
        // free.
        if (scr) FreeLibrary(scr);
    }
    // A string of the version information's first (and only) language block.
    std::wstring versionString(const std::vector<char>& info, const wchar_t* name) {
        // VerQueryValueW gives pointers into info, so nothing is freed here and info must outlive
        // them.
        struct Translation { WORD language, codePage; }* tr = nullptr;
        UINT len = 0;
        if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&tr), &len) ||
            len < sizeof *tr)
            return L"<no translation>";
        wchar_t path[128];
        // Language 0x0409 with code page 0x04b0 and the name FileVersion gives
        // \StringFileInfo\040904b0\FileVersion.
        swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", tr->language, tr->codePage, name);
        wchar_t* value = nullptr;
        if (!VerQueryValueW(info.data(), path, reinterpret_cast<void**>(&value), &len)) return L"<missing>";
        // The return copies the text out of info. The marker strings returned on failure make the
        // caller's comparison fail with a readable reason.
        return value;
    }
    HMODULE scr = nullptr;
};

TEST_F(ResourcesTest, StringOneIsTheNameShownInScreenSaverSettings) {
    wchar_t text[64] = {};
    ASSERT_GT(LoadStringW(scr, 1, text, 64), 0);
    EXPECT_STREQ(text, L"PLX");
}

TEST_F(ResourcesTest, IconComesInTheSizesWindowsAsksFor) {
    ASSERT_NE(FindResourceW(scr, MAKEINTRESOURCEW(IDI_PLX), RT_GROUP_ICON), nullptr);
    for (int size : {16, 24, 32, 48, 256}) {
        // LookupIconIdFromDirectoryEx picks the exact size when the group holds it.
        HRSRC group = FindResourceW(scr, MAKEINTRESOURCEW(IDI_PLX), RT_GROUP_ICON);
        auto* dir = static_cast<PBYTE>(LockResource(LoadResource(scr, group)));
        // A size the group lacks still yields the nearest image's id, so the dimensions are
        // checked again below.
        int id = LookupIconIdFromDirectoryEx(dir, TRUE, size, size, LR_DEFAULTCOLOR);
        ASSERT_NE(id, 0) << size;
        HRSRC image = FindResourceW(scr, MAKEINTRESOURCEW(id), RT_ICON);
        ASSERT_NE(image, nullptr) << size;
        auto* bits = static_cast<const BYTE*>(LockResource(LoadResource(scr, image)));
        const DWORD bytes = SizeofResource(scr, image);
        // 40 bytes is the size of a BITMAPINFOHEADER, so the header fields read below lie inside
        // the resource.
        ASSERT_GT(bytes, 40u) << size;
        if (size == 256) {
            EXPECT_EQ(memcmp(bits, "\x89PNG", 4), 0) << "the 256 px image is a PNG";
        } else {
            auto* bih = reinterpret_cast<const BITMAPINFOHEADER*>(bits);
            EXPECT_EQ(bih->biWidth, size);
            // An icon's bitmap stacks both parts in one height: the 32 px image states 64.
            EXPECT_EQ(bih->biHeight, 2 * size);  // colour and mask
            EXPECT_EQ(bih->biBitCount, 32);
        }
    }
    HICON small = static_cast<HICON>(LoadImageW(scr, MAKEINTRESOURCEW(IDI_PLX), IMAGE_ICON, 16, 16, 0));
    EXPECT_NE(small, nullptr);
    // Loaded without LR_SHARED, the icon belongs to the caller, who must destroy it.
    if (small) DestroyIcon(small);
}

TEST_F(ResourcesTest, VersionInformationNamesPlxVeskAndTheProjectVersion) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(scrPath().c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(scrPath().c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Major sits in the high 16 bits and minor in the low: 2.5 would be 0x00020005.
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(PLX_VERSION_MAJOR << 16 | PLX_VERSION_MINOR));
    // Patch takes the high half; the low half, the fourth number, must be 0.
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(PLX_VERSION_PATCH << 16));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    EXPECT_EQ(versionString(info, L"FileDescription"), L"PLX");
    EXPECT_EQ(versionString(info, L"CompanyName"), L"VESK");
    EXPECT_EQ(versionString(info, L"ProductName"), L"PLX");
    EXPECT_EQ(versionString(info, L"FileVersion"), widen(PLX_VERSION));
    EXPECT_EQ(versionString(info, L"ProductVersion"), widen(PLX_VERSION));
    EXPECT_EQ(versionString(info, L"OriginalFilename"), L"PLX.scr");
}
// The manifest the loader reads (resource 1 of type RT_MANIFEST): every Windows version from
// Vista to 10/11 by its id, no other, and the rights of whoever starts PLX (no elevation).
TEST_F(ResourcesTest, ManifestNamesVistaTo11AndRunsAsInvoker) {
    HRSRC res = FindResourceW(scr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(res, nullptr) << "no manifest";
    HGLOBAL data = LoadResource(scr, res);
    ASSERT_NE(data, nullptr);
    // Resource data has no terminating zero, so the length must come from SizeofResource.
    const std::string xml(static_cast<const char*>(LockResource(data)), SizeofResource(scr, res));
    std::set<std::string> ids;
    const std::string tag = "<supportedOS Id=\"";
    for (size_t at = xml.find(tag); at != std::string::npos; at = xml.find(tag, at + 1)) {
        const size_t from = at + tag.size();
        std::string id = xml.substr(from, xml.find('"', from) - from);
        // Hex digits may be written in either case, so ids are compared in lower case. The
        // unsigned char parameter keeps tolower from getting a negative value.
        std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
        ids.insert(id);
    }
    const std::set<std::string> expected = {
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
    };
    // Comparing whole sets fails on a missing id as well as on an extra one; order and repeats
    // don't matter.
    EXPECT_EQ(ids, expected);
    EXPECT_NE(xml.find("urn:schemas-microsoft-com:compatibility.v1"), std::string::npos);
    // This is a plain text match: other spacing or attribute order in the manifest fails it too.
    EXPECT_NE(xml.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos);
}

// The optional header of the file as built: a GUI program for 64-bit Windows that is Terminal
// Services aware.
TEST_F(ResourcesTest, PeHeaderSaysTerminalServerAware) {
    FILE* in = _wfopen(scrPath().c_str(), L"rb");
    ASSERT_NE(in, nullptr);
    std::vector<char> file(1 << 16);
    // Shrinking to the bytes actually read lets the size checks below measure real file content,
    // at most the first 64 KiB.
    file.resize(fread(file.data(), 1, file.size(), in));
    fclose(in);
    ASSERT_GE(file.size(), sizeof(IMAGE_DOS_HEADER));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(file.data());
    ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
    // e_lfanew is the file offset of the NT headers; they must lie wholly within the bytes read
    // before the pointer below is used.
    ASSERT_GE(file.size(), static_cast<size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS64));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(file.data() + dos->e_lfanew);
    ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
    // The magic confirms the 64-bit header layout that the cast assumed, so a 32-bit build stops
    // here.
    ASSERT_EQ(nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
    EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    EXPECT_NE(nt->OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE, 0);
}
}  // namespace
