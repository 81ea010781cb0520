// The compiled-in application context of the shell.
#pragma once

#include <span>
#include <string_view>

#include "deskview/context.hpp"

namespace orvel::config {

// One embedded front-end file: its path (with a leading slash) and its Brotli-compressed bytes.
struct AssetFile {
  std::string_view path;
  std::string_view compressed;
};

// Content-security hashes of one HTML file.
struct HtmlCspHashes {
  std::string_view path;
  std::span<const std::string_view> hashes;
};

// The static description of the embedded front end; all of it borrows static data.
struct AssetDescription {
  std::span<const AssetFile> files;
  std::span<const std::string_view> global_csp_hashes;
  std::span<const HtmlCspHashes> html_csp_hashes;
};

// The front end built into this program: "/index.html" only, and no hashes.
[[nodiscard]] const AssetDescription& embedded_assets();

// Fills `out` with the whole context. The inputs are constants: a failure to parse one of them
// is a broken build and ends the process.
void build_app_context(deskview::AppContext& out, const AssetDescription& assets);

}  // namespace orvel::config
