#pragma once

#include <functional>
#include <string>
#include <vector>

/** Another program, with its output and its errors in one pipe. It ends with this object, or with this process. */
class Subprocess
{
public:
    explicit Subprocess (const std::vector<std::string>& command);

    /** A copy of this process that runs the function, from a process that has no other thread, and exits with what it
        returns. It leaves the program's files and folders to this process, the scratch home folder among them.
    */
    explicit Subprocess (const std::function<int()>& body);
    ~Subprocess();

    Subprocess (const Subprocess&) = delete;
    Subprocess& operator= (const Subprocess&) = delete;

    /** Waits for a line, which comes without its end. Empty once the program has closed its output. */
    std::string readLine();

    struct Result
    {
        int exitCode;
        std::string output;
    };

    static Result run (const std::vector<std::string>& command);

    /** Waits for the end, having read the rest of the output. */
    Result finish();

private:
    int processId = 0;
    int output = -1;
};
