// The entry of a build without a web view: the main routine and its switch part are linked in,
// and the window part is the one that says there is no window.
#include "shell_main.hpp"

int main(int argc, char** argv) {
  orvel::shell::shell_main(argc, argv);
}
