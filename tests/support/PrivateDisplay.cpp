#include "tests/support/PrivateDisplay.h"
#include "tests/support/TestDisplay.h"

#include <csignal>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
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
    // Without -noreset the server resets whenever its last client leaves, as the readiness probe
    // does at once; a connection accepted while it resets can be left unread for good (seen under
    // load: a plug-in's 12-byte connection setup unread in the server's queue for minutes).
    execlp ("Xvfb", "Xvfb", "-displayfd", displayFd, "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
            "-noreset", static_cast<char*> (nullptr));
    _exit (127);
}
/** Starts one server; its display number, or empty when it did not come up. */
std::string startServer (pid_t& server)
{
    int pipeEnds[2];
    if (pipe (pipeEnds) != 0)
        return {};
    fcntl (pipeEnds[0], F_SETFD, FD_CLOEXEC);
    const std::string writeEnd = std::to_string (pipeEnds[1]);
    const pid_t test = getpid();

    server = fork();
    if (server == 0)
        becomeServer (test, writeEnd.c_str());
    close (pipeEnds[1]);
    const auto number = server > 0 ? readDisplayNumber (pipeEnds[0]) : std::string();
    close (pipeEnds[0]);
    return number;
}

/** Whether the server answers a client's connection setup in good time, on the socket Xlib tries
    first. Under a heavily parallel run an Xvfb was seen to take a connection and leave it
    unanswered for minutes, which hangs the first client (a plug-in's message thread) for good. */
bool answersConnections (const std::string& number)
{
    const int probe = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + number;
    std::memcpy (address.sun_path + 1, name.data(), name.size());
    const auto length = static_cast<socklen_t> (offsetof (sockaddr_un, sun_path) + 1 + name.size());

    // Little-endian byte order, protocol 11.0, no authorisation.
    const unsigned char setup[12] = { 'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    pollfd reply { probe, POLLIN, 0 };
    const bool answered = connect (probe, reinterpret_cast<const sockaddr*> (&address), length) == 0
                          && write (probe, setup, sizeof (setup)) == static_cast<ssize_t> (sizeof (setup))
                          && poll (&reply, 1, 5000) == 1;
    close (probe);
    return answered;
}
} // namespace

PrivateDisplay::PrivateDisplay()
{
    XInitThreads();
    XSetErrorHandler (ignoreError);

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const auto number = startServer (server);
        if (! number.empty() && answersConnections (number))
        {
            setenv ("DISPLAY", (":" + number).c_str(), 1);
            return;
        }
        if (server > 0)
        {
            kill (server, SIGKILL);
            waitpid (server, nullptr, 0);
        }
    }
    server = -1;
}

bool prepareTestDisplay()
{
    static const PrivateDisplay display;
    return display.isRunning();
}
