// The project's own files, as tests read them to hold the documentation to the code.
#ifndef ACCREDATE_TESTING_SOURCE_TEXT_H_
#define ACCREDATE_TESTING_SOURCE_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

namespace accredate::fixtures {

// The bytes of the file at `path` in the sources (such as "doc/errors.md"). Throws
// std::runtime_error, which fails the test, when the file cannot be read.
std::string source_text(std::string_view path);

// The lines of `text`, without their line breaks.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace accredate::fixtures

#endif  // ACCREDATE_TESTING_SOURCE_TEXT_H_
