#pragma once
// A "Vm...:" line of /proc/self/status, in bytes; read without the heap, so
// that it can be called with the address space capped.
#include <cstdio>
#include <cstdlib>
#include <cstring>

inline long long processStatus(const char* field)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long long kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, std::strlen(field)) == 0) {
            kb = std::atoll(line + std::strlen(field));
            break;
        }
    }
    std::fclose(f);
    return kb * 1024;
}
