// The vault against a real Secret Service (run inside the sandbox with a private keyring), cross-
// checked with secret-tool as an independent client.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>

#include <orvel/platform/process.hpp>
#include <orvel/settings.hpp>
#include <orvel/signin/vault.hpp>

#include "../common/keyring.hpp"

namespace orvel::signin {
namespace {

const std::string TOKEN = "rt-0123456789abcdef";

platform::ProcessResult run(std::vector<std::string> args) {
  platform::ProcessSpec spec;
  spec.program = args.front();
  spec.args.assign(args.begin() + 1, args.end());
  spec.stdin_mode = platform::Stdio::Null;
  spec.stdout_mode = platform::Stdio::Capture;
  spec.stderr_mode = platform::Stdio::Capture;
  auto result = platform::run_and_wait(spec);
  if (!result) throw std::runtime_error("cannot run " + spec.program);
  return *result;
}

struct Item {
  std::string secret;
  // The item's type; secret-tool shows it only when its property cache has it.
  std::optional<std::string> schema;
  std::map<std::string, std::string> attributes;
};

// The type the Secret Service gives an item stored without a schema.
constexpr const char* GENERIC_SCHEMA = "org.freedesktop.Secret.Generic";

// Every item of the service (and of the further attributes), as secret-tool lists them. It writes
// attributes to standard error, the rest to standard output: the attributes are told apart only
// when one item is found.
std::vector<Item> items(const std::string& service, const std::vector<std::string>& more = {}) {
  std::vector<std::string> command = {"secret-tool", "search",  "--all",
                                      "--unlock",    "service", service};
  command.insert(command.end(), more.begin(), more.end());
  auto result = run(command);
  std::vector<Item> found;
  std::istringstream in(result.out + result.err);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("[")) found.emplace_back();
    if (found.empty()) continue;
    const auto eq = line.find(" = ");
    if (eq == std::string::npos) continue;
    const std::string name = line.substr(0, eq);
    const std::string value = line.substr(eq + 3);
    if (name == "secret") found.back().secret = value;
    if (name == "schema") found.back().schema = value;
    if (name.starts_with("attribute.")) found.back().attributes[name.substr(10)] = value;
  }
  return found;
}

void tool_store(const std::string& service, const std::string& target, const std::string& text) {
  auto result = run({"sh", "-c",
                     "printf '%s' \"$1\" | secret-tool store --label=test service \"$2\" "
                     "username shared target \"$3\"",
                     "sh", text, service, target});
  ASSERT_EQ(result.exit_code, 0) << result.err;
}

// An item with exactly these attributes (name, value, ...), as another client may write it.
void tool_store_with(const std::vector<std::string>& attributes, const std::string& text) {
  std::string script = "printf '%s' \"$1\" | secret-tool store --label=test";
  std::vector<std::string> args = {"sh", "-c", "", "sh", text};
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    script += " \"$" + std::to_string(i + 2) + "\"";
    args.push_back(attributes[i]);
  }
  args[2] = script;
  auto result = run(args);
  ASSERT_EQ(result.exit_code, 0) << result.err;
}

class Vault : public testing::Test {
 protected:
  void SetUp() override {
    if (::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
      GTEST_SKIP() << "needs sandbox-run --keyring";
    ASSERT_TRUE(vault_delete(key_));
    ASSERT_TRUE(items(key_.service).empty());
  }
  void TearDown() override { (void)vault_delete(key_); }

  const VaultKey key_ = shared_vault_key();
};

TEST_F(Vault, KeyIsTheSharedEntry) {
  EXPECT_EQ(key_, (VaultKey{std::string(settings::SIGNIN_VAULT_SERVICE), "shared"}));
}

TEST_F(Vault, StoredRecordReadsBackAndIsOneItemWithTheSharedAttributes) {
  auto record = new_shared_record("user-1", TOKEN);
  ASSERT_TRUE(record);
  const std::string json = shared_record_json(*record);
  ASSERT_TRUE(vault_store(key_, json));

  auto read = read_shared_record(key_);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, record);

