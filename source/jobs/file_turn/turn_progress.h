// The progress of one turn as the loops use it: shown when it can be, its
// message changed only while shown, polled for Abort between rows only when
// the caller allows an abort, and a percent passed on only when it changes.
#pragma once

#include "source/jobs/rotate_raw_file.h"

namespace file_turn {

// What a step of a turn ends in besides success: Abort, or the text id of
// the message its caller is to show.
inline constexpr int kTurnDone = 0;
inline constexpr int kTurnAborted = -1;

class TurnProgress {
public:
    // progress may be null; a non-zero *abortable allows Abort.
    TurnProgress(FileTurnProgress* progress, int* abortable) : m_progress(progress), m_abortable(abortable) {}

    // Shows the progress with the message of a turn.
    void open();
    void message(int text_id);
    // Step step of steps is done; false once Abort was pressed.
    bool step(int step, double steps);
    // Out of sight, before its caller tells of a failure.
    void hide();

private:
    FileTurnProgress* const m_progress;
    int* const m_abortable;
    bool m_shown = false;
    int m_percent = -1;
};

}  // namespace file_turn
