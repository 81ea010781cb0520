#include "data_seed.hpp"

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace deskview::gtk {
namespace {

namespace fs = std::filesystem;

// How long the copy of one database waits for a writer of the first process to let go.
constexpr auto busy_limit = std::chrono::seconds(3);

struct CloseDb {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, CloseDb>;

DbPtr open_db(const std::string& name, int flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  DbPtr owned(db);
  if (rc != SQLITE_OK) return nullptr;
  return owned;
}

// What the database header tells: its journal kind and its change counter, which a writer in
// rollback-journal mode raises with each commit.
struct Header {
  bool wal = false;
  std::uint32_t changes = 0;
};

std::optional<Header> read_header(const fs::path& path) {
  static constexpr std::string_view magic{"SQLite format 3\0", 16};
  std::array<unsigned char, 28> head{};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size()) ||
      std::string_view(reinterpret_cast<const char*>(head.data()), magic.size()) != magic)
    return std::nullopt;
  return Header{.wal = head[18] == 2,
                .changes = std::uint32_t{head[24]} << 24 | std::uint32_t{head[25]} << 16 |
                           std::uint32_t{head[26]} << 8 | head[27]};
}

// The side files of a database: the backup reads through them, a copy of them would be torn.
bool is_database_side_file(const fs::path& path) {
  const std::string name = path.filename().string();
  for (const std::string_view suffix : {"-wal", "-shm", "-journal"}) {
    if (name.size() > suffix.size() && name.ends_with(suffix) &&
        fs::is_regular_file(path.parent_path() / name.substr(0, name.size() - suffix.size())))
      return true;
  }
  return false;
}

// No writer is between the start and the end of a commit in rollback-journal mode.
bool journal_idle(const fs::path& db) {
  std::error_code ec;
  const auto size = fs::file_size(db.string() + "-journal", ec);
  return ec || size == 0;
}

std::string uri_of(const fs::path& path, std::string_view query) {
  std::string uri = "file:";
  for (const char c : path.string()) {
    if (c == '%' || c == '?' || c == '#')
      uri.append({'%', "0123456789ABCDEF"[(c >> 4) & 0xF], "0123456789ABCDEF"[c & 0xF]});
    else
      uri += c;
  }
  return uri.append(query);
}

// The whole database in one step: one read transaction, so one state of it.
bool backup(sqlite3* source, const fs::path& to) {
  std::error_code ignored;
  fs::remove(to, ignored);
  DbPtr target = open_db(to.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!target) return false;
  sqlite3_backup* job = sqlite3_backup_init(target.get(), "main", source, "main");
  if (!job) return false;
  const int rc = sqlite3_backup_step(job, -1);
  return sqlite3_backup_finish(job) == SQLITE_OK && rc == SQLITE_DONE;
}

// A writer in WAL mode is never held up by a reader, so the copy reads under SQLite's locks.
// The engine's cookie store writes in rollback-journal mode and without a busy handler: any
// read lock of ours would make its writes fail. So such a database is read without locks, and
// the copy counts only when no commit ran during it: the journal was idle before and after it,
// and the change counter read before the first look at the journal and after the last is the
// same.
bool copy_db(const fs::path& from, const fs::path& to) {
  const auto deadline = std::chrono::steady_clock::now() + busy_limit;
  do {
    const auto before = read_header(from);
    if (!before || before->wal) {
      DbPtr source = open_db(from.string(), SQLITE_OPEN_READONLY);
      if (!source) return false;
      sqlite3_busy_timeout(source.get(), 100);
      if (backup(source.get(), to)) return true;
    } else if (journal_idle(from)) {
      DbPtr source = open_db(uri_of(from, "?immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
      if (!source) return false;
      const bool copied = backup(source.get(), to);
      // In this order: a commit that overlapped the copy either still has its journal or has
      // raised the counter.
      const bool idle = journal_idle(from);
      const auto after = read_header(from);
      const bool unchanged = idle && after && after->changes == before->changes;
      // Without locks nothing waits: a failure on an unchanged file is a fault of the file.
      if (unchanged) return copied;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

void clear(const fs::path& dir) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(dir, ignored)) fs::remove_all(entry, ignored);
}

bool copy_tree(const fs::path& primary, const fs::path& further) {
  std::error_code ec;
  fs::recursive_directory_iterator it(primary, ec);
  if (ec) return false;
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return false;
    const fs::path& from = it->path();
    const fs::path to = further / from.lexically_relative(primary);
    if (is_database_side_file(from)) continue;
    const auto status = it->symlink_status(ec);
    if (fs::is_directory(status)) {
      fs::create_directories(to, ec);
    } else if (ec || !fs::is_regular_file(status)) {
      // A file the first process removed meanwhile (a journal after its commit) is no loss.
    } else if (read_header(from) || fs::exists(from.string() + "-wal")) {
      if (!copy_db(from, to)) return false;
    } else {
      fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    }
    if (ec && ec != std::errc::no_such_file_or_directory) return false;
    ec.clear();
  }
  return !ec;
}

}  // namespace

bool seed_data_dir(const fs::path& primary, const fs::path& further) {
  // A further directory is a copy each time it is taken: what an earlier process left in it
  // is older than the first process's data.
  clear(further);
  if (copy_tree(primary, further)) return true;
  clear(further);
  return false;
}

}  // namespace deskview::gtk
