/*
 * Builds key lists for the keyboard tests and queues them on a test machine. Typed, Repeat and
 * Join make the pieces of a sequence, and Feed appends the result to the presenter's list, from
 * which the keys are handed out one per wait.
 */
#pragma once

// Keys for the keyboard tests: typed texts, repeats and joined sequences.

#include <initializer_list>
#include <string>
#include <vector>

#include "support/screen_machine.h"
#include "tui/keys.h"

namespace tui_test {

using testing_support::KeyFor;
using testing_support::ScreenMachine;

inline const char kPathFilter[] = " \t~^*+=[]|/;\",<>?";
constexpr KeyCode kKeyF1 = 0x3B00;
constexpr KeyCode kKeyTab = 0x0F09;
constexpr KeyCode kKeyCtrlA = 0x1E01;

inline std::vector<KeyCode> Typed(const std::string& text) {
  std::vector<KeyCode> keys;
  for (char c : text) keys.push_back(KeyFor(c));
  return keys;
}

// The parentheses matter: braces would make a list of two elements, n and k, instead of n copies.
inline std::vector<KeyCode> Repeat(KeyCode k, int n) { return std::vector<KeyCode>(size_t(n), k); }

inline std::vector<KeyCode> Join(std::initializer_list<std::vector<KeyCode>> parts) {
  std::vector<KeyCode> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

inline void Feed(ScreenMachine& s, const std::vector<KeyCode>& keys) {
  for (KeyCode k : keys) s.presenter().keys.push_back(k);
}

}  // namespace tui_test
