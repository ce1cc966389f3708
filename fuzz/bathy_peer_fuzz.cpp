// Bathy messages reaching a peer below the master: what the master shares (parameters, modes,
// profile notices and columns) and whatever else arrives on the node's list. The first byte sets
// the scene (logging, image type, depth alarm).

#include "bathy_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    Fuzz::Input in(data, size);
    BathyFuzz::Rig rig(in.u8());
    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) { rig.deliver(*rig.peer, p, held); });
    return 0;
}
