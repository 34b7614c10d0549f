/*
 * Reads project files whole, from under the folder ACCREDATE_SOURCE_DIR names, and splits text
 * into lines.
 */
#include "testing/source_text.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace accredate::fixtures {

std::string source_text(std::string_view path) {
  const std::string full = std::string(ACCREDATE_SOURCE_DIR) + "/" + std::string(path);
  // Binary mode keeps a "\r" before "\n" on every host.
  std::ifstream in(full, std::ios::binary);
  if (!in.good()) throw std::runtime_error("cannot read " + full);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // "a\n\nb\n" gives "a", "", "b": the final break adds no empty line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace accredate::fixtures
