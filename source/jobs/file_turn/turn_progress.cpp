/*
 * Stands between the turn's loops and an optional progress display; open decides whether later
 * messages, percents and hiding reach it.
 */
#include "source/jobs/file_turn/turn_progress.h"

#include "source/twain/text/text_ids.h"

namespace file_turn {

void TurnProgress::open() {
    const bool abortable = m_abortable != nullptr && *m_abortable != 0;
    if (m_progress == nullptr || !m_progress->open(abortable))
        return;
    m_shown = true;
    m_progress->message(text::kTextDlgJobInfoRotate);
}

void TurnProgress::message(int text_id) {
    if (m_shown)
        m_progress->message(text_id);
}

bool TurnProgress::step(int step, double steps) {
    // This does not look at m_shown, so an abort counts even when open could not show the
    // progress.
    if (m_abortable != nullptr && *m_abortable != 0 && m_progress != nullptr && m_progress->aborted())
        return false;
    // Of 200 steps, step 0 gives 0 percent, which still differs from the initial -1, and step 199
    // gives 100.
    const int percent = static_cast<int>((step + 1) * 100.0 / steps);
    if (percent != m_percent && m_shown) {
        m_progress->percent(percent);
        m_percent = percent;
    }
    return true;
}

void TurnProgress::hide() {
    if (m_shown)
        m_progress->hide();
}

}  // namespace file_turn
