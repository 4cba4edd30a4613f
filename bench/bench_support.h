#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace bench {

double Median(std::vector<double> v);

// Reads the options every benchmark takes, --rounds N and --dir DIR, into rounds
// and base; false on anything else.
bool ParseRoundsAndDir(int argc, char** argv, int* rounds, std::filesystem::path* base);

// The benchmark's working directory: a fresh one in the temporary directory, or
// name emptied below base when given. Empty when it cannot be made.
std::filesystem::path ScratchDir(const std::filesystem::path& base, const char* name);

// A file of size pseudo-random bytes.
void WriteRandomFile(const std::filesystem::path& path, size_t size, std::mt19937_64& rng);

// File sizes from lo to hi, spread evenly on a log scale and shuffled, that
// together take exactly `clusters` clusters of clusterBytes, the last file
// ending inside its last cluster.
std::vector<size_t> FillingSizes(std::mt19937_64& rng, int files, uint32_t clusters,
                                 uint32_t clusterBytes, size_t lo, size_t hi);

// One finished process: its wall time, processor time (user and system, of
// all its threads), exit status (-1 when killed) and peak resident memory.
struct ProcessRun {
  double seconds = 0;
  double cpuSeconds = 0;
  int status = -1;
  uint64_t peakBytes = 0;
};

// Runs a program found on the PATH (or by its path) with standard input and
// output on /dev/null and standard error kept; exits the benchmark when it
// cannot be started.
ProcessRun Spawn(const std::vector<std::string>& args);

// The same, exiting the benchmark with the program's standard error unless it
// ends with status.
ProcessRun SpawnExpecting(const std::vector<std::string>& args, int status);

// A process the benchmark starts counts the benchmark's memory in its peak.
// While this is on, programs start through peak_run (beside the benchmark),
// whose child counts only its own; starting is slower then, and the
// processor time includes peak_run's.
void MeasurePeaks(bool on);

// The standard output of a program, or "" with a message when it fails.
std::string OutputOf(const std::vector<std::string>& args);

// True when every regular file of `from` is in `to` with the same bytes and
// `to` holds nothing else; the first difference goes to standard error.
bool SameFiles(const std::filesystem::path& from, const std::filesystem::path& to);

// The script interpreter's loop for a "\*.*" line on the drive and directory
// from ("D:\"): every match staged whole, the buffer written whenever it fills,
// and once more at the end.
void InstallAll(const char* from);

}  // namespace bench
