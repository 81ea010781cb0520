/*
 * Runs parse_url over two JSON sets of shared test data and a small table of addresses.
 * run_url_records walks urltestdata.json once for records without a base and once for those with
 * one, and check_record judges each. The host records are wrapped in an https URL, so they pass
 * through the same parser. Superseded records are still run, but as expected failures, while hosts
 * that depend on the ICU version are skipped and counted.
 */
#include "orvel/platform/url.hpp"

#include <gtest/gtest.h>
#include <unicode/uvernum.h>

#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace orvel::platform {
namespace {

using nlohmann::json;

// Parsing runs with exceptions off, so a missing or malformed file yields a discarded value. That
// is no array, and the is_array assertion of the caller then ends the test.
json load_testdata(const std::string& name) {
  std::ifstream in(std::string(ORVEL_SHARED_DIR) + "/testdata/wpt-url/" + name);
  if (!in) ADD_FAILURE() << "cannot read " << name;
  return json::parse(in, nullptr, false);
}

// Inputs of the shared test data that this parser does not pass, each with its reason.
const std::map<std::string, std::string> known_failures = {};

// Records of the shared test data written before the URL Standard stopped letting ASCII "xn--"
// labels through unchecked: their labels are not valid Punycode (or decode to what a host may
// not hold), so they now fail, as they do in the engine's parser. Checked as failures.
const std::set<std::string> superseded_by_ace_label_checks = {
    "http://a.b.c.xn--pokxncvks",
    "http://10.0.0.xn--pokxncvks",
    "http://a.b.c.XN--pokxncvks",
    "http://a.b.c.Xn--pokxncvks",
    "http://10.0.0.XN--pokxncvks",
    "http://10.0.0.xN--pokxncvks",
    "file://xn--/p",
    "https://xn--/",
    // toascii.json
    "xn--a",
    "xn--a.xn--zca",
    "xn--ls8h=",
    "xn--1ug.example",
    "xn--a-yoc",
    "xn--zn7c.com",
    "xn--0.com",
};

// Host records that expect the UTS 46 mapping table of Unicode 15.1 (ICU 74 and later).
std::map<std::string, std::string> known_toascii_failures() {
  // The number comes from the ICU headers used for the build. From 74 on the list is empty, so no
  // host is skipped and the count of skips must be 0.
  if (U_ICU_VERSION_MAJOR_NUM >= 74) return {};
  const std::string why = "ICU " U_ICU_VERSION " maps by the Unicode 15.0 table";
  return {
      {"look\u180eout.net", why + ": U+180E is disallowed there, ignored since 15.1"},
      {"look\u206bout.net", why + ": U+206B is disallowed there, ignored since 15.1"},
      {"\u04c0.com", why + ": U+04C0 is disallowed there, mapped to U+04CF since 15.1"},
      {"\U0002f868.com", why + ": U+2F868 is disallowed there, mapped to U+36FC since 15.1"},
      {"\u2183.com", why + ": U+2183 is disallowed there, mapped to U+2184 since 15.1"},
      {"\u1e9e.com", why + ": U+1E9E maps to \"ss\" there, to U+00DF since 15.1"},
      {"\u1e9e.foo.com", why + ": U+1E9E maps to \"ss\" there, to U+00DF since 15.1"},
  };
}

// dump() quotes and escapes the text, so control characters and outer spaces of an input stay
// visible in a failure message.
std::string describe(const json& c) {
  std::string text = "input " + c["input"].dump();
  if (!c["base"].is_null()) text += " base " + c["base"].dump();
  return text;
}

// Ties a key of the JSON record to the accessor that must return its value. The lambdas below
// capture nothing, so they convert to plain function pointers.
struct Field {
  const char* name;
  std::string (*get)(const Url&);
};

const Field fields[] = {
    {"href", [](const Url& u) { return u.href(); }},
    {"protocol", [](const Url& u) { return u.protocol(); }},
    {"username", [](const Url& u) { return u.username(); }},
    {"password", [](const Url& u) { return u.password(); }},
    {"host", [](const Url& u) { return u.host(); }},
    {"hostname", [](const Url& u) { return u.hostname(); }},
    {"port", [](const Url& u) { return u.port(); }},
    {"pathname", [](const Url& u) { return u.pathname(); }},
    {"search", [](const Url& u) { return u.search(); }},
    {"hash", [](const Url& u) { return u.hash(); }},
    {"origin", [](const Url& u) { return u.origin(); }},
};

// Checks one record of urltestdata.json; true when every field matched.
bool check_record(json c) {
  // The record is taken by value, so the mark can be added here without touching the loaded data.
  if (superseded_by_ace_label_checks.contains(c["input"].get<std::string>())) c["failure"] = true;
  // Starts as an error, so a base that does not parse leaves the result failed. A record marked as
  // a failure accepts that, and any other record reports it.
  std::expected<Url, UrlError> url = std::unexpected(UrlError::Invalid);
  if (c["base"].is_null()) {
    url = parse_url(c["input"].get<std::string>());
  } else if (auto base = parse_url(c["base"].get<std::string>())) {
    // base ends with this branch while url is read further down, so a parsed address has to stand
    // without its base.
    url = parse_url(c["input"].get<std::string>(), &*base);
  }
  if (c.value("failure", false)) {
    // The message is only built when the expectation fails, that is when url holds a value, so
    // href() is not reached on an error.
    EXPECT_FALSE(url) << describe(c) << " should fail, parsed as " << url->href();
    return !url;
  }
  if (!url) {
    ADD_FAILURE() << describe(c) << " failed to parse, expected " << c["href"];
    return false;
  }
  bool ok = true;
  for (const Field& f : fields) {
    // Fields that the record leaves out are not compared.
    if (!c.contains(f.name)) continue;
    std::string expected = c[f.name].get<std::string>();
    std::string actual = f.get(*url);
    EXPECT_EQ(actual, expected) << describe(c) << " field " << f.name;
    // A mismatch does not end the loop, so one run reports every field that differs; ok stays
    // false after the first.
    ok = ok && actual == expected;
  }
  return ok;
}

void run_url_records(bool with_base) {
  json data = load_testdata("urltestdata.json");
  // An ASSERT only returns from the function it stands in. The two tests below do nothing after
  // this call, so nothing runs on without data.
  ASSERT_TRUE(data.is_array());
  int passed = 0, total = 0;
  for (const json& c : data) {
    // The array also holds entries that are not objects, and they must be ruled out before a key
    // is read. With with_base false, a record with a base gives false == false and is skipped; one
    // with a null base gives true == false and is kept.
    if (!c.is_object() || c["base"].is_null() == with_base) continue;
    ++total;
    // Comes after the count, so a known failure shows up as a gap between passed and total.
    if (known_failures.contains(c["input"].get<std::string>())) continue;
    passed += check_record(c) ? 1 : 0;
  }
  // Without this, data that matched no record would let the test pass with nothing checked.
  EXPECT_GT(total, 0);
  std::cout << passed << " of " << total << " records pass\n";
}

TEST(UrlTestdata, AbsoluteRecords) {
  run_url_records(false);
}

TEST(UrlTestdata, RecordsWithBase) {
  run_url_records(true);
}

// Host to ASCII, through the host of an https URL.
TEST(UrlTestdata, ToAsciiRecords) {
  json data = load_testdata("toascii.json");
  ASSERT_TRUE(data.is_array());
  const auto skipped = known_toascii_failures();
  int total = 0, skips = 0;
  for (const json& c : data) {
    if (!c.is_object()) continue;
    ++total;
    std::string input = c["input"].get<std::string>();
    if (skipped.contains(input)) {
      ++skips;
      continue;
    }
    auto url = parse_url("https://" + input + "/x");
    if (c["output"].is_null() || superseded_by_ace_label_checks.contains(input)) {
      EXPECT_FALSE(url) << "host " << c["input"] << " should fail, parsed as " << url->href();
      continue;
    }
    if (!url) {
      ADD_FAILURE() << "host " << c["input"] << " failed, expected " << c["output"];
      continue;
    }
    // The wrapped address has no port, so host and hostname must be equal.
    EXPECT_EQ(url->host(), c["output"].get<std::string>()) << "host " << c["input"];
    EXPECT_EQ(url->hostname(), c["output"].get<std::string>()) << "host " << c["input"];
  }
  EXPECT_GT(total, 0);
  // Each listed host has to turn up exactly once. If the list holds seven and the data only six of
  // them, 6 != 7 fails, and the stale entry gets noticed.
  EXPECT_EQ(skips, static_cast<int>(skipped.size())) << "a listed host is no longer in the data";
  std::cout << total - skips << " of " << total << " host records run, " << skips
            << " skipped for the ICU version\n";
}

// Address forms that the shell relies on when it compares start addresses and hosts.
struct AddressCase {
  const char* what;
  const char* input;
  const char* href;
  const char* host;
  const char* hostname;
  const char* port;
  const char* search;
  const char* origin;
};

const AddressCase address_cases[] = {
    {"scheme and host are lower-cased", "HTTPS://APP.ORVEL.TEST/app/tarnel",
     "https://app.orvel.test/app/tarnel", "app.orvel.test", "app.orvel.test", "", "",
     "https://app.orvel.test"},
    {"outer controls and spaces, inner tabs and newlines go",
     "\x01 \t https://app.orvel.test/a\tpp/\ntarnel?x=1\r \x1f",
     "https://app.orvel.test/app/tarnel?x=1", "app.orvel.test", "app.orvel.test", "", "?x=1",
     "https://app.orvel.test"},
    {"the default port is dropped", "https://app.orvel.test:443/x", "https://app.orvel.test/x",
     "app.orvel.test", "app.orvel.test", "", "", "https://app.orvel.test"},
    {"another port is kept", "https://app.orvel.test:8443/x", "https://app.orvel.test:8443/x",
     "app.orvel.test:8443", "app.orvel.test", "8443", "", "https://app.orvel.test:8443"},
    {"IPv6 hosts are bracketed and compressed", "https://[0:0:0:0:0:0:0:1]:8443/x",
     "https://[::1]:8443/x", "[::1]:8443", "[::1]", "8443", "", "https://[::1]:8443"},
    {"the start address keeps its query",
     "https://app.orvel.test/app/tarnel?standalone=1&sv=1.0.0.4",
     "https://app.orvel.test/app/tarnel?standalone=1&sv=1.0.0.4", "app.orvel.test",
     "app.orvel.test", "", "?standalone=1&sv=1.0.0.4", "https://app.orvel.test"},
};

TEST(Url, AddressForms) {
  for (const AddressCase& c : address_cases) {
    SCOPED_TRACE(c.what);
    auto url = parse_url(c.input);
    // url is dereferenced below, so a row that does not parse ends the whole test, later rows
    // included.
    ASSERT_TRUE(url);
    EXPECT_EQ(url->href(), c.href);
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_TRUE(url->has_host());
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->hostname(), c.hostname);
    EXPECT_EQ(url->port(), c.port);
    // An empty port column stands for no number at all: ":443" on https leaves port() empty and
    // port_number() without a value, while ":8443" fills both.
    EXPECT_EQ(url->port_number().has_value(), *c.port != '\0');
    EXPECT_EQ(url->search(), c.search);
    EXPECT_EQ(url->origin(), c.origin);
  }
}

// A bare path has no scheme to start from, so it cannot be parsed alone. The error must have some
// text, but its wording is left open.
TEST(Url, RelativeInputNeedsABase) {
  auto url = parse_url("/app/tarnel");
  ASSERT_FALSE(url);
  EXPECT_FALSE(url_error_text(url.error()).empty());
}

}  // namespace
}  // namespace orvel::platform
