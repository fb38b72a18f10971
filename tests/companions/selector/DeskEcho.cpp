// desk_echo: stands in for the call desk; appends its arguments as one line to $ARDENA_ECHO_FILE.
//
// Each argument is written in brackets after "start", so "start[/forcecon][0301]"
// shows the word split exactly and a start without arguments reads "start".
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    const char *path = std::getenv("ARDENA_ECHO_FILE");
    if (!path)
        return 2;
    std::string line = "start";
    for (int i = 1; i < argc; ++i)
        line += std::string("[") + argv[i] + "]";
    line += "\n";
    FILE *f = std::fopen(path, "a");
    if (!f)
        return 1;
    std::fputs(line.c_str(), f);
    std::fclose(f);
    return 0;
}
