// The sign-in library's record store on Windows, under Wine: state directory, device lock,
// marker, the Credential Manager entry as other shells read and write it, and the boot language
// read back through the real `reg`.
#include <windows.h>
// After windows.h, which it needs.
#include <wincred.h>

#include <gtest/gtest.h>

#include <orvel/settings.hpp>
#include <orvel/signin/device_lock.hpp>
#include <orvel/signin/marker.hpp>
#include <orvel/signin/signin_dir.hpp>
#include <orvel/signin/time.hpp>
#include <orvel/signin/vault.hpp>

#include "boot_language.hpp"
#include "orvel/platform/files.hpp"
#include "orvel/platform/temp_dir.hpp"
#include "win32_test_support.hpp"

namespace orvel::signin {
namespace {

using namespace std::chrono_literals;
using test::hex;
using test::ScopedEnv;
using test::ScratchDir;

// Drives the record store through its public calls and checks the result from outside it, through
// the file system, a second program or `reg`. The lock tests plant files of a chosen age in a
// scratch directory and watch whether the lock is taken and how long that lasts. The vault tests
// share one real Credential Manager entry, which the helper `cred_writer` reads and writes from
// its own process, so the fixture has to clear it around each test. Environment changes and
// scratch directories are undone at scope exit, which lets the tests run in any order.
TEST(Win32SigninDir, BaseIsTheSystemTemporaryDirectory) {
  ScopedEnv env;
  env.set(L"ORVEL_SIGNIN_DIR", std::nullopt);
  env.set(L"XDG_RUNTIME_DIR", std::nullopt);
  env.set(L"HOME", std::nullopt);
  // The digits in the name depend on HOME: with it unset they are 84222325, with /home/user
  // 09ba673d, so two homes get two directories under one base.
  EXPECT_EQ(signin_dir(), platform::system_temp_dir() / "orvel-signin-84222325");
  env.set(L"HOME", L"/home/user");
  EXPECT_EQ(signin_dir(), platform::system_temp_dir() / "orvel-signin-09ba673d");
  // A HOME that is not valid Unicode hashes as no bytes.
  env.set(L"HOME", L"\xD800");
  EXPECT_EQ(signin_dir(), platform::system_temp_dir() / "orvel-signin-84222325");
  // XDG_RUNTIME_DIR replaces only the base; the name derived from HOME stays.
  env.set(L"XDG_RUNTIME_DIR", L"C:\\run");
  EXPECT_EQ(signin_dir(), std::filesystem::path(L"C:\\run") / "orvel-signin-84222325");
  // ORVEL_SIGNIN_DIR is taken whole, with no name appended. The \x00E9 character shows that the
  // value arrives without loss.
  env.set(L"ORVEL_SIGNIN_DIR", L"C:\\state \x00E9");
  EXPECT_EQ(signin_dir(), std::filesystem::path(L"C:\\state \x00E9"));
  // An empty value counts as unset, so the choice falls back to XDG_RUNTIME_DIR, still set from
  // above.
  env.set(L"ORVEL_SIGNIN_DIR", L"");
  EXPECT_EQ(signin_dir(), std::filesystem::path(L"C:\\run") / "orvel-signin-84222325");
}

// The fixture does not create dir(), two levels below the scratch directory, so a test that calls
// acquire_device_lock() first also checks that missing parents are made. Each test gets its own
// fixture object, and with it a directory without a lock file.
class Win32DeviceLock : public testing::Test {
 protected:
  std::filesystem::path dir() const { return tmp_.path() / "nested" / "state"; }
  std::filesystem::path lock_file() const { return dir() / "device.lock"; }
  // Plants a lock file as another process would leave it. The time is set after the write, since
  // writing would make the file new again. A negative age puts it in the future.
  void foreign_lock(std::chrono::nanoseconds age) {
    std::filesystem::create_directories(dir());
    ASSERT_TRUE(platform::write_file(lock_file(), "99999\n"));
    ASSERT_TRUE(test::set_age(lock_file(), age));
  }
  ScratchDir tmp_;
};

TEST_F(Win32DeviceLock, HoldsTheFileWithThePidUntilReleased) {
  auto lock = acquire_device_lock(dir(), DEVICE_LOCK_TIMEOUT);
  ASSERT_TRUE(lock) << lock.error().message;
  // The file can be read while the lock is held, and holds the decimal process id and a line feed.
  EXPECT_EQ(platform::read_file(lock_file(), 4096).value_or(""),
            std::to_string(::GetCurrentProcessId()) + "\n");
  // The lock also excludes a second call from the process that holds it.
  auto second = acquire_device_lock(dir(), 0ms);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().kind, LockError::Kind::Busy);
  release_device_lock(*lock);
  EXPECT_FALSE(std::filesystem::exists(lock_file()));
}

// The two past ages bracket the limit between 19 s and 21 s. The 200 ms wait ages the fresh file
// only to about 19.2 s, so it cannot turn stale during the call.
TEST_F(Win32DeviceLock, StaleAndFreshForeignLocks) {
  struct Case {
    const char* what;
    std::chrono::nanoseconds age;
    bool acquired;
  };
  const Case cases[] = {
      {"written 21 s ago: stale", 21s, true},
      {"written 19 s ago: fresh", 19s, false},
      {"written in the future: never stale", -60s, false},
  };
  for (const Case& c : cases) {
    foreign_lock(c.age);
    const auto start = std::chrono::steady_clock::now();
    auto lock = acquire_device_lock(dir(), 200ms);
    EXPECT_EQ(lock.has_value(), c.acquired) << c.what;
    if (!c.acquired) {
      EXPECT_EQ(lock.error().kind, LockError::Kind::Busy) << c.what;
      // A refusal has to use up the whole time-out, and the foreign file must come through it
      // unchanged.
      EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms) << c.what;
      EXPECT_EQ(platform::read_file(lock_file(), 4096).value_or(""), "99999\n") << c.what;
    }
    // Frees the name for the next case; with the error_code overload a failed removal does not
    // throw.
    std::error_code ec;
    std::filesystem::remove(lock_file(), ec);
  }
}

