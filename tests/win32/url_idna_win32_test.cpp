// Host names to ASCII through the system's IdnToAscii, against the shared URL test data.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "orvel/platform/url.hpp"

namespace orvel::platform {
namespace {

using nlohmann::json;

// Runs every host of the shared test data through parse_url() and collects the inputs whose result
// is not the expected one. That set must equal the table of known differences, each entry of which
// carries its reason. A second test checks a few fixed hosts whose results hold whatever the table
// says.
json load_testdata(const std::string& name) {
  std::ifstream in(std::string(ORVEL_SHARED_DIR) + "/testdata/wpt-url/" + name);
  if (!in) ADD_FAILURE() << "cannot read " << name;
  // With exceptions off, unreadable or malformed text gives a discarded value, which the
  // is_array() check in the test then stops.
  return json::parse(in, nullptr, false);
}

// The inputs whose host the system's conversion gives otherwise than the URL Standard's UTS 46
// processing (measured under Wine), each with the reason.
constexpr const char* DEVIATION =
    "ß and ς are mapped to \"ss\" and \"σ\" (transitional processing)";
// The entries under this reason contain U+200C or U+200D, whose use the standard allows only in
// certain contexts.
constexpr const char* JOINER = "zero-width joiners are dropped instead of checked in context";
// The entries under this reason hold right-to-left characters in a position that the rule forbids,
// such as an Arabic letter followed by a Latin one.
constexpr const char* BIDI = "no Bidi rule check";
// A DNS label has at most 63 characters; the long entry exceeds that once it is encoded.
constexpr const char* HYPHEN_AND_LENGTH = "hyphen placement and label length are checked";
constexpr const char* OLDER_TABLE = "an older Unicode mapping table";
constexpr const char* DECODES_TO_DEVIATION =
    "an \"xn--\" label that decodes to \u00df fails the system's check (transitional processing)";
// Here the difference comes from the data and not from the system's conversion: the refusal is the
// wanted result.
constexpr const char* ACE_CHECKED =
    "the data predates the URL Standard's check of \"xn--\" labels: refused, as the standard says";
// clang-format off
const std::map<std::string, const char*> IDN_TO_ASCII_DIFFERS = {
    {"-x.\u00df", DEVIATION},
    {"01234567890123456789012345678901234567890123456789.01234567890123456789012345678901234567890123456789.01234567890123456789012345678901234567890123456789.01234567890123456789012345678901234567890123456789.0123456789012345678901234567890123456789012345678.\u00df", DEVIATION},
    {"ab--c.\u00df", DEVIATION},
    {"a\u2020--", HYPHEN_AND_LENGTH},
    {"fa\u00df.de", DEVIATION},
    {"look\u05beout.net", BIDI},
    {"look\u180eout.net", OLDER_TABLE},
    {"look\u206bout.net", OLDER_TABLE},
    {"x-.\u00df", DEVIATION},
    {"x..\u00df", DEVIATION},
    {"x01234567890123456789012345678901234567890123456789012345678901x.\u00df", DEVIATION},
    {"x01234567890123456789012345678901234567890123456789012345678901\u2020", HYPHEN_AND_LENGTH},
    {"-x.xn--zca", DECODES_TO_DEVIATION},
    {"01234567890123456789012345678901234567890123456789.01234567890123456789012345678901234567890123456789.01234567890123456789012345678901234567890123456789.01234567890123456789012345678901234567890123456789.0123456789012345678901234567890123456789012345678.xn--zca", DECODES_TO_DEVIATION},
    {"ab--c.xn--zca", DECODES_TO_DEVIATION},
    {"x-.xn--zca", DECODES_TO_DEVIATION},
    {"x..xn--zca", DECODES_TO_DEVIATION},
    {"x01234567890123456789012345678901234567890123456789012345678901x.xn--zca", DECODES_TO_DEVIATION},
    {"xn--zca.xn--zca", DECODES_TO_DEVIATION},
    {"xn--0.com", ACE_CHECKED},
    {"xn--1ug.example", ACE_CHECKED},
    {"xn--a", ACE_CHECKED},
    {"xn--a.xn--zca", ACE_CHECKED},
    {"xn--ls8h=", ACE_CHECKED},
    {"xn--zn7c.com", ACE_CHECKED},
    {"xn--zca.\u00df", DEVIATION},
    {"\u03b2\u03cc\u03bb\u03bf\u03c2.com", DEVIATION},
    {"\u04c0.com", OLDER_TABLE},
    {"\u0646\u0627\u0645\u0647\u200c\u0627\u06cc", JOINER},
    {"\u0646\u0627\u0645\u0647\u200c\u0627\u06cc.com", JOINER},
    {"\u064aa", BIDI},
    {"\u0dc1\u0dca\u200d\u0dbb\u0dd3", JOINER},
    {"\u0dc1\u0dca\u200d\u0dbb\u0dd3.com", JOINER},
    {"\u1e9e.com", DEVIATION},
    {"\u1e9e.foo.com", DEVIATION},
    {"\u2183.com", OLDER_TABLE},
    {"\U0002f868.com", OLDER_TABLE},
};
// clang-format on

TEST(Win32Idna, ToAsciiRecordsDifferOnlyWhereListed) {
  const json data = load_testdata("toascii.json");
  ASSERT_TRUE(data.is_array());
  // A set, so an input that differs in several records counts once, and the order matches that of
  // the table for the comparison at the end.
  std::set<std::string> differing;
  int total = 0;
  for (const json& c : data) {
    // Entries that are not objects hold no record and stay out of the total.
    if (!c.is_object()) continue;
    ++total;
    const std::string input = c["input"].get<std::string>();
    // The input is placed in an https URL because host conversion is reached only through
    // parse_url(); for this scheme the host is treated as a domain name.
    const auto url = parse_url("https://" + input + "/x");
    // A null output means that the URL must be refused. Otherwise it must parse and give exactly
    // the expected host, so a refusal counts as a difference too.
    const bool same =
        c["output"].is_null() ? !url : url && url->hostname() == c["output"].get<std::string>();
    if (!same) differing.insert(input);
  }
  std::set<std::string> listed;
  for (const auto& [input, why] : IDN_TO_ASCII_DIFFERS) listed.insert(input);
  // Printed before the check, so a failing run shows each differing input with its reason, or "not
  // listed" for a new one.
  for (const std::string& input : differing) {
    std::cout << "differs: " << json(input).dump() << ": "
              << (IDN_TO_ASCII_DIFFERS.contains(input) ? IDN_TO_ASCII_DIFFERS.at(input)
                                                       : "not listed")
              << "\n";
  }
  std::cout << total - differing.size() << " of " << total
            << " host records as the standard says\n";
  // Equality works both ways: a new difference fails, and so does a listed input that now converts
  // as expected or has left the data. The table has to be updated in either case.
  EXPECT_EQ(differing, listed);
}

TEST(Win32Idna, TheShellsOwnHostsConvert) {
  // The first name is split after \xBC because a hexadecimal escape takes in every hex digit that
  // follows, and the `c` of "cher" is one. The cases cover lowering of capitals, encoding of Latin
  // and Arabic letters from UTF-8, and an already encoded name that must stay as it is.
  const struct {
    const char* input;
    const char* host;
  } cases[] = {
      {"https://APP.ORVEL.TEST/app/tarnel", "app.orvel.test"},
      {"https://b\xC3\xBC"
       "cher.example/",
       "xn--bcher-kva.example"},
      {"https://\xD9\x85\xD8\xAB\xD8\xA7\xD9\x84.example/", "xn--mgbh0fb.example"},
      {"https://xn--bcher-kva.example/", "xn--bcher-kva.example"},
  };
  for (const auto& c : cases) {
    const auto url = parse_url(c.input);
    ASSERT_TRUE(url) << c.input;
    EXPECT_EQ(url->hostname(), c.host) << c.input;
  }
}

}  // namespace
}  // namespace orvel::platform
