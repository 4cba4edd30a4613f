/*
 * Keeps two complete installations as tables of steps and turns such tables into key scripts. A
 * step holds the screen text to wait for, the disk to insert if there is one, and the keys to
 * press; StepScript writes one script line for it.
 */
#include "e2e/e2e_support.h"

namespace e2e {

// Medium 0 means no disk change. The printer disk step becomes: expect "Place Printer Disk in
// drive A:" insert A: 2 Enter. With inserts false the same step yields just the wait and the key.
std::string StepScript(const std::vector<Step>& steps, bool inserts) {
  std::string script;
  for (const Step& s : steps) {
    script += std::string("expect \"") + s.expect + "\" ";
    if (inserts && s.medium)
      script += std::string("insert ") + s.drive + " " + std::to_string(s.medium) + " ";
    // The key is copied as it stands, so one step can hold several keys or quoted text.
    script += std::string(s.key) + "\n";
  }
  return script;
}

const char* const kClearField =
    "Backspace Backspace Backspace Backspace Backspace Backspace Backspace Backspace";

// The destination prompt appears twice because clearing the field leaves it on screen; the next
// step then types B: into it.
const std::vector<Step> kTwoDrives360K = {
    {"Welcome to the Tarnwell 3 Installation Program.", "", 0, "Enter"},
    {"Enter the destination drive and path for Tarnwell 3:", "", 0, kClearField},
    {"Enter the destination drive and path for Tarnwell 3:", "", 0, "\"B:\" Enter"},
    {"You must have blank, freshly formatted disk(s) available", "", 0, "Enter"},
    {"Put a new, formatted disk in drive B:", "B:", 2, "Enter"},
    {"Place Printer Disk in drive A:", "A:", 2, "Enter"},
    {"Select Printer", "", 0, "Enter"},
    {"Would you like to select additional printers? (Y/N):", "", 0, "N"},
    {"Place Utilities Disk in drive A:", "A:", 3, "Enter"},
    {"Would you like these sample files copied? (Y/N):", "", 0, "Y"},
    {"Place Sample Disk in drive A:", "A:", 4, "Enter"},
    {"Would you like to view the README file? (Y/N):", "", 0, "N"},
};

// Sources and copy disk share drive A:, so the steps swap between them; position 5, after the four
// sources, is the copy disk. The first request reads "Place Utilities Disk" and the return to it
// "Place the Utilities Disk", so the two texts must stay different.
const std::vector<Step> kOneDrive144M = {
    {"Welcome to the Tarnwell 3 Installation Program.", "", 0, "Enter"},
    {"A:\\", "", 0, "Enter"},
    {"You must have blank, freshly formatted disk(s) available", "", 0, "Enter"},
    {"Put a new, formatted disk in drive A:", "A:", 5, "Enter"},
    {"Place the Program Disk in drive A:", "A:", 1, "Enter"},
    {"Put the previous copy disk in drive A:", "A:", 5, "Enter"},
    {"Place the Program Disk in drive A:", "A:", 1, "Enter"},
    {"Put the previous copy disk in drive A:", "A:", 5, "Enter"},
    {"Place the Program Disk in drive A:", "A:", 1, "Enter"},
    {"Put the previous copy disk in drive A:", "A:", 5, "Enter"},
    {"Place Printer Disk in drive A:", "A:", 2, "Enter"},
    {"Select Printer", "", 0, "Enter"},
    {"Would you like to select additional printers? (Y/N):", "", 0, "N"},
    {"Put the previous copy disk in drive A:", "A:", 5, "Enter"},
    {"Place Utilities Disk in drive A:", "A:", 3, "Enter"},
    {"Put the previous copy disk in drive A:", "A:", 5, "Enter"},
    {"Place the Utilities Disk in drive A:", "A:", 3, "Enter"},
    {"Put the previous copy disk in drive A:", "A:", 5, "Enter"},
    {"Would you like these sample files copied? (Y/N):", "", 0, "Y"},
    {"Place Sample Disk in drive A:", "A:", 4, "Enter"},
    {"Put the previous copy disk in drive A:", "A:", 5, "Enter"},
    {"Would you like to view the README file? (Y/N):", "", 0, "N"},
};

}  // namespace e2e
