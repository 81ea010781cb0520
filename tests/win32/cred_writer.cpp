// Another program's view of the Credential Manager, for the vault tests:
//   cred_writer write TARGET USER HEXBLOB   (a generic credential, enterprise persistence)
//   cred_writer read TARGET                 (prints "user HEX blob HEX persist N attributes N")
//   cred_writer delete TARGET
#include <windows.h>
// After windows.h, which it needs.
#include <wincred.h>

#include <cstdio>
#include <string>

#include "win32_test_support.hpp"

int wmain(int argc, wchar_t** argv) {
  using namespace orvel::test;
  const std::string command = argc > 1 ? narrow(argv[1]) : "";
  if (command == "write" && argc == 5) {
    std::wstring target = argv[2], user = argv[3];
    std::string blob = unhex(narrow(argv[4]));
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.UserName = user.data();
    credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
    credential.CredentialBlob = reinterpret_cast<BYTE*>(blob.data());
    credential.Persist = CRED_PERSIST_ENTERPRISE;
    if (!::CredWriteW(&credential, 0)) {
      std::fprintf(stderr, "CredWriteW failed: %lu\n", ::GetLastError());
      return 1;
    }
    return 0;
  }
  if (command == "read" && argc == 3) {
    CREDENTIALW* credential = nullptr;
    if (!::CredReadW(argv[2], CRED_TYPE_GENERIC, 0, &credential)) {
      std::printf("error %lu\n", ::GetLastError());
      return 1;
    }
    const std::string blob(reinterpret_cast<const char*>(credential->CredentialBlob),
                           credential->CredentialBlobSize);
    std::printf("user %s blob %s persist %lu attributes %lu\n",
                hex(narrow(credential->UserName ? credential->UserName : L"")).c_str(),
                hex(blob).c_str(), credential->Persist, credential->AttributeCount);
    ::CredFree(credential);
    return 0;
  }
  if (command == "delete" && argc == 3) {
    return ::CredDeleteW(argv[2], CRED_TYPE_GENERIC, 0) || ::GetLastError() == ERROR_NOT_FOUND ? 0
                                                                                               : 1;
  }
  std::fputs("usage: cred_writer write TARGET USER HEXBLOB | read TARGET | delete TARGET\n",
             stderr);
  return 2;
}
