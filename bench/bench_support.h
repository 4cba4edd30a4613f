#pragma once

#include <cstddef>
#include <filesystem>
#include <random>
#include <vector>

namespace bench {

double Median(std::vector<double> v);

// A file of size pseudo-random bytes.
void WriteRandomFile(const std::filesystem::path& path, size_t size, std::mt19937_64& rng);

// The script interpreter's loop for a "\*.*" line on the drive and directory
// from ("D:\"): every match staged whole, the buffer written whenever it fills,
// and once more at the end.
void InstallAll(const char* from);

}  // namespace bench
