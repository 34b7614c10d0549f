// accredate_floor: the least work that re-dating the automatic entries can be done with,
// the yardstick the utility is timed against.
//
//   accredate_floor [COUNT]
//
// In the current directory it opens ACCAUTO.DAT for reading and writing (creating it
// empty when missing), takes the count of entries from COUNT or else from the seventh
// value of ACCMST.DAT (one read of the file's head), and for records 1 to the count makes
// exactly one positioned read and one positioned write of 60 bytes, with entry_date
// (bytes 0-9, MM-DD-YYYY) and entry_date_text (bytes 14-22, DD MON YY) stamped from
// today's date and the record's own day (bytes 14-15): the current month when today's
// day has reached the entry's day, the previous month otherwise. When it has written a
// record it flushes the file's data (fdatasync); then it closes the file and exits 0.
// It checks nothing beyond what it needs to go on: a failure ends it with exit code 1.
#include <fcntl.h>
#include <unistd.h>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr long kRecordLength = 60;

[[noreturn]] void fail(const char* what) {
  const char prefix[] = "accredate_floor: ";
  (void)!::write(STDERR_FILENO, prefix, sizeof prefix - 1);
  (void)!::write(STDERR_FILENO, what, std::strlen(what));
  (void)!::write(STDERR_FILENO, "\n", 1);
  std::_Exit(1);
}

// The seventh of the comma- or line-separated values at the head of ACCMST.DAT.
double count_from_master_file() {
  const int fd = ::open("ACCMST.DAT", O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("cannot open ACCMST.DAT");
  char head[4096];
  const ssize_t n = ::read(fd, head, sizeof head - 1);
  ::close(fd);
  if (n <= 0) fail("cannot read ACCMST.DAT");
  head[n] = '\0';
  const char* p = head;
  // A carriage return before a line end is blank space, which strtod skips.
  for (int separators = 0; separators < 6 && *p != '\0'; ++p) {
    if (*p == ',' || *p == '\n') ++separators;
  }
  return std::strtod(p, nullptr);
}

void two_digits(char* to, int value) {
  to[0] = static_cast<char>('0' + value / 10 % 10);
  to[1] = static_cast<char>('0' + value % 10);
}

// The bytes of entry_date and entry_date_text for one period, the day left open
// (entry_date bytes 3-4 and entry_date_text bytes 0-1 take the record's day).
struct Stamp {
  char entry_date[10];
  char entry_date_text[9];
};

Stamp stamp_for(int month, int year) {
  static const char names[] = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
  Stamp s{};
  two_digits(s.entry_date, month);
  s.entry_date[2] = '-';
  s.entry_date[5] = '-';
  two_digits(s.entry_date + 6, year / 100);
  two_digits(s.entry_date + 8, year);
  s.entry_date_text[2] = ' ';
  std::memcpy(s.entry_date_text + 3, names + static_cast<std::ptrdiff_t>(3 * (month - 1)), 3);
  s.entry_date_text[6] = ' ';
  two_digits(s.entry_date_text + 7, year);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const int fd = ::open("ACCAUTO.DAT", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) fail("cannot open ACCAUTO.DAT");
  const double count = argc > 1 ? std::strtod(argv[1], nullptr) : count_from_master_file();

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  const int year = local.tm_year + 1900;
  const int month = local.tm_mon + 1;
  char today_day[2];
  two_digits(today_day, local.tm_mday);
  const Stamp current = stamp_for(month, year);
  const Stamp previous = month == 1 ? stamp_for(12, year - 1) : stamp_for(month - 1, year);

  char record[kRecordLength];
  long number = 1;
  for (; static_cast<double>(number) <= count; ++number) {
    const off_t offset = static_cast<off_t>(number - 1) * kRecordLength;
    const ssize_t got = ::pread(fd, record, kRecordLength, offset);
    if (got < 0) fail("cannot read a record");
    // Whatever lies beyond the end of the file reads as zero bytes.
    std::memset(record + got, 0, static_cast<std::size_t>(kRecordLength - got));

    const char day[2] = {record[14], record[15]};
    // The days compare as two unsigned bytes; today's day before the entry's: last month.
    const Stamp& s = std::memcmp(today_day, day, 2) < 0 ? previous : current;
    std::memcpy(record, s.entry_date, sizeof s.entry_date);
    record[3] = day[0];
    record[4] = day[1];
    std::memcpy(record + 14, s.entry_date_text, sizeof s.entry_date_text);
    record[14] = day[0];
    record[15] = day[1];

    if (::pwrite(fd, record, kRecordLength, offset) != kRecordLength) {
      fail("cannot write a record");
    }
  }
  if (number > 1 && ::fdatasync(fd) != 0) fail("cannot flush ACCAUTO.DAT");
  if (::close(fd) != 0) fail("cannot close ACCAUTO.DAT");
  return 0;
}
