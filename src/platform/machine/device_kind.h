// What a device path is, as far as the host tells without opening it: whether it can be a
// serial port at all. Opening a serial port raises its modem lines, so a look before the
// program starts must not open it.
#pragma once

#include <string>

namespace pc {

// Empty when the path may be a serial port: a character device of the host's tty class,
// one whose class the host does not name (a pty), or a path that is not there (whether it
// can be opened is the open's to tell). Otherwise what the path is instead, in German:
// "eine gewöhnliche Datei", "eine Pipe (FIFO)", "ein Ordner", "ein Socket",
// "ein Blockgerät", "ein Gerät der Klasse mem" (/dev/null).
std::string WhatIsNoSerialPort(const std::string& path);

}  // namespace pc
