#pragma once

#include <cstddef>
#include <filesystem>
#include <random>
#include <vector>

namespace bench {

double Median(std::vector<double> v);

// The benchmark's working directory: a fresh one in the temporary directory, or
// name emptied below base when given. Empty when it cannot be made.
std::filesystem::path ScratchDir(const std::filesystem::path& base, const char* name);

// A file of size pseudo-random bytes.
void WriteRandomFile(const std::filesystem::path& path, size_t size, std::mt19937_64& rng);

// The script interpreter's loop for a "\*.*" line on the drive and directory
// from ("D:\"): every match staged whole, the buffer written whenever it fills,
// and once more at the end.
void InstallAll(const char* from);

}  // namespace bench
