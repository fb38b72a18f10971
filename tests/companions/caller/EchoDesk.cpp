// caller_echo_desk: stands in for the desk; appends its arguments to $ARDENA_ECHO_FILE as "<a><b>...".
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const char *path = std::getenv("ARDENA_ECHO_FILE");
    if (!path)
        return 1;
    FILE *f = std::fopen(path, "a");
    if (!f)
        return 1;
    for (int i = 1; i < argc; ++i)
        std::fprintf(f, "<%s>", argv[i]);
    std::fprintf(f, "\n");
    std::fclose(f);
    return 0;
}
