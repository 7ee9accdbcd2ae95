/*
 * Runs the program through a shell from the source folder, so that relative paths resolve there,
 * and reads the merged output to its end before collecting the exit status.
 */
#include "RunArbook.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace arbook::testing {

// The shell splits arguments, so callers quote paths themselves.
RunResult RunArbook(const std::string& arguments) {
    RunResult r;
    std::string command =
        std::string("cd '") + ARBOOK_SOURCE_DIR + "' && '" + ARBOOK_EXECUTABLE + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.output.append(buffer.data(), n);
    int status = pclose(pipe);
    // The status is the shell's, which passes on the program's exit code; -1 means that the shell
    // did not exit normally.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace arbook::testing
