#include "pellix/register_pellix.h"

void RegisterPellix()
{
    // Nothing of its own to register yet: the window's popups join here as they come.
}
