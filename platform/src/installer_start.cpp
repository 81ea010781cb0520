#include "orvel/platform/installer_signature.hpp"

namespace orvel::platform {

ProcessSpec installer_start(InstallerKind kind, const std::filesystem::path& path) {
  ProcessSpec spec{
      .stdin_mode = Stdio::Inherit, .stdout_mode = Stdio::Null, .stderr_mode = Stdio::Null};
  switch (kind) {
    case InstallerKind::WindowsSetup:
      // The empty argument is the window title of "start", so the path is not taken for one.
      spec.program = "cmd";
      spec.args = {"/C", "start", "", path.string(), "/S", "/UPDATE", "/R"};
      spec.no_console_window = true;
      break;
    case InstallerKind::AppImage:
      spec.program = path.string();
      break;
    case InstallerKind::OpenWith:
      spec.program = "xdg-open";
      spec.args = {path.string()};
      break;
  }
  return spec;
}

}  // namespace orvel::platform
