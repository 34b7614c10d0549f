// Previews (doc/previews.md): a run's pass on ACCAUTO.DAT opened for a trial, creating and
// writing nothing, printing a line a record and the summary (preview_listing.h) or one
// JSON document (preview_json.h). A preview fails as a run fails, at the same site;
// printing that fails ends it at site 190, and what was printed before stays.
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
