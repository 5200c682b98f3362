#pragma once

namespace velkor::bench {

// Installs services for running windows unattended: every message is printed and answered with
// its first button; today is the real date.
void installUnattendedServices();

}  // namespace velkor::bench
