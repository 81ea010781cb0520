/*
 * Serves the embedded front end from tables keyed by path. The table is built once from a
 * description and holds compressed bytes only as views, so the data behind them must outlive it.
 * Each lookup of a file decompresses it afresh into a string the caller owns, while iteration
 * hands out the compressed views as they are.
 */
#include "asset_table.hpp"

#include <brotli/decode.h>

#include <array>
#include <map>

#include "index_html_br.hpp"

namespace orvel::config {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

// Collects the output in 4096-byte pieces: a 5000-byte file arrives as 4096 and then 904 bytes.
// Truncated input ends in a request for more input, which counts as failure just as corrupt data
// does.
std::optional<std::string> brotli_decompress(std::string_view compressed) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;
  std::string out;
  std::array<std::uint8_t, 4096> chunk;
  const auto* in = reinterpret_cast<const std::uint8_t*>(compressed.data());
  std::size_t in_left = compressed.size();
  while (true) {
    std::uint8_t* next_out = chunk.data();
    std::size_t out_left = chunk.size();
    const BrotliDecoderResult r =
        BrotliDecoderDecompressStream(decoder.get(), &in_left, &in, &out_left, &next_out, nullptr);
    // The decoder lowers out_left by what it wrote, so the difference is the filled part of the
    // chunk.
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - out_left);
    if (r == BROTLI_DECODER_RESULT_SUCCESS) return out;
    if (r != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
  }
}

class AssetTable final : public deskview::AssetReader {
 public:
  explicit AssetTable(const AssetDescription& d)
      : global_hashes_(d.global_csp_hashes.begin(), d.global_csp_hashes.end()) {
    // When a path occurs twice, the later entry wins.
    for (const AssetFile& f : d.files) files_.insert_or_assign(std::string(f.path), f.compressed);
    for (const HtmlCspHashes& h : d.html_csp_hashes)
      html_hashes_.insert_or_assign(
          std::string(h.path), std::vector<std::string_view>(h.hashes.begin(), h.hashes.end()));
  }

  // An unknown path and a failed decompression both give nullopt.
  std::optional<std::string> get(std::string_view path) const override {
    const auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return brotli_decompress(it->second);
  }

  std::vector<std::pair<std::string, std::string_view>> iterate() const override {
    return {files_.begin(), files_.end()};
  }

  // The global hashes come first and are returned even for a path that has none of its own.
  std::vector<std::string> csp_hashes(std::string_view path) const override {
    std::vector<std::string> out(global_hashes_.begin(), global_hashes_.end());
    if (const auto it = html_hashes_.find(path); it != html_hashes_.end())
      out.insert(out.end(), it->second.begin(), it->second.end());
    return out;
  }

 private:
  // std::less<> lets find take a string_view without building a string.
  std::map<std::string, std::string_view, std::less<>> files_;
  std::vector<std::string_view> global_hashes_;
  std::map<std::string, std::vector<std::string_view>, std::less<>> html_hashes_;
};

const std::array<AssetFile, 1> FILES = {
    AssetFile{"/index.html", embedded::INDEX_HTML_BR},
};

}  // namespace

const AssetDescription& embedded_assets() {
  static const AssetDescription description{.files = FILES};
  return description;
}

std::unique_ptr<deskview::AssetReader> make_asset_table(const AssetDescription& description) {
  return std::make_unique<AssetTable>(description);
}

}  // namespace orvel::config
