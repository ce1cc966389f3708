#pragma once
// The fuzz targets linked into the corpus replay program, by name.

#include <cstddef>
#include <cstdint>
#include <vector>

struct FuzzTargetEntry
{
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};

const std::vector<FuzzTargetEntry>& FuzzTargets();
