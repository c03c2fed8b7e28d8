// tavs-utf16: converts a UTF-8 text file into UTF-16LE with a byte-order mark and CR LF line
// breaks, the form in which the programs carry their licence text.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "system/Text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tavs-utf16 <in.txt> <out>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "tavs-utf16: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string utf8(std::istreambuf_iterator<char>(in), {});
  if (utf8.rfind("\xEF\xBB\xBF", 0) == 0) utf8.erase(0, 3);
  std::u16string text;
  for (char16_t c : tvr::Utf8ToUtf16(utf8)) {
    if (c == u'\r') continue;
    if (c == u'\n') text += u'\r';
    text += c;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.put(static_cast<char>(0xFF)).put(static_cast<char>(0xFE));
  for (char16_t c : text) out.put(static_cast<char>(c & 0xFF)).put(static_cast<char>(c >> 8));
  out.close();
  if (!out) {
    std::cerr << "tavs-utf16: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
