# The desktop bridge script, with the platform domain written in as a JSON string, embedded into
# orvel_shell as orvel::shell::embedded::desktop_bridge_js.
set(_orvel_domain_json "${ORVEL_PLATFORM_DOMAIN}")
string(REPLACE "\\" "\\\\" _orvel_domain_json "${_orvel_domain_json}")
string(REPLACE "\"" "\\\"" _orvel_domain_json "${_orvel_domain_json}")
string(REPLACE "\n" "\\n" _orvel_domain_json "${_orvel_domain_json}")
string(REPLACE "\r" "\\r" _orvel_domain_json "${_orvel_domain_json}")
string(REPLACE "\t" "\\t" _orvel_domain_json "${_orvel_domain_json}")
set(ORVEL_PLATFORM_DOMAIN_JSON "\"${_orvel_domain_json}\"")

set(ORVEL_DESKTOP_BRIDGE_JS ${CMAKE_CURRENT_BINARY_DIR}/desktop_bridge.js)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/desktop_bridge.js ${ORVEL_DESKTOP_BRIDGE_JS} @ONLY)
orvel_embed_text(orvel_shell desktop_bridge_js ${ORVEL_DESKTOP_BRIDGE_JS} orvel::shell::embedded
                 desktop_bridge_js)
# The script tests run against this generated text.
set_property(GLOBAL PROPERTY ORVEL_DESKTOP_BRIDGE_JS ${ORVEL_DESKTOP_BRIDGE_JS})
