#pragma once

namespace machine {

// Thrown to end the program with an exit status (DOS function 4Ch, an abort
// in the critical-error box, the end of a key script).
struct ProgramExit {
  int status;
};

// Ends the program with status (unwinds to Run).
[[noreturn]] void Terminate(int status);

}  // namespace machine
