/*
 * Runs boot_language against a shell script named reg that stands first on PATH, plays back
 * prepared outputs and notes its arguments. The tests then compare both the language found and the
 * registry keys asked for, in order. Each case builds its own FakeReg, because the script keeps
 * its call counter and files in the scratch directory beside it.
 */
#include "boot_language.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../common/test_env.hpp"

namespace orvel::shell {
namespace {

// A `reg` first on PATH: call n prints the file out.<n> (when there is one), records its
// arguments one a line in args.<n>, complains on standard error and fails, as reg does for a
// missing key.
class FakeReg {
 public:
  // The script raises the counter before using it, so outputs[0] answers call 1 as out.1. Calls
  // beyond the list find no file and print nothing on standard output.
  explicit FakeReg(const std::vector<std::string>& outputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i)
      write("out." + std::to_string(i + 1), outputs[i]);
    write("calls", "0\n");
    // The script ends with status 1 even after printing a value. The cases that still expect a
    // language therefore show that the output counts, whatever the exit status.
    write("reg",
          "#!/bin/sh\n"
          "dir=$(dirname \"$0\")\n"
          "n=$(( $(cat \"$dir/calls\") + 1 ))\n"
          "echo \"$n\" > \"$dir/calls\"\n"
          "printf '%s\\n' \"$@\" > \"$dir/args.$n\"\n"
          "if [ -f \"$dir/out.$n\" ]; then cat \"$dir/out.$n\"; fi\n"
          "echo 'ERROR: The system was unable to find the specified registry key or value.' >&2\n"
          "exit 1\n");
    // Without the execute permission the script could not be started as a program.
    std::filesystem::permissions(dir_.path() / "reg", std::filesystem::perms::owner_all);
    const char* path = ::getenv("PATH");
    // The old PATH stays behind the directory because the script itself needs dirname and cat. The
    // new value is built in full before set() changes the variable that path points into.
    env_.set("PATH", dir_.path().string() + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
  }

  // The key each call asked for, checking that the other three arguments came as given.
  [[nodiscard]] std::vector<std::string> keys() const {
    std::vector<std::string> keys;
    // The counter starts at 0, so when reg was not called the loop does not run and the list is
    // empty, as the identifier without a dot expects.
    const int calls = std::stoi(read("calls"));
    for (int n = 1; n <= calls; ++n) {
      std::istringstream args(read("args." + std::to_string(n)));
      std::string query, key, v, value, extra;
      std::getline(args, query);
      std::getline(args, key);
      std::getline(args, v);
      std::getline(args, value);
      EXPECT_EQ(query, "query");
      EXPECT_EQ(v, "/v");
      EXPECT_EQ(value, "Installer Language");
      // The script ends each argument with a newline, so a fifth line can only come from a further
      // argument.
      EXPECT_FALSE(std::getline(args, extra)) << "more than four arguments";
      keys.push_back(key);
    }
    return keys;
  }

