/*
 * Each test gets a new Fixture; cleanup closes modals, calls verifyFinished on the services, then
 * drops the fixture.
 */
#include "triofixture.h"

namespace trio {

void Suite::init()
{
    m_fixture = std::make_unique<Fixture>();
}

void Suite::cleanup()
{
    closeModals();
    test::verifyFinished(m_services);
    m_fixture.reset();
}

}  // namespace trio
