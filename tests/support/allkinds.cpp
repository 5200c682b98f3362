/*
 * Closes any open item window, then runs the suite's shared cleanup.
 */
#include "allkinds.h"

namespace allkinds {

void KindsSuite::cleanup()
{
    m_items.reset();
    Suite::cleanup();
}

}  // namespace allkinds
