// A text in place of a run (info_text.h) as start-up runs it: printed on the standard
// output, nothing else touched; printing that fails is a run-time error at site 190.
#ifndef ACCREDATE_RUN_REQUEST_INFO_TEXT_PROGRAM_H_
#define ACCREDATE_RUN_REQUEST_INFO_TEXT_PROGRAM_H_

#include <string>
#include <utility>

#include "files/standard_output.h"
#include "rt/runtime.h"
#include "rt/start.h"

namespace accredate::run {

class InfoTextProgram final : public rt::Program {
 public:
  explicit InfoTextProgram(std::string text) : text_(std::move(text)) {}

  void run(rt::Runtime& runtime) override;
  void close_everything(rt::Runtime&) noexcept override {}

 private:
  std::string text_;
  files::StandardOutput output_;
};

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_REQUEST_INFO_TEXT_PROGRAM_H_
