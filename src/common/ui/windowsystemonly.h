#pragma once

namespace velkor {

// Processes the window system's pending events and nothing else: the window manager's ping is
// answered, exposed windows repaint, input reaches the event filters (which drop it during a long
// command). Posted events (queued calls, zero-delay single shots, deferred deletions, posted
// repaints), timers and socket notifiers all wait for the next ordinary turn of the event loop.
// Meant for code running inside an engine statement, where no handler may use the database.
// Returns false, having processed nothing, where the event dispatcher offers no way to hold the
// posted events back.
bool serveWindowSystemOnly();

}  // namespace velkor
