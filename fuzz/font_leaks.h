#pragma once

// For a target that draws text: the font library keeps what it loads for the life of the
// process. In the corpus replay, where the entry points are renamed, cfg_file_fuzz.cpp says so
// once for the whole program.

#ifndef LLVMFuzzerTestOneInput
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
#endif
