// Running a helper program and collecting what it prints.
//
// The program gets its arguments as separate words (no shell ever sees them), inherits the
// environment with the given additions, reads the given input (nothing else) on its standard
// input and writes its errors nowhere. It is killed when it runs longer than the time-out.
// Safe from any thread; the calling thread waits.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace portiva {

// Where the program of that name is found on PATH (or the name itself when it holds a "/" and
// is executable); nothing when it is not installed.
std::optional<std::string> findProgram(const std::string& name);

struct ProgramResult {
    bool started = false;   // the program could be started
    bool finished = false;  // it ended by itself within the time-out
    int exitCode = -1;      // its exit code when it ended normally, else -1
    std::string output;     // its standard output
};

// Runs the program (found on PATH when the first word holds no "/") with `input` on its
// standard input.
ProgramResult runProgramWithInput(const std::vector<std::string>& argv, const std::string& input,
                                  const std::vector<std::string>& extraEnvironment, int timeoutMs);

// The NULL-terminated pointer array of argv or environment words (which must outlive it).
std::vector<char*> wordPointers(std::vector<std::string>& words);

// Collects the processes of the list that have ended and removes them from it.
void reapFinished(std::vector<int>& pids);

// The standard output of the program when it ends by itself with exit code 0.
std::optional<std::string> runProgram(const std::vector<std::string>& argv,
                                      const std::vector<std::string>& extraEnvironment,
                                      int timeoutMs);

}  // namespace portiva
