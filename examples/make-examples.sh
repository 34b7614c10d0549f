#!/usr/bin/env bash
# Writes the example data files ACCMST.DAT and ACCAUTO.DAT beside this script.
#
# ACCMST.DAT holds the 25 master values with DOS line ends (CR LF): 23 numbers, the
# seventh of which (5) is the count of automatic entries, then the company name and the
# period name as quoted texts.
#
# ACCAUTO.DAT holds six 60-byte automatic entries, last dated in February and March 2026.
# Only the first five are within the count; the sixth stays as it is on every run.
set -euo pipefail
cd "$(dirname "$0")"

crlf=$'\r\n'
{
  # 1: integer; 2 to 7: singles, the 7th is the count of automatic entries
  printf '3,2026,1,12,0,0,5%s' "$crlf"
  # 8: single, 9: double, 10: single, 11: integer, 12: double, 13: integer
  printf '0,12500.75,0,1,48210.4,1%s' "$crlf"
  # 14 to 23: integers
  printf '0,0,0,0,0,0,0,0,0,0%s' "$crlf"
  # 24 and 25: texts
  printf '"HARBOUR LANE JOINERY","MARCH 2026"%s' "$crlf"
} > ACCMST.DAT

# One record: entry_date (10) MM-DD-YYYY, field_2 (4), entry_date_text (9) DD MON YY,
# field_4 (2), field_5 (3), description (24), amount (8).
record() {
  printf '%-10.10s%-4.4s%-9.9s%-2.2s%-3.3s%-24.24s%8.8s' "$@"
}

{
  record 03-01-2026 0101 '01 MAR 26' DR 410 'WORKSHOP RENT' '850.00'
  record 03-05-2026 0102 '05 MAR 26' DR 420 'VAN LEASE' '312.40'
  record 02-15-2026 0103 '15 FEB 26' DR 430 'INSURANCE PREMIUM' '96.15'
  record 02-28-2026 0104 '28 FEB 26' CR 200 'LOAN INTEREST' '120.00'
  record 01-31-2026 0105 '31 JAN 26' DR 440 'WEBSITE HOSTING' '24.99'
  record 03-20-2026 0106 '20 MAR 26' DR 450 'TELEPHONE LINE' '41.50'
} > ACCAUTO.DAT

size=$(stat -c %s ACCAUTO.DAT)
if [[ $size -ne 360 ]]; then
  echo "make-examples.sh: ACCAUTO.DAT is $size bytes, expected 6 records of 60" >&2
  exit 1
fi
