// A small KISS hub on 127.0.0.1 for tests: every KISS modem client that connects hears the
// frames of all the others, as stations on one channel do. It runs in the test's own
// thread: Pump moves what has arrived and returns at once. Optionally data frames are lost
// on the way, at random but the same ones in every run (a fixed seed), and not in a fixed
// rhythm that a protocol's own retry cycle could fall in step with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace support {

class KissHub {
 public:
  KissHub() = default;
  ~KissHub();
  KissHub(const KissHub&) = delete;
  KissHub& operator=(const KissHub&) = delete;

  // Listens on a free port of 127.0.0.1; false when that fails.
  bool Start();
  uint16_t Port() const { return port_; }
  // 0: nothing lost; n: one data frame in n is dropped, on average.
  void LoseOneIn(unsigned n) { loseOneIn_ = n; }

  // Accepts new clients, and carries every complete frame to the other clients.
  void Pump();

  size_t Clients() const { return clients_.size(); }
  size_t FramesCarried() const { return carried_; }
  size_t FramesLost() const { return lost_; }

 private:
  struct Client {
    int fd;
    std::string partial;  // bytes of a frame not yet ended by FEND
  };
  void Carry(size_t from, const std::string& frame);

  int listener_ = -1;
  uint16_t port_ = 0;
  std::vector<Client> clients_;
  unsigned loseOneIn_ = 0;
  std::mt19937 random_{1};
  size_t carried_ = 0;
  size_t lost_ = 0;
};

}  // namespace support
