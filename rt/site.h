// Site numbers: the places in the logic at which an operation is called or a step ends. A
// report names the site it ended at (after "at pgm-ctr:"); the error catalogue tells each
// one. The numbers are part of the interface: never renumber a site. The kept sites are
// steps at which nothing can fail, or that run once before the pass under read_today:
// nothing marks them, and they keep their numbers so that the table reads as the logic.
#ifndef ACCREDATE_RT_SITE_H_
#define ACCREDATE_RT_SITE_H_

#include <cstdint>

namespace accredate::rt {

enum class Site : std::uint16_t {
  none = 0,                     // outside the utility's logic (start-up, tests)
  open_entry_file = 10,         // opening or creating ACCAUTO.DAT
  bind_entry_fields = 20,       // binding the seven fields of the entry record
  open_master_file = 30,        // opening ACCMST.DAT
  read_master_values = 40,      // reading the 25 master values
  read_master_values_end = 41,  // the end of that step (a value that did not fit)
  close_master_file = 50,       // closing ACCMST.DAT
  read_today = 60,              // taking today's date and cutting it into parts
  start_pass = 70,              // setting up the pass over the entries
  pass_test_before = 80,        // the pass's test, before its comparison
  pass_test_after = 81,         // the pass's test, after its comparison
  read_entry = 90,              // reading an entry's record
  read_entry_end = 91,          // the end of that step
  cut_entry_day = 100,          // taking the entry's day out of its record
  choose_period = 110,          // choosing the entry's month and year
  previous_year = 120,          // the year before, in January: once, before the pass
  previous_year_end = 121,      // the end of that step
  join_entry_date = 130,        // building the new MM-DD-YYYY dates, before the pass
  join_entry_date_text = 140,   // building the new DD MON YY dates, before the pass
  store_entry_date = 150,       // storing the new date into the record
  store_entry_date_text = 160,  // storing the new date text into the record
  write_entry = 170,            // writing the entry's record back
  write_entry_end = 171,        // the end of that step
  close_entry_file = 180,       // closing every channel after the pass
  print_output = 190,           // printing on the standard output (a preview, --help)
};

constexpr int site_number(Site site) { return static_cast<int>(site); }

inline constexpr Site kKeptSites[] = {
    Site::start_pass,       Site::pass_test_before,      Site::pass_test_after,
    Site::read_entry_end,   Site::cut_entry_day,         Site::choose_period,
    Site::store_entry_date, Site::store_entry_date_text, Site::write_entry_end,
};

// Whether a run can end at `site`: every site but the kept ones.
constexpr bool can_fail(Site site) {
  for (const Site kept : kKeptSites) {
    if (kept == site) return false;
  }
  return true;
}

}  // namespace accredate::rt

#endif  // ACCREDATE_RT_SITE_H_
