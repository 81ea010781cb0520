/*
 * Checks the application context made for the program: settings, package facts, fixed members, the
 * window icon and the embedded page. The tests read it through built_context(), and two of them
 * also fill a context of their own with build_app_context, to compare where the icon's pixels live
 * and to give the asset reader other files. The embedded page is compared with its file in the
 * source tree, so an edit to that page also means updating the size and line count expected here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "built_context.hpp"
#include "deskview/page_api.hpp"
#include "orvel/settings.hpp"

namespace {

TEST(AppContext, ConfigurationValues) {
  const deskview::AppSettings& s = built_context().config;
  EXPECT_EQ(s.product_name, "Orvel-tarnel");
  EXPECT_EQ(s.version, "1.0.0");
  EXPECT_EQ(s.identifier, orvel::settings::APP_IDENTIFIER);
  EXPECT_EQ(s.frontend_dist, std::filesystem::path("../dist-stub"));
  EXPECT_FALSE(s.publisher);
  EXPECT_TRUE(s.windows.empty());
  EXPECT_FALSE(s.content_security_policy);
  EXPECT_TRUE(s.global_api);
  EXPECT_TRUE(s.plugins.empty());

  const std::vector<std::string> names = {"32x32.png", "128x128.png", "128x128@2x.png", "icon.png",
                                          "icon.ico"};
  // The loop indexes both lists by the same `i`, so the lengths must agree first; the order of the
  // icons is checked along with their names.
  ASSERT_EQ(s.bundle_icons.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_TRUE(s.bundle_icons[i].is_absolute()) << s.bundle_icons[i];
    EXPECT_EQ(s.bundle_icons[i].filename(), names[i]);
    // Every icon must lie in the first one's folder, whose location itself is left open beyond
    // being absolute.
    EXPECT_EQ(s.bundle_icons[i].parent_path(), s.bundle_icons[0].parent_path());
  }
}

TEST(AppContext, PackageFacts) {
  const deskview::AppContext& c = built_context();
  const deskview::PackageRecord& p = c.package;
  EXPECT_EQ(p.name, c.config.product_name);
  EXPECT_EQ(p.version.major, 1u);
  EXPECT_EQ(p.version.minor, 0u);
  EXPECT_EQ(p.version.patch, 0u);
  EXPECT_EQ(p.version.pre_release, "");
  EXPECT_EQ(p.version.build_metadata, "");
  EXPECT_EQ(p.authors, "Orvel");
  EXPECT_EQ(p.description, "Orvel desktop standalone \xE2\x80\x94 tarnel");

  // The expected value is worked out from the product name, lower case with "-" turned into "_":
  // "Orvel-tarnel" gives "orvel_tarnel".
  std::string derived = p.name;
  std::ranges::transform(derived, derived.begin(), [](char ch) {
    return ch == '-' ? '_' : static_cast<char>(std::tolower(ch));
  });
  EXPECT_EQ(p.code_package_name, derived);

  // A released version outranks every pre-release of itself.
  for (const char* pre : {"1.0.0-0", "1.0.0-rc.1", "1.0.0-zzz", "1.0.0-alpha+build"}) {
    auto v = deskview::parse_semantic_version(pre);
    ASSERT_TRUE(v) << pre;
    // Compared by version precedence, not as text: the string "1.0.0-zzz" would sort after
    // "1.0.0", yet the plain version must come out greater.
    EXPECT_EQ(deskview::compare(p.version, *v), std::strong_ordering::greater) << pre;
  }
}

TEST(AppContext, FixedMembers) {
  const deskview::AppContext& c = built_context();
  EXPECT_FALSE(c.app_icon);
  ASSERT_TRUE(c.global_api_scripts);
  ASSERT_EQ(c.global_api_scripts->size(), 1u);
  EXPECT_EQ(c.global_api_scripts->front(), deskview::page_api_script());
  EXPECT_TRUE(c.capability.has_app_manifest);
}

TEST(DefaultWindowIcon, SizeAndAlphaCounts) {
  const auto& icon = built_context().default_window_icon;
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 16u);
  EXPECT_EQ(icon->height, 16u);
  // 16 x 16 pixels of 4 bytes each make 1024. The loop below reads up to index 255 * 4 + 3 = 1023,
  // so a shorter buffer must stop the test here.
  ASSERT_EQ(icon->rgba.size(), 1024u);

  int opaque = 0, partial = 0, clear = 0;
  std::vector<std::pair<int, int>> clear_at;
  for (int i = 0; i < 256; ++i) {
    // Alpha is the last of a pixel's four bytes. Pixels run row by row, so number 240 is column
    // 240 % 16 = 0, row 240 / 16 = 15, the first pixel of the last row.
    const std::uint8_t a = icon->rgba[i * 4 + 3];
    if (a == 255) {
      ++opaque;
    } else if (a == 0) {
      ++clear;
      clear_at.emplace_back(i % 16, i / 16);
    } else {
      ++partial;
    }
  }
  // The three counts add up to the 256 pixels. The clear ones may lie only in corners, and as
  // there are three of them, one corner is not fully clear.
  EXPECT_EQ(opaque, 228);
  EXPECT_EQ(partial, 25);
  EXPECT_EQ(clear, 3);
  for (auto [x, y] : clear_at) {
    EXPECT_TRUE((x == 0 || x == 15) && (y == 0 || y == 15)) << x << "," << y;
  }
}

TEST(DefaultWindowIcon, BorrowsStaticData) {
  deskview::AppContext other;
  orvel::config::build_app_context(other, orvel::config::embedded_assets());
  // Equal pointers, not just equal bytes, show that two contexts view the same pixels and that
  // neither holds its own copy.
  EXPECT_EQ(other.default_window_icon->rgba.data(),
            built_context().default_window_icon->rgba.data());
}

// Reads a file of the source tree in binary, so line ends stay as stored. A file that cannot be
// opened gives an empty string, which then fails the caller's comparison.
std::string source_file(const char* relative) {
  std::ifstream in(std::string(ORVEL_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AssetReader, IndexPageIsTheBlankPage) {
  const auto page = built_context().assets->get("/index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->size(), 472u);
  EXPECT_EQ(*page, source_file("config/dist-stub/index.html"));
  // Ten line feeds with one as the last byte mean ten lines, each of them ended.
  EXPECT_EQ(std::ranges::count(*page, '\n'), 10);
  EXPECT_EQ(page->back(), '\n');
  EXPECT_TRUE(page->starts_with("<!DOCTYPE html>\n<!--\n"));
  EXPECT_TRUE(page->ends_with("\n-->\n<html><body></body></html>\n"));
}

// A path must equal the stored one exactly: case, the single leading slash and the absence of a
// query all count, and "/" does not stand for the index page.
TEST(AssetReader, OtherPathsHoldNothing) {
  for (const char* path : {"/", "/index.htm", "index.html", "/INDEX.HTML", "/index.html/",
                           "//index.html", "/index.html?x", ""}) {
    EXPECT_FALSE(built_context().assets->get(path)) << path;
    EXPECT_TRUE(built_context().assets->csp_hashes(path).empty()) << path;
  }
  EXPECT_TRUE(built_context().assets->csp_hashes("/index.html").empty());
}

TEST(AssetReader, IteratesTheOneCompressedFile) {
  const auto files = built_context().assets->iterate();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].first, "/index.html");
  const std::string_view stored = files[0].second;
  ASSERT_FALSE(stored.empty());
  // The iterator hands out the compressed bytes, so they must be fewer than the 472 that `get`
  // returns for the same file.
  EXPECT_LT(stored.size(), 472u);
  // The stream header's first bits give the window: 1, then 22 - 17 = 5 in three bits.
  EXPECT_EQ(static_cast<std::uint8_t>(stored[0]) & 0x0F, 0x0B);
}

}  // namespace

namespace {

// The reader serves whatever description it is given; a damaged stream gives nothing rather
// than part of a page.
TEST(AssetReader, ReadsAnyDescription) {
  const std::string_view good = built_context().assets->iterate().at(0).second;
  // Half of a good stream still begins correctly, so a decoder may produce some output before its
  // input runs out; `get` must not pass that on.
  const std::string truncated(good.substr(0, good.size() / 2));
  const orvel::config::AssetFile files[] = {
      {"/a.html", good}, {"/cut.html", truncated}, {"/junk.html", "not a brotli stream"}};
  const std::string_view global[] = {"'sha256-g'"};
  const std::string_view page_hashes[] = {"'sha256-a'"};
  const orvel::config::HtmlCspHashes html[] = {{"/a.html", page_hashes}};

  deskview::AppContext c;
  orvel::config::build_app_context(c, {files, global, html});
  EXPECT_EQ(c.assets->get("/a.html"), built_context().assets->get("/index.html"));
  EXPECT_FALSE(c.assets->get("/cut.html"));
  EXPECT_FALSE(c.assets->get("/junk.html"));
  // The files given here replace the embedded ones, so the usual index page is gone from this
  // context.
  EXPECT_FALSE(c.assets->get("/index.html"));
  // Damaged files are still listed, since iterating does not depend on their being readable.
  EXPECT_EQ(c.assets->iterate().size(), 3u);
  // The global hashes come first, then the page's own. The cut file has no entry in `html` and
  // gets the global one alone, even though its content cannot be read.
  EXPECT_EQ(c.assets->csp_hashes("/a.html"),
            (std::vector<std::string>{"'sha256-g'", "'sha256-a'"}));
  EXPECT_EQ(c.assets->csp_hashes("/cut.html"), std::vector<std::string>{"'sha256-g'"});
}

}  // namespace