 private:
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // script can be run.
  void write(const std::string& name, const std::string& content) const {
    std::ofstream(dir_.path() / name, std::ios::binary) << content;
  }
  [[nodiscard]] std::string read(const std::string& name) const {
    std::ifstream in(dir_.path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  test::ScratchDir dir_;
  test::ScopedEnv env_;
};

constexpr std::string_view IDENTIFIER = "test.orvel.desktop.tarnel";
const std::optional<std::string> PRODUCT = "Orvel-tarnel";
// The maker, "orvel", is what stands between the first and second dot of IDENTIFIER; the product
// name follows it.
const std::string KEY = "HKCU\\Software\\orvel\\Orvel-tarnel";

// How reg prints a found value.
std::string reg_sz(std::string_view data) {
  return "\r\nHKEY_CURRENT_USER\\Software\\orvel\\Orvel-tarnel\r\n    Installer Language    "
         "REG_SZ    " +
         std::string(data) + "\r\n\r\n";
}

TEST(BootLanguage, ReadsTheInstallerLanguageOfTheOnlyCandidate) {
  // The language sits in the low ten bits: 1065 is 0x0429 and 3113 is 0x0C29, and both leave
  // 0x029, Persian. A single plus sign is accepted, but a minus, a second plus, a hex prefix or
  // trailing letters make the number unreadable.
  const std::pair<std::string, std::string_view> cases[] = {
      {reg_sz("1065"), "fa"},
      {reg_sz("1033"), "en"},
      {reg_sz("1025"), "ar"},
      {reg_sz("1036"), ""},  // French: a number, but no language of ours
      {"1065", "fa"},
      {"+1065\n", "fa"},
      {"3113", "fa"},  // 0x0C29: any sublanguage of Persian
      {"4294967295", ""},
      {"4294967296", ""},  // past 32 bits: does not parse
      {"0x429", ""},
      {"-1065", ""},
      {"++1065", ""},
      {"1065x", ""},
      {"\xFF"
       "1065",
       ""},  // U+FFFD in front of the digits
      {"REG_SZ\xC2\xA0"
       "1033\xE2\x80\x83",
       "en"},  // no-break space and em space split too
      {"", ""},
      {" \r\n\t ", ""},
  };
  for (const auto& [output, language] : cases) {
    SCOPED_TRACE(testing::PrintToString(output));
    FakeReg reg({output});
    // Without a publisher the identifier gives the only candidate, so exactly one call is
    // expected, even when its answer is of no use.
    EXPECT_EQ(boot_language(std::nullopt, IDENTIFIER, PRODUCT), language);
    EXPECT_EQ(reg.keys(), std::vector<std::string>{KEY});
  }
}

TEST(BootLanguage, TriesTheNextCandidateUntilANumberAnswers) {
  const std::string pub_key = "HKCU\\Software\\Orvel Publisher\\Orvel-tarnel";
  // The search ends at the first answer that reads as a number, not at the first known language:
  // 1036 stops it with "" although 1065 would come next. Candidates are not merged or dropped when
  // empty, so an empty publisher and the empty maker of "a..b" ask for the same key twice.
  const struct {
    std::string name;
    std::optional<std::string> publisher;
    std::string_view identifier;
    std::optional<std::string> product;
    std::vector<std::string> outputs;
    std::string_view language;
    std::vector<std::string> keys;
  } cases[] = {
      {"publisher first, then the identifier's maker",
       "Orvel Publisher",
       IDENTIFIER,
       PRODUCT,
       {"", reg_sz("1025")},
       "ar",
       {pub_key, KEY}},
      {"a value that does not parse moves on",
       "Orvel Publisher",
       IDENTIFIER,
       PRODUCT,
       {reg_sz("0x429"), reg_sz("1065")},
       "fa",
       {pub_key, KEY}},
      {"an unknown language stops the search",
       "Orvel Publisher",
       IDENTIFIER,
       PRODUCT,
       {reg_sz("1036"), reg_sz("1065")},
       "",
       {pub_key}},
      {"no candidate answers", "Orvel Publisher", IDENTIFIER, PRODUCT, {}, "", {pub_key, KEY}},
      {"an identifier without a dot gives no candidate",
       std::nullopt,
       "tarnel",
       PRODUCT,
       {reg_sz("1065")},
       "",
       {}},
      {"up to the end without a second dot",
       std::nullopt,
       "com.maker",
       PRODUCT,
       {reg_sz("1065")},
       "fa",
       {"HKCU\\Software\\maker\\Orvel-tarnel"}},
      {"an empty candidate and no product name",
       "",
       "a..b",
       std::nullopt,
       {"", "1033"},
       "en",
       {"HKCU\\Software\\\\", "HKCU\\Software\\\\"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeReg reg(c.outputs);
    EXPECT_EQ(boot_language(c.publisher, c.identifier, c.product), c.language);
    EXPECT_EQ(reg.keys(), c.keys);
  }
}

TEST(BootLanguage, EmptyWithoutReg) {
  test::ScratchDir empty;
  test::ScopedEnv env;
  // With an empty directory as the whole PATH, reg cannot be found, and that has to end in the
  // empty language too.
  env.set("PATH", empty.path().string());
  EXPECT_EQ(boot_language("Orvel", IDENTIFIER, PRODUCT), "");
}

}  // namespace
}  // namespace orvel::shell
