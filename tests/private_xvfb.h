// A private X server for the tests that need a real one, on a free display
// number that the server itself picks and reports (-displayfd).
#pragma once
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <string>

// The server's process, its display name in *display; 0 when none starts.
inline pid_t startXvfb(std::string* display)
{
    int ends[2];
    if (pipe(ends) != 0) return 0;
    const pid_t server = fork();
    if (server == 0) {
        // It goes with the process that started it, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(ends[0]);
        const std::string fd = std::to_string(ends[1]);
        execlp("Xvfb", "Xvfb", "-nolisten", "tcp", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    char number[16] = {};
    std::size_t got = 0;
    while (got < sizeof number - 1) {
        const ssize_t n = read(ends[0], number + got, sizeof number - 1 - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
        if (number[got - 1] == '\n') break;
    }
    close(ends[0]);
    if (got == 0) {
        waitpid(server, nullptr, 0);
        return 0;
    }
    *display = ":" + std::string(number, number + got - 1);
    return server;
}
