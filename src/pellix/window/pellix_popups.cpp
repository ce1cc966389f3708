/*
 * Holds the one shared table of popup openers, created on first use.
 */
#include "pellix/window/pellix_popups.h"

namespace Pellix {

TPellixPopupClasses& PellixPopupClasses()
{
    static TPellixPopupClasses classes;
    return classes;
}

}  // namespace Pellix
