// The `image` and `resources` groups: images by resource id, and closing resources.
#include "groups_fixture.hpp"

namespace deskview {
namespace {

using testing::Answer;
using testing::GroupsTest;

class ImageGroupTest : public GroupsTest {
 protected:
  std::uint64_t rid(const Json& reply) { return reply.get<std::uint64_t>(); }
  Json two_by_one = {{"rgba", {1, 2, 3, 4, 5, 6, 7, 8}}, {"width", 2u}, {"height", 1u}};
  Bytes encoded = {'R', 'G', 'B', 'A', 1, 1, 9, 8, 7, 6};
};

TEST_F(ImageGroupTest, NewImageKeepsItsPixels) {
  const auto id = rid(value("image", "new", two_by_one));
  EXPECT_EQ(value("image", "size", {{"rid", id}}), Json({{"width", 2}, {"height", 1}}));
  EXPECT_EQ(value("image", "rgba", {{"rid", id}}), Json({1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(ImageGroupTest, NewImageArgumentErrors) {
  const std::string at = " of command `plugin:image|new`: ";
  const std::pair<Json, std::string> cases[] = {
      {{{"rgba", {1, 2, 3}}, {"width", 1u}, {"height", 1u}},
       "image: 3 bytes of rgba for 1 x 1 pixels, which take 4 bytes each"},
      {{{"rgba", Json::array()}, {"width", 0u}, {"height", 1u}},
       "invalid argument `width`" + at + "expected 1 to 4294967295"},
      {{{"rgba", {1, 256}}, {"width", 1u}, {"height", 1u}},
       "invalid argument `rgba`" + at + "expected an array of integers from 0 to 255, found 256"},
      {{{"rgba", {1, 2, 3, 4}}, {"width", 1u}},
       "invalid argument `height`" + at + "the required key is missing"},
      {{{"rgba", "AAAA"}, {"width", 1u}, {"height", 1u}},
       "invalid argument `rgba`" + at + "expected an array, got string"},
  };
  for (const auto& [args, expected] : cases) EXPECT_EQ(error("image", "new", args), expected);
  // 2^32 x 2^32 x 4 does not fit in 64 bits: refused, never wrapped round to the length.
  EXPECT_EQ(error("image", "new",
                  {{"rgba", Json::array()}, {"width", 4294967295u}, {"height", 4294967295u}}),
            "image: 0 bytes of rgba for 4294967295 x 4294967295 pixels, which take 4 bytes each");
}

TEST_F(ImageGroupTest, FromBytesTakesRawBytesOrAnArray) {
  const Answer raw = call("image", "from_bytes", Payload(encoded), main);
  ASSERT_TRUE(raw.ok) << raw.value;
  EXPECT_EQ(value("image", "rgba", {{"rid", rid(raw.value)}}), Json({9, 8, 7, 6}));
  const auto id = rid(value("image", "from_bytes", {{"bytes", Json(encoded)}}));
  EXPECT_EQ(value("image", "size", {{"rid", id}}), Json({{"width", 1}, {"height", 1}}));

  const Answer bad = call("image", "from_bytes", Payload(Bytes{1, 2, 3}), main);
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.value, "image: not an image");
  EXPECT_EQ(error("image", "from_path", {{"path", "/no/such.png"}}),
            "image: cannot read /no/such.png");
}

TEST_F(ImageGroupTest, ClosedResourcesAreGoneAndIdsAreNotReused) {
  const auto first = rid(value("image", "new", two_by_one));
  EXPECT_EQ(value("resources", "close", {{"rid", first}}), nullptr);
  const std::string gone = "resource " + std::to_string(first) + " not found";
  EXPECT_EQ(error("image", "size", {{"rid", first}}), gone);
  EXPECT_EQ(error("resources", "close", {{"rid", first}}), gone);
  const auto second = rid(value("image", "new", two_by_one));
  EXPECT_GT(second, first);
  EXPECT_EQ(error("resources", "close", {{"rid", "1"}}),
            "invalid argument `rid` of command `plugin:resources|close`: expected an unsigned "
            "64-bit integer, got string");
}

TEST_F(ImageGroupTest, AnotherKindOfResourceIsNoImage) {
  const auto menu = value("menu", "new")["rid"].get<std::uint64_t>();
  EXPECT_EQ(error("image", "rgba", {{"rid", menu}}),
            "resource " + std::to_string(menu) + " is not an image");
}

TEST(PlainToolkitTest, DecodesNoImages) {
  auto groups = builtin_command_groups(plain_toolkit());
  App app = testing::build_app(AppBuilder(), testing::context_allowing({}));
  auto made =
      headless::make_invoke(app, {.command = "plugin:image|from_bytes", .payload = Bytes{1}});
  for (auto& g : groups) {
    if (g.name == "image") {
      EXPECT_TRUE(g.handler("from_bytes", std::move(made.invoke)));
    }
  }
  EXPECT_EQ(made.reply->value(), "image: no image decoder here");
}

}  // namespace
}  // namespace deskview