TEST_F(Win32DeviceLock, AStaleLockFileThatAReaderHoldsOpenEndsTheWaitInTime) {
  // Removed while open, the file can stay "delete pending" with its name taken: the wait must
  // still end at the time-out instead of removing it again and again.
  foreign_lock(30s);
  // FILE_SHARE_DELETE is what lets the stale file be deleted under this open handle. Without it
  // the deletion would be refused and the pending state would not arise.
  HANDLE reader = ::CreateFileW(lock_file().c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const auto start = std::chrono::steady_clock::now();
  auto lock = acquire_device_lock(dir(), 500ms);
  const auto took = std::chrono::steady_clock::now() - start;
  ::CloseHandle(reader);
  // The bound is far above the 500 ms asked for, to allow for a slow machine while still catching
  // an endless wait.
  EXPECT_LT(took, 3s);
  // Both outcomes are accepted, as they depend on whether the name becomes free while the reader
  // is open. If the lock is not acquired, the error must be Busy.
  if (!lock) {
    EXPECT_EQ(lock.error().kind, LockError::Kind::Busy);
  }
}

TEST_F(Win32DeviceLock, ADirectoryThatCannotBeMadeIsAnIoError) {
  std::filesystem::create_directories(tmp_.path());
  // A regular file stands where a parent directory is needed, so creating the path fails. The
  // caller must see Io, since waiting would not help as it might with Busy.
  ASSERT_TRUE(platform::write_file(tmp_.path() / "file", "x"));
  auto lock = acquire_device_lock(tmp_.path() / "file" / "state", 0ms);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockError::Kind::Io);
}

TEST(Win32Marker, WritesDecimalAndLineFeedAndRises) {
  ScratchDir dir;
  write_signed_out_marker(dir.path());
  const auto first = platform::read_file(dir.path() / "signed-out-at", 4096).value_or("");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back(), '\n');
  // Allows 10 s between the write and this clock reading.
  EXPECT_NEAR(static_cast<double>(read_signed_out_at(dir.path())), static_cast<double>(now_ms()),
              10'000.0);
  // The stored time is far ahead of the clock, so the next marker must be the old value plus one:
  // 9999999999999 becomes 10000000000000. The CR before the line feed must not stop the old value
  // from being read.
  ASSERT_TRUE(platform::write_file(dir.path() / "signed-out-at", "9999999999999\r\n"));
  write_signed_out_marker(dir.path());
  EXPECT_EQ(platform::read_file(dir.path() / "signed-out-at", 4096).value_or(""),
            "10000000000000\n");
}

// --- the Credential Manager entry ------------------------------------------------------------

