// The settings store over Wine's real per-user registry.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>

#include "settings/mdlProperty.h"
#include "win32/win32_registry.h"

using namespace plx;

namespace {
// Written out here and not taken from settingsRoot, so the tests look at the real place in the
// registry independently of the store's own constant.
const wchar_t kKey[] = L"Software\\VESK\\PLX";

class RegistryTest : public ::testing::Test {
protected:
    // Deleting before each test as well clears what an aborted run left behind. The result is
    // ignored, since the key is usually missing here. Whatever the current user had stored under
    // it is gone after a run.
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }

    // Reads past the store, straight from the registry. It returns false when the value is missing
    // or does not fit in the buffer. Text is filled for REG_SZ only, so for another type check
    // type and not text.
    static bool stored(const wchar_t* name, std::wstring& text, DWORD& type) {
        wchar_t buf[512];
        DWORD size = sizeof buf;
        if (RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_ANY, &type, buf, &size) != ERROR_SUCCESS) return false;
        text = type == REG_SZ ? std::wstring(buf) : std::wstring();
        return true;
    }
    static void put(const wchar_t* name, DWORD type, const void* data, DWORD size) {
        // The call also creates the key, which SetUp has removed. A failed ASSERT leaves only this
        // helper, and the test goes on.
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, name, type, data, size), ERROR_SUCCESS);
    }
    static void putText(const wchar_t* name, const std::wstring& text) {
        // The size is in bytes and includes the closing null: "12abc" takes (5 + 1) * 2 = 12.
        put(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

    Win32Registry backend;
    SettingsStore store{backend};
};
}  // namespace

TEST_F(RegistryTest, FreshProfileGetsEveryDefaultStoredAsText) {
    // Reading is what stores the defaults: a getter that finds no value writes its default back,
    // so these calls must come before the registry is inspected.
    EXPECT_EQ(store.getBallCount(), 20);
    EXPECT_EQ(store.getBallSize(), 400);
    EXPECT_EQ(store.getBallSpeed(), 15);
    EXPECT_EQ(store.getBackColor(), 16711680);
    EXPECT_EQ(store.getRandomSize(), 1);
    const struct { const wchar_t* name; const wchar_t* text; } expected[] = {
        {L"MAX_MAL", L"20"}, {L"SIZE_MAL", L"400"}, {L"SPEED_MAL", L"15"}, {L"COLOR_FON", L"16711680"},
        {L"SIZE_RANDOM", L"1"}};
    for (const auto& e : expected) {
        std::wstring text;
        DWORD type = 0;
        ASSERT_TRUE(stored(e.name, text, type)) << e.name;
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << e.name;
        EXPECT_EQ(text, e.text) << e.name;
    }
}

TEST_F(RegistryTest, AStoredTextIsReadLenientlyAndNeverOverwrittenByARead) {
    putText(L"SIZE_MAL", L" 3 5");
    putText(L"MAX_MAL", L"12abc");
    putText(L"SPEED_MAL", L"");
    // Blanks are skipped even between digits, so " 3 5" gives 35, while reading "12abc" stops at
    // the first letter.
    EXPECT_EQ(store.getBallSize(), 35);
    EXPECT_EQ(store.getBallCount(), 12);
    EXPECT_EQ(store.getBallSpeed(), 0);  // an existing empty value is 0, not the default
    std::wstring text;
    DWORD type;
    ASSERT_TRUE(stored(L"SIZE_MAL", text, type));
    EXPECT_EQ(text, L" 3 5");
    ASSERT_TRUE(stored(L"MAX_MAL", text, type));
    EXPECT_EQ(text, L"12abc");
    ASSERT_TRUE(stored(L"SPEED_MAL", text, type));
    EXPECT_EQ(text, L"");
}

