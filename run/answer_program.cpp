/*
 * Sets the print site, then prints the text and flushes it.
 */
#include "run/answer_program.h"

namespace accredate::run {

void AnswerProgram::run(rt::Runtime& rt) {
  rt.at(rt::Site::print_output);
  output_.print(rt, text_);
  output_.flush(rt);
}

}  // namespace accredate::run
