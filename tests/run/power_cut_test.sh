#!/usr/bin/env bash
# Power cuts on a real file system: the tool runs on a league in a small
# ext4 image, mounted with noauto_da_alloc (no flush on rename, as on many
# file systems) and commit=1 (the journal writes renames within a second,
# while file data may wait half a minute). The tool is stopped at random
# moments, and a second later the image is copied, which is what the disk
# would hold had the power gone then. Each copy is repaired by e2fsck, as
# at the next boot, and then every report in it must be the old one or the
# complete new one, never empty or cut short. Once more the image is copied
# the moment the tool has ended: having said Complete, every report must
# be the new one, before the journal's own second has passed. Each report
# that is new has its old one in the run's generation of previous-reports,
# which only ever holds old reports, whole.
#
# usage: power_cut_test.sh TOOL [CUTS]
# Exits 77 (a skipped test) where loop devices cannot be mounted.
set -euo pipefail

tool=$(realpath "$1")
cuts=${2:-4}
here=$(dirname "$(realpath "$0")")
skip() { echo "SKIPPED: $*"; exit 77; }
# The folder of the last run in the copy's history (none: a name that is
# not there).
newest_generation() {
  local newest
  newest=$(ls -d "$work"/copy-mnt/league/previous-reports/run-*/ 2>/dev/null |
           sort -V | tail -n 1)
  echo "${newest%/}"
}

[ "$(id -u)" -eq 0 ] || skip "mounting an image needs root"
for command in mkfs.ext4 e2fsck mount umount python3; do
  command -v "$command" >/dev/null || skip "$command is not installed"
done

work=$(mktemp -d)
disk="$work/disk.img"
mounted="$work/mnt"
cleanup() {
  umount "$mounted" 2>/dev/null || true
  umount "$work/copy-mnt" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The league, its old reports with a note on every line, and the reports
# that a run that nothing interrupts writes.
python3 "$here/../../bench/make_league.py" 149 "$work/old" >/dev/null
cp -r "$work/old" "$work/new"
(cd "$work/new" && "$tool" </dev/null >/dev/null) || true
grep -q . "$work/new/INFO_t0" 2>/dev/null ||
  { ls "$work/new" | head; echo "the reference run wrote no reports"; exit 1; }

truncate -s 64M "$disk"
mkfs.ext4 -q -F "$disk"
mkdir "$mounted" "$work/copy-mnt"
mount -o loop,noauto_da_alloc,commit=1 "$disk" "$mounted" 2>/dev/null ||
  skip "this machine cannot mount a loop device"

# Checks one copy of the disk: every report is old or new, never other;
# with a third argument, every report is new.
check_copy() {
  local copy=$1 what=$2 all_new=${3:-} old=0 new=0
  e2fsck -fy "$copy" >/dev/null 2>&1 || [ $? -le 2 ] ||
    { echo "$what: e2fsck could not repair the copy"; return 1; }
  mount -o loop,ro "$copy" "$work/copy-mnt"
  for report in "$work"/old/INFO_*; do
    name=$(basename "$report")
    if cmp -s "$work/copy-mnt/league/$name" "$report"; then
      old=$((old + 1))
    elif cmp -s "$work/copy-mnt/league/$name" "$work/new/$name"; then
      new=$((new + 1))
      # A new report in place has its old one kept on the disk before it.
      if ! cmp -s "$(newest_generation)/$name" "$report"; then
        echo "$what: $name is new, but previous-reports lacks its old one"
        umount "$work/copy-mnt"
        return 1
      fi
    else
      size=$(stat -c %s "$work/copy-mnt/league/$name" 2>/dev/null || echo none)
      echo "$what: $name is neither old nor new (size $size)"
      umount "$work/copy-mnt"
      return 1
    fi
  done
  # Whatever is kept is an old report, whole.
  for kept in "$(newest_generation)"/INFO_*; do
    [ -e "$kept" ] || continue
    if ! cmp -s "$kept" "$work/old/$(basename "$kept")"; then
      echo "$what: previous-reports/$(basename "$kept") is no old report"
      umount "$work/copy-mnt"
      return 1
    fi
  done
  umount "$work/copy-mnt"
  echo "$what: $old old reports, $new new"
  if [ -n "$all_new" ] && [ "$old" -ne 0 ]; then
    echo "$what: the run said Complete, but $old reports are not on the disk"
    return 1
  fi
}

failed=0
for cut in $(seq 0 "$cuts"); do
  rm -rf "$mounted/league"
  cp -r "$work/old" "$mounted/league"
  sync
  (cd "$mounted/league" && exec "$tool" </dev/null >/dev/null) &
  run=$!
  all_new=
  if [ "$cut" -lt "$cuts" ]; then
    # A moment within the run (about 0.2 s with a flush per report).
    sleep "0.0$((RANDOM % 10))$((RANDOM % 10))"
    kill -STOP "$run" 2>/dev/null || true
    what="cut $((cut + 1)) during the run"
    # Long enough for the journal to write what it holds.
    sleep 1.5
  else
    wait "$run" || true
    what="cut as the run ends"
    all_new=yes
  fi
  cp --sparse=always "$disk" "$work/copy.img"
  kill -KILL "$run" 2>/dev/null || true
  wait "$run" 2>/dev/null || true
  check_copy "$work/copy.img" "$what" "$all_new" || failed=1
done
# Once more in a folder that its user may write but not list, which cannot
# be opened to be synced alone: the run still says Complete only once the
# renames are on the disk.
if command -v setpriv >/dev/null; then
  rm -rf "$mounted/league"
  cp -r "$work/old" "$mounted/league"
  chown -R 65534:65534 "$mounted/league"
  chmod 0333 "$mounted/league"
  sync
  (cd "$mounted/league" &&
    setpriv --reuid=65534 --regid=65534 --clear-groups "$tool" \
      </dev/null >/dev/null) || true
  cp --sparse=always "$disk" "$work/copy.img"
  chmod 0755 "$mounted/league"
  check_copy "$work/copy.img" "cut as the run ends, folder not listable" yes ||
    failed=1
fi
exit "$failed"
