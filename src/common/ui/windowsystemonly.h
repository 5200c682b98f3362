#pragma once

namespace velkor {

// Processes the window system's pending events and nothing else: the window manager's ping is
// answered, exposed windows repaint, windows move. Meant for code running inside an engine
// statement (a long statement's progress handler, a wait for another program's lock), where no
// handler may use the database: meanwhile no command starts (commandgate.h), keys and clicks wait
// for the next ordinary turn of the event loop, and a window's close box does nothing. Posted
// events (queued calls, zero-delay single shots, deferred deletions, posted repaints), timers and
// socket notifiers all wait for that turn too, except the screen reader's requests, which are
// answered as far as they only read (accessibilitybus.h).
// Returns false, having processed no window system event, where the event dispatcher offers no
// way to hold the posted events back.
bool serveWindowSystemOnly();

}  // namespace velkor
