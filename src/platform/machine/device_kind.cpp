// What a device path is: its file type, and for a character device the class the kernel
// files it under (/sys/dev/char/MAJOR:MINOR/subsystem, a link ending in the class name).
#include "platform/machine/device_kind.h"

#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace pc {

namespace {

// The class of a character device, empty when the host does not say.
std::string DeviceClass(dev_t device) {
  const std::string link = "/sys/dev/char/" + std::to_string(major(device)) + ":" +
                           std::to_string(minor(device)) + "/subsystem";
  char target[PATH_MAX];
  const ssize_t length = readlink(link.c_str(), target, sizeof target);
  if (length <= 0) return {};
  const std::string path(target, static_cast<size_t>(length));
  return path.substr(path.rfind('/') + 1);
}

}  // namespace

std::string WhatIsNoSerialPort(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  if (S_ISREG(info.st_mode)) return "eine gew\u00f6hnliche Datei";
  if (S_ISFIFO(info.st_mode)) return "eine Pipe (FIFO)";
  if (S_ISDIR(info.st_mode)) return "ein Ordner";
  if (S_ISSOCK(info.st_mode)) return "ein Socket";
  if (S_ISBLK(info.st_mode)) return "ein Blockger\u00e4t";
  const std::string deviceClass = DeviceClass(info.st_rdev);
  if (deviceClass.empty() || deviceClass == "tty") return {};
  return "ein Ger\u00e4t der Klasse " + deviceClass;
}

}  // namespace pc