  auto found = items(key_.service);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].secret, json);
  EXPECT_EQ(found[0].attributes["service"], key_.service);
  EXPECT_EQ(found[0].attributes["username"], "shared");
  EXPECT_EQ(found[0].attributes["target"], "default");
  EXPECT_EQ(found[0].attributes.size(), 3u);
  EXPECT_EQ(found[0].schema.value_or(GENERIC_SCHEMA), GENERIC_SCHEMA);

  // Storing again replaces the item.
  auto second = new_shared_record("user-2", TOKEN + "x");
  ASSERT_TRUE(vault_store(key_, shared_record_json(*second)));
  found = items(key_.service);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].secret, shared_record_json(*second));
}

TEST_F(Vault, ItemWrittenByAnotherClientIsReadAndReplaced) {
  const std::string json = R"({"v":1,"user_id":"other-shell","refresh_token":")" + TOKEN +
                           R"(","updated_at":1700000000000})";
  tool_store(key_.service, "default", json);
  auto read = read_shared_record(key_);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, (SharedRecord{1, "other-shell", TOKEN, 1700000000000}));

  ASSERT_TRUE(vault_store(key_, shared_record_json({1, "mine", TOKEN, 5})));
  auto found = items(key_.service);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].secret, shared_record_json({1, "mine", TOKEN, 5}));
}

TEST_F(Vault, FoundByServiceAndUserAlone) {
  tool_store(key_.service, "elsewhere", shared_record_json({1, "u", TOKEN, 1}));
  auto read = read_shared_record(key_);
  ASSERT_TRUE(read && *read);
  EXPECT_EQ((*read)->user_id, "u");
  ASSERT_TRUE(vault_delete(key_));
  EXPECT_TRUE(items(key_.service).empty());
}

// Whatever items other clients left that a read finds, a store replaces them all: the record
// stored is the record read back, and one item holds it.
TEST_F(Vault, StoreReplacesEveryItemThatAReadWouldFind) {
  const std::string& service = key_.service;
  const std::string theirs = shared_record_json({1, "other-client", TOKEN, 1});
  const std::vector<std::vector<std::vector<std::string>>> cases = {
      {{"service", service, "username", "shared"}},
      {{"service", service, "username", "shared", "target", "elsewhere"}},
      {{"service", service, "username", "shared", "target", "default", "extra", "x"}},
      {{"service", service, "username", "shared"},
       {"service", service, "username", "shared", "target", "default"},
       {"service", service, "username", "shared", "app", "y"}},
  };
  for (const auto& shapes : cases) {
    SCOPED_TRACE(testing::PrintToString(shapes));
    for (const auto& attributes : shapes) tool_store_with(attributes, theirs);
    // Another user name of the same service is another entry: it stays.
    tool_store_with({"service", service, "username", "someone-else"}, theirs);

    const SharedRecord mine{1, "mine", TOKEN, 5};
    ASSERT_TRUE(vault_store(key_, shared_record_json(mine)));
    for (int read = 0; read < 3; ++read) {
      auto back = read_shared_record(key_);
      ASSERT_TRUE(back && *back);
      EXPECT_EQ(**back, mine);
    }
    auto found = items(service, {"username", "shared"});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].secret, shared_record_json(mine));
    EXPECT_EQ(found[0].attributes,
              (std::map<std::string, std::string>{
                  {"service", service}, {"username", "shared"}, {"target", "default"}}));
    ASSERT_TRUE(vault_delete(key_));
    EXPECT_EQ(items(service).size(), 1u);
    ASSERT_TRUE(
        run({"secret-tool", "clear", "service", service, "username", "someone-else"}).exit_code ==
        0);
  }
}

TEST_F(Vault, MissingEntryIsNoRecordAndDeletesFine) {
  auto read = read_shared_record(key_);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_FALSE(*read);
  EXPECT_TRUE(vault_delete(key_));
}

