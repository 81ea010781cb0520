/* Stands in for an installer in the tests: appends one line with its argument count and
   arguments to the file $ORVEL_PROBE_MARKER, then exits. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  const char* marker = getenv("ORVEL_PROBE_MARKER");
  if (marker == NULL) return 0;
  FILE* out = fopen(marker, "a");
  if (out == NULL) return 1;
  fprintf(out, "argc=%d", argc);
  for (int i = 1; i < argc; ++i) fprintf(out, " [%s]", argv[i]);
  fputc('\n', out);
  return fclose(out) == 0 ? 0 : 1;
}
