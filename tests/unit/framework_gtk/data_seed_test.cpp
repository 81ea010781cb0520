// The snapshot of the first process's web data that a further process starts with.
#include "data_seed.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace deskview::gtk {
namespace {

namespace fs = std::filesystem;

struct CloseDb {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

Db open(const fs::path& path) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK) << path;
  return Db(db);
}

void exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << sql << ": " << (error ? error : "");
  sqlite3_free(error);
}

std::string scalar(const fs::path& path, const std::string& sql) {
  Db db = open(path);
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
  std::string out;
  if (sqlite3_step(stmt) == SQLITE_ROW)
    out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  return out;
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class DataSeed : public testing::Test {
 protected:
  void SetUp() override {
    root_ =
        fs::temp_directory_path() / ("data_seed_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    primary_ = root_ / "app";
    further_ = root_ / "app-2";
    fs::create_directories(primary_);
    fs::create_directories(further_);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  fs::path primary_;
  fs::path further_;
};

// As the engine keeps them: cookies in a rollback-journal database that the first process
// writes without a busy handler, all through the copy; local storage in a WAL database held in
// the middle of a transaction; small plain files.
TEST_F(DataSeed, CopiesOneCommittedStateWhileTheFirstProcessWrites) {
  Db cookies = open(primary_ / "cookies.sqlite");
  exec(cookies.get(), "CREATE TABLE c(n INTEGER)");
  fs::create_directories(primary_ / "localstorage");
  Db storage = open(primary_ / "localstorage" / "https_app_0.localstorage");
  exec(storage.get(),
       "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE i(k, v);"
       "INSERT INTO i VALUES('a', 'committed')");
  ASSERT_TRUE(fs::exists(primary_ / "localstorage" / "https_app_0.localstorage-wal"));
  exec(storage.get(), "BEGIN; INSERT INTO i VALUES('b', 'uncommitted')");
  write_file(primary_ / "storage" / "salt", std::string("\x01\x02\0\x03", 4));
  write_file(further_ / "stale" / "cookies.sqlite", "from an earlier run");

  constexpr int writes = 300;
  std::atomic<int> failed_writes = 0;
  std::atomic<bool> started = false;
  std::thread writer([&] {
    for (int n = 1; n <= writes; ++n) {
      const std::string sql = "INSERT INTO c VALUES(" + std::to_string(n) + ")";
      if (sqlite3_exec(cookies.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        ++failed_writes;
      started = true;
    }
  });
  while (!started) std::this_thread::yield();
  const bool seeded = seed_data_dir(primary_, further_);
  writer.join();
  ASSERT_TRUE(seeded);
  exec(storage.get(), "COMMIT");

  // The copy never made a write of the first process fail.
  EXPECT_EQ(failed_writes, 0);
  EXPECT_FALSE(fs::exists(further_ / "stale"));
  EXPECT_EQ(read_file(further_ / "storage" / "salt"), std::string("\x01\x02\0\x03", 4));
  const fs::path copied = further_ / "localstorage" / "https_app_0.localstorage";
  EXPECT_EQ(scalar(copied, "SELECT group_concat(k || '=' || v) FROM i"), "a=committed");
  EXPECT_EQ(scalar(copied, "PRAGMA integrity_check"), "ok");
  // One state of the cookies: the first k writes, none torn.
  const fs::path copied_cookies = further_ / "cookies.sqlite";
  EXPECT_EQ(scalar(copied_cookies, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(scalar(copied_cookies, "SELECT count(*) = coalesce(max(n), 0) FROM c"), "1");
  // The first process's databases go on whole, with what it wrote after the copy.
  storage.reset();
  cookies.reset();
  EXPECT_EQ(scalar(primary_ / "localstorage" / "https_app_0.localstorage",
                   "SELECT group_concat(k, ',') FROM i"),
            "a,b");
  EXPECT_EQ(scalar(primary_ / "cookies.sqlite", "SELECT count(*) FROM c"), std::to_string(writes));
}

// A writer in the middle of its commit holds the database alone for a moment: the copy waits.
TEST_F(DataSeed, WaitsForAWriterThatHoldsTheDatabaseAlone) {
  Db cookies = open(primary_ / "cookies.sqlite");
  exec(cookies.get(), "CREATE TABLE c(v); INSERT INTO c VALUES('1')");
  exec(cookies.get(), "BEGIN EXCLUSIVE; INSERT INTO c VALUES('2')");
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    exec(cookies.get(), "COMMIT");
  });
  const bool seeded = seed_data_dir(primary_, further_);
  writer.join();
  ASSERT_TRUE(seeded);
  EXPECT_EQ(scalar(further_ / "cookies.sqlite", "SELECT group_concat(v) FROM c"), "1,2");
}

TEST_F(DataSeed, AFailedSnapshotLeavesTheDirectoryEmpty) {
  write_file(primary_ / "a" / "salt", "salt");
  write_file(primary_ / "z" / "broken.sqlite",
             std::string("SQLite format 3\0", 16) + std::string(200, 'x'));
  write_file(further_ / "stale", "from an earlier run");
  EXPECT_FALSE(seed_data_dir(primary_, further_));
  EXPECT_TRUE(fs::is_empty(further_));

  EXPECT_FALSE(seed_data_dir(root_ / "missing", further_));
  EXPECT_TRUE(fs::is_empty(further_));
}

}  // namespace
}  // namespace deskview::gtk
