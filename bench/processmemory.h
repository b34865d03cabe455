#pragma once

// This process's memory as the kernel reports it, for the memory benchmarks.

#include <fstream>
#include <string>

// A "Vm..." line of /proc/self/status ("VmRSS", "VmHWM"), in megabytes; 0
// when it is not there.
inline double statusMb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0; // kB
    return 0;
}
