#pragma once

class QWidget;

namespace velkor {

// Closing a message box makes the window behind it active again. That activation is no new
// one: whatever the window does when it becomes active ran before the box, and the box told its
// outcome. A handler that runs on activation and shows its own failure would otherwise start
// again as that box closes, and under a lasting lock the user would meet one box after another.

// Starts following which window of the program is active. Windows that ask the question below
// call it when they are made, before any box of theirs can open.
void followActivations();

// Asked while window's activation is delivered: whether the window active before it was one of
// the program's message boxes, so that this activation only hands the input back as the box
// closed.
bool activatedAsAMessageClosed(const QWidget *window);

// A window of the program has just closed: the window beneath it (the modal one, else the one it
// came from) takes the input again. Asked of the window system at once: a window manager that was
// still handing the activation to a window that closed in the meantime (a box, then its window)
// can leave no window with the input, and keys and shortcuts do nothing until a click.
void handInputBack(const QWidget *closed);

}  // namespace velkor
