// The self-updater's state: the installer file being received.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

namespace orvel::shell {

struct UpdateSlot {
  struct Download {
    std::optional<std::filesystem::path> path;
    std::uint64_t total = 0;
    std::uint64_t received = 0;
  };
  UpdateSlot() = default;
  // Managed state is handed over by value before any command can reach it.
  UpdateSlot(UpdateSlot&& other) noexcept : download(std::move(other.download)) {}

  std::mutex lock;
  Download download;
};

}  // namespace orvel::shell
