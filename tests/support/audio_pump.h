// The air between two soundcard modems for tests: one modem's transmit audio, as its sound
// output writes it into a FIFO, is played in real time into the other modem's receive input
// (16-bit mono samples, the level lowered), with silence whenever nothing is sent, since a
// modem that reads its input from a pipe ends at the pipe's end. The FIFO is read only as
// fast as it is played, so with a small FIFO the transmitting modem stays in step with the
// air and takes its transmission for done about when its end is heard. The times each
// transmission was on the air are kept.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace support {

// A transmission as the receiving side heard it: from its first sample to its last
// (steady-clock milliseconds, as NowMs).
struct AirTime {
  int64_t startMs = 0;
  int64_t endMs = 0;
};

class AudioPath {
 public:
  // Reads from the transmit FIFO and writes to the receive input; both non-blocking and
  // owned by the caller.
  AudioPath(int transmitFifo, int receiveInput)
      : transmitFifo_(transmitFifo), receiveInput_(receiveInput) {}
  AudioPath(const AudioPath&) = delete;
  AudioPath& operator=(const AudioPath&) = delete;

  // Plays the samples due until the total played is sampleCount: what the FIFO has, at the
  // lowered level, then silence. A receive input that has gone is no longer written.
  void PlayUntil(uint64_t sampleCount, int64_t nowMs);

  // The transmissions so far; one still on the air comes last, up to its latest sample.
  std::vector<AirTime> Transmissions() const;

 private:
  void NoteSignal(bool heard, int64_t nowMs);
  void Write(const std::string& samples);

  int transmitFifo_;
  int receiveInput_;
  std::string fromFifo_;   // bytes read from the FIFO and not yet played
  std::string unwritten_;  // played but not yet taken by the receive input
  uint64_t played_ = 0;    // samples
  bool inputGone_ = false;

  mutable std::mutex mutex_;  // guards what follows: the test reads it while the pump runs
  bool onAir_ = false;
  AirTime current_;
  std::vector<AirTime> transmissions_;
};

}  // namespace support
