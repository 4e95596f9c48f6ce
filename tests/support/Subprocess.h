#pragma once

#include <string>
#include <vector>

/** Another program, with its output and its errors in one pipe. It ends with this object, or with this process. */
class Subprocess
{
public:
    explicit Subprocess (const std::vector<std::string>& command);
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

private:
    int processId = 0;
    int output = -1;
};
