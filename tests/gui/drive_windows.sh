#!/usr/bin/env bash
# Drives the real window program on a virtual screen, as a teacher would: a
# run of a 50 x 50 data file chosen in the file dialog, 儲存結果, a cancelled
# 選擇檔案 that leaves the report as it was, then the chart window opening the
# run's graph data file and saving its picture. The saved report and picture
# are compared with what vodeza-cli writes for the same files. Screenshots of
# each step are left in OUTPUT_DIR.
#
# Usage: drive_windows.sh VODEZA VODEZA_CLI OUTPUT_DIR
# Exit status 77 (skipped) when the virtual screen or its tools are missing.
set -euo pipefail

vodeza=$1
cli=$2
out=$3

for tool in xvfb-run openbox xdotool import compare; do
  if ! command -v "$tool" > /dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

if [[ -z ${DRIVE_WINDOWS_INSIDE:-} ]]; then
  rm -rf "$out"
  mkdir -p "$out"
  DRIVE_WINDOWS_INSIDE=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$out/work
mkdir -p "$work"
export XDG_CONFIG_HOME=$work/config  # recent files and folders of this run only
export LANG=C.UTF-8

fail() {
  echo "FAILED: $*"
  import -window root "$out/failure.png" || true
  exit 1
}

# Waits up to 20 s for a command to succeed.
wait_for() {
  for _ in $(seq 1 100); do
    if "$@" > /dev/null 2>&1; then return 0; fi
    sleep 0.2
  done
  return 1
}

# Types a file name into the file dialog that has the focus and accepts it.
type_file_name() {
  sleep 1
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$1"
  xdotool key Return
}

# A 50 x 50 data file: every examinee a different pattern of right answers.
data=$work/class50.txt
{
  printf '050 0 9 06 N\r\n'
  key=$(for i in $(seq 0 49); do printf '%d' $((i % 4 + 1)); done)
  printf '%s\r\n' "$key"
  printf '%s\r\n' "$(printf '4%.0s' $(seq 1 50))"
  printf 'class of fifty\r\n'
  for s in $(seq 1 50); do
    printf 'S%05d' "$s"
    for i in $(seq 0 49); do
      if (((i * 7 + s * 3) % 50 < 50 - s)); then
        printf '%d' $((i % 4 + 1))
      else
        printf '%d' $(((i + 1) % 4 + 1))
      fi
    done
    printf '\r\n'
  done
} > "$data"
"$cli" analyze "$data" --report "$work/expected.out" --gds "$work/class50.gds" > /dev/null
"$cli" chart "$work/class50.gds" --out "$work/expected.bmp"

openbox > "$work/openbox.log" 2>&1 &
wm=$!
trap 'kill $wm 2> /dev/null || true; kill $app 2> /dev/null || true' EXIT
sleep 1

cd "$work"
"$vodeza" > "$work/vodeza.log" 2>&1 &
app=$!
wait_for xdotool search --onlyvisible --name 'VODEZA for WINDOWS' || fail "no main window"
sleep 1
main=$(xdotool search --onlyvisible --name 'VODEZA for WINDOWS' | head -1)
xdotool windowactivate --sync "$main"

# 執行 > 選擇檔案: the run, declining the offer of the two-way table.
xdotool key alt+e f
sleep 1
import -window root "$out/1-file-dialog.png"
type_file_name "$data"
wait_for sh -c "xdotool search --onlyvisible --name '^vodeza$|^Dialog$' | grep -q ." ||
  fail "no offer of the two-way table"
sleep 0.5
import -window root "$out/2-offer.png"
xdotool key Escape
sleep 1
import -window root "$out/3-report.png"

# 儲存結果: the report as vodeza-cli writes it, but for the date line.
xdotool windowactivate --sync "$main"
xdotool key alt+e s
type_file_name "$work/saved.out"
wait_for test -s "$work/saved.out" || fail "儲存結果 wrote nothing"
sleep 0.5
import -window root "$out/4-saved.png"
same_but_date() { cmp <(sed 2d "$1") <(sed 2d "$2"); }
same_but_date "$work/saved.out" "$work/expected.out" || fail "the saved report differs"

# A cancelled 選擇檔案, then 儲存結果 again: the same report.
xdotool key alt+e f
sleep 1.5
xdotool key Escape
sleep 1
import -window root "$out/5-after-cancel.png"
xdotool key alt+e s
type_file_name "$work/again.out"
wait_for test -s "$work/again.out" || fail "儲存結果 after a cancel wrote nothing"
cmp "$work/saved.out" "$work/again.out" || fail "the report changed after a cancelled choice"

# Find an examinee, the report's end, the recent files, the printer set-up:
# screenshots only, to look at.
xdotool key ctrl+f
sleep 1
xdotool type --delay 20 "S00037"
import -window root "$out/6-find-dialog.png"
xdotool key Return
sleep 1
import -window root "$out/7-found.png"
xdotool key ctrl+End
sleep 0.5
import -window root "$out/8-end.png"
moved=$(compare -metric AE "$out/7-found.png" "$out/8-end.png" null: 2>&1) || true
[[ $moved != 0 ]] || fail "Ctrl+End did not move the report view"
xdotool key alt+e r
sleep 1
import -window root "$out/9-recent-files.png"
xdotool key Escape Escape Escape
sleep 0.5
xdotool key alt+f s
sleep 1.5
import -window root "$out/10-printer-setup.png"
xdotool key Escape
sleep 1
cmp "$work/saved.out" "$work/again.out" || fail "looking around changed the report"

# 開啟圖檔: the chart window opens the graph data file and saves its picture.
xdotool key alt+e o
wait_for xdotool search --onlyvisible --name '繪圖程式' || fail "no chart window"
sleep 1
xdotool key ctrl+o
type_file_name "$work/class50.gds"
sleep 1.5
import -window root "$out/11-chart.png"
xdotool key ctrl+s
type_file_name "$work/chart.bmp"
wait_for test -s "$work/chart.bmp" || fail "儲存圖檔 wrote nothing"
sleep 0.5
[[ $(identify -format '%wx%h' "$work/chart.bmp") == $(identify -format '%wx%h' "$work/expected.bmp") ]] ||
  fail "the saved picture is not the whole chart"
difference=$(compare -metric AE "$work/chart.bmp" "$work/expected.bmp" null: 2>&1) || true
[[ $difference == 0 ]] || fail "the saved picture differs from vodeza-cli chart in $difference pixels"
xdotool key ctrl+plus
sleep 1
import -window root "$out/12-chart-zoomed.png"
# Ctrl + wheel down twice: smaller than 100 %.
chart=$(xdotool search --onlyvisible --name '繪圖程式' | head -1)
eval "$(xdotool getwindowgeometry --shell "$chart")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
xdotool keydown ctrl click 5 click 5 click 5 keyup ctrl
sleep 1
import -window root "$out/13-chart-wheel.png"

echo "passed; screenshots in $out"
