// Little-endian fields of the binary formats the generator writes (BMP, WAV).
#pragma once

#include <cstdint>
#include <string>

namespace datagen {

inline void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

inline void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace datagen
