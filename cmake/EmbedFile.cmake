# Writes a C++ source holding the bytes of IN as an array, reached through
# zvn_embedded::NAME(). Run as: cmake -DIN=.. -DOUT=.. -DNAME=.. -P EmbedFile.cmake
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT}.tmp
  "#include <cstddef>\n#include <string_view>\nnamespace zvn_embedded {\n"
  "namespace { alignas(16) const unsigned char bytes_[${size} + 1] = {\n${bytes}0x00};}\n"
  "std::string_view ${NAME}() noexcept {\n"
  "  return std::string_view(reinterpret_cast<const char*>(bytes_), ${size});\n}\n}\n")
file(RENAME ${OUT}.tmp ${OUT})