const std::string TARGET = "shared." + std::string(settings::SIGNIN_VAULT_SERVICE);
const std::string TOKEN = "rt-0123456789abcdef";

// `user` and `blob` hold decoded bytes, while `persist` and `attributes` stay decimal text as
// printed.
struct Stored {
  bool found = false;
  std::string user, blob, persist, attributes;
};

// The credential as another program reads it.
Stored read_by_other_program() {
  const auto result = test::run(test::helper("cred_writer"), {"read", TARGET});
  Stored stored;
  // The widths in the format leave room for the terminator. The largest blob tested, 2560 bytes,
  // takes 5120 hexadecimal digits and fits.
  char user[1100] = {}, blob[6000] = {};
  unsigned long persist = 0, attributes = 0;
  if (std::sscanf(result.out.c_str(), "user %1099s blob %5999s persist %lu attributes %lu", user,
                  blob, &persist, &attributes) == 4) {
    stored = {true, test::unhex(user), test::unhex(blob), std::to_string(persist),
              std::to_string(attributes)};
  } else if (std::string(blob).empty() && result.out.find("blob  persist") != std::string::npos) {
    stored.found = true;  // an empty blob
  }
  return stored;
}

// The blob travels as hexadecimal because UTF-16 text contains zero bytes, which a command line
// cannot carry. A failed ASSERT here leaves only this function; the calling test goes on.
void write_by_other_program(const std::string& blob) {
  const auto result =
      test::run(test::helper("cred_writer"), {"write", TARGET, "shared", hex(blob)});
  ASSERT_EQ(result.exit_code, 0) << result.err;
}

// Every test here works on the same entry, the one TARGET names for the helper, so they must not
// run at the same time as each other or as the switch tests, which use that target too.
class Win32Vault : public testing::Test {
 protected:
  // Clears what an interrupted run may have left; deleting an absent entry counts as success.
  void SetUp() override { ASSERT_TRUE(vault_delete(key_)); }
  void TearDown() override { (void)vault_delete(key_); }
  const VaultKey key_ = shared_vault_key();
};

TEST_F(Win32Vault, StoredRecordIsTheGenericCredentialOtherShellsRead) {
  const auto record = new_shared_record("user-1", TOKEN);
  ASSERT_TRUE(record);
  const std::string json = shared_record_json(*record);
  ASSERT_TRUE(vault_store(key_, json));

  const Stored stored = read_by_other_program();
  ASSERT_TRUE(stored.found);
  EXPECT_EQ(stored.user, "shared");
  EXPECT_EQ(stored.blob, orvel::test::utf16le(json));  // no terminator
  EXPECT_EQ(stored.persist, std::to_string(CRED_PERSIST_ENTERPRISE));
  EXPECT_EQ(stored.attributes, "0");
  // The outer result tells whether the vault could be read, the inner optional whether there is a
  // record.
  EXPECT_EQ(read_shared_record(key_).value(), record);

  // Replaced in place, then deleted; a second delete is still success.
  const auto other = new_shared_record("user-2", TOKEN + "x");
  // Stores under the same key without a delete in between, so the new record has to take the place
  // of the old.
  ASSERT_TRUE(vault_store(key_, shared_record_json(*other)));
  EXPECT_EQ(read_shared_record(key_).value(), other);
  ASSERT_TRUE(vault_delete(key_));
  EXPECT_FALSE(read_by_other_program().found);
  EXPECT_TRUE(vault_delete(key_));
  const auto none = read_shared_record(key_);
  ASSERT_TRUE(none.has_value()) << "no entry is no record, not an error";
  EXPECT_FALSE(none->has_value());
}

TEST_F(Win32Vault, RecordWrittenByAnotherProgramIsRead) {
  write_by_other_program(
      orvel::test::utf16le(R"({"v":1,"user_id":"u9","refresh_token":")" + TOKEN + R"("})"));
  const auto read = read_shared_record(key_);
  ASSERT_TRUE(read.has_value());
  ASSERT_TRUE(read->has_value());
  EXPECT_EQ((*read)->user_id, "u9");
  // The JSON has no `updated_at`; the record is still accepted and the field reads as 0.
  EXPECT_EQ((*read)->updated_at, 0);
}

