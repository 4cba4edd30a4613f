#pragma once

// The installer tells the machine how the run ends, for the report of the
// run: completion, or an abort with its error class and the text it shows.

void NoteRunComplete();
void NoteRunAborted(int errorClass, const char* message);
