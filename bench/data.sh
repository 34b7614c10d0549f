# shellcheck shell=bash
# The benchmark's data: a folder per case in "$scratch", made as the package writes its
# files. Sourced by bench/run and bench/instructions, which set `scratch` and `die` first.
#
#   make_case NAME COUNT RECORDS  the folder NAME: ACCMST.DAT with the count COUNT, and
#                                 ACCAUTO.ORIG with RECORDS entries (empty for 0)
#   restore NAME                  ACCAUTO.DAT put back from ACCAUTO.ORIG before a run

# ACCMST.DAT with the 25 master values, the seventh being the count of entries.
make_master() {
  local count=$1 file=$2
  {
    printf '3,2026,1,12,0,0,%s\r\n' "$count"
    printf '0,12500.75,0,1,48210.4,1\r\n'
    printf '0,0,0,0,0,0,0,0,0,0\r\n'
    printf '"HARBOUR LANE JOINERY","MARCH 2026"\r\n'
  } >"$file"
}

# ACCAUTO.DAT with `n` entries as the package writes them, last stamped in 2025; the days
# 01 to 31 follow each other in a scattered order, so both periods keep being chosen.
make_entries() {
  local n=$1 file=$2
  awk -v n="$n" 'BEGIN {
    split("JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC", names, " ")
    split("WORKSHOP RENT|VAN LEASE|INSURANCE PREMIUM|LOAN INTEREST|WEBSITE HOSTING|" \
          "TELEPHONE LINE|ELECTRICITY|WATER RATES|SOFTWARE LICENCE|BANK CHARGES|" \
          "STAFF PENSION|MACHINE HIRE|ALARM MONITORING", what, "|")
    for (i = 0; i < n; i++) {
      day = (i * 17) % 31 + 1
      month = i % 12 + 1
      printf "%02d-%02d-2025%04d%02d %s 25%s%03d%-24.24s%8.2f",
             month, day, i % 10000, day, names[month], (i % 5 ? "DR" : "CR"),
             400 + i % 97, what[i % 13 + 1], (i * 7919 % 1000000) / 100
    }
  }' >"$file"
  local size
  size=$(stat -c %s "$file")
  [[ $size -eq $((n * 60)) ]] || die "$file is $size bytes, expected $((n * 60))"
}

# One folder per case; ACCAUTO.ORIG is the pristine copy restored before every run.
make_case() {
  local name=$1 count=$2 records=$3
  mkdir "$scratch/$name"
  make_master "$count" "$scratch/$name/ACCMST.DAT"
  if [[ $records -gt 0 ]]; then
    make_entries "$records" "$scratch/$name/ACCAUTO.ORIG"
  else
    : >"$scratch/$name/ACCAUTO.ORIG"
  fi
}

# Puts the pristine data file back and writes it out, so that the timed run starts from
# the same bytes, in the cache, with nothing of the copy left to flush.
restore() {
  cp "$scratch/$1/ACCAUTO.ORIG" "$scratch/$1/ACCAUTO.DAT"
  sync "$scratch/$1/ACCAUTO.DAT"
}
