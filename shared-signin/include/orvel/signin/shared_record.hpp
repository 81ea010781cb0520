// The shared sign-in record and its JSON text, a format shared by every desktop shell of the
// platform on the machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::signin {

struct SharedRecord {
  std::uint8_t v = 1;
  std::string user_id;
  std::string refresh_token;
  std::int64_t updated_at = 0;

  friend bool operator==(const SharedRecord&, const SharedRecord&) = default;
};

inline constexpr std::uint8_t SHARED_RECORD_VERSION = 1;

// ASCII letters, digits and "+-./=_~"; an empty text passes.
[[nodiscard]] bool token_chars_valid(std::string_view text);
// 1 to 64 bytes of ASCII letters, digits, "_" and "-".
[[nodiscard]] bool user_id_valid(std::string_view user_id);
// 16 to 4096 bytes accepted by `token_chars_valid`.
[[nodiscard]] bool refresh_token_valid(std::string_view refresh_token);

// A version-1 record stamped with `now_ms`, or nothing when either text fails its check.
[[nodiscard]] std::optional<SharedRecord> new_shared_record(std::string_view user_id,
                                                            std::string_view refresh_token);

// Compact JSON: {"v":1,"user_id":"...","refresh_token":"...","updated_at":N}.
[[nodiscard]] std::string shared_record_json(const SharedRecord& record);

// Reads a stored text strictly (object or array form) and checks the record; nothing when the
// text is not a valid record.
[[nodiscard]] std::optional<SharedRecord> shared_record_from_json(std::string_view text);

}  // namespace orvel::signin
