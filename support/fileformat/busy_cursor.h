// The busy cursor shown while a file is written: six frames (cursors 757 to
// 762 of the window layer's resources) that step on at most once a second,
// and the cursor that was shown before comes back at the end.
#pragma once

namespace fileformat::busy_cursor {

// Shows the frame at the current index and moves the index on; remembers
// the cursor shown before, unless the busy cursor runs already.
void start();
// While running: the next frame, when a second has passed since the last.
void step();
// Shows the remembered cursor again; the busy cursor is off.
void stop();

}  // namespace fileformat::busy_cursor
