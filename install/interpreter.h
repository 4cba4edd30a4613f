#pragma once

struct ScriptCommand;

void RunScript(ScriptCommand* commands);
char* EnterSpecDir(const char* spec);
void UtilitiesNotice();
int OfferSamples();
