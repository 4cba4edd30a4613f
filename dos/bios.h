#pragma once

// The PC BIOS services the installer uses (INT 10h, 11h, 13h, 16h, 1Bh) and
// the CGA status port.

#include <cstdint>

uint16_t BiosEquipment();                 // INT 11h
bool BiosFixedDiskCount(uint8_t* count);  // INT 13h AH=08h DL=80h; false when carry is set

void BiosSetVideoMode(uint8_t mode);                            // INT 10h AH=00h
void BiosSetCursorShape(uint8_t start, uint8_t end);            // AH=01h: CH, CL (2000h hides it)
void BiosSetCursorPos(uint8_t page, uint8_t row, uint8_t col);  // AH=02h
void BiosGetCursor(uint8_t page, uint8_t* row, uint8_t* col, uint8_t* start,
                   uint8_t* end);   // AH=03h
void BiosSelectPage(uint8_t page);  // AH=05h
void BiosScrollUp(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right);                        // AH=06h
void BiosGetVideoMode(uint8_t* mode, uint8_t* columns);  // AH=0Fh
uint8_t BiosEgaInfo(uint8_t bl);                         // AH=12h: BL comes back

uint8_t PortIn(uint16_t port);  // 3DAh: the CGA status register
void DisableInterrupts();
void EnableInterrupts();

uint16_t BiosReadKey();                // INT 16h AH=00h
bool BiosKeyAvailable(uint16_t* key);  // INT 16h AH=01h
void BiosRaiseBreak();                 // INT 1Bh
