# The installer publisher's pinned OpenPGP key, written into the settings header as a string
# literal. An empty setting pins none: every AppImage and .deb is then refused.
# The test build first makes a throwaway publisher (its GnuPG home under test-publisher/ in the
# build tree); the tests sign their installers with it, so no private key lives in the sources.
if(ORVEL_TEST_BUILD)
  set(ORVEL_TEST_PUBLISHER_DIR ${CMAKE_BINARY_DIR}/test-publisher)
  if(NOT EXISTS ${ORVEL_TEST_PUBLISHER_DIR}/publisher.asc)
    find_program(GPG_EXECUTABLE gpg REQUIRED)
    find_program(GPGCONF_EXECUTABLE gpgconf REQUIRED)
    set(home ${ORVEL_TEST_PUBLISHER_DIR}/gnupg)
    file(REMOVE_RECURSE ${ORVEL_TEST_PUBLISHER_DIR})
    file(MAKE_DIRECTORY ${home})
    file(CHMOD ${home} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    execute_process(
      COMMAND ${GPG_EXECUTABLE} --homedir ${home} --batch --pinentry-mode loopback
              --passphrase "" --quick-gen-key "Orvel Test Publisher <publisher@orvel.test>"
              ed25519 sign never
      RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
      execute_process(COMMAND ${GPG_EXECUTABLE} --homedir ${home} --batch --armor --export
                      OUTPUT_FILE ${ORVEL_TEST_PUBLISHER_DIR}/publisher.asc.new RESULT_VARIABLE rc)
    endif()
    execute_process(COMMAND ${GPGCONF_EXECUTABLE} --homedir ${home} --kill all
                    OUTPUT_QUIET ERROR_QUIET)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "cannot make the test publisher's key in ${home}")
    endif()
    file(RENAME ${ORVEL_TEST_PUBLISHER_DIR}/publisher.asc.new
         ${ORVEL_TEST_PUBLISHER_DIR}/publisher.asc)
  endif()
endif()

set(ORVEL_INSTALLER_SIGNING_KEY_LITERAL "\"\"")
if(NOT ORVEL_INSTALLER_SIGNING_KEY STREQUAL "")
  if(NOT EXISTS ${ORVEL_INSTALLER_SIGNING_KEY})
    message(FATAL_ERROR "ORVEL_INSTALLER_SIGNING_KEY: no file ${ORVEL_INSTALLER_SIGNING_KEY}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORVEL_INSTALLER_SIGNING_KEY})
  file(READ ${ORVEL_INSTALLER_SIGNING_KEY} key_hex HEX)
  # Every byte as \xHH: no byte of the file can end or change the literal.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" key_escaped "${key_hex}")
  set(ORVEL_INSTALLER_SIGNING_KEY_LITERAL "\"${key_escaped}\"")
endif()
