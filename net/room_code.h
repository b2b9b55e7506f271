// Room codes: what the host reads out to a friend. Seven letters and digits
// from an alphabet without look-alikes (no 0 and O, 1 and I and L, 2 and Z,
// 5 and S, 8 and B, U and V): 23 symbols, 3.4 thousand million codes, drawn
// from the system's secure source.
#pragma once
#include <cstddef>

extern const char RoomCodeAlphabet[];
constexpr std::size_t RoomCodeLength = 7;
constexpr std::size_t RoomCodeShortest = 6;
constexpr std::size_t RoomCodeLongest = 8;
constexpr std::size_t RoomCodeCapacity = RoomCodeLongest + 1;

// A fresh code; false when the secure source failed.
bool makeRoomCode(char code[RoomCodeCapacity]);
// A code as a player typed it: 6 to 8 of the alphabet's symbols, small
// letters taken as capitals. False for anything else; `code` is then empty.
bool readRoomCode(const char* typed, char code[RoomCodeCapacity]);
