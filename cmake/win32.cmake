# What the Windows build holds (cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake): the
# platform layer, the sign-in library and a program that answers the sign-in switches. The web
# view is not built there.
add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX
                        WIN32_LEAN_AND_MEAN)

# The JSON library is header-only; its headers are reached without the rest of the build
# machine's /usr/include.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
file(CREATE_LINK /usr/include/nlohmann ${host_headers}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                      INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${host_headers}
                      INTERFACE_INCLUDE_DIRECTORIES ${host_headers})

add_subdirectory(platform)
add_subdirectory(shared-signin)
add_subdirectory(src/windowless)

if(ORVEL_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/win32)
endif()
