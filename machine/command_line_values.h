#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "machine/config.h"

namespace machine {

// A byte count with an optional K or M suffix (1024-based).
bool ParseSize(std::string_view text, size_t* out);

// A decimal number of at most six digits.
bool ParseInt(std::string_view text, int* out);

// PATH[,label=NAME][,format=F][,ro][,new]; ",," in PATH stands for a comma.
bool ParseMedium(std::string_view text, MediumArg* mediumArg, std::string* error);

// A fixed disk, PATH[,ro][,partition=N][,new[,size=SIZE]]: a host directory
// or a hard-disk image; the floppy settings are refused.
bool ParseFixedMedium(std::string_view text, MediumArg* mediumArg, std::string* error);

// green, amber or white.
bool ParsePhosphor(std::string_view text, Phosphor* out);
// utf8, acs or ascii, in any case; "utf-8" as locales spell it.
bool ParseCharset(std::string_view text, Charset* out);

// "YYYY-MM-DD HH:MM:SS", a real date DOS can hold (1980 to 2107).
bool IsClockText(std::string_view text);

// A DOS path with a drive: "A:\TARNINST.EXE", "C:\TARN3".
bool IsDosPathWithDrive(std::string_view path);

}  // namespace machine
