#pragma once

// The title screen, the frame, the step caption and the key-help line.

extern const char* const welcomeFreshLines[];
extern const char* const welcomeAddLines[];

void TitleScreen();
void ShowStep(const char* caption);
void ShowKeyHelp(int type);
void PrintCentred(int row, const char* text, int attr);
// Every step screen starts here: the work area cleared, output at column 7,
// row 7 in attribute 07h with the left margin there.
void ClearWorkArea();
