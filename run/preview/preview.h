// Previews: what a run would do, found without changing anything.
//
// A preview makes the pass of a run (entry_pass.h) with the same reading of both files,
// the same count of entries and the same stamping of every record, and opens ACCAUTO.DAT
// as a run does, but for a trial (files::RecordOpening::trial): it creates nothing (a
// missing ACCAUTO.DAT that could be created reads as an empty file) and writes no file. Instead it
// prints on the standard output, as text (preview_listing.h):
//   - dry run: a line for every record of the pass, then the summary line;
//   - check: the summary line alone;
// or, in either mode, as one JSON document of every record and the summary
// (preview_json.h). A check's exit status says whether a run would change anything: 0
// when every record of the pass holds what a run would write, 1 when a run would create
// ACCAUTO.DAT or change or add a record; warnings do not count.
// A preview can take a date in place of today's. It fails as a run fails, with the same
// report and status at the same site, except where only writing a record could fail (a
// medium that fills up); printing that fails is a
// run-time error at site 190. After a failure what was made so far is written out before
// the report, and the summary is not: a text listing then ends after its last whole line
// (or where a full medium cut it), a JSON document before its end, which no JSON parser
// accepts.
#ifndef ACCREDATE_RUN_PREVIEW_PREVIEW_H_
#define ACCREDATE_RUN_PREVIEW_PREVIEW_H_

#include <string>
#include <utility>

#include "files/channel_registry.h"
#include "files/standard_output.h"
#include "platform/platform.h"
#include "rt/runtime.h"
#include "rt/start.h"
#include "run/command_line/request.h"
#include "run/pass/pass_account.h"
#include "run/preview/preview_json.h"
#include "run/preview/preview_listing.h"

namespace accredate::run {

inline constexpr int kRunWouldChangeStatus = 1;

class PreviewProgram final : public rt::Program {
 public:
  // `folder` is the folder's path that a JSON document names.
  PreviewProgram(PreviewRequest request, std::string folder)
      : request_(request), folder_(std::move(folder)) {}

  void run(rt::Runtime& runtime) override;
  void close_everything(rt::Runtime& runtime) noexcept override;
  // Check: 1 when a run would create ACCAUTO.DAT or change or add a record. Dry run: 0.
  int normal_end_status() const override;

  // What the preview found so far: the date it took and its counts.
  const PassAccount& account() const { return account_; }

 private:
  PreviewRequest request_;
  std::string folder_;
  files::ChannelRegistry channels_;
  files::StandardOutput output_;
  PassAccount account_;
  JsonListing json_;
};

}  // namespace accredate::run

#endif  // ACCREDATE_RUN_PREVIEW_PREVIEW_H_
