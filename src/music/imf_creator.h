// Collects OPL2 register writes and the time between them into IMF command
// bytes (register, value, 16-bit delay), and tidies the result.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

class TImfCreator {
 public:
  // The most bytes a song may take. data starts smaller and grows towards
  // it as commands come, so a short song never clears a megabyte.
  static constexpr int kCapacity = 1048576;
  static constexpr int kInitialBytes = 65536;
  static constexpr int kMaxDelay = 65535;

  bool waiting = false;       // a command's delay word is still to come
  uint64_t pause = 0;         // ticks gathered since the last command
  int32_t length = 0;         // bytes used in data
  std::vector<uint8_t> data;  // at least kInitialBytes, and always room for length

  TImfCreator();
  virtual ~TImfCreator() = default;

  // Throws "IMF Creator Exception: buffer full" when data is full.
  virtual void Check();
  virtual void RemoveDummyCommands();
  virtual void RemoveRedundantCommands();
  virtual void Wait(int64_t ticks);
  // Writes the pending delay. A pause longer than one delay word can hold
  // is spread over repeats of the last command (see FillerFor), so the
  // song keeps its timing exactly.
  virtual void WritePause();
  virtual void Put(int reg, int value);
  virtual void Done();

  // The finished commands (the first `length` bytes).
  std::vector<uint8_t> Bytes() const;

 private:
  void Append(uint8_t a, uint8_t b);
};

// The write that may be repeated after the command (reg, value) to carry
// extra delay: the same write again (it changes nothing), except after the
// register-0 marker, which a valid song holds at most three times; then the
// note-select register's power-on value, which the game never changes.
void ImfFillerFor(uint8_t reg, uint8_t value, uint8_t& fillReg, uint8_t& fillValue);
