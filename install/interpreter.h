/*
 * Declares RunScript, which takes the command list that LoadScript builds.
 */
#pragma once

struct ScriptCommand;

void RunScript(ScriptCommand* commands);
char* EnterSpecDir(const char* fileSpec);
void UtilitiesNotice();
int OfferSamples();
