#pragma once

// Classes the destination medium from its media byte: sets destClass and
// destClassKnown.
void SetDestClass(char drive);  // upper-case letter
