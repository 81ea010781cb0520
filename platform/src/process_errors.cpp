#include "orvel/platform/process.hpp"

#include <string>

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

}  // namespace orvel::platform