TEST_F(Win32Vault, BlobsThatAreNotUtf16AreVaultErrors) {
  // `{}` is 4 bytes in UTF-16, so the added `x` makes 5. The surrogates are U+D800 and U+DC00, low
  // byte first; their explicit length of 2 is needed because the literals begin with a zero byte.
  const struct {
    const char* what;
    std::string blob;
  } cases[] = {
      {"odd number of bytes", orvel::test::utf16le("{}") + "x"},
      {"lone high surrogate", std::string("\x00\xD8", 2)},
      {"lone low surrogate at the end", orvel::test::utf16le("{") + std::string("\x00\xDC", 2)},
  };
  for (const auto& c : cases) {
    write_by_other_program(c.blob);
    EXPECT_FALSE(read_shared_record(key_).has_value()) << c.what;
  }
  // Text that is UTF-16 but not a record is no record.
  write_by_other_program(orvel::test::utf16le("not json"));
  // Here the read succeeds with no record, whereas the blobs above make the read itself fail.
  const auto read = read_shared_record(key_);
  ASSERT_TRUE(read.has_value());
  EXPECT_FALSE(read->has_value());
}

TEST_F(Win32Vault, SizeLimitIs2560BytesOfUtf16) {
  auto entry = platform::VaultEntry::open(key_.service, key_.user);
  ASSERT_TRUE(entry);
  // 1280 ASCII characters at 2 bytes each are exactly 2560 bytes, the largest secret accepted.
  ASSERT_TRUE(entry->set_secret(std::string(1280, 'a')));
  EXPECT_EQ(read_by_other_program().blob.size(), 2560u);
  const auto too_long = entry->set_secret(std::string(1281, 'b'));
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error().kind, platform::VaultErrorKind::TooLong);
  // The refused write left the earlier secret in place.
  EXPECT_EQ(entry->get_secret().value_or(""), std::string(1280, 'a'));
  // Non-ASCII counts by UTF-16 units: 1279 of them plus one surrogate pair is 2562 bytes.
  EXPECT_FALSE(entry->set_secret(std::string(1279, 'c') + "\xF0\x9F\x98\x80"));
  // The emoji takes two units, so 1278 + 2 = 1280 units just fit, though the same text is 1282
  // bytes in UTF-8.
  ASSERT_TRUE(entry->set_secret(std::string(1278, 'c') + "\xF0\x9F\x98\x80"));
  EXPECT_EQ(entry->get_secret().value_or(""), std::string(1278, 'c') + "\xF0\x9F\x98\x80");
  ASSERT_TRUE(entry->delete_entry());
  // At this level deleting a missing entry is a NoEntry error; vault_delete() reports the same
  // case as success.
  const auto gone = entry->delete_entry();
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().kind, platform::VaultErrorKind::NoEntry);
  EXPECT_EQ(entry->get_secret().error().kind, platform::VaultErrorKind::NoEntry);
}

// --- the boot language through the real reg ---------------------------------------------------

TEST(Win32BootLanguage, ReadsTheInstallerLanguageThatRegReports) {
  const std::string key = "HKCU\\Software\\OrvelTestPublisher\\Orvel Test Product";
  // Only a REG_SZ decimal number of a known language gives a result. 1065 and 2089 both give "fa":
  // their low ten bits, the primary language of a Windows language id, are 41 in both. A leading
  // plus sign is accepted.
  const struct {
    const char* type;
    const char* data;
    const char* language;
  } cases[] = {
      {"REG_SZ", "1065", "fa"}, {"REG_SZ", "1033", "en"},  {"REG_SZ", "1025", "ar"},
      {"REG_SZ", "1031", ""},   {"REG_DWORD", "1065", ""}, {"REG_SZ", "+2089", "fa"},
      {"REG_SZ", "fa", ""},
  };
  for (const auto& c : cases) {
    // `/f` overwrites without asking, so each case replaces the value and type of the one before.
    const auto added = test::run(
        "reg", {"add", key, "/v", "Installer Language", "/t", c.type, "/d", c.data, "/f"});
    ASSERT_EQ(added.exit_code, 0) << added.out << added.err;
    EXPECT_EQ(shell::boot_language(std::string("OrvelTestPublisher"), "com.other.x",
                                   std::string("Orvel Test Product")),
              c.language)
        << c.type << " " << c.data;
  }
  (void)test::run("reg", {"delete", key, "/f"});
  // With the key gone, the answer is empty, as for an unusable value.
  EXPECT_EQ(shell::boot_language(std::string("OrvelTestPublisher"), "com.other.x",
                                 std::string("Orvel Test Product")),
            "");
}

}  // namespace
}  // namespace orvel::signin
