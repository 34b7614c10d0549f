/*
 * Sets up a fake platform with the data files, runs the program or a preview on it, and gathers
 * what is left. run_on_fake starts the program itself, wrapped so that a test's hook can act just
 * before the logic, while run_request_on_fake hands over a whole request and has no such hook.
 * Both finish in outcome_of, which reads the fake once the run has returned.
 */
#include "testing/fake_run.h"

#include <string>
#include <utility>

#include "files/auto_entry_record.h"
#include "files/master_values.h"
#include "rt/start.h"
#include "run/request/redating_program.h"
#include "run/request/run_request.h"

namespace accredate::fixtures {

namespace {

// The program run, and before it what the request calls for.
class Requested final : public rt::Program {
 public:
  Requested(rt::Program& inner, const std::function<void(rt::Runtime&)>& before_logic)
      : inner_(inner), before_logic_(before_logic) {}
  void run(rt::Runtime& runtime) override {
    if (before_logic_) before_logic_(runtime);
    inner_.run(runtime);
  }
  void close_everything(rt::Runtime& runtime) noexcept override {
    inner_.close_everything(runtime);
  }
  int normal_end_status() const override { return inner_.normal_end_status(); }

 private:
  // Both members are borrowed: the program and the function must outlive this object, so
  // run_on_fake keeps it local.
  rt::Program& inner_;
  const std::function<void(rt::Runtime&)>& before_logic_;
};

// What a run that ended with `status` left on `fake`.
FakeRunOutcome outcome_of(const platform::FakePlatform& fake, int status) {
  FakeRunOutcome run{status, fake.console, fake.output, std::nullopt, fake.open_handles()};
  const auto entries = fake.files.find(files::AutoEntryRecord::kFileName);
  // Stays empty when there is no file, which is not the same as a file of no bytes.
  if (entries != fake.files.end()) run.entries = entries->second;
  return run;
}

}  // namespace

platform::FakePlatform fake_with(platform::Date today, std::string master,
                                 std::optional<std::string> entries) {
  platform::FakePlatform fake;
  fake.date = today;
  fake.files[std::string(files::MasterFile::kFileName)] = std::move(master);
  if (entries) fake.files[std::string(files::AutoEntryRecord::kFileName)] = std::move(*entries);
  return fake;
}

FakeRunOutcome run_on_fake(platform::FakePlatform& fake, const FakeRunRequest& request) {
  run::RedatingProgram redating;
  std::optional<run::PreviewProgram> preview;
  // A JSON document names the folder as the run would: by its path.
  if (request.preview) preview.emplace(*request.preview, fake.folder_path.value_or("."));
  // The cast gives both branches the common base as a reference; without it the two different
  // program types would not fit one conditional.
  rt::Program& inner = preview ? static_cast<rt::Program&>(*preview) : redating;
  Requested program(inner, request.before_logic);
  return outcome_of(fake, rt::start_run(fake, program));
}

FakeRunOutcome run_request_on_fake(platform::FakePlatform& fake, const run::RunRequest& request) {
  return outcome_of(fake, run::run_request(fake, request));
}

}  // namespace accredate::fixtures
