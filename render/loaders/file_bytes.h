// Reading a whole file into memory, for the loaders.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Reads the file at `path` into *bytes. False, with *bytes empty, when the
// file cannot be opened or read, or holds more than `limit` bytes.
bool readFileBytes(const char* path, std::size_t limit, std::vector<std::uint8_t>* bytes);
