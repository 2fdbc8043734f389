#include "tests/support/PrivateDisplay.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <X11/Xlib.h>

namespace
{
int ignoreError (Display*, XErrorEvent*) { return 0; }

std::string readDisplayNumber (int fd)
{
    std::string number;
    char c = 0;
    while (read (fd, &c, 1) == 1 && c != '\n')
        number += c;
    return number;
}

/** The server is never stopped while the test runs: a plug-in's message thread may hold a
    connection until the library is unloaded at exit, and losing it ends the process. It ends when
    the thread that forked it ends, which for the main thread is the end of the process, crashes
    included. */
[[noreturn]] void becomeServer (pid_t test, const char* displayFd)
{
    prctl (PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != test)
        _exit (1); // the test ended before the signal was armed
    const int quiet = open ("/dev/null", O_WRONLY);
    dup2 (quiet, STDOUT_FILENO);
    dup2 (quiet, STDERR_FILENO);
    execlp ("Xvfb", "Xvfb", "-displayfd", displayFd, "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
            static_cast<char*> (nullptr));
    _exit (127);
}
} // namespace

PrivateDisplay::PrivateDisplay()
{
    XInitThreads();
    XSetErrorHandler (ignoreError);

    int pipeEnds[2];
    if (pipe (pipeEnds) != 0)
        return;
    fcntl (pipeEnds[0], F_SETFD, FD_CLOEXEC);
    const std::string writeEnd = std::to_string (pipeEnds[1]);
    const pid_t test = getpid();

    server = fork();
    if (server == 0)
        becomeServer (test, writeEnd.c_str());
    close (pipeEnds[1]);

    const auto number = server > 0 ? readDisplayNumber (pipeEnds[0]) : std::string();
    close (pipeEnds[0]);
    if (number.empty())
    {
        server = -1;
        return;
    }
    setenv ("DISPLAY", (":" + number).c_str(), 1);
}
