// A scratch folder for the unit tests that work on real files of the host.
#ifndef ACCREDATE_TESTING_SCRATCH_FOLDER_H_
#define ACCREDATE_TESTING_SCRATCH_FOLDER_H_

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace accredate::fixtures {

// A folder of its own under the system's folder for temporary files, removed with all it
// holds when it goes. Made with `enter`, it is the current folder meanwhile, as the data
// folder is for the utility. It lies in `base` when one is given.
class ScratchFolder {
 public:
  enum class Enter { no, yes };

  explicit ScratchFolder(Enter enter = Enter::no, const std::filesystem::path& base =
                                                      std::filesystem::temp_directory_path()) {
    std::random_device random;
    do {
      path_ = base / ("accredate-test-" + std::to_string(random()) + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
    if (enter == Enter::yes) {
      old_current_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!old_current_.empty()) std::filesystem::current_path(old_current_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The path of `name` in the folder.
  std::string path(std::string_view name) const { return (path_ / name).string(); }

  // Writes `bytes` as the whole of file `name`, and reads a file back whole.
  void put_file(std::string_view name, std::string_view bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string file(std::string_view name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path old_current_;  // empty when the folder was not entered
};

}  // namespace accredate::fixtures

#endif  // ACCREDATE_TESTING_SCRATCH_FOLDER_H_
