#include "VirtualDisplay.h"

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int startWait = 10000;

// Reads the display number the server writes once it accepts clients; empty on failure.
std::string readDisplayNumber (int fd)
{
    std::string number;
    pollfd ready { fd, POLLIN, 0 };
    char c = 0;
    while (::poll (&ready, 1, startWait) > 0 && ::read (fd, &c, 1) == 1 && c != '\n')
        number += c;
    return c == '\n' ? number : std::string();
}
} // namespace

// The server writes its display number to descriptor 3. It ends with the thread that started it,
// also when the test dies, and writes nowhere, so that no output pipe waits for it. Like a desktop's,
// it does not reset when its last client leaves.
VirtualDisplay::VirtualDisplay()
{
    int numberPipe[2];
    if (::pipe2 (numberPipe, O_CLOEXEC) != 0)
        return;
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::prctl (PR_SET_PDEATHSIG, SIGKILL);
        const int nowhere = ::open ("/dev/null", O_RDWR);
        ::dup2 (nowhere, 1);
        ::dup2 (nowhere, 2);
        ::dup2 (numberPipe[1], 3);
        ::fcntl (3, F_SETFD, 0);
        ::execlp ("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset", nullptr);
        ::_exit (127);
    }
    ::close (numberPipe[1]);
    const auto number = pid > 0 ? readDisplayNumber (numberPipe[0]) : std::string();
    ::close (numberPipe[0]);
    server = pid;
    if (number.empty())
    {
        stop();
        return;
    }
    displayName = ":" + number;
    ownSockets = openSockets();
}

VirtualDisplay::~VirtualDisplay()
{
    stop();
}

int VirtualDisplay::clients() const
{
    return openSockets() - ownSockets;
}

bool VirtualDisplay::waitForClients (int count, int timeoutMilliseconds) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);
    while (clients() != count)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return true;
}

void VirtualDisplay::stop()
{
    if (server <= 0)
        return;
    ::kill (server, SIGTERM);
    ::waitpid (server, nullptr, 0);
    server = -1;
}

// Each client connection is one socket of the server's.
int VirtualDisplay::openSockets() const
{
    const auto folder = "/proc/" + std::to_string (server) + "/fd";
    DIR* listing = ::opendir (folder.c_str());
    if (listing == nullptr)
        return 0;
    int count = 0;
    while (const auto* entry = ::readdir (listing))
    {
        char target[64] = {};
        const auto path = folder + "/" + entry->d_name;
        if (::readlink (path.c_str(), target, sizeof (target) - 1) > 0 && std::string (target).rfind ("socket:", 0) == 0)
            ++count;
    }
    ::closedir (listing);
    return count;
}
