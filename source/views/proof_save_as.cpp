// Save As of the proof window: the proof written as an image file the user
// names. Until that dialog exists the command does nothing, so the button
// can be pressed without harm.
#include "source/views/wnd_proof.h"

void CWndProof::OnSaveAs() {}
