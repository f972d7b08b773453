// The virtual PC's processor side: the interrupt flag, the vector table for the hardware
// interrupts 08h-0Fh, and I/O ports dispatched to the devices by address.
//
// Interrupts are delivered synchronously: a device raises its IRQ line at the PIC, and the
// request is taken at the next platform call (any port access, console, keyboard, clock,
// file or wait) while the flag is set and the line is unmasked. The handler at vector
// 8 + n runs to completion with the flag cleared (as the CPU does on entry) and must send
// the end-of-interrupt itself; the flag is set again when it returns.
#pragma once

#include <cstdint>

namespace pc {

using InterruptHandler = void (*)();

void DisableInterrupts();
void EnableInterrupts();
bool InterruptsEnabled();

// Vectors 08h..0Fh (IRQ 0..7). Other numbers read as nullptr and are not stored.
InterruptHandler GetVector(uint8_t vector);
void SetVector(uint8_t vector, InterruptHandler handler);

// An address where no device answers reads FFh; writes to it are dropped.
uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);

// The poll point for the program's own busy loops: services the devices and takes pending
// interrupts; when nothing is pending, lets the host CPU rest until the next event.
void Idle();

// Services the devices without waiting and takes pending interrupts. Every platform call
// runs it; the program never needs to.
void ServiceMachine();

}  // namespace pc
