#include <string>

#include "orvel/platform/process.hpp"
#include "process_arguments.hpp"

namespace orvel::platform {

namespace {

class ProcessCategory : public std::error_category {
 public:
  [[nodiscard]] const char* name() const noexcept override { return "process"; }
  [[nodiscard]] std::string message(int code) const override {
    switch (static_cast<ProcessErrc>(code)) {
      case ProcessErrc::NulInArgument:
        return "argument contains a NUL character";
    }
    return "process error";
  }
};

}  // namespace

const std::error_category& process_category() {
  static const ProcessCategory category;
  return category;
}

std::error_code make_error_code(ProcessErrc e) {
  return {static_cast<int>(e), process_category()};
}

std::expected<void, std::error_code> check_process_arguments(const ProcessSpec& spec) {
  const auto has_nul = [](const std::string& s) { return s.find('\0') != std::string::npos; };
  if (has_nul(spec.program)) return std::unexpected(make_error_code(ProcessErrc::NulInArgument));
  for (const std::string& arg : spec.args) {
    if (has_nul(arg)) return std::unexpected(make_error_code(ProcessErrc::NulInArgument));
  }
  return {};
}

}  // namespace orvel::platform
