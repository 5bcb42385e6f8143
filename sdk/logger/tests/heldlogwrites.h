// Test seam of the probes, never of the library: the probes define open()
// (and time()) themselves, and so stand between the logger and every open of its file for
// appending (one per line it writes). Such an open can be slowed, or held
// until released, so a test builds a backlog at will.
#pragma once

#include <chrono>

namespace heldlogwrites {

// Every open of the log for appending first waits this long.
void setDelay(std::chrono::microseconds delay);
// While held, such opens wait for release().
void hold();
void release();
// The nth open from now on is held, as by hold().
void holdAtOpen(int n);
// Such opens made by the calling thread from now on wait forever (a file
// system that stops answering just as that thread opens the log).
void holdThisThread();
// Whether the logger's writer waits in a held open now.
bool writerHeld();
// While ticking, time() moves a second on at every call, so every line the
// logger makes takes the local time anew (as the first line of each second
// does).
void setTickingClock(bool ticking);

} // namespace heldlogwrites
