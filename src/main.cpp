#include "shell_main.hpp"

int main(int argc, char** argv) {
  orvel::shell::shell_main(argc, argv);
}