TEST_F(Vault, TextThatIsNoRecordReadsAsNoneAndStays) {
  for (const std::string& text : {std::string("not json"), shared_record_json({2, "u", TOKEN, 1}),
                                  shared_record_json({1, "u", "short", 1})}) {
    tool_store(key_.service, "default", text);
    auto read = read_shared_record(key_);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_FALSE(*read) << text;
    auto found = items(key_.service);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].secret, text);
  }
}

// Unlike a text that is no record, a secret that is no text at all is an error of the vault.
TEST_F(Vault, SecretThatIsNotTextIsAVaultError) {
  tool_store(key_.service, "default", "\xff\xfe");
  auto read = read_shared_record(key_);
  ASSERT_FALSE(read);
  EXPECT_FALSE(read.error().message.empty());
  EXPECT_TRUE(vault_delete(key_));
  EXPECT_TRUE(items(key_.service).empty());
}

TEST_F(Vault, SizeLimitOfTheWindowsCredentialHolds) {
  // 53 characters of syntax, 13 digits of updated_at: 1,214 for the two texts fill 1,280.
  const std::string user_id(64, 'u');
  const SharedRecord fits{1, user_id, std::string(1214 - 64, 't'), 1700000000000};
  ASSERT_EQ(shared_record_json(fits).size(), 1280u);
  ASSERT_TRUE(vault_store(key_, shared_record_json(fits)));
  auto read = read_shared_record(key_);
  ASSERT_TRUE(read && *read);
  EXPECT_EQ(**read, fits);

  SharedRecord too_long = fits;
  too_long.refresh_token += 't';
  EXPECT_FALSE(vault_store(key_, shared_record_json(too_long)));
  read = read_shared_record(key_);
  ASSERT_TRUE(read && *read);
  EXPECT_EQ(**read, fits);  // the previous entry stays
  EXPECT_EQ(items(key_.service).size(), 1u);
}

// Run in a sandbox of its own: the login collection is locked as a screen lock does. A locked
// vault is an error for all three operations, never "no entry", and nothing is changed.
TEST(VaultLocked, EveryOperationFailsAndChangesNothing) {
  if (::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
    GTEST_SKIP() << "needs sandbox-run --keyring";
  }
  const VaultKey key = shared_vault_key();
  const std::string stored = shared_record_json({1, "kept", TOKEN, 1});

  for (const bool with_record : {false, true}) {
    SCOPED_TRACE(with_record ? "a record stored" : "no record");
    if (with_record) {
      ASSERT_TRUE(vault_store(key, stored));
    }
    ASSERT_TRUE(test::lock_login_collection());

    auto read = read_shared_record(key);
    EXPECT_FALSE(read) << "read as " << (read && *read ? "a record" : "no record");
    EXPECT_FALSE(vault_store(key, shared_record_json({1, "new", TOKEN, 2})));
    EXPECT_FALSE(vault_delete(key));

    ASSERT_TRUE(test::unlock_login_collection());
    read = read_shared_record(key);
    ASSERT_TRUE(read) << read.error().message;
    if (with_record) {
      ASSERT_TRUE(*read);
      EXPECT_EQ(shared_record_json(**read), stored);
    } else {
      EXPECT_FALSE(*read);
    }
  }
  EXPECT_EQ(items(key.service).size(), 1u);
  EXPECT_TRUE(vault_delete(key));
}

TEST(SecretSizeLimit, CountsUtf16Bytes) {
  EXPECT_EQ(platform::vault_secret_size(""), 0u);
  EXPECT_EQ(platform::vault_secret_size("abc"), 6u);
  EXPECT_EQ(platform::vault_secret_size("\xc3\xa9\xe2\x82\xac"), 4u);  // two BMP characters
  EXPECT_EQ(platform::vault_secret_size("\xf0\x9f\x98\x80"), 4u);      // one surrogate pair
  EXPECT_FALSE(platform::vault_secret_size("\xff"));
}

}  // namespace
}  // namespace orvel::signin
