#pragma once

// The critical-error box, drawn for the handler of dos/ in the lower middle of
// the screen: a double frame on red, the error's text, the drive, and the
// Retry or Abort question.

void OpenCriticalBox();
void ShowCriticalBox(const char* text, int drive);
void CloseCriticalBox();

// Part of ResetProgramState (install/state.h).
void ResetCriticalBoxState();
