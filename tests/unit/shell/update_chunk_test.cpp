#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "chunk_base64.hpp"

namespace orvel::shell {
namespace {

TEST(ChunkBase64, DecodesLeniently) {
  using namespace std::string_literals;
  const struct {
    std::string data;
    std::optional<std::string> bytes;
  } cases[] = {
      {"QUJD", "ABC"},
      {"QUI=", "AB"},
      {"QQ", "A"},
      {"Q", ""},
      {"=", ""},
      {"", ""},
      {"QU JD\r\n", "ABC"},
      {"\tQ\nU\rJ D", "ABC"},
      {"QUJD=garbage", "ABC"},
      {"QUJD=-\x80", "ABC"},
      {"QUJDRA", "ABCD"},
      {"QUJDQ UJDQUJD", "ABCABCABC"},
      {"QUJDQUJDQQ==QUJD", "ABCABCA"},
      {"QUJDQUJ-QUJD", std::nullopt},
      {"QUJDQUJD\x80QUJ", std::nullopt},
      {"AAAA", "\0\0\0"s},
      {"////", "\xFF\xFF\xFF"},
      {"+/+/", "\xFB\xFF\xBF"},
      {"QUJD-", std::nullopt},
      {"QUJD_", std::nullopt},
      {"QU\vJD", std::nullopt},
      {"QU\fJD", std::nullopt},
      {"QU\0JD"s, std::nullopt},
      {"QUJD\x80", std::nullopt},
      {"\xC3\xA9", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_chunk_base64(c.data), c.bytes) << '"' << c.data << '"';
  }
}

TEST(ChunkBase64, ALargeChunkRoundTrips) {
  std::string data;
  for (int i = 0; i < 100000; ++i) data += "AAEC";
  const auto bytes = decode_chunk_base64(data);
  ASSERT_TRUE(bytes.has_value());
  ASSERT_EQ(bytes->size(), 300000u);
  EXPECT_EQ(bytes->substr(0, 6), std::string("\x00\x01\x02\x00\x01\x02", 6));
}

TEST(UpdatePercent, RoundsHalfAwayFromZeroAndCapsAt100) {
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  const struct {
    std::uint64_t received, total;
    std::int32_t percent;
  } cases[] = {
      {1, 8, 13},      {199, 200, 100}, {300, 200, 100}, {0, 200, 0}, {1, 200, 1},
      {1, 1000, 0},    {1, 3, 33},      {2, 3, 67},      {0, 0, -1},  {5, 0, -1},
      {max, max, 100}, {max, 1, 100},   {1, max, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(update_percent(c.received, c.total), c.percent) << c.received << "/" << c.total;
  }
}

}  // namespace
}  // namespace orvel::shell
