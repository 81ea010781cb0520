# Script mode: writes IN's bytes as a C++ array behind a std::string_view.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," body "${hex}")
string(REGEX REPLACE "((('\\\\x[0-9a-f][0-9a-f]',){16}))" "\\1\n" body "${body}")
file(WRITE ${HPP} "// Generated: do not edit.\n#pragma once\n#include <string_view>\nnamespace ${NS} {\nextern const std::string_view ${SYM};\n}\n")
file(WRITE ${CPP} "// Generated: do not edit.\n#include \"${HEADER}\"\nnamespace ${NS} {\nnamespace {\nconstexpr char data[${size} + 1] = {\n${body}'\\0'};\n}\nconst std::string_view ${SYM}{data, ${size}};\n}\n")
