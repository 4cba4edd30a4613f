#pragma once

// Message boxes and the help window.

void ShowMessage(const char* text);
void ShowPrompt(const char* text);
void HelpMsg(const char* const* lines);
void PaintHelpText(const char* text);

// Part of ResetProgramState (install/state.h).
void ResetHelpState();