TEST_F(RegistryTest, SettersStorePlainDecimalStrings) {
    store.setBallSpeed(-15);
    store.setRandomSize(0);
    store.setBackColor(255);
    std::wstring text;
    DWORD type;
    ASSERT_TRUE(stored(L"SPEED_MAL", text, type));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(text, L"-15");
    ASSERT_TRUE(stored(L"SIZE_RANDOM", text, type));
    EXPECT_EQ(text, L"0");
    EXPECT_EQ(store.getBackColor(), 255);
    EXPECT_EQ(store.getBallSpeed(), -15);
}

TEST_F(RegistryTest, ValuesOfOtherTypesAreReadOrLeftAlone) {
    const DWORD count = 77;
    put(L"MAX_MAL", REG_DWORD, &count, sizeof count);
    const BYTE blob[] = {1, 2, 3};
    put(L"SPEED_MAL", REG_BINARY, blob, sizeof blob);
    EXPECT_EQ(store.getBallCount(), 77);
    EXPECT_EQ(store.getBallSpeed(), 15);  // not a number: the default, and the value stays
    std::wstring text;
    DWORD type = 0;
    ASSERT_TRUE(stored(L"SPEED_MAL", text, type));
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    ASSERT_TRUE(stored(L"MAX_MAL", text, type));
    // The number was read from the REG_DWORD as it is; reading does not turn it into text.
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
}

TEST_F(RegistryTest, OutOfRangeTextsAreClampedAndKept) {
    putText(L"MAX_MAL", L"99999");
    putText(L"SIZE_RANDOM", L"300");
    putText(L"COLOR_FON", L"1e400");
    // Each setting has its own upper limit: the largest signed 16-bit number, the largest byte and
    // the largest signed 32-bit number. 1e400 is too large even for a double and still ends at the
    // limit.
    EXPECT_EQ(store.getBallCount(), 32767);
    EXPECT_EQ(store.getRandomSize(), 255);
    EXPECT_EQ(store.getBackColor(), 2147483647);
    std::wstring text;
    DWORD type;
    ASSERT_TRUE(stored(L"MAX_MAL", text, type));
    EXPECT_EQ(text, L"99999");
}

TEST_F(RegistryTest, AFailedWriteIsSilentAndLosesNothing) {
    putText(L"MAX_MAL", L"7");
    // Make the key read-only for everyone.
    HKEY h = nullptr;
    // WRITE_DAC is the right to replace the key's access list, which RegSetKeySecurity needs.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, WRITE_DAC | KEY_READ, &h), ERROR_SUCCESS);
    PSECURITY_DESCRIPTOR sd = nullptr;
    // The list is protected (P), so nothing is inherited from the parent key, and its one entry
    // allows (A) everyone (WD) to read the key (KR). That leaves nobody the right to set values.
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", SDDL_REVISION_1, &sd, nullptr));
    ASSERT_EQ(RegSetKeySecurity(h, DACL_SECURITY_INFORMATION, sd), ERROR_SUCCESS);
    // The conversion allocates the descriptor, and the caller must free it with LocalFree.
    LocalFree(sd);
    RegCloseKey(h);

    // The backend reports the failure by its return value; the store's setter below passes nothing
    // on.
    EXPECT_FALSE(backend.write(std::string(settingsRoot) + "MAX_MAL", "5"));
    store.setBallCount(5);  // no crash, no report
    // The getter returns what the registry holds, 7, and not the 5 that could not be written.
    EXPECT_EQ(store.getBallCount(), 7);
    // A missing value under a read-only key: the default, although it cannot be written back.
    EXPECT_EQ(store.getBallSize(), 400);

    // Give write access back so that the key can be removed.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, WRITE_DAC, &h), ERROR_SUCCESS);
    // Full access (KA) for everyone. The key's owner may change the access list even when the list
    // grants only reading, so the key could be opened for this. Without this step TearDown could
    // not delete the key, and the next test would find it read-only.
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KA;;;WD)", SDDL_REVISION_1, &sd, nullptr));
    RegSetKeySecurity(h, DACL_SECURITY_INFORMATION, sd);
    LocalFree(sd);
    RegCloseKey(h);
}
