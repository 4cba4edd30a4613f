#pragma once

// Message boxes and the help window.

void ShowMessage(const char* text);
void ShowPrompt(const char* text);
void HelpMsg(const char* const* lines);
void PaintHelpText(const char* text);

// Forgets the help window's save buffer (tests run the program more than once
// in one process, each with a new heap).
void ResetHelpState();
