#include <gtest/gtest.h>

#include <algorithm>

#include "orvel/settings.hpp"
#include "startup.hpp"

namespace orvel::shell {
namespace {

const std::string HOST(settings::APP_HOST);
const std::string BUILTIN(settings::START_ADDRESS);

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

struct Case {
  std::string name;
  std::vector<std::string> args;
  std::string expected;
};

TEST(StartAddress, TakesOnlyAnHttpsFirstArgumentOnTheApplicationHost) {
  const std::string other_port = "https://" + HOST + ":8443/app/other?x=1#y";
  const std::string capitals = "HTTPS://" + upper(HOST) + "/app/tarnel";
  const std::string blanks = "  https://" + HOST + "/app/tarnel?a=b  ";
  const std::string credentials = "https://user:secret@" + HOST + "/app/tarnel";
  const std::string no_slashes = "https:" + HOST + "/app/tarnel";
  const std::size_t dot = HOST.find('.');
  const std::string percent_host =
      "https://" + HOST.substr(0, dot) + "%2E" + HOST.substr(dot + 1) + "/app/tarnel";
  const Case cases[] = {
      {"no arguments at all", {}, BUILTIN},
      {"no element 1", {"orvel-tarnel"}, BUILTIN},
      {"port, path, query and fragment are not compared", {"orvel-tarnel", other_port}, other_port},
      {"scheme and host in capitals keep their case", {"orvel-tarnel", capitals}, capitals},
      {"blanks around are kept", {"orvel-tarnel", blanks}, blanks},
      {"credentials are not compared", {"orvel-tarnel", credentials}, credentials},
      {"special scheme without slashes", {"orvel-tarnel", no_slashes}, no_slashes},
      {"percent-encoded host", {"orvel-tarnel", percent_host}, percent_host},
      {"http", {"orvel-tarnel", "http://" + HOST + "/app/tarnel"}, BUILTIN},
      {"another scheme", {"orvel-tarnel", "wss://" + HOST + "/"}, BUILTIN},
      {"another host", {"orvel-tarnel", "https://foreign.test/app/tarnel"}, BUILTIN},
      {"a subdomain", {"orvel-tarnel", "https://deep." + HOST + "/app/tarnel"}, BUILTIN},
      {"a trailing dot", {"orvel-tarnel", "https://" + HOST + "./app/tarnel"}, BUILTIN},
      {"an IP address", {"orvel-tarnel", "https://127.0.0.1/app/tarnel"}, BUILTIN},
      {"an option of another program", {"orvel-tarnel", "--no-sandbox"}, BUILTIN},
      {"a relative path", {"orvel-tarnel", "app/tarnel"}, BUILTIN},
      {"an empty text", {"orvel-tarnel", ""}, BUILTIN},
      {"does not parse", {"orvel-tarnel", "https://" + HOST + ":99999/"}, BUILTIN},
      {"a qualifying second argument is ignored",
       {"orvel-tarnel", "--flag", "https://" + HOST + "/other"},
       BUILTIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_start_address(c.args), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace orvel::shell
