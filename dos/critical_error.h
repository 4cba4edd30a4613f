/*
 * Shows DOS critical errors in a box and returns the user's choice, retry or abort.
 */
#pragma once

#include <cstdint>

extern const char* const criticalMessages[13];

void InstallCriticalError();
uint8_t CriticalError(uint8_t ah, uint8_t al, uint16_t di);
