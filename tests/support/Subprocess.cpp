/*
 * Starts a child, either a command or a function in a forked copy, with its stdout and stderr in
 * one pipe that the parent reads. readLine() and finish() take from that same pipe, so finish()
 * returns only what is left. It also reaps the child, which the destructor otherwise ends with
 * SIGTERM.
 */
#include "support/Subprocess.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

Subprocess::Subprocess (const std::vector<std::string>& command)
{
    std::vector<char*> arguments;

    for (const auto& argument : command)
        arguments.push_back (const_cast<char*> (argument.c_str()));

    arguments.push_back (nullptr);
    int ends[2];

    // O_CLOEXEC closes both ends at exec, while the dup2() copies stay open as the child's output.
    if (pipe2 (ends, O_CLOEXEC) != 0 || (processId = fork()) < 0)
        throw std::runtime_error ("cannot start " + command.front());

    if (processId == 0)
    {
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        dup2 (ends[1], STDOUT_FILENO);
        dup2 (ends[1], STDERR_FILENO);
        execvp (arguments.front(), arguments.data());
        _exit (127);
    }

    // While the parent held this end, its reads would never see the end of the output.
    close (ends[1]);
    output = ends[0];
}

Subprocess::Subprocess (const std::function<int()>& body)
{
    int ends[2];

    // What this process has yet to write would otherwise be written twice.
    std::fflush (nullptr);

    if (pipe2 (ends, O_CLOEXEC) != 0 || (processId = fork()) < 0)
        throw std::runtime_error ("cannot start a copy of this process");

    if (processId == 0)
    {
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        dup2 (ends[1], STDOUT_FILENO);
        dup2 (ends[1], STDERR_FILENO);
        const auto exitCode = body();

        // Whatever the test program would do at its exit, such as removing the scratch home folder, is its own.
        std::fflush (stdout);
        _exit (exitCode);
    }

    close (ends[1]);
    output = ends[0];
}

Subprocess::~Subprocess()
{
    if (processId != 0)
    {
        kill (processId, SIGTERM);
        waitpid (processId, nullptr, 0);
    }

    close (output);
}

std::string Subprocess::readLine()
{
    std::string line;

    // Goes byte by byte, so that nothing after the newline is taken from the pipe.
    for (char next = 0; read (output, &next, 1) == 1 && next != '\n';)
        line += next;

    return line;
}

Subprocess::Result Subprocess::run (const std::vector<std::string>& command)
{
    return Subprocess (command).finish();
}

Subprocess::Result Subprocess::finish()
{
    std::string text;

    // Reads to the end before waiting, since a child facing a full pipe would block and never
    // exit.
    for (char next = 0; read (output, &next, 1) == 1;)
        text += next;

    auto status = 0;
    // Setting the id to 0 leaves the destructor nothing to kill or reap.
    waitpid (std::exchange (processId, 0), &status, 0);
    return { WIFEXITED (status) ? WEXITSTATUS (status) : -1, text };
}
