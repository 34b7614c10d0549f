/*
 * Marks the site before printing, so a failed print or flush reports 190.
 */
#include "run/request/info_text_program.h"

namespace accredate::run {

void InfoTextProgram::run(rt::Runtime& runtime) {
  runtime.mark_site(rt::Site::print_output);
  output_.print(runtime, text_);
  output_.flush(runtime);
}

}  // namespace accredate::run
