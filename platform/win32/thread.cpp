#include "orvel/platform/thread.hpp"

#include <process.h>

#include "wide.hpp"

namespace orvel::platform {

namespace {

struct ThreadStart {
  std::wstring name;
  std::function<void()> body;
};

// Looked up at run time: the headers of the cross compiler do not declare it.
void name_this_thread(const std::wstring& name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto set_description = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (set_description != nullptr) set_description(::GetCurrentThread(), name.c_str());
}

unsigned __stdcall thread_entry(void* arg) {
  auto* start = static_cast<ThreadStart*>(arg);
  name_this_thread(start->name);
  start->body();
  return 0;
}

}  // namespace

std::expected<void, std::string> run_on_own_thread(std::string_view name, std::size_t stack_bytes,
                                                   std::function<void()> body) {
  ThreadStart start{win32::to_wide(name), std::move(body)};
  // _beginthreadex rather than CreateThread: the body uses the C run time. The size is the
  // stack's reservation, not only its first commit.
  const auto handle = ::_beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), thread_entry,
                                       &start, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (handle == 0) return std::unexpected(win32::error_text(::GetLastError()));
  win32::UniqueHandle thread(reinterpret_cast<HANDLE>(handle));
  ::WaitForSingleObject(thread.get(), INFINITE);
  return {};
}

}  // namespace orvel::platform
