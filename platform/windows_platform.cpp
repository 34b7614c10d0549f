#include "platform/windows_platform.h"

#include <algorithm>

#include <windows.h>

#include "platform/host_policy.h"

namespace accredate::platform {
namespace {

// Whether two files' information is of one file.
bool same_file(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// kDiskQuotaExceeded, which not every set of Windows headers defines.
constexpr DWORD kDiskQuotaExceeded = 1295;

// Windows keeps handle values within 32 bits, so that a handle may be cut to 32 bits and
// sign-extended back (as 32-bit and 64-bit processes share them); INVALID_HANDLE_VALUE
// becomes -1, the value of no handle.
FileHandle file_handle(HANDLE handle) { return FileHandle{HandleToLong(handle)}; }
HANDLE native(FileHandle file) { return LongToHandle(file.value); }

Opened opened_or_failure(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return {{}, classify_win32_error(GetLastError())};
  return {file_handle(handle), std::nullopt};
}

Opened create_file(std::string_view name, DWORD access, DWORD disposition) {
  const std::optional<std::wstring> path = utf16_of(name);
  if (!path) return {{}, classify_win32_error(ERROR_INVALID_NAME)};
  return opened_or_failure(CreateFileW(path->c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The attributes of what stands under `name`; none when nothing does or the name is not UTF-8.
std::optional<DWORD> attributes_of(std::string_view name) {
  const std::optional<std::wstring> path = utf16_of(name);
  if (!path) return std::nullopt;
  const DWORD attributes = GetFileAttributesW(path->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return attributes;
}

// Appends the UTF-8 form of `code_point` (up to U+10FFFF, surrogates included) to `out`.
void append_utf8(std::string& out, char32_t code_point) {
  const auto byte = [&](char32_t bits) { out += static_cast<char>(bits); };
  if (code_point < 0x80) {
    byte(code_point);
  } else if (code_point < 0x800) {
    byte(0xC0 | (code_point >> 6));
    byte(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    byte(0xE0 | (code_point >> 12));
    byte(0x80 | ((code_point >> 6) & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  } else {
    byte(0xF0 | (code_point >> 18));
    byte(0x80 | ((code_point >> 12) & 0x3F));
    byte(0x80 | ((code_point >> 6) & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  }
}

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A file with the read-only attribute cannot be opened for writing, whoever runs the
// utility: Windows refuses it itself, but a compatibility layer running as a superuser may
// not, so the attribute is checked on the open handle as well.
Opened refuse_read_only(Opened opened) {
  if (opened.failure) return opened;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(native(opened.handle), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0) {
    return opened;
  }
  CloseHandle(native(opened.handle));
  return {{}, Failure::system(SystemFailure::access_denied, ERROR_ACCESS_DENIED)};
}

// Where a transfer starts, as an OVERLAPPED structure on a synchronous handle gives it.
OVERLAPPED at_offset(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// The largest request that one call can make.
DWORD request_size(std::size_t size) {
  return static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
}

// One ReadFile, from `at` when given, else from the file's own position. The end of the
// file and a pipe whose writer has gone read as no bytes.
Transfer read_once(FileHandle file, std::span<std::byte> into, OVERLAPPED* at) {
  DWORD got = 0;
  if (ReadFile(native(file), into.data(), request_size(into.size()), &got, at)) {
    return {got, std::nullopt};
  }
  const DWORD error = GetLastError();
  if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return {got, std::nullopt};
  return {got, classify_win32_error(error)};
}

// A full disk, a quota used up or the largest file size ends a write short; it is not a
// failure.
bool write_stops_short(DWORD error) {
  return error == ERROR_HANDLE_DISK_FULL || error == ERROR_DISK_FULL ||
         error == kDiskQuotaExceeded || error == ERROR_FILE_TOO_LARGE;
}

// Writes `size` bytes with `call(done, &stored)`, one WriteFile that writes from byte
// `done` on, repeated until every byte is stored or a call stores none or fails, so that
// a full disk shows as a short count.
template <typename Call>
Transfer store_all(std::size_t size, Call call) {
  Transfer t;
  while (t.count < size) {
    DWORD stored = 0;
    const bool ok = call(t.count, &stored);
    t.count += stored;
    if (!ok) {
      if (const DWORD error = GetLastError(); !write_stops_short(error)) {
        t.failure = classify_win32_error(error);
      }
      break;
    }
    if (stored == 0) break;
  }
  return t;
}

Transfer write_handle(FileHandle file, std::string_view bytes) {
  return store_all(bytes.size(), [&](std::size_t done, DWORD* stored) {
    return WriteFile(native(file), bytes.data() + done, request_size(bytes.size() - done), stored,
                     nullptr) != 0;
  });
}

// The standard handle `which`, or no handle when it is missing: none was given, or the
// value given is not an open handle of this process.
FileHandle standard_handle(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return {};
  SetLastError(NO_ERROR);
  if (GetFileType(handle) == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return {};
  return file_handle(handle);
}

}  // namespace

std::string utf8_of(std::wstring_view utf16) {
  std::string utf8;
  utf8.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t code_point = static_cast<char16_t>(utf16[i]);
    if (is_high_surrogate(code_point) && i + 1 < utf16.size() &&
        is_low_surrogate(static_cast<char16_t>(utf16[i + 1]))) {
      const char32_t low = static_cast<char16_t>(utf16[++i]);
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(utf8, code_point);
  }
  return utf8;
}

std::optional<std::wstring> utf16_of(std::string_view utf8) {
  std::wstring utf16;
  utf16.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // How many bytes follow the lead, and the least code point that needs that many.
    std::size_t more = 0;
    char32_t least = 0;
    if (lead >= 0xF0) {
      more = 3;
      least = 0x10000;
    } else if (lead >= 0xE0) {
      more = 2;
      least = 0x800;
    } else if (lead >= 0xC0) {
      more = 1;
      least = 0x80;
    } else if (lead >= 0x80) {
      return std::nullopt;  // a byte that only follows a lead
    }
    if (lead >= 0xF8 || utf8.size() - i <= more) return std::nullopt;
    char32_t code_point = lead & (0x7FU >> more);
    for (std::size_t k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code_point = (code_point << 6) | (next & 0x3F);
    }
    if (code_point < least || code_point > 0x10FFFF) return std::nullopt;
    i += more + 1;
    if (code_point < 0x10000) {
      utf16 += static_cast<wchar_t>(code_point);
    } else {
      utf16 += static_cast<wchar_t>(0xD800 + ((code_point - 0x10000) >> 10));
      utf16 += static_cast<wchar_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    }
  }
  return utf16;
}

bool is_device_name(std::string_view name) {
  const std::size_t slash = name.find_last_of("\\/");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  name = name.substr(0, name.find_first_of(".:"));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         upper[3] >= '1' && upper[3] <= '9';
}

std::optional<Failure> flush_failure(std::uint32_t error, std::uint32_t file_type) {
  if (error == ERROR_INVALID_FUNCTION && file_type != FILE_TYPE_DISK) return std::nullopt;
  return classify_win32_error(error);
}

Failure classify_win32_error(std::uint32_t error) {
  const int native = static_cast<int>(error);
  switch (error) {
    case ERROR_OUTOFMEMORY:
      return Failure::system(SystemFailure::insufficient_memory, native);
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case kDiskQuotaExceeded:
      return Failure::device(DeviceFailure::write_fault, native);
    case ERROR_IO_DEVICE:
      return Failure::device(DeviceFailure::general_failure, native);
    case ERROR_BAD_NETPATH:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETNAME_DELETED:
      return Failure::device(DeviceFailure::drive_not_ready, native);
    default:
      break;
  }
  // ERROR_WRITE_PROTECT (19) to ERROR_GEN_FAILURE (31): device codes 0 to 12.
  if (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE) {
    return {Failure::Source::device, static_cast<std::uint8_t>(error - ERROR_WRITE_PROTECT),
            native};
  }
  // Codes up to 18 are the system table's own; a larger one goes to the table as it is
  // (where no row names it), or as the unnamed code when it would not fit the table's
  // codes.
  if (error > Failure::kUnnamedCode) return Failure::unnamed(native);
  return {Failure::Source::system, static_cast<std::uint8_t>(error), native};
}

WindowsPlatform::WindowsPlatform()
    : error_(standard_handle(STD_ERROR_HANDLE)), output_(standard_handle(STD_OUTPUT_HANDLE)) {}

Opened WindowsPlatform::open_existing(std::string_view name, Access access) {
  if (access == Access::read_only) return create_file(name, GENERIC_READ, OPEN_EXISTING);
  return refuse_read_only(create_file(name, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING));
}

Opened WindowsPlatform::create_new(std::string_view name) {
  return create_file(name, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
}

std::optional<Failure> WindowsPlatform::could_create(std::string_view name) {
  const std::optional<std::wstring> path = utf16_of(name);
  if (!path) return classify_win32_error(ERROR_INVALID_NAME);
  if (GetFileAttributesW(path->c_str()) != INVALID_FILE_ATTRIBUTES) {
    return Failure::system(SystemFailure::file_exists, ERROR_FILE_EXISTS);
  }
  // The folder that would hold the file, opened with the right to add a file to it: its
  // permissions and its medium answer as they would for the file, and nothing is made. A
  // folder that is not there is, for the file, a path not found.
  const auto slash = path->find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? L"." : path->substr(0, slash + 1);
  const HANDLE handle = CreateFileW(folder.c_str(), FILE_ADD_FILE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return classify_win32_error(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
  }
  CloseHandle(handle);
  return std::nullopt;
}

Opened WindowsPlatform::open_log(std::string_view name) {
  if (name == kStandardOutputName) {
    if (output_ == FileHandle{}) return {{}, classify_win32_error(ERROR_INVALID_HANDLE)};
    HANDLE own = INVALID_HANDLE_VALUE;
    if (!DuplicateHandle(GetCurrentProcess(), native(output_), GetCurrentProcess(), &own, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
      return {{}, classify_win32_error(GetLastError())};
    }
    return {file_handle(own), std::nullopt};
  }
  // Opened with the right to append alone: every write goes to the end of the file, in one
  // piece, whatever other processes write to it.
  Opened opened = refuse_read_only(
      create_file(name, FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES, OPEN_ALWAYS));
  if (opened.failure && is_device_name(name)) {
    opened.failure = Failure::system(SystemFailure::device_name, opened.failure->native);
  }
  return opened;
}

Transfer WindowsPlatform::append(FileHandle file, std::string_view bytes) {
  // One WriteFile: a full disk stops it short, and the rest is not written after it.
  DWORD stored = 0;
  if (WriteFile(native(file), bytes.data(), request_size(bytes.size()), &stored, nullptr)) {
    return {stored, std::nullopt};
  }
  const DWORD error = GetLastError();
  return {stored, write_stops_short(error) ? std::nullopt
                                           : std::optional<Failure>(classify_win32_error(error))};
}

std::optional<std::size_t> WindowsPlatform::whole_append_size(FileHandle) {
  // Windows promises no size that a pipe takes whole.
  return std::nullopt;
}

std::optional<Failure> WindowsPlatform::hold_log(FileHandle file) {
  // A lock of the file's last possible byte, far past any end a log reaches, so that it
  // never stands in the way of a write; Windows lets it go when the handle is closed.
  if (GetFileType(native(file)) != FILE_TYPE_DISK) return std::nullopt;
  std::optional<Failure> failure;
  retry_while_held([&](bool last) {
    OVERLAPPED at = at_offset(~std::uint64_t{0} - 1);
    if (LockFileEx(native(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &at)) {
      return true;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION || last) failure = classify_win32_error(error);
    return failure.has_value();
  });
  return failure;
}

std::optional<std::uint64_t> WindowsPlatform::file_size(FileHandle file) {
  LARGE_INTEGER size{};
  if (GetFileType(native(file)) != FILE_TYPE_DISK || !GetFileSizeEx(native(file), &size)) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<std::byte> WindowsPlatform::last_byte(FileHandle file) {
  return last_byte_by_size(*this, file);
}

bool WindowsPlatform::is_same_file(FileHandle file, std::string_view name) {
  // A handle without access rights is enough to ask which file a name stands for; a folder
  // needs FILE_FLAG_BACKUP_SEMANTICS to be opened at all.
  const std::optional<std::wstring> path = utf16_of(name);
  if (!path) return false;
  const HANDLE named =
      CreateFileW(path->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION open_file{};
  BY_HANDLE_FILE_INFORMATION named_file{};
  const bool same = GetFileInformationByHandle(native(file), &open_file) &&
                    GetFileInformationByHandle(named, &named_file) &&
                    same_file(open_file, named_file);
  CloseHandle(named);
  return same;
}

NameLook WindowsPlatform::look_at(std::string_view name) {
  const std::optional<std::wstring> path = utf16_of(name);
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (!path || !GetFileAttributesExW(path->c_str(), GetFileExInfoStandard, &info)) return {};
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {NameLook::Kind::folder};
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) return {NameLook::Kind::other};
  return {NameLook::Kind::file, (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0,
          (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow};
}

std::string WindowsPlatform::failure_text(int native) {
  if (native == 0) return {};
  // The system's words in UTF-16, so that they come out in UTF-8 whatever the code page.
  wchar_t* words = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(native), 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::string text = words != nullptr ? utf8_of({words, length}) : std::string();
  LocalFree(words);
  // The system's sentence ends with a full stop and a line break, which a line does not.
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

Transfer WindowsPlatform::read_next(FileHandle file, std::span<std::byte> into) {
  // A disk file is read in one request. A pipe's or a device's data can come in pieces:
  // only a read that finds nothing more (or a writer gone) is its end.
  const bool stream = GetFileType(native(file)) != FILE_TYPE_DISK;
  Transfer t;
  for (;;) {
    const Transfer got = read_once(file, into.subspan(t.count), nullptr);
    t.count += got.count;
    t.failure = got.failure;
    if (t.failure || got.count == 0 || t.count == into.size() || !stream) return t;
  }
}

Transfer WindowsPlatform::read_at(FileHandle file, std::uint64_t offset,
                                  std::span<std::byte> into) {
  OVERLAPPED at = at_offset(offset);
  return read_once(file, into, &at);
}

Transfer WindowsPlatform::write_at(FileHandle file, std::uint64_t offset,
                                   std::span<const std::byte> from) {
  return store_all(from.size(), [&](std::size_t done, DWORD* stored) {
    OVERLAPPED at = at_offset(offset + done);
    return WriteFile(native(file), from.data() + done, request_size(from.size() - done), stored,
                     &at) != 0;
  });
}

std::optional<Failure> WindowsPlatform::flush(FileHandle file) {
  if (FlushFileBuffers(native(file))) return std::nullopt;
  const DWORD error = GetLastError();
  return flush_failure(error, GetFileType(native(file)));
}

std::optional<Failure> WindowsPlatform::close(FileHandle file) {
  if (CloseHandle(native(file))) return std::nullopt;
  return classify_win32_error(GetLastError());
}

bool WindowsPlatform::close_removing_if_empty(FileHandle file, std::string_view name) {
  BY_HANDLE_FILE_INFORMATION info{};
  const bool unused = GetFileInformationByHandle(native(file), &info) && info.nFileSizeHigh == 0 &&
                      info.nFileSizeLow == 0 && info.nNumberOfLinks == 1 &&
                      is_same_file(file, name);
  close(file);
  // The file is opened without leave to delete it, so it goes once closed; another process
  // that opened it in between keeps it, since it holds it without that leave too.
  const std::optional<std::wstring> path = utf16_of(name);
  return unused && path && DeleteFileW(path->c_str());
}

std::optional<Failure> WindowsPlatform::enter_folder(std::string_view name) {
  const std::optional<std::wstring> path = utf16_of(name);
  if (!path) return classify_win32_error(ERROR_INVALID_NAME);
  if (SetCurrentDirectoryW(path->c_str())) return std::nullopt;
  const DWORD error = GetLastError();
  const std::optional<DWORD> attributes = attributes_of(name);
  if (attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return Failure::system(SystemFailure::not_a_folder, static_cast<int>(error));
  }
  return classify_win32_error(error);
}

std::optional<std::string> WindowsPlatform::current_folder_path() {
  // A call given too little room tells the room the path needs, its terminating null
  // included, and is made again with that room, however long the path.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return utf8_of(path);
    }
    path.resize(length);
  }
}

LocalTime WindowsPlatform::local_time() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return {{local.wYear, local.wMonth, local.wDay}, local.wHour, local.wMinute, local.wSecond};
}

Transfer WindowsPlatform::write_stream(StandardStream stream, std::string_view bytes) {
  const FileHandle handle = stream == StandardStream::console ? error_ : output_;
  if (handle == FileHandle{}) return {0, classify_win32_error(ERROR_INVALID_HANDLE)};
  return write_handle(handle, bytes);
}

bool WindowsPlatform::console_is_terminal() {
  DWORD mode = 0;
  return error_ != FileHandle{} && GetConsoleMode(native(error_), &mode) != 0;
}

bool WindowsPlatform::is_console(FileHandle file) {
  // Only a file on a disk tells which file it is; of a pipe or a console, nothing can be told.
  BY_HANDLE_FILE_INFORMATION open_file{};
  BY_HANDLE_FILE_INFORMATION console{};
  return error_ != FileHandle{} && GetFileInformationByHandle(native(file), &open_file) &&
         GetFileInformationByHandle(native(error_), &console) && same_file(open_file, console);
}

void pause_between_tries() { Sleep(1); }

}  // namespace accredate::platform
